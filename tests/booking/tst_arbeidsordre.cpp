// The work order printed on pre-printed paper: every value at its millimetre position plus the
// offsets in the page model, the rows around it (firm, site, customer, alarm, history), the
// questions and the printer choice of the "Arbeidsordre" button, and the Skrevet mark, on both
// engines and through the booking window on the offscreen platform.

#include "booking/Arbeidsordre.h"
#include "booking/BookeBok.h"
#include "booking/NyttOppdrag.h"
#include "booking/OrderPrinter.h"
#include "booking/frmPrinter.h"
#include "core/AppState.h"
#include "core/db/Db.h"
#include "documents/FileStore.h"
#include "output/PageModel.h"
#include "output/WorkOrderOffset.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QQueue>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

namespace {

const QString kSkrevet = QStringLiteral("Arbeidsordre er skrevet for dette oppdraget!\r\nSikkert du vil skrive ut?");
const QString kOppdrag = QStringLiteral("Vil du skrive ut Arbeidsordre for dette OPPDRAGET?");
const QString kDag = QStringLiteral("Vil du skrive ut Arbeidsordre for denne DAGEN?");

QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

double mm(double v)
{
    return v * TwipsPerMm;
}

// Printers that print to PDF files, where one of them cannot be used.
class SviktendeSkrivere : public PdfPrinters {
public:
    using PdfPrinters::PdfPrinters;
    QString virkerIkke;
    std::unique_ptr<QPrinter> create(const QString& name) override
    {
        if (!virkerIkke.isEmpty() && name == virkerIkke) {
            requested << name;
            return nullptr;
        }
        return PdfPrinters::create(name);
    }
};

// Works the modal printer choice each time it opens, with the next action in line (Avbryt when
// none is left), and notes what it offered.
class Skrivervalg : public QObject {
public:
    QQueue<std::function<void(frmPrinter*)>> handlinger;
    QList<QStringList> tilbudt;   // the listed printers, each time it opened
    QStringList forvalgt;         // the selected item as it opened ("" = none)
    QList<QWidget*> eiere;

    Skrivervalg()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* p = qobject_cast<frmPrinter*>(QApplication::activeModalWidget());
            if (!p || !p->isVisible())
                return;
            QStringList navn;
            for (int i = 0; i < p->Combo1->count(); ++i)
                navn << p->Combo1->itemText(i);
            tilbudt << navn;
            forvalgt << (p->Combo1->currentIndex() < 0 ? QString() : p->Combo1->currentText());
            eiere << p->parentWidget();
            auto h = handlinger.isEmpty() ? std::function<void(frmPrinter*)>(avbryt()) : handlinger.dequeue();
            h(p);
        });
        m_timer.start();
    }

    static std::function<void(frmPrinter*)> velg(const QString& navn)
    {
        return [navn](frmPrinter* p) {
            p->Combo1->setCurrentIndex(p->Combo1->findText(navn));
            p->Command1->click();
        };
    }
    static std::function<void(frmPrinter*)> avbryt()
    {
        return [](frmPrinter* p) { p->Command2->click(); };
    }

private:
    QTimer m_timer;
};

QString pdfTekst(const QString& fil)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), fil, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfTittel(const QString& fil)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {fil});
    p.waitForFinished(20000);
    for (const QString& linje : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (linje.startsWith(QLatin1String("Title:")))
            return linje.mid(6).trimmed();
    return {};
}

}  // namespace

class TstArbeidsordre : public QObject, public ProgramFixture {
    Q_OBJECT

    SviktendeSkrivere* skrivere = nullptr;
    int kunde = 0, anlegg = 0, ola = 0, kari = 0, oppdrag = 0;

    int ins(const QString& sql, const QVariantList& params = {})
    {
        DbError e;
        const qint64 id = db().insertAndGetId(sql, params, &e);
        if (e)
            qFatal("%s: %s", qPrintable(sql), qPrintable(e.text));
        return int(id);
    }

    void exec(const QString& sql, const QVariantList& params = {})
    {
        const DbError e = db().exec(sql, params);
        if (e)
            qFatal("%s: %s", qPrintable(sql), qPrintable(e.text));
    }

    int nyttOppdrag(const QVariant& utfores, const QVariant& skrevet = 0, int tekniker = 0, int sted = 0,
                    const QVariant& utfort = {}, const QVariant& kommentar = {})
    {
        return ins(QStringLiteral("INSERT INTO Oppdrag (AnleggsID, AvtaltTeknikerID, Utføres, UtføresTil, Tidsrom, "
                                  "Skrevet, UtførtOK, Utført, TeknikerKommentar, Slettet) "
                                  "VALUES (?, ?, ?, ?, '10-14', ?, 0, ?, ?, 0)"),
                   {sted ? sted : anlegg, tekniker ? tekniker : ola, utfores, utfores, skrevet, utfort, kommentar});
    }

    // The print jobs that were sent (a printer taken only to probe it writes no file).
    int utskrifter() const
    {
        int n = 0;
        for (const QString& f : std::as_const(skrivere->files))
            n += QFile::exists(f) ? 1 : 0;
        return n;
    }

    QVariant skrevet(int id) { return db().scalar(QStringLiteral("SELECT Skrevet FROM Oppdrag WHERE ID = ?"), {id}); }

    ArbeidsordreRad rad(int id)
    {
        ArbeidsordreFeil feil;
        const auto r = LesArbeidsordre(db(), id, &feil);
        if (!r)
            qFatal("order %d not read: %s", id, qPrintable(feil.error.text));
        return *r;
    }

    PageDocument side(int id, const QPointF& omrade = {}, QString* navn = nullptr)
    {
        PageDocument doc;
        ArbeidsordreFeil feil;
        QString n;
        if (!SkrivOppdrag(doc, rad(id), omrade, &n, &feil))
            qFatal("page not drawn: %s", qPrintable(feil.error.text));
        if (navn)
            *navn = n;
        return doc;
    }

    static QList<PageOp> tekster(const PageDocument& doc)
    {
        QList<PageOp> r;
        for (const PageOp& op : doc.page(1).ops)
            if (op.kind == PageOp::Kind::Text)
                r << op;
        return r;
    }

    static std::optional<PageOp> tekst(const PageDocument& doc, const QString& t)
    {
        for (const PageOp& op : tekster(doc))
            if (op.text == t)
                return op;
        return std::nullopt;
    }

    // The text starting at x, y millimetres (no offsets), or nullopt.
    static std::optional<PageOp> ved(const PageDocument& doc, double x, double y)
    {
        for (const PageOp& op : tekster(doc))
            if (qAbs(op.x - mm(x)) < 0.5 && qAbs(op.y - mm(y)) < 0.5)
                return op;
        return std::nullopt;
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
    }

    void init()
    {
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        auto p = std::make_unique<SviktendeSkrivere>(ts->dir.path());
        skrivere = p.get();
        app().printers = std::move(p);
        registerNyttOppdrag(app().windows);
        ts->clock->current = at(2010, 3, 10, 9);  // Wednesday: the week starts Monday 8 March 2010
        ins(QStringLiteral("INSERT INTO Firma (Navn, Adresse, Post, Telefon, Fax, Email, BankGiro, MVAno) VALUES "
                           "('Vakt og Alarm AS', 'Industriveien 3', '0580 OSLO', '22 33 44 55', NULL, "
                           "'post@vakt.no', '1234.56.78901', '987 654 321')"));
        exec(QStringLiteral("INSERT INTO PostSted (PostNummer, PostSted) VALUES ('0150', 'OSLO')"));
        kunde = ins(QStringLiteral("INSERT INTO Kunde (Navn, Adresse, PostNummer, Telefon, KundeNummer, Slettet) "
                                   "VALUES ('Bjørnstad Gård', 'Storgata 5', '0150', '22 11 00 00', 'K-1001', 0)"));
        anlegg = ins(QStringLiteral("INSERT INTO Anlegg (KundeID, Betegnelse, ÅrligSK, NesteAkkskift, Dokumentasjon, "
                                    "Slettet) VALUES (?, 'Hovedbygg', 1, ?, 'Perm 7', 0)"),
                     {kunde, at(2011, 4, 1)});
        exec(QStringLiteral("INSERT INTO AlarmOverføring (AnleggsID, OverførtTil) VALUES (?, 'Securitas')"), {anlegg});
        exec(QStringLiteral("INSERT INTO AlarmOverføring (AnleggsID, OverførtTil) VALUES (?, 'Reserve')"), {anlegg});
        const int detektor = ins(QStringLiteral("INSERT INTO Produkt (Beskrivelse, ProduktType) VALUES ('IR 360', 'detektor')"));
        const int sentral = ins(QStringLiteral("INSERT INTO Produkt (Beskrivelse, ProduktType) VALUES ('Galaxy 512', 'Sentral')"));
        exec(QStringLiteral("INSERT INTO Leveranse (AnleggsID, ProduktID, Slettet) VALUES (?, ?, 0)"), {anlegg, detektor});
        exec(QStringLiteral("INSERT INTO Leveranse (AnleggsID, ProduktID, Slettet) VALUES (?, ?, 0)"), {anlegg, sentral});
        ola = ins(QStringLiteral("INSERT INTO Person (Navn, NavnBB, Initsialer, PersonType, Slettet) "
                                 "VALUES ('Ola Tekniker', 'Ola', 'OT', 'S', 0)"));
        kari = ins(QStringLiteral("INSERT INTO Person (Navn, NavnBB, Initsialer, PersonType, Slettet) "
                                  "VALUES ('Kari Dahl', 'Kari', '  ', 'S', 0)"));
        oppdrag = ins(QStringLiteral("INSERT INTO Oppdrag (AnleggsID, AvtaltTeknikerID, Opprettet, Opprettet_AV, Utføres, "
                                     "UtføresTil, Tidsrom, Merknad, OppdragBeskrivelse, FAtt, FattTlf, Skrevet, "
                                     "UtførtOK, Slettet) VALUES (?, ?, ?, 'Kari O''Neill', ?, ?, '08-12', 'Ring først', "
                                     "'Bytte batteri', 'Per Vaktmester', '900 00 001', 0, 0, 0)"),
                      {anlegg, ola, at(2010, 3, 1, 14, 35), at(2010, 3, 8), at(2010, 3, 8)});
        app().login.setRight(Right::KanEndreService, true);
        orderPrinter().OrderPrinterName = QStringLiteral("Skriver B");
    }

    void cleanup()
    {
        if (QWidget* w = app().windows.find(WindowNames::NyttOppdrag))
            delete w;
        skrivere = nullptr;
        endProgramDb();
    }

    // Every value at its position, shifted by the offsets and the printable area, in its size; the
    // logo alone stays where it is drawn.
    void valuesAtTheirPositionsWithTheOffsets()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("logo.png"));
        QImage bilde(40, 20, QImage::Format_RGB32);
        bilde.fill(Qt::darkBlue);
        QVERIFY(bilde.save(png));
        QVERIFY(LagreFilIBasen(png, QStringLiteral("logo.png"), QStringLiteral("Logo2"), db(), false) > 0);
        exec(QStringLiteral("UPDATE Firma SET Logo2 = 'logo.png'"));
        workOrderOffset().X = 5;
        workOrderOffset().Y = -3;
        const QPointF omrade(mm(4), mm(6));

        QString navn;
        const PageDocument doc = side(oppdrag, omrade, &navn);
        QCOMPARE(doc.pageCount(), 1);

        struct Forventet {
            QString tekst;
            double x, y, storrelse;
        };
        const QList<Forventet> forventet{
            {QStringLiteral("Vakt og Alarm AS"), 121, 2, 11},
            {QStringLiteral("Industriveien 3"), 121, 6, 11},
            {QStringLiteral("Tlf.: 22 33 44 55"), 121, 10, 11},
            {QStringLiteral("E-Post: post@vakt.no"), 121, 14, 11},
            {QStringLiteral("Bankgiro: 1234.56.78901"), 121, 18, 11},
            {QStringLiteral("Foretaksnr.: 987 654 321"), 121, 22, 11},
            {QStringLiteral("Bjørnstad Gård"), 38, 44, 12},
            {QStringLiteral("Storgata 5"), 38, 50, 12},
            {QStringLiteral("K-1001"), 157, 50, 12},
            {QStringLiteral("0150"), 38, 56, 12},
            {QStringLiteral("OSLO"), 50, 56, 12},
            {QStringLiteral("Per Vaktmester"), 38, 68, 12},
            {QStringLiteral("900 00 001"), 114, 68, 12},
            {QStringLiteral("22 11 00 00"), 162, 68, 12},
            {QStringLiteral("Kari O'Neill"), 53, 78, 12},
            {QStringLiteral("01.03.10"), 79, 78, 12},
            {QStringLiteral("14:35"), 111, 78, 12},
            {QStringLiteral("JA"), 155, 78, 12},
            {QStringLiteral("1104"), 181, 78, 12},
            {QStringLiteral("OT"), 53, 85, 12},
            {QStringLiteral("08.03.10"), 79, 85, 12},
            {QStringLiteral("08-12"), 111, 85, 12},
            {QStringLiteral("Perm 7"), 185, 85, 12},
            {QStringLiteral("Securitas"), 155, 91, 12},
            {QStringLiteral("Galaxy 512"), 155, 98, 12},
            {QStringLiteral("Ring først"), 20, 112, 10},
            {QStringLiteral("Bytte batteri"), 20, 125, 10},
        };
        for (const Forventet& f : forventet) {
            const auto op = tekst(doc, f.tekst);
            QVERIFY2(op, qPrintable(f.tekst));
            QVERIFY2(qAbs(op->x - (omrade.x() + mm(f.x + 5))) < 0.5, qPrintable(f.tekst));
            QVERIFY2(qAbs(op->y - (omrade.y() + mm(f.y - 3))) < 0.5, qPrintable(f.tekst));
            QCOMPARE(op->font->size, f.storrelse);
            QCOMPARE(op->font->name, QStringLiteral("Trebuchet MS"));
            QVERIFY(!op->font->bold && !op->font->italic && !op->font->underline);
        }
        // The post code follows the address, the fax number the telephone, on their lines.
        const auto adresse = tekst(doc, QStringLiteral("Industriveien 3"));
        const auto post = tekst(doc, QStringLiteral(" - 0580 OSLO"));
        QVERIFY(post);
        QCOMPARE(post->x, adresse->x2);
        QCOMPARE(post->y, adresse->y);
        const auto telefon = tekst(doc, QStringLiteral("Tlf.: 22 33 44 55"));
        const auto faks = tekst(doc, QStringLiteral(" - Faks: "));  // a Null fax keeps its label
        QVERIFY(faks);
        QCOMPARE(faks->x, telefon->x2);
        QCOMPARE(faks->y, telefon->y);
        // The firm name sits at 126 mm across and 1 mm above the printable area.
        QVERIFY(qAbs(tekst(doc, QStringLiteral("Vakt og Alarm AS"))->y - (omrade.y() - mm(1))) < 0.5);

        QList<PageOp> bilder;
        for (const PageOp& op : doc.page(1).ops)
            if (op.kind == PageOp::Kind::Picture)
                bilder << op;
        QCOMPARE(bilder.size(), 1);
        QVERIFY(qAbs(bilder.first().x - (omrade.x() + mm(12))) < 0.5);
        QVERIFY(qAbs(bilder.first().y - (omrade.y() + mm(10))) < 0.5);
        QCOMPARE(bilder.first().picture().size(), QSize(40, 20));

        // Nothing else: no history for an order with no earlier one on its site.
        QCOMPARE(tekster(doc).size(), forventet.size() + 2);
        QCOMPARE(navn, QStringLiteral("Arbeidsordre Bjørnstad Gårdmandag 03 2010"));
    }

    // Nulls print nothing, a blank set of initials gives the name, and the rows the page reads may
    // be missing.
    void nullsAndMissingRows()
    {
        exec(QStringLiteral("UPDATE Anlegg SET ÅrligSK = 0, Dokumentasjon = NULL, NesteAkkskift = NULL"));
        exec(QStringLiteral("UPDATE Oppdrag SET AvtaltTeknikerID = ?, Merknad = NULL, Tidsrom = NULL"), {kari});
        exec(QStringLiteral("DELETE FROM AlarmOverføring"));
        exec(QStringLiteral("DELETE FROM Leveranse"));
        PageDocument doc = side(oppdrag);
        QCOMPARE(ved(doc, 155, 78)->text, QStringLiteral("NEI"));
        QCOMPARE(ved(doc, 53, 85)->text, QStringLiteral("Kari Dahl"));
        for (const auto& [x, y] : QList<std::pair<double, double>>{{185, 85}, {181, 78}, {155, 91}, {155, 98}, {20, 112}, {111, 85}})
            QVERIFY2(!ved(doc, x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));

        // No firm row: no firm block at all, the rest as before.
        exec(QStringLiteral("DELETE FROM Firma"));
        doc = side(oppdrag);
        QVERIFY(!ved(doc, 121, 2));
        QVERIFY(!tekst(doc, QStringLiteral(" - Faks: ")));
        QCOMPARE(ved(doc, 38, 44)->text, QStringLiteral("Bjørnstad Gård"));

        // The site gone: the order's own values only.
        exec(QStringLiteral("DELETE FROM Anlegg"));
        QString navn;
        doc = side(oppdrag, {}, &navn);
        QVERIFY(!ved(doc, 38, 44));
        QVERIFY(!ved(doc, 155, 78));
        QCOMPARE(ved(doc, 38, 68)->text, QStringLiteral("Per Vaktmester"));
        QCOMPARE(navn, QStringLiteral("Arbeidsordre mandag 03 2010"));
    }

    // A value keeps to its box on the paper: a long line is cut short with ".." at the right edge of
    // the printable area (the paper less the printable area's left margin on each side), the lines
    // of a value with line breaks start under each other at its position, and lines below the box
    // (three of the note's, before the description's place) are left out, the last one shown
    // ending with "..". A value that fits is printed whole.
    void longAndMultiLineValues()
    {
        const QString lang = QString(QStringLiteral("Nøkkel hos vaktmester i første etasje. ")).repeated(8);
        exec(QStringLiteral("UPDATE Oppdrag SET Merknad = ?, OppdragBeskrivelse = ?"),
             {lang, QStringLiteral("Bytte batteri\r\nTeste sirener")});
        PageDocument doc = side(oppdrag, QPointF(mm(4), 0));
        QCOMPARE(doc.pageCount(), 1);
        const auto merknad = ved(doc, 24, 112);
        QVERIFY(merknad);
        QVERIFY2(merknad->text.endsWith(QLatin1String("..")), qPrintable(merknad->text));
        QVERIFY(lang.startsWith(merknad->text.chopped(2)));
        QVERIFY2(merknad->x2 <= mm(210 - 4) && merknad->x2 > mm(210 - 4 - 10), qPrintable(QString::number(merknad->x2)));
        const auto forste = ved(doc, 24, 125);
        const auto andre = tekst(doc, QStringLiteral("Teste sirener"));
        QVERIFY(forste);
        QCOMPARE(forste->text, QStringLiteral("Bytte batteri"));
        QVERIFY(andre);
        QCOMPARE(andre->x, forste->x);
        QCOMPARE(andre->y, forste->y2);

        QStringList linjer;
        for (int i = 1; i <= 6; ++i)
            linjer << QStringLiteral("Linje %1").arg(i);
        exec(QStringLiteral("UPDATE Oppdrag SET Merknad = ?"), {linjer.join(QStringLiteral("\r\n"))});
        doc = side(oppdrag);
        QStringList vist;
        for (const PageOp& op : tekster(doc))
            if (qAbs(op.x - mm(20)) < 0.5 && op.y >= mm(112) - 0.5 && op.y < mm(125))
                vist << op.text;
        QCOMPARE(vist, (QStringList{"Linje 1", "Linje 2", "Linje 3.."}));
    }

    // The two earlier orders of the site printed: done ones first, the latest first, then those not
    // done by planned day and ID; NULLs last on both engines.
    void history_data()
    {
        QTest::addColumn<QList<QVariantList>>("tidligere");  // Utføres, Utført, comment
        QTest::addColumn<QStringList>("forventet");          // comments at 185 and 192 mm
        const QVariant ingen;
        QTest::newRow("none") << QList<QVariantList>{} << QStringList{};
        QTest::newRow("one") << QList<QVariantList>{{at(2010, 1, 4), at(2010, 1, 5), "A"}} << QStringList{"A"};
        QTest::newRow("done newest first, NULL last")
            << QList<QVariantList>{{at(2010, 1, 4), ingen, "ikke utført"},
                                   {at(2010, 1, 5), at(2010, 1, 6), "eldst"},
                                   {at(2010, 2, 1), at(2010, 2, 2), "nyest"}}
            << QStringList{"nyest", "eldst"};
        QTest::newRow("one done, then the NULLs by planned day")
            << QList<QVariantList>{{at(2010, 2, 3), ingen, "senere"},
                                   {at(2010, 1, 5), at(2010, 1, 6), "utført"},
                                   {at(2010, 1, 4), ingen, "tidligere"}}
            << QStringList{"utført", "tidligere"};
        QTest::newRow("NULLs alike by ID")
            << QList<QVariantList>{{at(2010, 1, 4), ingen, "først"}, {at(2010, 1, 4), ingen, "andre"},
                                   {at(2010, 1, 4), ingen, "tredje"}}
            << QStringList{"først", "andre"};
        QTest::newRow("same planned moment is not earlier")
            << QList<QVariantList>{{at(2010, 3, 8), at(2010, 3, 8, 12), "samme dag"},
                                   {at(2010, 3, 7, 23, 59), ingen, "dagen før"}}
            << QStringList{"dagen før"};
    }

    void history()
    {
        QFETCH(QList<QVariantList>, tidligere);
        QFETCH(QStringList, forventet);
        for (const QVariantList& t : tidligere)
            nyttOppdrag(t.at(0), 1, ola, anlegg, t.at(1), t.at(2));
        // Another site's order never shows.
        const int annet = ins(QStringLiteral("INSERT INTO Anlegg (KundeID, Betegnelse, Slettet) VALUES (?, 'Lager', 0)"), {kunde});
        nyttOppdrag(at(2010, 2, 9), 1, ola, annet, at(2010, 2, 10), QStringLiteral("annet anlegg"));

        const PageDocument doc = side(oppdrag);
        QStringList kommentarer;
        for (double y : {185.0, 192.0}) {
            if (const auto op = ved(doc, 109, y))
                kommentarer << op->text;
        }
        QCOMPARE(kommentarer, forventet);
        QVERIFY(!ved(doc, 41, 199));
        if (!forventet.isEmpty()) {
            QCOMPARE(ved(doc, 74, 185)->text, QStringLiteral("OT"));
            QCOMPARE(ved(doc, 109, 185)->font->size, 10.0);
        }
    }

    // The technician comment on one line, cut at 85 mm, and the history's technician.
    void historyCommentAndTechnician()
    {
        const QString lang = QString(QStringLiteral("Byttet batteri og testet alle soner. ")).repeated(4);
        nyttOppdrag(at(2010, 2, 1), 1, kari, anlegg, at(2010, 2, 2, 15, 30), QStringLiteral("Første linje\r\nAndre linje"));
        nyttOppdrag(at(2010, 1, 1), 1, ola, anlegg, at(2010, 1, 2), lang);
        nyttOppdrag(at(2009, 1, 1), 1, ola, anlegg, at(2009, 1, 2), QString());
        const PageDocument doc = side(oppdrag);
        QCOMPARE(ved(doc, 41, 185)->text, QStringLiteral("02.02.10"));
        QCOMPARE(ved(doc, 74, 185)->text, QStringLiteral("Kari Dahl"));
        QCOMPARE(ved(doc, 109, 185)->text, QStringLiteral("Første linje Andre linje"));

        const PageOp kuttet = *ved(doc, 109, 192);
        QVERIFY(lang.startsWith(kuttet.text));
        QVERIFY(kuttet.text.size() < lang.size());
        PageDocument maal;
        maal.setFont(kuttet.font);
        QVERIFY(maal.textWidth(kuttet.text) <= mm(85));
        QVERIFY(maal.textWidth(lang.left(kuttet.text.size() + 1)) > mm(85));

        // An empty comment prints nothing.
        PageDocument tom;
        tom.setFont(kuttet.font);
        QCOMPARE(KommentarLinje(tom, QVariant()), QString());
        QCOMPARE(KommentarLinje(tom, QStringLiteral("kort\n")), QStringLiteral("kort "));
    }

    // Order mode: the question by the mark, the printout on the chosen printer with its job name,
    // and the mark written (again, for an order printed before).
    void orderModeAsksPrintsAndMarks_data()
    {
        QTest::addColumn<QVariant>("merke");
        QTest::addColumn<QString>("sporsmal");
        QTest::newRow("not printed") << QVariant(0) << kOppdrag;
        QTest::newRow("printed before") << QVariant(1) << kSkrevet;
    }

    void orderModeAsksPrintsAndMarks()
    {
        QFETCH(QVariant, merke);
        QFETCH(QString, sporsmal);
        exec(QStringLiteral("UPDATE Oppdrag SET Skrevet = ? WHERE ID = ?"), {merke, oppdrag});
        ts->messages->answers.enqueue(MsgResult::Yes);
        SkrivArbeidsordre(nullptr, QStringLiteral("Oppdrag"), oppdrag, {});
        QCOMPARE(ts->messages->shown.size(), 1);
        const MessageRequest& r = ts->messages->shown.first();
        QCOMPARE(r.text, sporsmal);
        QCOMPARE(r.buttons, MsgButtons::YesNo);
        QCOMPARE(r.icon, MsgIcon::Question);
        QCOMPARE(r.defaultButton.value_or(MsgResult::Yes), MsgResult::No);
        QCOMPARE(skrevet(oppdrag).toInt(), 1);
        QCOMPARE(skrivere->requested, QStringList{"Skriver B"});
        QCOMPARE(orderPrinter().CurrentPrinter, QStringLiteral("Skriver B"));
        QCOMPARE(utskrifter(), 1);
        const QString pdf = skrivere->files.first();
        QCOMPARE(pdfTittel(pdf), QStringLiteral("Arbeidsordre Bjørnstad Gårdmandag 03 2010"));
        const QString tekst = pdfTekst(pdf);
        QVERIFY2(tekst.contains(QStringLiteral("Bjørnstad Gård")) && tekst.contains(QStringLiteral("Securitas")),
                 qPrintable(tekst));
        QFile::copy(pdf, QDir(testOutputDir()).filePath(QStringLiteral("arbeidsordre-%1.pdf").arg(testEngineName())));
    }

    // No, no order row, an order gone: nothing printed and nothing marked.
    void orderModeRefusals()
    {
        SkrivArbeidsordre(nullptr, QStringLiteral("Oppdrag"), oppdrag, {});  // the default answer: No
        QCOMPARE(ts->messages->texts(), QStringList{kOppdrag});
        SkrivArbeidsordre(nullptr, QStringLiteral("Oppdrag"), 0, QDate(2010, 3, 8));
        QCOMPARE(ts->messages->shown.size(), 1);
        SkrivArbeidsordre(nullptr, QStringLiteral("Oppdrag"), oppdrag + 1000, {});
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Fant ikke Oppdraget som skulle skrives ut!"));

        // Deleted while the user answered: the printer was chosen, but nothing is printed or marked.
        ts->messages->answers.enqueue(MsgResult::Yes);
        ts->messages->onShow = [&](const MessageRequest& r) {
            if (r.text == kOppdrag)
                exec(QStringLiteral("DELETE FROM Oppdrag WHERE ID = ?"), {oppdrag});
        };
        SkrivArbeidsordre(nullptr, QStringLiteral("Oppdrag"), oppdrag, {});
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Fant ikke Oppdraget som skulle skrives ut!"));
        QCOMPARE(utskrifter(), 0);
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM Oppdrag WHERE Skrevet = 1")).toInt(), 0);
    }

    // Day mode: every order the day shows, of every technician, but not those marked deleted;
    // marked ones asked one by one and left as they are.
    void dayModePrintsTheDaysOrders()
    {
        const QDate dag(2010, 3, 9);
        const int ny = nyttOppdrag(at(2010, 3, 9), 0);
        const int merket = nyttOppdrag(at(2010, 3, 9), 2);
        const int merketTo = nyttOppdrag(at(2010, 3, 9), 1);
        const int kari9 = nyttOppdrag(at(2010, 3, 9), 0, kari);
        const int slettet = nyttOppdrag(at(2010, 3, 9), 0);
        exec(QStringLiteral("UPDATE Oppdrag SET Slettet = 1 WHERE ID = ?"), {slettet});
        const int morgen = nyttOppdrag(at(2010, 3, 9, 8), 0);
        const int dagenFor = nyttOppdrag(at(2010, 3, 8, 0), 0);
        exec(QStringLiteral("UPDATE Oppdrag SET UtføresTil = ? WHERE ID = ?"), {at(2010, 3, 10), dagenFor});
        const int dagenEtter = nyttOppdrag(at(2010, 3, 10), 0);

        ts->messages->answers << MsgResult::Yes << MsgResult::No << MsgResult::Yes;
        SkrivArbeidsordre(nullptr, QStringLiteral("03/09/2010"), 0, dag);
        QCOMPARE(ts->messages->texts(), (QStringList{kDag, kSkrevet, kSkrevet}));
        QCOMPARE(utskrifter(), 5);  // ny, merketTo, kari9, morgen, dagenFor
        for (int id : {ny, kari9, merketTo, morgen, dagenFor})
            QCOMPARE(skrevet(id).toInt(), 1);
        QCOMPARE(skrevet(merket).toInt(), 2);
        for (int id : {slettet, dagenEtter, oppdrag})
            QCOMPARE(skrevet(id).toInt(), 0);

        // A day without orders prints nothing and says nothing after its question.
        ts->messages->shown.clear();
        ts->messages->answers << MsgResult::Yes;
        SkrivArbeidsordre(nullptr, QStringLiteral("03/11/2010"), 0, QDate(2010, 3, 11));
        QCOMPARE(ts->messages->texts(), QStringList{kDag});
        QCOMPARE(utskrifter(), 5);
    }

    // The day's sheets are the orders the day's grid cell and lower list show, around the day's
    // edges and for an order that has only a start.
    void dayPrintIsWhatTheDayShows_data()
    {
        QTest::addColumn<QDateTime>("fra");
        QTest::addColumn<QDateTime>("til");  // invalid: no end
        QTest::addColumn<bool>("vises");
        // The day is Wednesday 10 March 2010.
        QTest::newRow("midnight of the day") << at(2010, 3, 10) << at(2010, 3, 10) << true;
        QTest::newRow("08-16 of the day") << at(2010, 3, 10, 8) << at(2010, 3, 10, 16) << true;
        QTest::newRow("Monday to Friday") << at(2010, 3, 8) << at(2010, 3, 12) << true;
        QTest::newRow("starts the day before") << at(2010, 3, 9, 12) << at(2010, 3, 10, 12) << true;
        QTest::newRow("ends the day after") << at(2010, 3, 10, 15) << at(2010, 3, 11, 9) << true;
        QTest::newRow("ends at midnight of the day") << at(2010, 3, 9, 8) << at(2010, 3, 10) << true;
        QTest::newRow("ends the last minute of the day before") << at(2010, 3, 9) << at(2010, 3, 9, 23, 59) << false;
        QTest::newRow("starts at midnight of the next day") << at(2010, 3, 11) << at(2010, 3, 11) << false;
        QTest::newRow("only a start, midnight of the day") << at(2010, 3, 10) << QDateTime() << true;
        QTest::newRow("only a start, in the day") << at(2010, 3, 10, 8) << QDateTime() << true;
        QTest::newRow("only a start, the day before") << at(2010, 3, 9, 8) << QDateTime() << false;
        QTest::newRow("only a start, the next day") << at(2010, 3, 11) << QDateTime() << false;
    }

    void dayPrintIsWhatTheDayShows()
    {
        QFETCH(QDateTime, fra);
        QFETCH(QDateTime, til);
        QFETCH(bool, vises);
        const QDate dag(2010, 3, 10);
        const int id = nyttOppdrag(fra, 0);
        if (til.isValid())
            exec(QStringLiteral("UPDATE Oppdrag SET UtføresTil = ? WHERE ID = ?"), {til, id});
        else
            exec(QStringLiteral("UPDATE Oppdrag SET UtføresTil = NULL WHERE ID = ?"), {id});

        bool iCellen = false;
        const BookeUke uke = LesBookeUke(db(), QDate(2010, 3, 8), QStringLiteral("Alle"), LesTeknikere(db()),
                                         [](const QString& t) { return t; });
        for (const BookeRad& r : uke.rader)
            iCellen |= r.personId == ola && !r.celler[2].isEmpty();
        QCOMPARE(iCellen, vises);
        bool iListen = false;
        for (const OppdragLinje& l : LesDagensOppdrag(db(), dag, ola))
            iListen |= l.id == id;
        QCOMPARE(iListen, vises);

        ts->messages->answers << MsgResult::Yes;
        SkrivArbeidsordre(nullptr, QStringLiteral("03/10/2010"), 0, dag);
        QCOMPARE(utskrifter(), vises ? 1 : 0);
        QCOMPARE(skrevet(id).toInt(), vises ? 1 : 0);
    }

    // The printer choice: frmPrinter over the booking window while none is chosen; Avbryt ends the
    // click; a printer that cannot be used is cleared and the choice offered again without a word;
    // a chosen printer that has gone leaves the current one.
    void printerChoice()
    {
        orderPrinter().OrderPrinterName.clear();
        QWidget eier;
        Skrivervalg valg;
        // Avbryt: nothing printed, nothing marked.
        ts->messages->answers << MsgResult::Yes;
        SkrivArbeidsordre(&eier, QStringLiteral("Oppdrag"), oppdrag, {});
        QCOMPARE(valg.tilbudt, (QList<QStringList>{{"Skriver A", "Skriver B"}}));
        QCOMPARE(valg.forvalgt, QStringList{"Skriver A"});  // the system's default printer
        QCOMPARE(valg.eiere, QList<QWidget*>{&eier});
        QVERIFY(skrivere->requested.isEmpty());
        QCOMPARE(skrevet(oppdrag).toInt(), 0);
        QVERIFY(orderPrinter().OrderPrinterName.isEmpty());

        // Skriver B cannot be used: asked again, Skriver A then prints.
        skrivere->virkerIkke = QStringLiteral("Skriver B");
        valg.handlinger << Skrivervalg::velg(QStringLiteral("Skriver B")) << Skrivervalg::velg(QStringLiteral("Skriver A"));
        ts->messages->answers << MsgResult::Yes;
        SkrivArbeidsordre(&eier, QStringLiteral("Oppdrag"), oppdrag, {});
        QCOMPARE(valg.tilbudt.size(), 3);
        QCOMPARE(skrivere->requested, (QStringList{"Skriver B", "Skriver A"}));
        QCOMPARE(ts->messages->texts(), (QStringList{kOppdrag, kOppdrag}));
        QCOMPARE(orderPrinter().OrderPrinterName, QStringLiteral("Skriver A"));
        QCOMPARE(orderPrinter().CurrentPrinter, QStringLiteral("Skriver A"));
        QCOMPARE(skrevet(oppdrag).toInt(), 1);

        // The choice holds for the run: no window the next time.
        ts->messages->answers << MsgResult::Yes;
        SkrivArbeidsordre(&eier, QStringLiteral("Oppdrag"), oppdrag, {});
        QCOMPARE(valg.tilbudt.size(), 3);
        QCOMPARE(skrivere->requested.last(), QStringLiteral("Skriver A"));

        // The chosen printer removed since: the current printer, without a question.
        orderPrinter().OrderPrinterName = QStringLiteral("Fjernet");
        orderPrinter().CurrentPrinter = QStringLiteral("Skriver B");
        skrivere->virkerIkke.clear();
        ts->messages->answers << MsgResult::Yes;
        SkrivArbeidsordre(&eier, QStringLiteral("Oppdrag"), oppdrag, {});
        QCOMPARE(valg.tilbudt.size(), 3);
        QCOMPARE(skrivere->requested.last(), QStringLiteral("Skriver B"));
        QCOMPARE(orderPrinter().CurrentPrinter, QStringLiteral("Skriver B"));
        QCOMPARE(ts->messages->shown.size(), 4);
    }

    // The printer choice window itself: no printer installed, a current printer not listed.
    void printerWindow()
    {
        skrivere->printerNames.clear();
        {
            frmPrinter p;
            QCOMPARE(p.windowTitle(), QStringLiteral("Valg av Ordre Printer"));
            QCOMPARE(p.Combo1->count(), 0);
            QVERIFY(!p.Combo1->isEditable());
            p.show();
            p.Command1->click();
            QCOMPARE(ts->messages->texts(), QStringList{"Du må først velge en Skriver!"});
            QCOMPARE(ts->messages->shown.first().buttons, MsgButtons::Ok);
            QCOMPARE(ts->messages->shown.first().icon, MsgIcon::None);
            QVERIFY(p.isVisible());
            p.Command2->click();
            QVERIFY(!p.isVisible());
            QVERIFY(orderPrinter().OrderPrinterName.isEmpty());
        }
        skrivere->printerNames = QStringList{"Skriver A", "Skriver B"};
        orderPrinter().CurrentPrinter = QStringLiteral("Borte");
        frmPrinter p;
        QCOMPARE(p.Combo1->currentIndex(), -1);
        orderPrinter().CurrentPrinter = QStringLiteral("Skriver B");
        frmPrinter q;
        QCOMPARE(q.Combo1->currentText(), QStringLiteral("Skriver B"));
        q.show();
        q.Command1->click();
        QCOMPARE(q.result(), int(QDialog::Accepted));
        QCOMPARE(orderPrinter().OrderPrinterName, QStringLiteral("Skriver B"));
        QCOMPARE(orderPrinter().CurrentPrinter, QStringLiteral("Skriver B"));  // choosing does not make it current
    }

    // Through the booking window: an order row of the lower list prints that order; a day cell
    // prints the day of its column; the name column stands for the day before the start day.
    void bookingWindowButton()
    {
        auto* w = qobject_cast<NyttOppdrag*>(app().windows.open(WindowNames::NyttOppdrag, QStringLiteral("BOK")));
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->startDag(), QDate(2010, 3, 8));
        const int onsdag = nyttOppdrag(at(2010, 3, 10), 0);
        const int sondag = nyttOppdrag(at(2010, 3, 7), 0);
        w->SetBookeGrid();
        int rad = -1;
        for (int r = 0; r < w->BookeGrid->rowCount(); ++r)
            if (w->BookeGrid->item(r, 0)->data(Qt::UserRole).toInt() == ola)
                rad = r;
        QVERIFY(rad >= 0);

        // The name column with no cell chosen yet: the day before the start day.
        w->BookeGrid->setCurrentCell(rad, 0);
        ts->messages->answers << MsgResult::Yes;
        w->CmdSkrivService->click();
        QCOMPARE(ts->messages->texts(), QStringList{kDag});
        QCOMPARE(skrevet(sondag).toInt(), 1);
        QCOMPARE(skrevet(oppdrag).toInt(), 0);

        // Column 3: the start day + 2.
        w->BookeGrid->setCurrentCell(rad, 3);
        QCOMPARE(w->CmdSkrivService->property("Tag").toString(), QStringLiteral("03/10/2010"));
        ts->messages->answers << MsgResult::Yes;
        w->CmdSkrivService->click();
        QCOMPARE(skrevet(onsdag).toInt(), 1);
        QCOMPARE(skrevet(oppdrag).toInt(), 0);

        // Monday's cell lists the order; its row chooses it.
        w->BookeGrid->setCurrentCell(rad, 1);
        QCOMPARE(w->MSFlexGrid1->rowCount(), 1);
        w->MSFlexGrid1->setCurrentCell(0, 2);
        QCOMPARE(w->CmdSkrivService->property("Tag").toString(), QStringLiteral("Oppdrag"));
        ts->messages->answers << MsgResult::Yes;
        w->CmdSkrivService->click();
        QCOMPARE(ts->messages->lastText(), kOppdrag);
        QCOMPARE(skrevet(oppdrag).toInt(), 1);
        QCOMPARE(utskrifter(), 3);

        // The list emptied by a day without orders: no order row, so nothing at all.
        w->BookeGrid->setCurrentCell(rad, 2);
        QCOMPARE(w->MSFlexGrid1->rowCount(), 0);
        w->CmdSkrivService->setProperty("Tag", QStringLiteral("Oppdrag"));
        const qsizetype antall = ts->messages->shown.size();
        w->CmdSkrivService->click();
        QCOMPARE(ts->messages->shown.size(), antall);
    }

    // The day's sheets through the window are what the day shows with the "Arbeids Sted" filter:
    // Oslo prints only Oslo's technician, "Ukjent" only the one without a place, "Alle" both.
    void dayPrintFollowsTheWorkPlaceFilter_data()
    {
        QTest::addColumn<QString>("sted");
        QTest::addColumn<bool>("oslo");
        QTest::addColumn<bool>("bergen");
        QTest::addColumn<bool>("ukjent");
        QTest::newRow("Oslo") << QStringLiteral("Oslo") << true << false << false;
        QTest::newRow("Bergen") << QStringLiteral("Bergen") << false << true << false;
        QTest::newRow("Ukjent") << QStringLiteral("Ukjent") << false << false << true;
        QTest::newRow("Alle") << QStringLiteral("Alle") << true << true << true;
    }

    void dayPrintFollowsTheWorkPlaceFilter()
    {
        QFETCH(QString, sted);
        QFETCH(bool, oslo);
        QFETCH(bool, bergen);
        QFETCH(bool, ukjent);
        exec(QStringLiteral("UPDATE Person SET ArbeidsSted = 'Oslo' WHERE ID = ?"), {ola});
        exec(QStringLiteral("UPDATE Person SET ArbeidsSted = 'Bergen' WHERE ID = ?"), {kari});
        const int per = ins(QStringLiteral("INSERT INTO Person (Navn, NavnBB, Initsialer, PersonType, Slettet) "
                                           "VALUES ('Per Uten Sted', 'Per', 'PU', 'S', 0)"));
        const int iOslo = nyttOppdrag(at(2010, 3, 10), 0, ola);
        const int iBergen = nyttOppdrag(at(2010, 3, 10), 0, kari);
        const int utenSted = nyttOppdrag(at(2010, 3, 10), 0, per);

        auto* w = qobject_cast<NyttOppdrag*>(app().windows.open(WindowNames::NyttOppdrag, QStringLiteral("BOK")));
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const int i = w->Combo2->findText(sted);
        QVERIFY(i >= 0);
        w->Combo2->setCurrentIndex(i);
        int rader = 0;
        for (int r = 0; r < w->BookeGrid->rowCount(); ++r)
            rader += w->BookeGrid->item(r, 3)->text().isEmpty() ? 0 : 1;
        QCOMPARE(rader, int(oslo) + int(bergen) + int(ukjent));
        w->BookeGrid->setCurrentCell(0, 3);
        ts->messages->answers << MsgResult::Yes;
        w->CmdSkrivService->click();
        QCOMPARE(ts->messages->texts(), QStringList{kDag});
        QCOMPARE(utskrifter(), int(oslo) + int(bergen) + int(ukjent));
        QCOMPARE(skrevet(iOslo).toInt(), int(oslo));
        QCOMPARE(skrevet(iBergen).toInt(), int(bergen));
        QCOMPARE(skrevet(utenSted).toInt(), int(ukjent));
        w->close();
    }
};

QTEST_MAIN(TstArbeidsordre)
#include "tst_arbeidsordre.moc"
