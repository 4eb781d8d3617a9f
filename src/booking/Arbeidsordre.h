#pragma once
// Work orders printed on pre-printed paper: the form is already on the paper, so only the values
// are printed, each at its millimetre position, shifted by the user's offsets (the logo excepted).
// One page and one print job per order, on the order printer the user chooses once per run; each
// order printed for the first time is marked printed (Oppdrag.Skrevet = 1).

#include "core/db/Db.h"

#include <QDate>
#include <QList>
#include <QPointF>
#include <QString>
#include <QVariant>
#include <optional>

class QPrinter;
class QWidget;

namespace vyra {

class PageDocument;

// Twips per millimetre of the page model.
inline constexpr double TwipsPerMm = 1440.0 / 25.4;
// The technician comment of a history row is cut to this width.
inline constexpr double KommentarBreddeMm = 85;

// What the page prints of the order itself, with its agreed technician.
struct ArbeidsordreRad {
    int id = 0;
    QVariant anleggsId;
    QVariant opprettet;
    QVariant opprettetAv;
    QVariant utfores;
    QVariant tidsrom;
    QVariant merknad;
    QVariant beskrivelse;
    QVariant fAtt;
    QVariant fattTlf;
    QVariant skrevet;
    QVariant initsialer;
    QVariant tekniker;

    // Marked printed: Skrevet non-zero (Null counts as not printed).
    bool erSkrevet() const { return !skrevet.isNull() && skrevet.toInt() != 0; }
};

// A failed statement and its text, for the standard error box.
struct ArbeidsordreFeil {
    DbError error;
    QString sql;
};

// The order with that ID and its agreed technician; nullopt when there is no such row (*feil tells
// whether the read failed).
std::optional<ArbeidsordreRad> LesArbeidsordre(Db& db, int oppdragId, ArbeidsordreFeil* feil);
// Every order not marked deleted that the day shows in the grid for the work place chosen there
// ("Alle": every technician), by ID.
QList<ArbeidsordreRad> LesDagensArbeidsordrer(Db& db, const QDate& dag, const QString& arbeidssted,
                                              ArbeidsordreFeil* feil);

// Draws the order as the one page of a new document and returns the print job's name ("Arbeidsordre
// " + customer name + planned day as "dddd MM yyyy"). `omrade` is the top left corner of the
// printer's printable area on the paper, in twips: the form's positions count from there. False
// (with *feil) when a read failed; nothing is then to be printed.
bool SkrivOppdrag(PageDocument& doc, const ArbeidsordreRad& ordre, const QPointF& omrade, QString* jobbNavn,
                  ArbeidsordreFeil* feil);

// Prints one value at x, y millimetres plus the work-order offsets, in the document's current font,
// and leaves the position right after it on the same line. Null prints nothing and moves nothing.
// The lines of a value with line breaks start under one another at x. The value keeps to its box
// on the paper, `bredde` millimetres wide and `hoyde` high (0: as far as the paper goes): a line
// too wide is cut short with ".." after it, and lines below the box are left out, the last one
// shown then ending with "..".
void SkrivAbs(PageDocument& doc, const QVariant& value, int x, int y, double bredde = 0, double hoyde = 0);

// A technician comment as one line (line feeds as blanks, carriage returns dropped), cut from its
// end until it is at most KommentarBreddeMm wide in the document's current font.
QString KommentarLinje(const PageDocument& doc, const QVariant& kommentar);

// The printer's printable area, top left, in twips from the paper's corner.
QPointF Utskriftsomrade(const QPrinter& printer);

// The booking window's "Arbeidsordre" button. Tag "Oppdrag" prints the one order `oppdragId` (0: no
// order row selected, nothing happens); any other tag prints every order the grid shows for `dag`
// with its work place filter `arbeidssted`. Asks first, chooses the printer (frmPrinter over `eier`
// when none is chosen), prints and marks.
void SkrivArbeidsordre(QWidget* eier, const QString& tag, int oppdragId, const QDate& dag,
                       const QString& arbeidssted = QStringLiteral("Alle"));

}  // namespace vyra
