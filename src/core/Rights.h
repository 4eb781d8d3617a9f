#pragma once
// The rights of a user: one flag column of Person each. Every place that names a right takes it
// from here: the login reads the columns, the schema makes them, the System window shows them, the
// first user and the legacy import set them, and a window asks `hasRight`.

#include <QString>

#include <array>

namespace vyra {

enum class Right {
    KanSeKunde,
    KanEndreKunde,
    KanSePerson,
    KanEndrePerson,
    KanSeAnlegg,
    KanEndreAnlegg,
    KanSeProdukt,
    KanEndreProdukt,
    KanSeVaktliste,
    KanEndreVaktliste,
    KanSeLeverandoer,
    KanEndreLeverandoer,
    KanSeInstallatoer,
    KanEndreInstallatoer,
    KanSeService,
    KanSeAdgangskort,
    KanEndreAdgangskort,
    KanEndreService,
    KanSeVerdiliste,
    KanEndreVerdiliste,
    KanSeLeveranse,
    KanEndreLeveranse,
    KanSeAlarmoverfoering,
    KanEndreAlarmoverfoering,
    KanSeMelding,
    KanEndreMelding,
    KanSeDok,
    KanEndreDok,
    Supervisor,
    BrukPassord,
    KanGodkjenne,
    KanFakturere,
    KanBrukeBegge,
    KanServiceKontrakt,
};
inline constexpr int kRightCount = static_cast<int>(Right::KanServiceKontrakt) + 1;

struct RightInfo {
    Right right;
    // The column of Person, as the schema spells it.
    const char* column;
    // The System window's check box (index in Check1, -1: none), its caption (also the right's name
    // in a refusal, for a right without a box too) and the caption of the frame it stands in.
    int box;
    const char* caption;
    const char* group;
    // Made by the first schema step (the others come with later steps), and given to the first user.
    bool initialSchema;
    bool firstUser;
    // The older product's rights table names the table; its "see" right always, its "change" right
    // when the row allows changes.
    const char* legacyTable;
    bool legacyChange;
};

// Every right in the order of Person's columns.
const std::array<RightInfo, kRightCount>& rightsTable();
const RightInfo& rightInfo(Right right);
// The right whose column is `column`, letter case ignored; false when there is none.
bool rightByColumn(const QString& column, Right* right);

// Where a supervisor gives rights: "Rettigheter gis i System, fanen Rettigheter."
QString rightsGivenText();
// Whether the logged-in user holds the right.
bool hasRight(Right right);
// What a user who pressed a key or button is told when he lacks the right, naming it as the
// System window shows it and saying where rights are given: "Du har ikke rettigheten "Kan Se
// Leveranse"." and a line naming System, fanen Rettigheter.
QString missingRightText(Right right);
// Whether the user holds the right; when he does not, he is told so at once (missingRightText).
bool requireRight(Right right);

}  // namespace vyra
