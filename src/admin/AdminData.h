#pragma once
// What the System window does to the database, without the window: persons and their rights boxes,
// rights profiles, the post-code import, order types, ERP customer groups, the login log and the
// supervisor's unlock and data fixes.

#include "core/db/Db.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

namespace vyra {

class PageDocument;

// One rights check box of the System window: its index in Check1, caption, bound Person column and
// the caption of the frame it stands in.
struct RettighetBoks {
    int index;
    QString caption;
    QString column;
    QString frame;
};
// The 32 boxes in index order. Their columns are the only ones a profile may write.
const QList<RettighetBoks>& rettighetBokser();
// The box column that names the same column as `name` (letter case ignored), or the empty text.
QString rettighetKolonne(const QString& name);

// ---- Persons

// The statement that lists the persons of one type (its value: 'B' users, 'S' technicians).
QString personListeSql();
// Another person (of any type, deleted ones too) than `currentId` already has this login name.
bool loginNavnOpptatt(const QString& loginNavn, int currentId);
// Inserts a person with only name and type; its ID, or 0 when none came back.
int lagNyPerson(const QString& navn, const QString& personType);

// ---- Rights profiles

QStringList profilNavn();
bool profilFinnes(const QString& navn);
// One row per box (column, value 0/1); false when a row could not be written (the others stay).
bool lagreProfil(const QString& navn, const QList<QPair<QString, int>>& verdier);
// Writes the profile's values into the person's rights columns in one transaction. Rows naming a
// column that is no rights box are skipped. False (nothing written) when the database refused.
bool giProfil(const QString& navn, int personId);
// 0, or the error number after the error box.
int slettProfil(const QString& navn);

// ---- Post codes

struct PostnummerResultat {
    bool ok = false;
    int antall = 0;        // codes stored
    int feilLinje = 0;     // the line that stopped a malformed file, counted from 1
    QString melding;       // what the user is told
};
// Text of a file in Windows-1252.
QString fraWindows1252(const QByteArray& bytes);
// Text of a post-code file: up to a DOS end-of-file mark (Ctrl-Z), read as UTF-8 when it has a
// byte-order mark or decodes as UTF-8 with letters outside ASCII, else as Windows-1252.
QString postnummerTekst(QByteArray bytes);
// Replaces the post codes by those of the file "POSTNRSS.TXT" at path, all or nothing: the first
// line of a code wins; a line that does not parse or a code that is not four digits changes
// nothing. progress gets the count of lines stored so far, every tenth line.
PostnummerResultat ImporterPostnummer(const QString& path, const std::function<void(int)>& progress = {});

// ---- Order types

// "|" becomes "-" in a typed text (the text is stored as typed otherwise).
QString rensTekst(const QString& text);
QString oppdragsTypeSql();
// Another type than `unntatt` has the text, letter case ignored.
bool oppdragsTypeFinnes(const QString& tekst, int unntatt = 0);
// The longest text a type may have: the length of an order's type column, which takes it over.
int oppdragsTypeMaksLengde();
// The new type's ID, -1 after the error box.
int lagOppdragsType(const QString& tekst);
// Gives the type a new text and, in one transaction, moves along the orders that its old text names
// (as the invoicing list matches them) and that the invoicing list or the reconciliation can still
// select: not invoiced nor deleted, or invoiced without an ERP invoice number. Orders the ERP has
// invoiced, and deleted ones never invoiced, keep the text they were handled under. Two
// workstations renaming at once carry the orders on from one text to the next. False after the
// error box.
bool endreOppdragsTypeTekst(int id, const QString& ny);
// column: "Garanti", "Service" or "Faktureres".
bool settOppdragsTypeFlagg(int id, const QString& column, bool on);
// Some work order (deleted ones too) carries the text, blanks around either side ignored.
bool oppdragsTypeIBruk(const QString& tekst);
bool slettOppdragsType(int id);

// ---- ERP customer groups

QStringList kundeGrupper();
// The text as stored: cleaned, with a trailing "%"; empty when there is nothing to store.
QString kundeGruppeMonster(const QString& typed);
// False after the error boxes.
bool lagreKundeGruppe(const QString& monster);
bool slettKundeGruppe(const QString& gruppe);

// ---- Login log

// Seconds as hours (at least three digits), minutes and seconds: 7509 -> "002:05:09".
QString varighetTekst(qint64 seconds);
// Draws the whole log into the document (head and foot not included); false when it is empty.
bool SkrivLoginLog(PageDocument& doc);
// Deletes the entries up to and including the day; the count, or -1 after the error box.
int SlettLoginLog(const QDate& tilOgMed);

// ---- Unlock and one-off fixes (Supervisor only; each in one transaction)

// The firm's invoicing is taken; false with *err set when the flag could not be read.
bool faktureringLast(DbError* err = nullptr);
bool forhandlerRyddet();
// False with the user told why (no right, or the database refused).
bool apneFakturering();
bool slettLikeForhandlerNavn();
bool retteLagerNummer();

}  // namespace vyra
