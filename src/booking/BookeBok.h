#pragma once
// The booking book without its window: the week of the technicians read from the database (duty
// roster, absences, booked orders), the lower list of one technician's orders on a day, moving and
// deleting an order, where a drop lands in the grid, and the week printout.

#include "core/db/Db.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace vyra {

class PageDocument;

// One entry of the technician list the window reads once at load (empty texts for Null).
struct Tekniker {
    int id = 0;
    QString navnBB;
    QString arbeidssted;
};

// Which orders a day shows, for the grid's cells, the day's list and the day's work orders alike:
// an order stands on every day from the day of its start to the day of its end, whatever the time
// of day; one without an end stands on its start day. The condition on Oppdrag for the orders
// that stand on any day from `fra` to `til` (its values appended), and the test for one order.
QString oppdragDagerVilkar(const QDate& fra, const QDate& til, QVariantList& params);
bool oppdragPaaDag(const QDateTime& utfores, const QDateTime& utforesTil, const QDate& dag);
// The condition on the work place chosen in the list ("Alle" or empty: none, "Ukjent": none set)
// that the grid's absences and orders and the day's work orders share, on Person; " AND ..." or
// empty, its value appended.
QString stedVilkar(const QString& sted, QVariantList& params);

// The statements behind the week: the technicians, the roster of a week (values: year, week), and
// the absences and orders of the five days from `start` for a work place (their values appended).
QString teknikerSql();
QString vaktSql();
QString meldingSql(const QDate& start, const QString& arbeidssted, QVariantList& params);
QString ukeOppdragSql(const QDate& start, const QString& arbeidssted, QVariantList& params);

// The technicians of type 'S' not deleted, by booking name. With none, one empty entry (ID 0), so
// "Alle" still shows a blank row.
QList<Tekniker> LesTeknikere(Db& db);

// ISO week and the year it belongs to (the year of its Thursday) of a day.
struct UkeEtikett {
    int uke = 0;
    int aar = 0;
};
UkeEtikett ukeFor(const QDate& dag);

// Monday of the current week; on a Sunday the next day.
QDate startDagFor(const QDate& idag);

// A day header: "dddd dd mmm" in the user's language with its first letter upper case.
QString dagOverskrift(const QDate& dag);
// The work-order button's caption for a day: "Arbeidsordre " + "dd" + " " + "Mmm".
QString arbeidsordreTekst(const QDate& dag);
// The order day as the lower list shows it: "dd.mm.yyyy" padded with blanks to 30 characters.
QString listeDato(const QDateTime& utfores);

enum class NavnFarge { Ingen, Vakt, Reserve };

struct BookeRad {
    int personId = 0;
    QString navn;
    bool tekniker = true;  // false: a row added for another person (grey day cells)
    NavnFarge farge = NavnFarge::Ingen;
    QStringList celler[5];  // entries of day columns 1 to 5, absences first
};

struct BookeUke {
    QDate start;
    UkeEtikett etikett;
    QString overskrift[6];  // column 0 empty, then the five days
    bool helligdag[5] = {false, false, false, false, false};
    QList<BookeRad> rader;
};

// Absence texts are fitted to the day column by the caller's measure (the window's font).
using Tilpass = std::function<QString(const QString&)>;

// The week from `start`, for the work place chosen in the list ("Alle", "Ukjent" or a place). A
// failing statement is reported with the standard error box and leaves its part of the week out.
BookeUke LesBookeUke(Db& db, const QDate& start, const QString& arbeidssted, const QList<Tekniker>& teknikere,
                     const Tilpass& tilpass);

// One row of the lower list.
struct OppdragLinje {
    int id = 0;
    QString dato;
    QString tidsrom;
    QString kunde;
    QString adresse;
    QString poststed;
    QString tekniker;
    QString type;
    QString beskrivelse;
    QString ok;
    QString skrevet;
};
// The headings of the lower list, column 0 (the hidden ID) included.
QStringList oppdragListeOverskrifter();
// The orders of a person that run over a day (from any time of it), deleted ones left out, by time
// text and customer name.
QList<OppdragLinje> LesDagensOppdrag(Db& db, const QDate& dag, int personId, DbError* err = nullptr);

// Where a drag over the grid points. Column: past column 0, in steps of column 1's width, at most
// 5. Row: the rows' heights added from the top visible row; over the header the top visible row,
// below the last row the last row.
int dropKolonne(int x, int bredde0, int bredde1);
// radHoyder: the header row's height first, then rows 1, 2, ...; 0 when there is no row.
int dropRad(int y, const QList<int>& radHoyder, int toppRad);

// Moving an order to a technician and day.
enum class FlyttSjekk { Ok, Mangler, Slettet, FlereDager, Låst };
struct FlyttOrdre {
    FlyttSjekk sjekk = FlyttSjekk::Mangler;
    QDate dag;  // the order's day (of Utføres)
    QString tidsrom;
    // Set when the order could not be read: no answer about it (sjekk stays Mangler).
    DbError feil;
};
FlyttOrdre SjekkFlytting(Db& db, int oppdragId);
// Both dates become the day at midnight. False when no row was changed.
bool FlyttOppdrag(Db& db, int oppdragId, int teknikerId, const QDate& dag);
// The person is an active technician (type 'S', not deleted); false with *err set when the read
// failed.
bool ErAktivTekniker(Db& db, int personId, DbError* err = nullptr);

// The grid as the week printout reads it: headers, and per row its cells' texts and number of
// text lines.
struct BookeUtskriftRad {
    QString celler[6];
    int linjer = 1;
};
// Draws the week into the document (started and ended here), landscape, one band a row, with the
// title, the day headers and the column lines drawn over every page.
void SkrivBookebok(PageDocument& doc, const QString (&overskrift)[6], const QList<BookeUtskriftRad>& rader);

}  // namespace vyra
