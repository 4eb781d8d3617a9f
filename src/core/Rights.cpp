/*
 * Holds one constant table describing the user rights and answers the questions asked of it: what
 * belongs to a right, which right a column name means, and whether the logged-in user has it. The
 * enum value is the key throughout: it indexes both the table and the login's flags, so a right is
 * found without a search. Only a column name needs a scan, and setting a flag by name goes through
 * that scan before it reaches the overload taking a Right. A refusal is built from the same table,
 * so the check and its message speak of the same right.
 */
#include "core/Rights.h"

#include "core/AppState.h"

namespace vyra {

namespace {

// Names for the three bool members of a row, in pairs: initialSchema, firstUser and legacyChange.
// Bare true and false would be easy to swap between neighbouring columns without the compiler
// noticing.
constexpr bool kInitial = true, kLater = false, kFirst = true, kNotFirst = false, kChange = true, kSee = false;

// clang-format off
constexpr std::array<RightInfo, kRightCount> kRights{{
    {Right::KanSeKunde, "KanseKunde", 0, "Kan Se Kunde", "Kunde", kInitial, kFirst, "Kunde", kSee},
    {Right::KanEndreKunde, "KanEndreKunde", 1, "Kan Endre Kunde", "Kunde", kInitial, kFirst, "Kunde", kChange},
    {Right::KanSePerson, "KansePerson", 4, "Kan Se Ansatt", "Teknikere / Brukere", kInitial, kFirst, "Person", kSee},
    {Right::KanEndrePerson, "KanEndrePerson", 3, "Kan Endre Ansatt", "Teknikere / Brukere", kInitial, kFirst, "Person", kChange},
    {Right::KanSeAnlegg, "KanseAnlegg", 9, "Kan Se Anlegg", "Anlegg", kInitial, kFirst, "Anlegg", kSee},
    {Right::KanEndreAnlegg, "KanEndreAnlegg", 10, "Kan Endre Anlegg", "Anlegg", kInitial, kFirst, "Anlegg", kChange},
    {Right::KanSeProdukt, "KanseProdukt", 8, "Kan Se Produkt", "Produkt", kInitial, kFirst, "Produkt", kSee},
    {Right::KanEndreProdukt, "KanEndreProdukt", 7, "Kan Endre Produkt", "Produkt", kInitial, kFirst, "Produkt", kChange},
    {Right::KanSeVaktliste, "KanseVaktliste", 13, "Kan Se VaktListe", "VaktListe", kInitial, kFirst, "vaktListe", kSee},
    {Right::KanEndreVaktliste, "KanEndreVaktliste", 14, "Kan Endre VaktListe", "VaktListe", kInitial, kFirst, "vaktListe", kChange},
    {Right::KanSeLeverandoer, "KanseLeverandør", 12, "Kan Se Leverandør", "Leverandør", kInitial, kFirst, "Leverandør", kSee},
    {Right::KanEndreLeverandoer, "KanEndreLeverandør", 11, "Kan Endre Leverandør", "Leverandør", kInitial, kFirst, "Leverandør", kChange},
    {Right::KanSeInstallatoer, "KanseInstallatør", 5, "Kan Se Installatør", "Installatør", kInitial, kFirst, "Installatør", kSee},
    {Right::KanEndreInstallatoer, "KanEndreInstallatør", 6, "Kan Endre Installatør", "Installatør", kInitial, kFirst, "Installatør", kChange},
    {Right::KanSeService, "KanseService", 16, "Kan Se Oppdrag", "Oppdrag", kInitial, kFirst, "Oppdrag", kSee},
    {Right::KanSeAdgangskort, "KanseAdgangskort", 19, "Kan Se Adgangskort", "AdgangsKort", kInitial, kNotFirst, "AdgangsKort", kSee},
    {Right::KanEndreAdgangskort, "KanEndreAdgangskort", 17, "Kan Endre Adgangskort", "AdgangsKort", kInitial, kNotFirst, "AdgangsKort", kChange},
    {Right::KanEndreService, "KanEndreService", 15, "Kan Endre Oppdrag", "Oppdrag", kInitial, kFirst, "Oppdrag", kChange},
    {Right::KanSeVerdiliste, "KanSeVerdiListe", -1, "", "VerdiListe", kInitial, kNotFirst, "Verdiliste", kSee},
    {Right::KanEndreVerdiliste, "KanEndreVerdiListe", 27, "Kan Endre Verdiliste", "VerdiListe", kInitial, kNotFirst, "Verdiliste", kChange},
    {Right::KanSeLeveranse, "KanSeLeveranse", 22, "Kan Se Leveranse", "Leveranse", kInitial, kNotFirst, "Leveranse", kSee},
    {Right::KanEndreLeveranse, "KanEndreLeveranse", 23, "Kan Endre Leveranse", "Leveranse", kInitial, kNotFirst, "Leveranse", kChange},
    {Right::KanSeAlarmoverfoering, "KanSeAlarmoverføring", 25, "Kan Se AlarmOverføring", "AlarmOverføring", kInitial, kNotFirst, "AlarmOverføring", kSee},
    {Right::KanEndreAlarmoverfoering, "KanEndreAlarmoverføring", 24, "Kan Endre Alarmoverføring ", "AlarmOverføring", kInitial, kNotFirst, "AlarmOverføring", kChange},
    {Right::KanSeMelding, "KanSeMelding", 21, "Kan Se Melding", "Melding", kInitial, kNotFirst, "Melding", kSee},
    {Right::KanEndreMelding, "KanEndreMelding", 20, "Kan EndreMelding", "Melding", kInitial, kNotFirst, "Melding", kChange},
    {Right::KanSeDok, "KanSeDok", 26, "Kan Se Dokumenter", "Dokumenter", kInitial, kNotFirst, nullptr, kSee},
    {Right::KanEndreDok, "KanEndreDok", 28, "Kan Endre Dokumenter", "Dokumenter", kInitial, kNotFirst, nullptr, kChange},
    {Right::Supervisor, "Supervisor", 2, "SuperVisor", "Brukeren", kInitial, kFirst, nullptr, kSee},
    {Right::BrukPassord, "BrukPassord", 18, "Bruk Passord", "LoginNavn / Passord", kInitial, kNotFirst, nullptr, kSee},
    {Right::KanGodkjenne, "KanGodkjenne", 29, "Kan Godkjenne Oppdrag", "Oppdrag", kLater, kNotFirst, nullptr, kSee},
    {Right::KanFakturere, "KanFakturere", 30, "Kan Fakturere Oppdrag", "Oppdrag", kLater, kNotFirst, nullptr, kSee},
    {Right::KanBrukeBegge, "KanBrukeBegge", -1, "Kan Benytte Begge Moduler", "", kLater, kNotFirst, nullptr, kSee},
    {Right::KanServiceKontrakt, "KanServiceKontrakt", 31, "Kan Endre ServiceKontrakt", "ServiceKontrakt", kLater, kNotFirst, nullptr, kSee},
}};
// clang-format on

constexpr bool inEnumOrder()
{
    // Row i must hold the right whose enum value is i. The order is not strictly see and change in
    // pairs: KanSeService is 14 but KanEndreService is 17, after the two Adgangskort rights.
    for (int i = 0; i < kRightCount; ++i)
        if (static_cast<int>(kRights[i].right) != i)
            return false;
    return true;
}
// A swapped row stops the build, and so does a missing one: the array would fill its last slot
// with zeros, and slot 33 would then claim right 0.
static_assert(inEnumOrder(), "the rights table lists every right once, in the order of the enum");

}  // namespace

const std::array<RightInfo, kRightCount>& rightsTable()
{
    // The table is a compile-time constant, so the reference stays valid for the whole run.
    return kRights;
}

const RightInfo& rightInfo(Right right)
{
    // Plain indexing with no range check: the argument must be one of the enum's values, not a
    // number cast from outside.
    return kRights[static_cast<std::size_t>(right)];
}

bool rightByColumn(const QString& column, Right* right)
{
    const QString name = column.trimmed();
    // Column names hold letters such as "ø", so they are read as UTF-8 before comparing. "
    // kansekunde " finds "KanseKunde", since blanks around the name and letter case do not count.
    for (const RightInfo& r : kRights)
        if (name.compare(QString::fromUtf8(r.column), Qt::CaseInsensitive) == 0) {
            // A null pointer is allowed, for a caller who only asks whether the column names a
            // right. Without a match the target is left untouched.
            if (right)
                *right = r.right;
            return true;
        }
    return false;
}

void LoginState::setRight(const QString& column, bool value)
{
    Right right;
    // An unknown name ends the program here, so `right`, which has no initial value, is never read
    // unset below.
    if (!rightByColumn(column, &right))
        qFatal("No right is named %s", qUtf8Printable(column));
    setRight(right, value);
}

bool hasRight(Right right)
{
    // Only the flag of the right asked for counts: Supervisor implies no other right here, and a
    // change right does not imply its see right.
    return app().login.BrukerRettigheter[static_cast<std::size_t>(right)];
}

QString rightsGivenText()
{
    return QStringLiteral("Rettigheter gis i System, fanen Rettigheter.");
}

// The right is named by its caption, not its column: KanSePerson is told as "Kan Se Ansatt".
QString missingRightText(Right right)
{
    // Said where it is given, so the user knows whom to ask and the supervisor where to look.
    return QStringLiteral("Du har ikke rettigheten \"%1\".\r\n").arg(QString::fromUtf8(rightInfo(right).caption))
         + rightsGivenText();
}

bool requireRight(Right right)
{
    if (hasRight(right))
        return true;
    // The box comes up only on refusal. Code that merely hides or disables something should ask
    // hasRight, which stays silent.
    msgBox(missingRightText(right));
    return false;
}

}  // namespace vyra
