#pragma once
// The service status overview without its window: the five stages a work order passes through, the
// statement that lists the orders of one stage, the printout of such a list, and marking a printed
// list of approved orders as invoiced.

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vyra {

class PageDocument;

enum class StatusSteg : int { IkkeStartet, StartetIkkeUtfort, UtfortIkkeGodkjent, GodkjentIkkeFakturert, Fakturert };

// The window caption of a stage ("Status for ...").
QString statusTittel(StatusSteg steg);

// What narrows the list besides the stage. A work place that is Null ("Ukjent" in the list) asks
// for orders whose technician has no work place, or that have no technician.
struct StatusFilter {
    QDateTime fra;
    QDateTime til;               // the list runs up to and including the day after, at the same time
    bool alleArbeidssteder = true;
    QVariant arbeidsSted;        // Null: "Ukjent"
    QString oppdragsType;        // empty: every type
    int teknikerId = 0;          // 0: every technician
};

struct StatusSporring {
    QString sql;
    QVariantList verdier;
};

// The statement of one stage, newest first by the stage's date.
StatusSporring statusSporring(StatusSteg steg, const StatusFilter& filter);

// The list as shown: the column names, the rows' cell texts and the screen widths of the columns.
struct StatusUtskrift {
    QStringList hoder;
    QList<QStringList> rader;
    QList<int> bredder;
};

// The tallest the logo stands in the Status printout's head, in twips.
inline constexpr double kStatusLogoHøyde = 1440;

// Draws the list into the document (landscape, "Arial" 9) with the column names on every page and
// the common page head and foot titled "Status"; logo is the page head's picture, whose height,
// scaled into at most kStatusLogoHøyde and a third of the line, sets the margins.
void tegnStatusliste(PageDocument& doc, QImage& logo, const StatusUtskrift& liste);

// Marks the orders invoiced now (the server's time) by the user, as the invoicing run marks them,
// each only while it still waits for the ERP; an order a batch run has invoiced meanwhile keeps its
// own date and user. The orders left out are named with why, as the run names them; a failure is
// shown with the standard error box.
void merkFakturert(const QList<int>& ider, int brukerId);

}  // namespace vyra
