#pragma once
// Dated messages of a person (table Melding): the list the register shows, a new message, and the
// yearly statistics of message days with its printout.

#include <QDate>
#include <QList>
#include <QString>
#include <QVector>

namespace vyra {

class PageDocument;

// The person's messages that are not deleted, latest from-date first; unless `alle`, only those
// whose to-date is no earlier than one day before now (so one that ends today stays, one that
// ended yesterday goes). One parameter: the person's ID.
QString MeldingListeSql(bool alle);

// Inserts a message of the person from and to the given day; the new ID, or -1 when that failed.
int LagNyMelding(int personId, const QDate& dag);

// One type's row in a year's table: days per month of the from-date (jan..des) and their sum.
struct MeldingStatRad {
    QString type;
    int sumDager = 0;
    QVector<int> maaneder = QVector<int>(12, 0);
};
struct MeldingStatAar {
    int aar = 0;
    QList<MeldingStatRad> rader;
};

// Every year from the person's first to last from-year (deleted messages included), each with its
// type rows in name order; a message counts its from-date, its to-date and the days between in the
// month of its from-date. Empty when the person has no dated message.
QList<MeldingStatAar> MeldingStatistikk(int personId);

// Draws the statistics tables into a new document (no head and foot).
void TegnMeldingStatistikk(PageDocument& doc, const QList<MeldingStatAar>& aarene);

}  // namespace vyra
