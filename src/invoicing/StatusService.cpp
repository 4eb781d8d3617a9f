#include "invoicing/StatusService.h"

#include "invoicing/Fakturering.h"

#include "core/AppState.h"
#include "core/SqlRoutines.h"
#include "core/ui/Messages.h"
#include "customers/ServiceMateriell.h"
#include "output/PageModel.h"
#include "output/PrintRoutines.h"

#include <QRegularExpression>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace vyra {

namespace {

// The first n characters of a text column, padded with blanks to n; Null stays Null.
QString fast(const QString& kolonne, int n, const QString& navn)
{
    return QStringLiteral("substr(%1 || '%2', 1, %3) AS \"%4\"").arg(kolonne, QString(n, QLatin1Char(' ')))
        .arg(n)
        .arg(navn);
}

struct Steg {
    QString tittel;
    QString datoKolonne;
    QString egneKolonner;
    QString vilkår;
};

Steg steg(StatusSteg s)
{
    switch (s) {
    case StatusSteg::IkkeStartet:
        return {QStringLiteral("Status for Ikke Påbegynte Oppdrag"), QStringLiteral("o.Opprettet"),
                QStringLiteral("o.Opprettet AS \"Opprettet\", o.Utføres AS \"Utføres\", o.Tidsrom AS \"Tidsrom\""),
                QStringLiteral("o.Utført IS NULL AND o.Startet IS NULL")};
    case StatusSteg::StartetIkkeUtfort:
        return {QStringLiteral("Status for Påbegynte men ikke Utførte Oppdrag"), QStringLiteral("o.Opprettet"),
                QStringLiteral("o.Opprettet AS \"Opprettet\", o.Utføres AS \"Utføres\", o.Tidsrom AS \"tidsrom\""),
                QStringLiteral("o.Utført IS NULL AND o.Startet IS NOT NULL")};
    case StatusSteg::UtfortIkkeGodkjent:
        return {QStringLiteral("Status for Utførte men ikke Godkjente Oppdrag"), QStringLiteral("o.Utført"),
                QStringLiteral("o.Utføres AS \"Utføres\", o.Utført AS \"Utført\""),
                QStringLiteral("o.Utført IS NOT NULL AND o.Godkjent = 0")};
    case StatusSteg::GodkjentIkkeFakturert:
        return {QStringLiteral("Status for Godkjente men Ikke Fakturerte Oppdrag"), QStringLiteral("o.GodkjentDato"),
                QStringLiteral("o.Utført AS \"Utført\", o.GodkjentDato AS \"Godkjent\""),
                QStringLiteral("o.Godkjent = 1 AND o.Fakturert = 0")};
    case StatusSteg::Fakturert:
        break;
    }
    return {QStringLiteral("Status for Fakturerte Oppdrag"), QStringLiteral("o.FakturertDato"),
            QStringLiteral("o.GodkjentDato AS \"Godkjent\", o.FakturertDato AS \"Fakturert\""),
            QStringLiteral("o.Fakturert = 1")};
}

void skrivKolonner(PageDocument& doc, const QStringList& celler, const QList<int>& x)
{
    // The order number ends where it would end with one blank after it, at the next column.
    const QString nr = celler.value(0);
    if (!nr.isEmpty()) {
        doc.setCurrentX(x[1] - doc.textWidth(nr + QLatin1Char(' ')));
        doc.print(nr);
    }
    for (int i = 1; i < 10; ++i) {
        QString t = celler.value(i);
        t.remove(QLatin1Char('\r'));
        t.remove(QLatin1Char('\n'));
        t = FitTextToWidth(doc, t, x[i + 1] - x[i]);
        if (t.isEmpty())
            continue;
        doc.setCurrentX(x[i]);
        doc.print(t);
    }
    doc.printLine();
}

}  // namespace

QString statusTittel(StatusSteg s)
{
    return steg(s).tittel;
}

StatusSporring statusSporring(StatusSteg s, const StatusFilter& filter)
{
    const Steg st = steg(s);
    StatusSporring r;
    r.sql = QStringLiteral("SELECT o.ID AS \"Nr\", t.ArbeidsSted AS \"ArbeidsSted\", ") + st.egneKolonner
            + QStringLiteral(", k.Navn AS \"Kunde\", o.OppdragsType AS \"OppdragsType\", ")
            + fast(QStringLiteral("o.OppdragBeskrivelse"), 30, QStringLiteral("OppdragsBeskrivelse"))
            + QStringLiteral(", ") + fast(QStringLiteral("o.Merknad"), 30, QStringLiteral("Merknad"))
            + QStringLiteral(", t.Navn AS \"Tekniker\", ")
            + fast(QStringLiteral("o.TeknikerKommentar"), 60, QStringLiteral("Kommentar"))
            + QStringLiteral(" FROM Oppdrag o INNER JOIN Anlegg a ON a.ID = o.AnleggsID "
                             "INNER JOIN Kunde k ON k.ID = a.KundeID "
                             "LEFT JOIN Person t ON t.ID = o.AvtaltTeknikerID "
                             "WHERE o.Slettet = 0");
    if (!filter.oppdragsType.isEmpty()) {
        r.sql += QStringLiteral(" AND ") + oppdragsTypeTreff(QStringLiteral("o.OppdragsType"), QStringLiteral("?"));
        r.verdier << filter.oppdragsType;
    }
    if (filter.teknikerId != 0) {
        r.sql += QStringLiteral(" AND o.AvtaltTeknikerID = ?");
        r.verdier << filter.teknikerId;
    }
    // Both bounds belong to the range: an order stamped at midnight after "Til" is still listed.
    r.sql += QStringLiteral(" AND %1 >= ? AND %1 <= ?").arg(st.datoKolonne);
    r.verdier << filter.fra << filter.til.addDays(1);
    r.sql += QStringLiteral(" AND ") + st.vilkår;
    if (!filter.alleArbeidssteder) {
        if (filter.arbeidsSted.isNull()) {
            r.sql += QStringLiteral(" AND t.ArbeidsSted IS NULL");
        } else {
            r.sql += QStringLiteral(" AND t.ArbeidsSted = ?");
            r.verdier << filter.arbeidsSted.toString();
        }
    }
    r.sql += QStringLiteral(" ORDER BY %1 DESC, o.ID DESC").arg(st.datoKolonne);
    return r;
}

void tegnStatusliste(PageDocument& doc, QImage& logo, const StatusUtskrift& liste)
{
    doc.setOrientation(PageOrientation::Landscape);
    doc.setMarginLeft(1000);
    doc.setMarginRight(1000);
    // The head keeps the logo's height above the list, scaled into a box of an inch and a third of
    // the line: at its own size a tall logo took most of the page, or all of it on every page.
    const double logoHøyde =
        logo.isNull() ? 0 : bildeInnenfor(logo, (doc.pageWidth() - 2000) / 3.0, kStatusLogoHøyde).height();

    // The ten printed columns share the page in the proportions of the list on screen: all of the
    // page between the margins, however wide the list itself is.
    int skjermBredde = 0;
    for (int i = 0; i < 10; ++i)
        skjermBredde += qMax(0, liste.bredder.value(i));
    const double papir = doc.pageWidth() - 2200;
    QList<double> del;
    for (int i = 0; i < 10; ++i)
        del << (skjermBredde > 0 ? papir * qMax(0, liste.bredder.value(i)) / skjermBredde : 0);

    doc.setFont(PageFont{QStringLiteral("Arial"), 9, false});
    // A date or a number is never cut short: a column narrower than the widest of those it holds
    // is widened to it, and the widest column gives up the room while it keeps as much.
    static const QRegularExpression verdi(QStringLiteral("^[-+]?\\d[\\d .,:/-]*$"));
    for (int i = 1; i < 10; ++i) {
        double trenger = 0;
        for (const QStringList& rad : liste.rader)
            if (verdi.match(rad.value(i)).hasMatch())
                trenger = std::max(trenger, std::ceil(doc.textWidth(rad.value(i)) / 0.98) + 60);
        if (trenger <= del[i])
            continue;
        const qsizetype bredest = std::max_element(del.begin(), del.end()) - del.begin();
        const double mangler = trenger - del[i];
        if (bredest == i || del[bredest] - mangler < trenger)
            continue;
        del[bredest] -= mangler;
        del[i] = trenger;
    }
    QList<int> x{1000};
    for (int i = 0; i < 10; ++i)
        x << qRound(x.last() + del[i]);

    doc.startDoc();
    const double topp = 3 * doc.textHeight(QStringLiteral("H")) + logoHøyde + 600;
    doc.setMarginTop(topp);
    doc.setCurrentY(topp);
    for (const QStringList& rad : liste.rader)
        skrivKolonner(doc, rad, x);
    doc.endDoc();

    doc.setMarginTop(2 * doc.textHeight(QStringLiteral("H")) + logoHøyde + 500);
    doc.setFontBold(true);
    for (int side = 1; side <= doc.pageCount(); ++side) {
        doc.startOverlay(side);
        doc.setCurrentX(doc.marginLeft());
        doc.setCurrentY(doc.marginTop());
        skrivKolonner(doc, liste.hoder, x);
        doc.setPenWidth(30);
        doc.drawLine(doc.marginLeft(), doc.currentY(), doc.pageWidth() - doc.marginRight(), doc.currentY());
        doc.endOverlay();
    }
    doc.setFontBold(false);
    doc.setMarginTop(logoHøyde + 500);
    PrintHeadAndFoot(doc, logo, QStringLiteral("Status"), 1, doc.pageCount());
}

void merkFakturert(const QList<int>& ider, int brukerId)
{
    Db& db = app().db();
    QStringList utelatt;
    if (const DbError e = merkUtskrevneFakturert(db, ider, brukerId, &utelatt))
        ReportSqlError(e, merkFakturertSql(db, ventendeTilstand(QStringLiteral("Oppdrag"))), QStringLiteral("FrmStatus"),
                       QStringLiteral("Merk Oppdrag med Fakturert"));
    // Printed and billed by hand from the paper, an order left unmarked would be billed again by
    // the run: each is named.
    if (!utelatt.isEmpty())
        msgBox(utelattTekst(utelatt), MsgButtons::Ok, MsgIcon::Warning);
}

}  // namespace vyra
