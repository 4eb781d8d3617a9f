/*
 * Reads an order's material lines from the database, turns them into display texts and puts these
 * into a ten-column grid. The column order set up with the headers is the contract between all the
 * functions here: both cell builders return their texts in that order, and the filling code places
 * them by position. The grid must be set up before rows are added, since filling changes only the
 * number of rows. Stored lines are shown by a full refill, and a single new line can be appended
 * without one.
 */
#include "orders/MateriellGrid.h"

#include "core/Penger.h"

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/GridFill.h"
#include "core/SqlRoutines.h"
#include "core/WidgetRoutines.h"
#include "core/db/Db.h"
#include "core/ui/Messages.h"

#include <QLocale>
#include <QSqlError>
#include <QTableWidget>

namespace vyra {

void settOppMateriellGrid(QTableWidget* grid, const QString& section)
{
    grid->setColumnCount(10);
    // Columns 0 and 1 carry the line's ID and its ProduktID and have empty headers; the readable
    // columns start at 2.
    grid->setHorizontalHeaderLabels({QString(), QString(), QStringLiteral("Dato"), QStringLiteral("VareNr"),
                                     QStringLiteral("VareNavn"), QStringLiteral("Serienummer"), QStringLiteral("Antall"),
                                     QStringLiteral("Pris"), QStringLiteral("Kommentar"), QStringLiteral("Faktureres")});
    lesKolonnebredder(grid, section, 2, 9);
    grid->setRowCount(0);
}

QList<MateriellLinje> hentMateriellLinjer(Db& db, int oppdragId, DbError* err)
{
    QList<MateriellLinje> linjer;
    DbError e;
    QSqlQuery q = db.query(QStringLiteral("select ID, ProduktID, Dato, VareNr, Beskrivelse, Serienummer, Antall, "
                                          "Pris, Merknad, Faktureres from ServiceMateriell where OppdragsID = ?"),
                           {oppdragId}, &e);
    while (!e && q.next()) {
        MateriellLinje l;
        l.id = q.value(0).toInt();
        l.produktId = q.value(1);
        l.dato = q.value(2);
        l.vareNr = q.value(3);
        l.beskrivelse = q.value(4);
        l.serienummer = q.value(5);
        l.antall = q.value(6);
        l.pris = q.value(7);
        l.merknad = q.value(8);
        l.faktureres = flaggSatt(q.value(9));
        linjer.append(l);
    }
    // The loop ends the same way after the last row and on a read error, so the error is asked for
    // afterwards. Lines read before it are still returned, and only err tells that the list is
    // incomplete.
    if (!e)
        e = db.errorOf(q.lastError());
    if (err)
        *err = e;
    return linjer;
}

// Writes a number with the default locale's decimal sign, no thousands separator and no more
// decimals than it needs: with a decimal comma 1234.5 becomes "1234,5", and 2.0 becomes "2".
QString materiellTall(double v)
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'f', QLocale::FloatingPointShortest);
}

// The price is taken as whole øre first and divided by 100.0, not 100, so that the øre survive:
// 1250 øre gives 12.5. A null price gives an empty cell, a price of zero gives "0".
QString materiellPris(const QVariant& pris)
{
    return pris.isNull() ? QString() : materiellTall(double(prisØre(pris)) / 100.0);
}

namespace {

QString tekst(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

QString tall(const QVariant& v)
{
    return v.isNull() ? QString() : materiellTall(v.toDouble());
}

QString jaNei(bool ja)
{
    return ja ? QStringLiteral("Ja") : QStringLiteral("Nei");
}

}  // namespace

// Null values and a date that cannot be read become empty cells, not "0" or a made-up day.
QStringList materiellCeller(const MateriellLinje& l)
{
    // The day alone: lines from the costs window carry the time of the pick, which only crowds the
    // column that the price and the invoiced flag share the grid with.
    const QDateTime dato = dbDateTime(l.dato);
    return {QString::number(l.id), tekst(l.produktId), dato.isValid() ? RegionalDateText(dato.date().startOfDay()) : QString(),
            tekst(l.vareNr), tekst(l.beskrivelse), tekst(l.serienummer), tall(l.antall), materiellPris(l.pris),
            tekst(l.merknad), jaNei(l.faktureres)};
}

// Builds the same ten cells for a line that has not been read back from the database: today's date
// from the application clock, an empty comment, and the quantity exactly as the text passed in.
// Any change to the column order must be made here as well as in materiellCeller.
QStringList nyMateriellCeller(int id, int produktId, const QString& vareNr, const QString& vareNavn,
                              const QString& serienummer, const QString& antall, double pris, bool faktureres)
{
    return {QString::number(id), QString::number(produktId),
            RegionalDateText(app().clock->now().date().startOfDay()), vareNr, vareNavn, serienummer, antall,
            materiellPris(pris), QString(), jaNei(faktureres)};
}

namespace {

QTableWidgetItem* materiellCelle(const QString& tekst)
{
    auto* item = new QTableWidgetItem(tekst);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return item;
}

void settRad(QTableWidget* grid, int row, const QStringList& celler)
{
    // value(c) gives an empty text past the end of a short list, so every column gets an item. The
    // grid takes ownership of the items.
    for (int c = 0; c < 10; ++c)
        grid->setItem(row, c, materiellCelle(celler.value(c)));
}

}  // namespace

void fyllMateriellGrid(QTableWidget* grid, const QList<QStringList>& rader)
{
    // Painting is held back while the rows are replaced, and must be switched on again at the end
    // or the grid stays frozen.
    grid->setUpdatesEnabled(false);
    // Going through zero rows drops the old items before the new rows are made.
    grid->setRowCount(0);
    grid->setRowCount(int(rader.size()));
    QList<QTableWidgetItem*> celler;
    celler.reserve(rader.size() * 10);
    // The cells lie row after row, ten to each, so row 2, column 3 is at index 2 * 10 + 3 = 23. A
    // short row is padded with empty cells, or all later rows would shift.
    for (const QStringList& rad : rader)
        for (int c = 0; c < 10; ++c)
            celler << materiellCelle(rad.value(c));
    settInnCeller(grid, 0, 10, celler);
    grid->setUpdatesEnabled(true);
}

void leggTilMateriellCeller(QTableWidget* grid, const QStringList& celler)
{
    const int row = grid->rowCount();
    grid->insertRow(row);
    settRad(grid, row, celler);
}

}  // namespace vyra
