#pragma once
// The duty roster without its window: ISO weeks and their dates, the roster rows of a week, adding
// and removing entries, and the printout that goes straight to a printer.

#include "core/db/Db.h"

#include <QDate>
#include <QString>
#include <QVariantList>

namespace vyra {

class PageDocument;

// Year Y has a week 53 when its 31 December is a Thursday, or a Friday in a leap year.
bool harUke53(int year);
// Monday of ISO week `week` of `year`.
QDate mandagIUke(int year, int week);
// "(" + Monday as dd.mm + "-" + Sunday as dd.mm + ")".
QString Finnvakten(int year, int week);

// The statements behind the roster grids (values: year, week) and the technicians grid.
QString vaktGridSql(bool reserve);
// Position 0 "Alle": every technician; "Ukjent": those without a work place; else that place.
QString personGridSql(const QString& sted, QVariantList* params);
// Years from the lowest in the roster, or the year of today's ISO week when that is lower (the
// first days of January may belong to last year's week 52 or 53), to this year + 5.
QList<int> vaktAar(const QDate& idag);

enum class VaktResultat { Lagt, AlleredeVakt, Feilet };
// Feilet with *lesefeil set when whether the person is on duty that week could not be read.
VaktResultat leggTilVakt(int personId, int year, int week, bool reserve, DbError* lesefeil = nullptr);
bool slettVakt(int vaktId);

// End of a printout as typed: "ÅÅÅÅUU". Its first four characters are the year, its last two the
// week, each read as the number it begins with.
struct VaktSlutt {
    int year = 0;
    int week = 0;
};
// The number a text begins with (leading blanks skipped), 0 when it does not begin with one.
int ledendeTall(const QString& text);

// Draws the roster rows from the start week on (up to the end when one is given) into a document,
// 20 entries a page, each page opened by the head. The number of entries drawn; -1 when the roster
// is empty (nothing is drawn then).
int SkrivVaktliste(PageDocument& doc, int startYear, int startWeek, const VaktSlutt* slutt, const QDate& idag);

}  // namespace vyra
