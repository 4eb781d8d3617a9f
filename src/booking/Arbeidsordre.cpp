#include "booking/Arbeidsordre.h"

#include "booking/BookeBok.h"
#include "booking/OrderPrinter.h"
#include "booking/frmPrinter.h"
#include "core/ChangeNotice.h"
#include "core/AppState.h"
#include "core/Digests.h"
#include "core/SqlRoutines.h"
#include "core/db/Db.h"
#include "documents/FileStore.h"
#include "output/PageModel.h"
#include "output/PrintRoutines.h"
#include "output/ValueText.h"
#include "output/WorkOrderOffset.h"

#include <QLocale>
#include <QPageLayout>
#include <QPrinter>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vyra {

namespace {

const QString kModul = QStringLiteral("NyttOppdrag");
const QString kSkrevetSporsmal = QStringLiteral("Arbeidsordre er skrevet for dette oppdraget!\r\nSikkert du vil skrive ut?");

// The form is one page whose values run as far as they are long: no wrapping at a right margin,
// no new page below a bottom one.
constexpr double kUtenGrense = 1e7;

const QString kOrdreSql = QStringLiteral(
    "SELECT Oppdrag.ID, Oppdrag.AnleggsID, Oppdrag.Opprettet, Oppdrag.Opprettet_AV, Oppdrag.Utføres, "
    "Oppdrag.Tidsrom, Oppdrag.Merknad, Oppdrag.OppdragBeskrivelse, Oppdrag.FAtt, Oppdrag.FattTlf, "
    "Oppdrag.Skrevet, Person.Initsialer, Person.Navn "
    "FROM Oppdrag INNER JOIN Person ON Oppdrag.AvtaltTeknikerID = Person.ID ");

ArbeidsordreRad ordreRad(const QSqlQuery& q)
{
    ArbeidsordreRad r;
    r.id = q.value(0).toInt();
    r.anleggsId = q.value(1);
    r.opprettet = q.value(2);
    r.opprettetAv = q.value(3);
    r.utfores = q.value(4);
    r.tidsrom = q.value(5);
    r.merknad = q.value(6);
    r.beskrivelse = q.value(7);
    r.fAtt = q.value(8);
    r.fattTlf = q.value(9);
    r.skrevet = q.value(10);
    r.initsialer = q.value(11);
    r.tekniker = q.value(12);
    return r;
}

// Reads every row, so that no later statement on the connection cuts a streaming result short.
template <typename Fn>
bool lesAlle(Db& db, const QString& sql, const QVariantList& params, ArbeidsordreFeil* feil, Fn&& rad)
{
    DbError e;
    QSqlQuery q = db.query(sql, params, &e);
    while (!e && q.next())
        rad(q);
    if (!e && q.lastError().isValid())
        e = db.errorOf(q.lastError());
    if (e && feil)
        *feil = ArbeidsordreFeil{e, sql};
    return !e;
}

// A value as the form shows it, Null kept as Null so that it prints nothing.
QVariant datoTekst(const QVariant& v, const QString& format)
{
    const QDateTime dt = dbDateTime(v);
    return dt.isValid() ? QVariant(dt.toString(format)) : QVariant();
}

QString vanligTekst(const QVariant& v)
{
    return v.typeId() == QMetaType::QString ? v.toString() : defaultValueText(v);
}

// The technician as the form names him: the initials unless they are blank, else the full name.
QVariant teknikerTekst(const QVariant& initsialer, const QVariant& navn)
{
    if (!initsialer.isNull() && !initsialer.toString().trimmed().isEmpty())
        return initsialer;
    return navn;
}

// Moves to x, y millimetres plus the offsets without printing.
void flytt(PageDocument& doc, int x, int y)
{
    const AppState& a = app();
    doc.setCurrentX(doc.marginLeft() + (double(x) + workOrderOffset().X) * TwipsPerMm);
    doc.setCurrentY(doc.marginTop() + (double(y) + workOrderOffset().Y) * TwipsPerMm);
}

struct Kundedata {
    QVariant navn, adresse, kundeNummer, postNummer, postSted, telefon, arligSK, nesteAkkskift, dokumentasjon,
        overfortTil;
};

double pointsPer(QPageLayout::Unit u)
{
    switch (u) {
    case QPageLayout::Millimeter:
        return 72 / 25.4;
    case QPageLayout::Inch:
        return 72;
    case QPageLayout::Pica:
        return 12;
    case QPageLayout::Didot:
        return 1.065826771;
    case QPageLayout::Cicero:
        return 12.789921252;
    case QPageLayout::Point:
        break;
    }
    return 1;
}

MsgResult sporsmal(const QString& tekst)
{
    return msgBox(tekst, MsgButtons::YesNo, MsgIcon::Question, MsgResult::No);
}

void rapporter(const ArbeidsordreFeil& f, const QString& prosedyre)
{
    ReportSqlError(f.error, f.sql, kModul, prosedyre);
}

// The order printer made the program's current printer, probed. Shows frmPrinter as long as no
// printer is chosen or the chosen one cannot be used; null when the user cancels there.
std::unique_ptr<QPrinter> velgSkriver(QWidget* eier)
{
    AppState& a = app();
    OrderPrinter& valgt = orderPrinter();
    for (;;) {
        if (valgt.OrderPrinterName.isEmpty()) {
            frmPrinter valg(eier);
            valg.exec();
            if (valgt.OrderPrinterName.isEmpty())
                return nullptr;
        }
        // A printer removed since it was chosen leaves the current one in place.
        if (a.printers->names().contains(valgt.OrderPrinterName))
            valgt.CurrentPrinter = valgt.OrderPrinterName;
        std::unique_ptr<QPrinter> p = a.printers->create(valgt.CurrentPrinter);
        if (p && p->isValid())
            return p;
        valgt.OrderPrinterName.clear();
    }
}

// Prints one order as its own job, on the probed printer for the first and a new one of the
// same name after that. False when nothing could be printed (the user has been told).
bool skrivEn(std::unique_ptr<QPrinter>& proevd, const ArbeidsordreRad& ordre)
{
    AppState& a = app();
    std::unique_ptr<QPrinter> p = proevd ? std::move(proevd) : a.printers->create(orderPrinter().CurrentPrinter);
    const QString ikkeSkrevet = QStringLiteral("Greide ikke skrive ut Arbeidsordre!");
    if (!p) {
        msgBox(ikkeSkrevet, MsgButtons::Ok, MsgIcon::Critical);
        return false;
    }
    PageDocument doc;
    QString navn;
    ArbeidsordreFeil feil;
    if (!SkrivOppdrag(doc, ordre, Utskriftsomrade(*p), &navn, &feil)) {
        rapporter(feil, QStringLiteral("SkrivOppdrag"));
        return false;
    }
    p->setDocName(navn);
    QString grunn;
    if (!printPages(doc, *p, 1, 1, &grunn)) {
        msgBox(ikkeSkrevet + QStringLiteral("\r\n") + grunn, MsgButtons::Ok, MsgIcon::Critical);
        return false;
    }
    return true;
}

bool merk(int id)
{
    if (ExecuteSql(QStringLiteral("UPDATE Oppdrag SET Skrevet = 1 WHERE ID = ?"), {id}, kModul,
                   QStringLiteral("CmdSkrivService_Click"))
        != 0)
        return false;
    changeNotice().notify(ChangedTable::Oppdrag, {id});
    return true;
}

}  // namespace

std::optional<ArbeidsordreRad> LesArbeidsordre(Db& db, int oppdragId, ArbeidsordreFeil* feil)
{
    std::optional<ArbeidsordreRad> r;
    lesAlle(db, kOrdreSql + QStringLiteral("WHERE Oppdrag.ID = ?"), {oppdragId}, feil,
            [&](const QSqlQuery& q) { r = ordreRad(q); });
    return r;
}

QList<ArbeidsordreRad> LesDagensArbeidsordrer(Db& db, const QDate& dag, const QString& arbeidssted,
                                              ArbeidsordreFeil* feil)
{
    QList<ArbeidsordreRad> r;
    // What the day shows in the grid and the list: an order that runs over the day gets its sheet
    // too, one marked deleted does not, nor one of a technician the work place filter hides.
    QVariantList params;
    const QString dager = oppdragDagerVilkar(dag, dag, params);
    const QString sql = kOrdreSql + QStringLiteral("WHERE ") + dager + QStringLiteral(" AND Oppdrag.Slettet = 0")
                        + stedVilkar(arbeidssted, params) + QStringLiteral(" ORDER BY Oppdrag.ID");
    lesAlle(db, sql, params, feil, [&](const QSqlQuery& q) { r << ordreRad(q); });
    return r;
}

void SkrivAbs(PageDocument& doc, const QVariant& value, int x, int y, double bredde, double hoyde)
{
    if (!value.isValid() || value.isNull())
        return;
    flytt(doc, x, y);
    const double venstre = doc.currentX();
    QString tekst = vanligTekst(value);
    tekst.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    tekst.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList linjer = tekst.split(QLatin1Char('\n'));
    const int grense = bredde > 0 ? int(bredde * TwipsPerMm) : -1;
    if (hoyde > 0) {
        const int plass = qMax(1, int(hoyde * TwipsPerMm / doc.lineHeight()));
        if (linjer.size() > plass) {
            linjer = linjer.mid(0, plass);
            QString& siste = linjer.last();
            while (!siste.isEmpty() && grense > 0 && doc.textWidth(siste + QLatin1String("..")) > grense * 0.98)
                siste.chop(1);
            siste += QLatin1String("..");
        }
    }
    for (int i = 0; i < linjer.size(); ++i) {
        if (i > 0) {
            doc.setCurrentX(venstre);
            doc.setCurrentY(doc.currentY() + doc.lineHeight());
        }
        doc.print(grense > 0 ? FitTextToWidth(doc, linjer.at(i), grense) : linjer.at(i));
    }
}

QString KommentarLinje(const PageDocument& doc, const QVariant& kommentar)
{
    QString t = kommentar.isNull() ? QString() : kommentar.toString();
    t.remove(QLatin1Char('\r'));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const double grense = KommentarBreddeMm * TwipsPerMm;
    if (doc.textWidth(t) <= grense)
        return t;
    // The longest start that fits, found by halving rather than by measuring every shorter text of
    // a long comment; then on by single characters as the rule reads.
    qsizetype lo = 0, hi = t.size();
    while (hi - lo > 1) {
        const qsizetype mid = (lo + hi) / 2;
        (doc.textWidth(t.left(mid)) <= grense ? lo : hi) = mid;
    }
    t.truncate(hi);
    while (!t.isEmpty() && doc.textWidth(t) > grense) {
        t.chop(1);
        if (!t.isEmpty() && t.back().isHighSurrogate())
            t.chop(1);
    }
    return t;
}

QPointF Utskriftsomrade(const QPrinter& printer)
{
    const QPageLayout l = printer.pageLayout();
    const QMarginsF m = l.minimumMargins();
    const double twips = pointsPer(l.units()) * TwipsPerPoint;
    return {m.left() * twips, m.top() * twips};
}

bool SkrivOppdrag(PageDocument& doc, const ArbeidsordreRad& ordre, const QPointF& omrade, QString* jobbNavn,
                  ArbeidsordreFeil* feil)
{
    Db& db = app().db();
    std::optional<QSqlRecord> firma;
    const QString firmaSql = QStringLiteral("SELECT Navn, Adresse, Post, Telefon, Fax, Email, BankGiro, MVAno, Logo2 "
                                            "FROM Firma ORDER BY ID ")
                             + db.dialect().limitClause(1);
    if (!lesAlle(db, firmaSql, {}, feil, [&](const QSqlQuery& q) { firma = q.record(); }))
        return false;

    std::optional<Kundedata> kunde;
    const QString kundeSql =
        QStringLiteral("SELECT Kunde.Navn, Kunde.Adresse, Kunde.KundeNummer, Kunde.PostNummer, PostSted.PostSted, "
                       "Kunde.Telefon, Anlegg.ÅrligSK, Anlegg.NesteAkkskift, Anlegg.Dokumentasjon, "
                       "AlarmOverføring.OverførtTil "
                       "FROM Oppdrag INNER JOIN Anlegg ON Anlegg.ID = Oppdrag.AnleggsID "
                       "INNER JOIN Kunde ON Kunde.ID = Anlegg.KundeID "
                       "LEFT JOIN PostSted ON PostSted.PostNummer = Kunde.PostNummer "
                       "LEFT JOIN AlarmOverføring ON AlarmOverføring.AnleggsID = Anlegg.ID "
                       "WHERE Oppdrag.ID = ? ORDER BY AlarmOverføring.ID ")
        + db.dialect().limitClause(1);
    if (!lesAlle(db, kundeSql, {ordre.id}, feil, [&](const QSqlQuery& q) {
            kunde = Kundedata{q.value(0), q.value(1), q.value(2), q.value(3), q.value(4),
                              q.value(5), q.value(6), q.value(7), q.value(8), q.value(9)};
        }))
        return false;

    QVariant sentral;
    const QString sentralSql = QStringLiteral("SELECT Produkt.Beskrivelse FROM Leveranse "
                                              "INNER JOIN Produkt ON Leveranse.ProduktID = Produkt.ID "
                                              "WHERE Leveranse.AnleggsID = ? AND lower(Produkt.ProduktType) = 'sentral' "
                                              "ORDER BY Leveranse.ID ")
                               + db.dialect().limitClause(1);
    if (!lesAlle(db, sentralSql, {ordre.anleggsId}, feil, [&](const QSqlQuery& q) { sentral = q.value(0); }))
        return false;

    // Done orders first, the latest first, then the open ones; NULLs placed alike on both engines.
    struct Tidligere {
        QVariant utfort, kommentar, initsialer, navn;
    };
    QList<Tidligere> historikk;
    const QString historikkSql =
        QStringLiteral("SELECT Oppdrag.Utført, Oppdrag.TeknikerKommentar, Person.Initsialer, Person.Navn "
                       "FROM Oppdrag INNER JOIN Person ON Oppdrag.AvtaltTeknikerID = Person.ID "
                       "WHERE Oppdrag.AnleggsID = ? AND Oppdrag.Utføres < ? "
                       "ORDER BY CASE WHEN Oppdrag.Utført IS NULL THEN 1 ELSE 0 END, Oppdrag.Utført DESC, "
                       "Oppdrag.Utføres, Oppdrag.ID ")
        + db.dialect().limitClause(2);
    const QDateTime utfores = dbDateTime(ordre.utfores);
    if (utfores.isValid()
        && !lesAlle(db, historikkSql, {ordre.anleggsId, utfores}, feil, [&](const QSqlQuery& q) {
               historikk << Tidligere{q.value(0), q.value(1), q.value(2), q.value(3)};
           }))
        return false;

    doc.setPaperSize(QPageSize::A4);
    doc.setOrientation(PageOrientation::Portrait);
    doc.setMarginLeft(omrade.x());
    doc.setMarginTop(omrade.y());
    doc.setMarginRight(-kUtenGrense);
    doc.setMarginBottom(-kUtenGrense);
    doc.startDoc();
    PageFont font;
    font.name = QStringLiteral("Trebuchet MS");
    font.size = 11;
    doc.setFont(font);

    if (firma && !firma->value(8).isNull()) {
        // Its room on the paper ends short of the firm's lines and of the customer's name; a larger
        // logo is scaled down into it.
        const QImage logo = PictureFromBytes(HentFilFraBasen(QString(), QStringLiteral("Logo2"), 0));
        const QSizeF plass = bildeInnenfor(logo, (121 - 3 - 12) * TwipsPerMm, (44 - 3 - 10) * TwipsPerMm);
        if (!plass.isEmpty())
            doc.drawPicture(logo, omrade.x() + 12 * TwipsPerMm, omrade.y() + 10 * TwipsPerMm, plass.width(),
                            plass.height());
    }

    // The boxes of the paper: a field runs to the next one on its line, or to the right edge of the
    // printable area, and down to the next line of the form.
    const double kant = (doc.pageWidth() - 2 * omrade.x()) / TwipsPerMm;
    const auto til = [](int x, int neste) { return double(neste - x); };
    const auto tilKant = [kant](int x) { return kant - x; };

    if (firma) {
        const QSqlRecord& f = *firma;
        auto tekst = [&](int i) { return f.value(i).isNull() ? QString() : vanligTekst(f.value(i)); };
        // The firm's lines stand 4 mm apart; the second part of a line follows the first in what
        // is left of the box.
        const auto linje = [&](const QVariant& forste, const QString& andre, int y) {
            if (forste.isNull())
                flytt(doc, 121, y);
            else
                SkrivAbs(doc, forste, 121, y, tilKant(121), 4);
            if (andre.isNull())
                return;
            const double hoyre = doc.marginLeft() + (tilKant(121) + 121 + workOrderOffset().X) * TwipsPerMm;
            doc.print(FitTextToWidth(doc, andre, qMax(0, int(hoyre - doc.currentX()))));
        };
        linje(f.value(0), QString(), 2);
        // Without an address the post code follows where the address would have stood.
        linje(f.value(1), QStringLiteral(" - ") + tekst(2), 6);
        linje(QStringLiteral("Tlf.: ") + tekst(3), QStringLiteral(" - Faks: ") + tekst(4), 10);
        linje(QStringLiteral("E-Post: ") + tekst(5), QString(), 14);
        linje(QStringLiteral("Bankgiro: ") + tekst(6), QString(), 18);
        linje(QStringLiteral("Foretaksnr.: ") + tekst(7), QString(), 22);
    }
    doc.setFontSize(12);

    const Kundedata k = kunde.value_or(Kundedata{});
    const QDate dag = utfores.date();
    if (jobbNavn)
        *jobbNavn = QStringLiteral("Arbeidsordre ") + (k.navn.isNull() ? QString() : k.navn.toString())
                    + (dag.isValid() ? QLocale().toString(dag, QStringLiteral("dddd MM yyyy")) : QString());

    SkrivAbs(doc, k.navn, 38, 44, tilKant(38), 6);
    SkrivAbs(doc, k.adresse, 38, 50, til(38, 157), 6);
    SkrivAbs(doc, k.kundeNummer, 157, 50, tilKant(157), 6);
    SkrivAbs(doc, k.postNummer, 38, 56, til(38, 50), 12);
    SkrivAbs(doc, k.postSted, 50, 56, tilKant(50), 12);
    SkrivAbs(doc, ordre.fAtt, 38, 68, til(38, 114), 10);
    SkrivAbs(doc, ordre.fattTlf, 114, 68, til(114, 162), 10);
    SkrivAbs(doc, k.telefon, 162, 68, tilKant(162), 10);
    SkrivAbs(doc, ordre.opprettetAv, 53, 78, til(53, 79), 7);
    SkrivAbs(doc, datoTekst(ordre.opprettet, QStringLiteral("dd.MM.yy")), 79, 78, til(79, 111), 7);
    SkrivAbs(doc, datoTekst(ordre.opprettet, QStringLiteral("HH:mm")), 111, 78, til(111, 155), 7);
    if (kunde)
        SkrivAbs(doc, !k.arligSK.isNull() && k.arligSK.toInt() != 0 ? QStringLiteral("JA") : QStringLiteral("NEI"), 155,
                 78, til(155, 181), 7);
    SkrivAbs(doc, datoTekst(k.nesteAkkskift, QStringLiteral("yyMM")), 181, 78, tilKant(181), 7);
    SkrivAbs(doc, teknikerTekst(ordre.initsialer, ordre.tekniker), 53, 85, til(53, 79), 6);
    SkrivAbs(doc, datoTekst(ordre.utfores, QStringLiteral("dd.MM.yy")), 79, 85, til(79, 111), 6);
    SkrivAbs(doc, ordre.tidsrom, 111, 85, til(111, 185), 6);
    SkrivAbs(doc, k.dokumentasjon, 185, 85, tilKant(185), 6);
    SkrivAbs(doc, k.overfortTil, 155, 91, tilKant(155), 7);
    SkrivAbs(doc, sentral, 155, 98, tilKant(155), 14);
    doc.setFontSize(10);

    SkrivAbs(doc, ordre.merknad, 20, 112, tilKant(20), 13);
    SkrivAbs(doc, ordre.beskrivelse, 20, 125, tilKant(20), 60);

    int y = 185;
    for (const Tidligere& h : historikk) {
        SkrivAbs(doc, datoTekst(h.utfort, QStringLiteral("dd.MM.yy")), 41, y, til(41, 74), 7);
        SkrivAbs(doc, teknikerTekst(h.initsialer, h.navn), 74, y, til(74, 109), 7);
        SkrivAbs(doc, KommentarLinje(doc, h.kommentar), 109, y, tilKant(109), 7);
        y += 7;
    }
    doc.endDoc();
    return true;
}

void SkrivArbeidsordre(QWidget* eier, const QString& tag, int oppdragId, const QDate& dag,
                       const QString& arbeidssted)
{
    AppState& a = app();
    const bool ettOppdrag = tag == QLatin1String("Oppdrag");
    if (ettOppdrag) {
        // Only an order row of the list chooses an order; its ID is a number, bound below.
        if (oppdragId <= 0)
            return;
        ArbeidsordreFeil feil;
        std::optional<bool> skrevet;
        if (!lesAlle(a.db(), QStringLiteral("SELECT Skrevet FROM Oppdrag WHERE ID = ?"), {oppdragId}, &feil,
                     [&](const QSqlQuery& q) { skrevet = !q.value(0).isNull() && q.value(0).toInt() != 0; })) {
            rapporter(feil, QStringLiteral("CmdSkrivService_Click"));
            return;
        }
        if (!skrevet) {
            msgBox(QStringLiteral("Fant ikke Oppdraget som skulle skrives ut!"));
            return;
        }
        if (sporsmal(*skrevet ? kSkrevetSporsmal : QStringLiteral("Vil du skrive ut Arbeidsordre for dette OPPDRAGET?"))
            != MsgResult::Yes)
            return;
    } else {
        if (!dag.isValid())
            return;
        if (sporsmal(QStringLiteral("Vil du skrive ut Arbeidsordre for denne DAGEN?")) != MsgResult::Yes)
            return;
    }

    std::unique_ptr<QPrinter> skriver = velgSkriver(eier);
    if (!skriver)
        return;

    ArbeidsordreFeil feil;
    if (ettOppdrag) {
        // Read again: the order may have gone while the user answered and chose the printer.
        const std::optional<ArbeidsordreRad> ordre = LesArbeidsordre(a.db(), oppdragId, &feil);
        if (feil.error) {
            rapporter(feil, QStringLiteral("CmdSkrivService_Click"));
            return;
        }
        if (!ordre) {
            msgBox(QStringLiteral("Fant ikke Oppdraget som skulle skrives ut!"));
            return;
        }
        if (skrivEn(skriver, *ordre))
            merk(ordre->id);
        return;
    }

    const QList<ArbeidsordreRad> ordrer = LesDagensArbeidsordrer(a.db(), dag, arbeidssted, &feil);
    if (feil.error) {
        rapporter(feil, QStringLiteral("CmdSkrivService_Click"));
        return;
    }
    for (const ArbeidsordreRad& ordre : ordrer) {
        if (ordre.erSkrevet()) {
            if (sporsmal(kSkrevetSporsmal) != MsgResult::Yes)
                continue;
            if (!skrivEn(skriver, ordre))
                return;
        } else {
            if (!skrivEn(skriver, ordre) || !merk(ordre.id))
                return;
        }
    }
}

}  // namespace vyra
