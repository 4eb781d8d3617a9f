/*
 * Reads and creates a person's messages and turns them into a yearly table of days per type and
 * month. MeldingStatistikk lets the database do the grouping and summing and then folds the sorted
 * rows into one MeldingStatAar per year. TegnMeldingStatistikk takes that list as it is and draws
 * it, without touching the database. The folding relies on the sort order of the query, so the two
 * must be changed together.
 */
#include "people/Meldinger.h"

#include "core/AppState.h"
#include "core/ValueLists.h"
#include "core/db/Db.h"
#include "output/PageModel.h"
#include "output/PrintRoutines.h"

#include <QMap>

namespace vyra {

// A message without a to-date fails the date comparison, as NULL does in SQL, and so appears only
// with alle. The ID in the sort order puts the newest of several messages from the same day first.
QString MeldingListeSql(bool alle)
{
    QString sql = QStringLiteral("SELECT ID, Dato as FraogMed, TilogMed, Type, Melding, Slettet FROM Melding "
                                 "WHERE PersonID = ? And Slettet = 0 ");
    if (!alle)
        sql += QStringLiteral("AND Tilogmed >= adddays(getdate(), -1)");
    return sql + QStringLiteral(" order by dato desc, ID desc");
}

int LagNyMelding(int personId, const QDate& dag)
{
    // Both dates are stored as midnight, so the new message covers a single day until it is
    // edited.
    const QDateTime midnatt(dag, QTime(0, 0));
    DbError e;
    const qint64 id = app().db().insertAndGetId(
        QStringLiteral("Insert into melding (personid, Dato, TilogMed) values (?, ?, ?)"), {personId, midnatt, midnatt},
        &e);
    return e || id <= 0 ? -1 : int(id);
}

QList<MeldingStatAar> MeldingStatistikk(int personId)
{
    Db& db = app().db();
    QSqlQuery span = db.query(QStringLiteral("select min(yearof(dato)) as Mindato, max(yearof(dato)) as Maksdato "
                                             "from melding Where Melding.PersonID = ?"),
                              {personId});
    // min and max over no rows still give one row, with NULL in it, so the NULL test is what finds
    // a person without dated messages.
    if (!span.next() || span.value(0).isNull())
        return {};
    const int first = span.value(0).toInt();
    const int last = span.value(1).toInt();
    span.finish();

    // A message's days: from-date to to-date, both counted; no to-date or one before the from-date
    // counts the from-date alone.
    QSqlQuery q = db.query(
        QStringLiteral("SELECT yearof(Dato), Type, monthof(Dato), "
                       "sum(CASE WHEN TilOgMed IS NULL OR TilOgMed < Dato THEN 1 ELSE daysbetween(Dato, TilOgMed) + 1 END) "
                       "FROM Melding WHERE PersonID = ? AND Dato IS NOT NULL "
                       "GROUP BY yearof(Dato), Type, monthof(Dato) "
                       "ORDER BY yearof(Dato), Type COLLATE nb NULLS FIRST, monthof(Dato)"),
        {personId});
    QMap<int, MeldingStatAar> byYear;
    // Each year in the span gets its entry up front, so a year without messages between two others
    // is still listed, with no type rows.
    for (int y = first; y <= last; ++y)
        byYear[y].aar = y;
    while (q.next()) {
        MeldingStatAar& aar = byYear[q.value(0).toInt()];
        const QString type = q.value(1).isNull() ? kIkkeSpesifisert : q.value(1).toString();
        // Rows of one type follow each other within a year, so comparing with the last row is
        // enough to see where a new type begins.
        if (aar.rader.isEmpty() || aar.rader.last().type != type)
            aar.rader.append(MeldingStatRad{type});
        MeldingStatRad& rad = aar.rader.last();
        const int dager = q.value(3).toInt();
        // Months come as 1 to 12 and the vector is indexed from 0. A message from 30 January to 2
        // February adds 4 days, all of them to index 0.
        rad.maaneder[q.value(2).toInt() - 1] += dager;
        rad.sumDager += dager;
    }
    // QMap keeps its keys sorted, so the years come out in ascending order.
    return byYear.values();
}

// Draws one table per year, one below the other, and leaves the document ended. The top margin is
// changed while drawing and put back at the end.
void TegnMeldingStatistikk(PageDocument& doc, const QList<MeldingStatAar>& aarene)
{
    static const QStringList heading{QStringLiteral("Type"), QStringLiteral("Sum Dager"), QStringLiteral("jan"),
                                     QStringLiteral("feb"),  QStringLiteral("mar"),       QStringLiteral("apr"),
                                     QStringLiteral("mai"),  QStringLiteral("jun"),       QStringLiteral("jul"),
                                     QStringLiteral("aug"),  QStringLiteral("sep"),       QStringLiteral("okt"),
                                     QStringLiteral("nov"),  QStringLiteral("des")};
    doc.setOrientation(PageOrientation::Portrait);
    doc.startDoc();
    const double top = doc.marginTop();
    doc.setMarginTop(top * 1.2);
    doc.setCurrentY(doc.marginTop());

    const double left = doc.marginLeft();
    // The 7000 set aside are the sum column (1000) and twelve months of 500 each; the type column
    // gets the rest of the width between the margins.
    const double typeWidth = doc.pageWidth() - doc.marginLeft() - doc.marginRight() - 7000;
    QVector<double> x{left, left + typeWidth};
    for (int m = 0; m < 12; ++m)
        x << left + typeWidth + 1000 + 500 * m;
    // x holds the left edges of the 14 columns, as many as the heading has cells; this is the
    // right edge of the last one, which falls on the right margin.
    const double right = x.last() + 500;

    PageFont font = doc.font();
    font.size = 8;
    doc.setFont(font);
    auto row = [&](const QStringList& cells) {
        // A row is moved whole to a new page when it would cross the bottom margin, so a row is
        // not split.
        if (doc.currentY() + doc.lineHeight() > doc.pageHeight() - doc.marginBottom()) {
            doc.newPage();
            doc.setCurrentY(doc.marginTop());
        }
        const double y = doc.currentY();
        for (int c = 0; c < cells.size(); ++c) {
            // The 60 taken off are a space of 30 on either side of the text; the text is fitted to
            // what remains.
            const double width = (c == 0 ? typeWidth : c == 1 ? 1000 : 500) - 60;
            doc.setCurrentX(x[c] + 30);
            // Set again for each cell, so that all texts of the row stand at the same height
            // whatever printing did to the position.
            doc.setCurrentY(y);
            doc.print(FitTextToWidth(doc, cells[c], int(width)));
        }
        const double bottom = y + doc.lineHeight();
        doc.drawLine(left, bottom, right, bottom);
        for (double cx : x)
            doc.drawLine(cx, y, cx, bottom);
        doc.drawLine(right, y, right, bottom);
        doc.setCurrentX(left);
        doc.setCurrentY(bottom);
    };

    for (const MeldingStatAar& aar : aarene) {
        doc.setCurrentX(left);
        doc.printLine(QStringLiteral("Statistikk antall dager i ") + QString::number(aar.aar));
        doc.drawLine(left, doc.currentY(), right, doc.currentY());
        row(heading);
        for (const MeldingStatRad& r : aar.rader) {
            QStringList cells{r.type, QString::number(r.sumDager)};
            // Months without days are left blank, which keeps the table readable; the sum is
            // printed as a number in any case.
            for (int d : r.maaneder)
                cells << (d == 0 ? QString() : QString::number(d));
            row(cells);
        }
        doc.setCurrentY(doc.currentY() + 1.2 * doc.lineHeight());
    }
    doc.endDoc();
    doc.setMarginTop(top);
}

}  // namespace vyra
