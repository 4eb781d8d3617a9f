// The service status overview: the five stages with their captions, columns and inclusive date
// range, the filters (apostrophes, "Ukjent", an order without technician), the stored work place
// and column widths, sorting by a heading, opening an order, and the printout with its CSV export
// and the marking of a fully printed list of approved orders as invoiced.

#include "core/db/Db.h"
#include "core/db/StatementWatch.h"
#include "support/ColumnDrag.h"
#include "support/ErpFixture.h"
#include "support/FakturaSeed.h"
#include "support/ColumnsSeen.h"
#include "support/PgServers.h"
#include "support/ProgramFixture.h"
#include "support/TestDb.h"

#include "app/ProgramWindows.h"
#include "core/AppState.h"
#include "core/Twips.h"
#include "core/Wait.h"
#include "customers/ServiceMateriell.h"
#include "invoicing/Fakturering.h"
#include "invoicing/StatusService.h"
#include "invoicing/frmStatusService.h"
#include "orders/frmOppdrag.h"
#include "output/PageModel.h"
#include "output/frmVisSide.h"
#include "support/WindowCheck.h"
#include "support/XKeys.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include "core/DTPicker.h"
#include <QFile>
#include <QHeaderView>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

namespace {

const QDateTime kFra(QDate(2024, 2, 26), QTime(0, 0));      // today (27 March) minus 30 days
const QDateTime kEtterTil(QDate(2024, 3, 28), QTime(0, 0)); // midnight at the start of the day after "Til"
const QDateTime kGammel(QDate(2024, 1, 2), QTime(0, 0));
const QString kSpørsmål = QStringLiteral("Skal disse Oppdragene Merkes med at de er Fakturert?");

// The columns that put an order in a stage, with the stage's date column at d.
QVariantMap stegKolonner(int steg, const QDateTime& d)
{
    switch (steg) {
    case 0:
        return {{"Opprettet", d}};
    case 1:
        return {{"Opprettet", d}, {"Startet", d}};
    case 2:
        return {{"Opprettet", kGammel}, {"Startet", kGammel}, {"Utført", d}};
    case 3:
        return {{"Opprettet", kGammel}, {"Startet", kGammel}, {"Utført", kGammel}, {"Godkjent", 1}, {"GodkjentDato", d}};
    default:
        return {{"Opprettet", kGammel}, {"Startet", kGammel}, {"Utført", kGammel}, {"Godkjent", 1},
                {"GodkjentDato", kGammel}, {"Fakturert", 1}, {"FakturertDato", d}, {"FakturertAv", 5}};
    }
}

QVariantMap med(QVariantMap a, const QVariantMap& b)
{
    for (auto it = b.begin(); it != b.end(); ++it)
        a.insert(it.key(), it.value());
    return a;
}

}  // namespace

class TstStatusService : public QObject, public ProgramFixture {
    Q_OBJECT

    OrderSeed s;
    QPointer<frmStatusService> w;
    std::unique_ptr<QWidget> kunde;  // stands in for the main window
    int åse = 0;
    // Per stage: the orders at the range's two bounds, newest first, and those just outside.
    QList<QList<int>> inne;
    QList<QList<int>> ute;

    frmStatusService* åpne()
    {
        w = qobject_cast<frmStatusService*>(app().windows.open(WindowNames::frmStatusService));
        return w;
    }

    QStringList ider(const QList<int>& l)
    {
        QStringList r;
        for (int i : l)
            r << QString::number(i);
        return r;
    }

    QStringList hoder()
    {
        QStringList r;
        for (int c = 0; c < w->Grid->columnCount(); ++c)
            r << w->Grid->horizontalHeaderItem(c)->text();
        return r;
    }

    QStringList rad(int r)
    {
        QStringList t;
        for (int c = 0; c < w->Grid->columnCount(); ++c)
            t << (w->Grid->item(r, c) ? w->Grid->item(r, c)->text() : QString());
        return t;
    }

    QStringList comboTekster(QComboBox* c)
    {
        QStringList r;
        for (int i = 0; i < c->count(); ++i)
            r << c->itemText(i);
        return r;
    }

    void velg(QComboBox* c, const QString& tekst)
    {
        const int i = c->findText(tekst);
        QVERIFY2(i >= 0, qPrintable(tekst));
        c->setCurrentIndex(i);
    }

    void klikkHode(int kolonne)
    {
        QHeaderView* h = w->Grid->horizontalHeader();
        const QPoint p(h->sectionViewportPosition(kolonne) + 4, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, p);
    }

    QVariant felt(const QString& kolonne, int id)
    {
        return db().scalar("SELECT " + kolonne + " FROM Oppdrag WHERE ID = ?", {id});
    }

private slots:
    void init()
    {
        const QString feil = startFakturaTest(ts, pdb, s);
        QVERIFY2(feil.isEmpty(), qPrintable(feil));
        registerProgramWindows(app().windows);
        kunde = std::make_unique<QWidget>();
        app().windows.adopt(WindowNames::frmKunde, kunde.get());
        kunde->setEnabled(false);  // as the menu leaves it

        QVERIFY(!db().exec("UPDATE Person SET ArbeidsSted = 'Bryne''s lager' WHERE ID = ?", {s.tekniker}));
        åse = int(db().insertAndGetId("INSERT INTO Person (Navn, PersonType, ArbeidsSted) VALUES ('Åse Ås', 'S', 'Ålesund')"));
        db().exec("INSERT INTO Person (Navn, PersonType, ArbeidsSted, Slettet) VALUES ('Gammel Tekniker', 'S', 'Nedlagt', 1)");
        db().exec("INSERT INTO Person (Navn, PersonType, ArbeidsSted) VALUES ('Kari Kontor', 'B', 'Kontoret')");
        db().exec("INSERT INTO OppdragsType (Tekst, Faktureres) VALUES ('Kunde''s avtale', 1)");
        // The seed's own order is deleted: in range and started, it must not show.
        QVERIFY(!db().exec("UPDATE Oppdrag SET Slettet = 1, Opprettet = ?, Startet = ? WHERE ID = ?",
                           {kFra.addDays(3), kFra.addDays(3), s.oppdrag}));

        inne.clear();
        ute.clear();
        for (int steg = 0; steg < 5; ++steg) {
            const int nedre = addOrder(db(), s, stegKolonner(steg, kFra));
            const int øvre = addOrder(db(), s, stegKolonner(steg, kEtterTil));
            inne << QList<int>{øvre, nedre};
            ute << QList<int>{addOrder(db(), s, stegKolonner(steg, kEtterTil.addSecs(1))),
                              addOrder(db(), s, stegKolonner(steg, kFra.addSecs(-1)))};
        }
    }

    void cleanup()
    {
        fjernVisningskroker();
        if (QWidget* o = app().windows.find(WindowNames::frmOppdrag))
            o->close();
        if (w)
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app().windows.adopt(WindowNames::frmKunde, nullptr);
        kunde.reset();
        endProgramDb();
    }

    void opensOnStartedOrdersOfTheLastThirtyDays()
    {
        QVERIFY(åpne());
        QVERIFY(w->Option1->isChecked());
        QCOMPARE(w->windowTitle(), QStringLiteral("Status for Påbegynte men ikke Utførte Oppdrag"));
        QCOMPARE(w->DTFra->dateTime(), kFra);
        QCOMPARE(w->DTTil->dateTime(), QDateTime(QDate(2024, 3, 27), QTime(0, 0)));
        QCOMPARE(kolonne(w->Grid, 0), ider(inne[1]));
        QCOMPARE(comboTekster(w->Combo1), (QStringList{"Alle", "Ukjent", "Bryne's lager", "Ålesund"}));
        QCOMPARE(comboTekster(w->Combo2), (QStringList{"Alle", "Intern", "Kunde's avtale", "Service"}));
        QCOMPARE(comboTekster(w->Combo3), (QStringList{"Alle", "Berit Vikar", "Ola Tekniker", "Åse Ås"}));
        QCOMPARE(w->Combo3->itemData(3).toInt(), åse);
        QCOMPARE(w->Combo1->currentIndex(), 0);
        QCOMPARE(w->CmdSkrivArbeid->toolTip(), QStringLiteral("Start Valgt Utskrift"));
        QCOMPARE(ts->messages->texts(), QStringList());
    }

    void stages_data()
    {
        QTest::addColumn<int>("steg");
        QTest::addColumn<QString>("tittel");
        QTest::addColumn<QStringList>("kolonner");
        const QStringList slutt{"Kunde", "OppdragsType", "OppdragsBeskrivelse", "Merknad", "Tekniker", "Kommentar"};
        QTest::newRow("Ikke Startet") << 0 << "Status for Ikke Påbegynte Oppdrag"
                                      << QStringList{"Nr", "ArbeidsSted", "Opprettet", "Utføres", "Tidsrom"} + slutt;
        QTest::newRow("Startet, Ikke Utført") << 1 << "Status for Påbegynte men ikke Utførte Oppdrag"
                                              << QStringList{"Nr", "ArbeidsSted", "Opprettet", "Utføres", "tidsrom"} + slutt;
        QTest::newRow("Utført, Ikke Godkjent") << 2 << "Status for Utførte men ikke Godkjente Oppdrag"
                                               << QStringList{"Nr", "ArbeidsSted", "Utføres", "Utført"} + slutt;
        QTest::newRow("Godkjent, ikke Fakturert") << 3 << "Status for Godkjente men Ikke Fakturerte Oppdrag"
                                                  << QStringList{"Nr", "ArbeidsSted", "Utført", "Godkjent"} + slutt;
        QTest::newRow("Fakturert") << 4 << "Status for Fakturerte Oppdrag"
                                   << QStringList{"Nr", "ArbeidsSted", "Godkjent", "Fakturert"} + slutt;
    }

    // Each stage lists its own orders from "Fra" at midnight up to and including midnight after
    // "Til", newest first; a second outside either bound, or another stage, keeps an order out.
    void stages()
    {
        QFETCH(int, steg);
        QFETCH(QString, tittel);
        QFETCH(QStringList, kolonner);
        QVERIFY(åpne());
        QRadioButton* knapper[] = {w->Option5, w->Option1, w->Option2, w->Option3, w->Option4};
        const QStringList tekster{"Ikke Startet", "Startet, Ikke Utført", "Utført, Ikke Godkjent",
                                  "Godkjent, ikke Fakturert", "Fakturert"};
        // Away first, so that choosing the stage itself reloads.
        knapper[steg == 0 ? 1 : 0]->click();
        knapper[steg]->click();
        QCOMPARE(knapper[steg]->text(), tekster[steg]);
        QCOMPARE(w->windowTitle(), tittel);
        QCOMPARE(hoder(), kolonner);
        QCOMPARE(kolonne(w->Grid, 0), ider(inne[steg]));
        // The rows behind the list are the statement's, the same orders.
        QCOMPARE(w->Rader->rowCount(), 2);
        QCOMPARE(w->Rader->data(w->Rader->index(0, 0)).toInt(), inne[steg][0]);
        // The bounds are those of the pickers: one day earlier takes in the order before "Fra".
        w->DTFra->setDateTime(kFra.addDays(-1));
        w->Command1->click();
        QCOMPARE(kolonne(w->Grid, 0), ider({inne[steg][0], inne[steg][1], ute[steg][1]}));
    }

    // The list as it opens, on a laptop at 120 dpi as on a desk: the customer, the texts and the
    // technician show whole, never a "…" after a short value for the blanks the statement pads
    // it with; a text as long as the list shows it takes the room the others leave.
    void listShowsItsTextsWhole_data()
    {
        QTest::addColumn<QString>("kunde");
        QTest::addColumn<QString>("beskrivelse");
        QTest::addColumn<QVariant>("merknad");
        QTest::addColumn<QVariant>("kommentar");
        QTest::addColumn<QStringList>("whole");
        const QStringList alle{"Kunde", "OppdragsBeskrivelse", "Merknad", "Tekniker", "Kommentar"};
        QTest::newRow("short values") << "Hansen Bakeri AS" << "Bytte batteri" << QVariant("Ring først") << QVariant("OK")
                                      << alle;
        QTest::newRow("no remark, no comment") << "Bjørnstad Gård" << "Årlig kontroll" << QVariant() << QVariant() << alle;
        QTest::newRow("texts as long as the list shows")
            << "Hansen Bakeri AS" << QString(40, QLatin1Char('d')) << QVariant(QString(40, QLatin1Char('m')))
            << QVariant(QString(80, QLatin1Char('k'))) << QStringList{"Kunde", "Tekniker"};
    }

    void listShowsItsTextsWhole()
    {
        QFETCH(QString, kunde);
        QFETCH(QString, beskrivelse);
        QFETCH(QVariant, merknad);
        QFETCH(QVariant, kommentar);
        QFETCH(QStringList, whole);
        QVERIFY(!db().exec("UPDATE Kunde SET Navn = ?", {kunde}));
        QVERIFY(!db().exec("UPDATE Oppdrag SET OppdragBeskrivelse = ?, Merknad = ?, TeknikerKommentar = ?",
                           {beskrivelse, merknad, kommentar}));
        QVERIFY(åpne());
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(kolonne(w->Grid, 0), ider(inne[1]));
        QTRY_VERIFY2_WITH_TIMEOUT(columnsSeen(w->Grid, QStringLiteral("Grid"), whole, {}).isEmpty(),
                                  qPrintable(columnsSeen(w->Grid, QStringLiteral("Grid"), whole, {}).join(QLatin1Char('\n'))),
                                  2000);
        // What the list shows is the value itself; the rows behind it, which the file of the
        // printout writes, keep the statement's fixed widths.
        QCOMPARE(rad(0).mid(7, 4), (QStringList{beskrivelse.left(30), merknad.toString().left(30), QStringLiteral("Ola Tekniker"),
                                                 kommentar.toString().left(60)}));
        QCOMPARE(w->Rader->data(w->Rader->index(0, 8)).toString(),
                 merknad.isNull() ? QString() : merknad.toString().left(30).leftJustified(30));
    }

    // Picking a day in a calendar reloads the list; typing a date does not.
    void calendarReloadsTypingDoesNot()
    {
        QVERIFY(åpne());
        // The calendars are built when they first drop down, not with the window.
        QVERIFY(!w->findChild<QCalendarWidget*>());
        QCOMPARE(w->Grid->rowCount(), 2);
        w->DTFra->setDateTime(kFra.addDays(-1));
        QCOMPARE(w->Grid->rowCount(), 2);
        emit w->DTFra->calendarWidget()->clicked(kFra.addDays(-1).date());
        QTRY_COMPARE(w->Grid->rowCount(), 3);
        w->DTTil->setDateTime(kFra);
        emit w->DTTil->calendarWidget()->activated(kFra.date());
        QTRY_COMPARE(kolonne(w->Grid, 0), ider({inne[1][1], ute[1][1]}));
    }

    void rowsAndFilters_data()
    {
        QTest::addColumn<QString>("sted");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("tekniker");
        QTest::addColumn<QString>("ventet");  // orders a (Ola), b (Berit, no work place), c (no technician)
        QTest::newRow("all") << "Alle" << "Alle" << "Alle" << "abc";
        QTest::newRow("work place Ukjent") << "Ukjent" << "Alle" << "Alle" << "bc";
        QTest::newRow("work place with apostrophe") << "Bryne's lager" << "Alle" << "Alle" << "a";
        QTest::newRow("work place without orders") << "Ålesund" << "Alle" << "Alle" << "";
        QTest::newRow("order type with apostrophe") << "Alle" << "Kunde's avtale" << "Alle" << "a";
        QTest::newRow("type and Ukjent") << "Ukjent" << "Service" << "Alle" << "bc";
        QTest::newRow("technician Ola") << "Alle" << "Alle" << "Ola Tekniker" << "a";
        QTest::newRow("technician Berit") << "Alle" << "Alle" << "Berit Vikar" << "b";
        QTest::newRow("technician with Ukjent") << "Ukjent" << "Alle" << "Berit Vikar" << "b";
    }

    void rowsAndFilters()
    {
        QFETCH(QString, sted);
        QFETCH(QString, type);
        QFETCH(QString, tekniker);
        QFETCH(QString, ventet);
        const int a = addOrder(db(), s,
                               {{"Opprettet", QDateTime(QDate(2024, 3, 25), QTime(14, 30))},
                                {"Startet", kGammel},
                                {"OppdragsType", "Kunde's avtale"},
                                {"Tidsrom", "08-16"},
                                {"OppdragBeskrivelse", "Bytte av alle detektorer i andre etasje og kjeller"}});
        const int b = addOrder(db(), s, {{"Opprettet", QDateTime(QDate(2024, 3, 24), QTime(0, 0))}, {"Startet", kGammel},
                                         {"AvtaltTeknikerID", s.alternativ}});
        const int c = addOrder(db(), s, {{"Opprettet", QDateTime(QDate(2024, 3, 23), QTime(8, 0))}, {"Startet", kGammel},
                                         {"AvtaltTeknikerID", 0}, {"Merknad", QVariant()},
                                         {"TeknikerKommentar", QVariant()}});
        QVERIFY(åpne());
        // Only the three new orders lie in these days.
        w->DTFra->setDateTime(QDateTime(QDate(2024, 3, 23), QTime(0, 0)));
        w->DTTil->setDateTime(QDateTime(QDate(2024, 3, 25), QTime(0, 0)));
        velg(w->Combo1, sted);
        velg(w->Combo2, type);
        velg(w->Combo3, tekniker);
        w->Command1->click();
        const QHash<QChar, int> id{{'a', a}, {'b', b}, {'c', c}};
        QStringList forventet;
        for (QChar ch : ventet)
            forventet << QString::number(id[ch]);
        QCOMPARE(kolonne(w->Grid, 0), forventet);
        if (ventet != "abc")
            return;
        // The texts cut to the statement's widths, shown without the blanks it pads them with; the
        // rows behind the list keep them.
        QCOMPARE(rad(0), (QStringList{QString::number(a), "Bryne's lager", "25.03.2024 14:30:00", "20.03.2024", "08-16",
                                      "Bjørnstad Gård", "Kunde's avtale", "Bytte av alle detektorer i and",
                                      "Nøkkel i resepsjonen", "Ola Tekniker", "Byttet to"}));
        QCOMPARE(w->Rader->data(w->Rader->index(0, 10)).toString(), "Byttet to" + QString(51, ' '));
        // No agreed technician: no work place, no name.
        QCOMPARE(rad(2), (QStringList{QString::number(c), "", "23.03.2024 08:00:00", "20.03.2024", "", "Bjørnstad Gård",
                                      "Service", "Bytte detektor", "", "", ""}));
    }

    void storedWorkPlace_data()
    {
        QTest::addColumn<QString>("lagret");
        QTest::addColumn<QString>("valgt");
        QTest::addColumn<int>("rader");
        QTest::newRow("none stored") << "" << "Alle" << 2;
        QTest::newRow("Ukjent") << "1" << "Ukjent" << 0;
        QTest::newRow("last entry") << "2" << "Bryne's lager" << 2;
        QTest::newRow("just beyond the end") << "3" << "Alle" << 2;
        QTest::newRow("negative") << "-1" << "Alle" << 2;
    }

    void storedWorkPlace()
    {
        QFETCH(QString, lagret);
        QFETCH(QString, valgt);
        QFETCH(int, rader);
        QVERIFY(!db().exec("UPDATE Person SET Slettet = 1 WHERE ID = ?", {åse}));  // "Ålesund" is gone
        if (!lagret.isEmpty())
            app().settings->save("Status", "ArbeidsSted", lagret);
        QVERIFY(åpne());
        QCOMPARE(comboTekster(w->Combo1), (QStringList{"Alle", "Ukjent", "Bryne's lager"}));
        QCOMPARE(w->Combo1->currentText(), valgt);
        QCOMPARE(w->Grid->rowCount(), rader);
    }

    void escClosesAndStoresWidthsAndWorkPlace()
    {
        QVERIFY(åpne());
        velg(w->Combo1, "Ålesund");
        emit w->Combo1->activated(w->Combo1->currentIndex());
        QCOMPARE(w->Grid->rowCount(), 0);
        QVERIFY(dragColumnWidth(w->Grid, 4, twipsToPixels(2400)));
        QVERIFY(dragColumnWidth(w->Grid, 10, twipsToPixels(900)));
        xKeyClick(w->Grid, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        QCOMPARE(app().settings->get("Status", "ArbeidsSted"), QStringLiteral("3"));
        QCOMPARE(app().settings->get("StatusGrid", "ColWidth4").toInt(), pixelsToTwips(twipsToPixels(2400)));
        // The eleventh column is stored too; one the user left alone is not.
        QCOMPARE(app().settings->get("StatusGrid", "ColWidth10").toInt(), pixelsToTwips(twipsToPixels(900)));
        QVERIFY(!app().settings->contains("StatusGrid", "ColWidth5"));
        QVERIFY(!app().settings->get("frmStatusService", "Width").isEmpty());
        QVERIFY(kunde->isEnabled());

        // The next opening takes the width back and lists that work place.
        QVERIFY(åpne());
        QCOMPARE(w->Combo1->currentText(), QStringLiteral("Ålesund"));
        QCOMPARE(w->Grid->columnWidth(4), twipsToPixels(pixelsToTwips(twipsToPixels(2400))));
    }

    // A click in the header sorts by the column picked at the press: ascending, then descending,
    // numbers as numbers; a press right of the seventh column keeps the column picked before.
    void sortingByTheHeader()
    {
        // Keys of one digit more than the listed ones: as text, "1000" would sort before them.
        startKeysAt(db(), QStringLiteral("Oppdrag"), 1000);
        const int x = addOrder(db(), s, stegKolonner(1, kFra.addDays(5)));
        const int y = addOrder(db(), s, stegKolonner(1, kFra.addDays(6)));
        QVERIFY(åpne());
        w->resize(1800, w->height());
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(QString::number(x).size() > QString::number(inne[1][1]).size());
        const QStringList stigende = ider({inne[1][1], inne[1][0], x, y});
        QStringList synkende = stigende;
        std::reverse(synkende.begin(), synkende.end());

        klikkHode(0);
        QCOMPARE(kolonne(w->Grid, 0), stigende);
        klikkHode(0);
        QCOMPARE(kolonne(w->Grid, 0), synkende);
        klikkHode(8);
        QCOMPARE(kolonne(w->Grid, 0), stigende);
        // The whole row moves with its number.
        QCOMPARE(w->Grid->item(3, 2)->text(), QStringLiteral("03.03.2024"));

        // A double-click in the header opens no order.
        QHeaderView* h = w->Grid->horizontalHeader();
        QTest::mouseDClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 4, h->height() / 2));
        QVERIFY(!app().windows.find(WindowNames::frmOppdrag));
        QVERIFY(w->isEnabled());
    }

    void doubleClickOpensTheOrder()
    {
        QVERIFY(åpne());
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QRect celle = w->Grid->visualRect(w->Grid->model()->index(1, 1));
        // A user's double-click: the first click's press, then the double-click.
        QTest::mouseClick(w->Grid->viewport(), Qt::LeftButton, {}, celle.center());
        QTest::mouseDClick(w->Grid->viewport(), Qt::LeftButton, {}, celle.center());
        QPointer<frmOppdrag> o = qobject_cast<frmOppdrag*>(app().windows.find(WindowNames::frmOppdrag));
        QVERIFY(o);
        QCOMPARE(o->property("Tag").toString(), QStringLiteral("Status"));
        QCOMPARE(o->OppdragID, inne[1][1]);
        QVERIFY(o->isVisible());
        QVERIFY(!w->isEnabled());
        closeOrder(o, ts->messages);
        QVERIFY(!o);
        // Back to the status window; the main window stays off until that closes.
        QVERIFY(w->isEnabled());
        QVERIFY(!kunde->isEnabled());
        QCOMPARE(kolonne(w->Grid, 0), ider(inne[1]));
        w->close();
        QVERIFY(kunde->isEnabled());
    }

    // The open list follows what another window of this program writes: an order approved in the
    // work order opened from the list leaves "Utført, Ikke Godkjent", one marked by the invoicing
    // run leaves "Godkjent, ikke Fakturert"; the row the user chose stays chosen while listed.
    void theListFollowsWhatAnotherWindowWrites_data()
    {
        QTest::addColumn<int>("steg");
        QTest::addColumn<QString>("skriver");
        QTest::newRow("approved in the work order") << 2 << "godkjenn";
        QTest::newRow("marked by the invoicing run") << 3 << "fakturer";
    }

    void theListFollowsWhatAnotherWindowWrites()
    {
        QFETCH(int, steg);
        QFETCH(QString, skriver);
        app().login.setRight(Right::KanGodkjenne, true);
        const int skrevet = inne[steg][1];  // the order at the range's lower bound
        const int blir = inne[steg][0];
        QVERIFY(!db().exec("UPDATE Oppdrag SET UtførtOK = 1, AxaptaKunde = ?, Selger = 'AB' WHERE ID = ?",
                           {int(erp::CustAasen), skrevet}));
        QVERIFY(åpne());
        QVERIFY(QTest::qWaitForWindowExposed(w));
        (steg == 2 ? w->Option2 : w->Option3)->click();
        QCOMPARE(kolonne(w->Grid, 0), ider({blir, skrevet}));
        if (skriver == QLatin1String("godkjenn")) {
            const QRect celle = w->Grid->visualRect(w->Grid->model()->index(1, 1));
            QTest::mouseClick(w->Grid->viewport(), Qt::LeftButton, {}, celle.center());
            QTest::mouseDClick(w->Grid->viewport(), Qt::LeftButton, {}, celle.center());
            QPointer<frmOppdrag> o = qobject_cast<frmOppdrag*>(app().windows.find(WindowNames::frmOppdrag));
            QVERIFY(o);
            QCOMPARE(o->OppdragID, skrevet);
            QVERIFY(o->ChkGodkjenne->isEnabled());
            o->ChkGodkjenne->click();
            QVERIFY(o->ChkGodkjenne->isChecked());
            closeOrder(o, ts->messages, {MsgResult::Yes});
            QVERIFY(!o);
            QCOMPARE(ts->messages->texts(), QStringList{"Data er endret på: Oppdrag\r\nØnsker du å lagre?"});
        } else {
            w->Grid->setCurrentCell(0, 1);
            QVERIFY(!merkOrdreFakturert(db(), {skrevet}, 5, 100));
        }
        QTRY_COMPARE(kolonne(w->Grid, 0), ider({blir}));
        QCOMPARE(w->Grid->currentRow(), skriver == QLatin1String("fakturer") ? 0 : -1);
        QCOMPARE(w->windowTitle(), statusTittel(steg == 2 ? StatusSteg::UtfortIkkeGodkjent : StatusSteg::GodkjentIkkeFakturert));
    }

    // The printout: the list's columns on paper in the proportions of the screen, the order number
    // right-aligned, line breaks removed, the column names on every page.
    void printedColumns()
    {
        PageDocument doc;
        QImage logo(4, 4, QImage::Format_RGB32);  // 60 twips high
        logo.fill(Qt::red);
        StatusUtskrift liste;
        liste.hoder = QStringList{"Nr", "ArbeidsSted", "Utført", "Godkjent", "Kunde", "OppdragsType",
                                  "OppdragsBeskrivelse", "Merknad", "Tekniker", "Kommentar"};
        liste.rader << QStringList{"17", "Bryne", "02.01.2024", "28.03.2024", "Bjørnstad Gård", "Service", "Bytte",
                                   "Li\r\nne", "Ola", "Ok"};
        for (int i = 0; i < 60; ++i)
            liste.rader << QStringList{QString::number(100 + i), "", "", "", "", "", "", "", "", ""};
        liste.bredder = {100, 100, 100, 300, 100, 100, 100, 100, 100, 100};
        tegnStatusliste(doc, logo, liste);

        QCOMPARE(doc.orientation(), PageOrientation::Landscape);
        QCOMPARE(doc.pageWidth(), 16840);
        QCOMPARE(doc.pageCount(), 2);
        const auto op = [&](int side, const QString& tekst) -> PageOp {
            for (const PageOp& o : doc.page(side).ops)
                if (o.kind == PageOp::Kind::Text && o.text == tekst)
                    return o;
            return {};
        };
        // 14640 twips of paper shared out by twelfths: 2220, 3440, 4660, and the column three times
        // as wide on screen is three times as wide on paper.
        const int x1 = 2220;
        const int x3 = 4660;
        const int x4 = 8320;
        QCOMPARE(op(1, "Godkjent").x, double(x3));
        QCOMPARE(op(1, "Kunde").x, double(x4));
        QCOMPARE(op(1, "28.03.2024").x, double(x3));
        // The number ends one blank short of the next column, in the body and in the heading.
        PageDocument mål;
        mål.setFont(PageFont{"Arial", 9, false});
        QCOMPARE(op(1, "17").x, x1 - mål.textWidth("17 "));
        mål.setFontBold(true);
        QCOMPARE(op(2, "Nr").x, x1 - mål.textWidth("Nr "));
        QVERIFY(op(2, "Nr").font->bold);
        // The break is taken out, not made a blank.
        QVERIFY(doc.pageTexts(1).contains("Line"));
        QVERIFY(!doc.pageTexts(1).join('|').contains("Li ne"));
        // The heading on both pages, the title, and the foot.
        for (int side = 1; side <= 2; ++side) {
            QVERIFY(doc.pageTexts(side).contains("Status"));
            QVERIFY(doc.pageTexts(side).contains("Tekniker"));
            QVERIFY(doc.pageTexts(side).contains(QStringLiteral("Side %1 av 2").arg(side)));
        }
        // The first order line lies below the heading's rule, which lies below the page head.
        QVERIFY(op(1, "17").y > op(1, "Nr").y);
    }

    // The logo keeps to a box of an inch in the head, whatever its shape, and the list takes the
    // pages it takes without one: a tall logo once took most of the page, a very tall one a page
    // per order.
    void printedLogoKeepsToItsBox_data()
    {
        QTest::addColumn<QSize>("storrelse");
        QTest::newRow("none") << QSize();
        QTest::newRow("240x120") << QSize(240, 120);
        QTest::newRow("96x96, an inch") << QSize(96, 96);
        QTest::newRow("300x400") << QSize(300, 400);
        QTest::newRow("150x3000") << QSize(150, 3000);
        QTest::newRow("3000x150") << QSize(3000, 150);
    }
    void printedLogoKeepsToItsBox()
    {
        QFETCH(QSize, storrelse);
        QImage logo;
        if (storrelse.isValid()) {
            logo = QImage(storrelse, QImage::Format_RGB32);
            logo.fill(Qt::darkBlue);
        }
        StatusUtskrift liste;
        liste.hoder = QStringList{"Nr", "ArbeidsSted", "Utført", "Godkjent", "Kunde", "OppdragsType",
                                  "OppdragsBeskrivelse", "Merknad", "Tekniker", "Kommentar"};
        for (int i = 0; i < 40; ++i)
            liste.rader << QStringList{QString::number(100 + i), "Bryne", "", "", "Kunde", "", "", "", "", ""};
        liste.bredder = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
        PageDocument doc;
        tegnStatusliste(doc, logo, liste);
        QVERIFY2(doc.pageCount() <= 2, qPrintable(QString::number(doc.pageCount())));
        QList<PageOp> bilder;
        double forsteRad = 0;
        for (const PageOp& op : doc.page(1).ops) {
            if (op.kind == PageOp::Kind::Picture)
                bilder << op;
            if (op.kind == PageOp::Kind::Text && op.text == QLatin1String("100"))
                forsteRad = op.y;
        }
        QCOMPARE(bilder.size(), storrelse.isValid() ? 1 : 0);
        if (bilder.isEmpty())
            return;
        const QRectF bilde = QRectF(QPointF(bilder.first().x, bilder.first().y), QPointF(bilder.first().x2, bilder.first().y2)).normalized();
        // At most the room the head keeps for it (its box and the head's own margin), its shape
        // kept, and the column names and the list below it.
        QVERIFY2(bilde.height() <= kStatusLogoHøyde + 500, qPrintable(QString::number(bilde.height())));
        QVERIFY(bilde.top() >= 0);
        QVERIFY(qAbs(bilde.width() / bilde.height() - double(storrelse.width()) / storrelse.height()) < 0.05);
        double nr = 0;
        for (const PageOp& op : doc.page(1).ops)
            if (op.kind == PageOp::Kind::Text && op.text == QLatin1String("Nr"))
                nr = op.y;
        QVERIFY(nr > bilde.bottom());
        QVERIFY(forsteRad > nr);
    }

    // The printed columns fill the page between its margins whatever room the list has on the
    // screen: a list twice as wide as its first ten columns prints them across the whole page.
    void printedColumnsFillThePage()
    {
        QVERIFY(åpne());
        const int b = w->Grid->width() / 20;
        for (int c = 0; c < w->Grid->columnCount(); ++c)
            w->Grid->setColumnWidth(c, b);
        QList<PageOp> hoder;
        int bredde = 0;
        vedForhåndsvisning([&](PageDocument& doc) {
            bredde = doc.pageWidth();
            for (const PageOp& op : doc.page(1).ops)
                if (op.kind == PageOp::Kind::Text && op.font->bold && op.font->name == QLatin1String("Arial"))
                    hoder << op;
        });
        w->CmdSkrivArbeid->click();
        QCOMPARE(hoder.size(), 10);
        // Ten equal columns share the page less 2200 twips from x = 1000 on.
        const double kolonne = (bredde - 2200) / 10.0;
        QCOMPARE(hoder.last().text, QStringLiteral("Tekniker"));
        QCOMPARE(hoder.last().x, qRound(1000 + 9 * kolonne) * 1.0);
        QCOMPARE(hoder.at(5).x, qRound(1000 + 5 * kolonne) * 1.0);
        QVERIFY(hoder.last().x2 <= bredde - 1000);
    }

    // The eleventh column of the first two stages is not printed.
    void printoutOfStartedOrdersAndItsCsv()
    {
        QVERIFY(åpne());
        QStringList tekster;
        QByteArray csv;
        const QString fil = QDir(ts->dir.path()).filePath("status.csv");
        vedVisning([&](frmVisSide* v) {
            tekster = sideTekster(*v->VSPrinter1);
            ts->files->answers.enqueue(fil);
            v->Command2->click();
            QFile f(fil);
            if (f.open(QIODevice::ReadOnly))
                csv = f.readAll();
        });
        w->CmdSkrivArbeid->click();
        QVERIFY(tekster.contains("Tekniker"));
        QVERIFY(!tekster.contains("Kommentar"));
        QVERIFY(tekster.contains(QString::number(inne[1][0])));
        const QStringList linjer = QString::fromLatin1(csv).split("\r\n");
        QCOMPARE(linjer.value(0), QStringLiteral("Nr;ArbeidsSted;Opprettet;Utføres;tidsrom;Kunde;OppdragsType;"
                                                 "OppdragsBeskrivelse;Merknad;Tekniker;Kommentar"));
        QCOMPARE(linjer.value(1), QString::number(inne[1][0])
                                      + QStringLiteral(";Bryne's lager;28.03.2024;20.03.2024;;Bjørnstad Gård;Service;"
                                                       "Bytte detektor                ;Nøkkel i resepsjonen          ;"
                                                       "Ola Tekniker;Byttet to")
                                      + QString(51, ' '));
        QCOMPARE(linjer.size(), 4);  // two orders and the end of the last line
        QCOMPARE(ts->messages->texts(), QStringList());
    }

    // The question comes only for the approved orders, after every page went to the printer, to a
    // user with the invoicing right; Yes marks the listed orders and they leave the list.
    void markingAfterAFullPrint_data()
    {
        QTest::addColumn<int>("steg");
        QTest::addColumn<bool>("rett");
        QTest::addColumn<QString>("utskrift");  // "alle", "ingen", "side 1"
        QTest::addColumn<bool>("tom");          // the list holds no order
        QTest::addColumn<MsgResult>("svar");
        QTest::addColumn<bool>("spurt");
        QTest::addColumn<bool>("merket");
        QTest::newRow("printed, Yes") << 3 << true << "alle" << false << MsgResult::Yes << true << true;
        QTest::newRow("printed, No") << 3 << true << "alle" << false << MsgResult::No << true << false;
        QTest::newRow("closed unprinted") << 3 << true << "ingen" << false << MsgResult::Yes << false << false;
        QTest::newRow("first page of two") << 3 << true << "side 1" << false << MsgResult::Yes << false << false;
        QTest::newRow("no invoicing right") << 3 << false << "alle" << false << MsgResult::Yes << false << false;
        QTest::newRow("done, not approved") << 2 << true << "alle" << false << MsgResult::Yes << false << false;
        QTest::newRow("invoiced") << 4 << true << "alle" << false << MsgResult::Yes << false << false;
        QTest::newRow("empty list") << 3 << true << "alle" << true << MsgResult::Yes << false << false;
    }

    void markingAfterAFullPrint()
    {
        QFETCH(int, steg);
        QFETCH(bool, rett);
        QFETCH(QString, utskrift);
        QFETCH(bool, tom);
        QFETCH(MsgResult, svar);
        QFETCH(bool, spurt);
        QFETCH(bool, merket);
        QList<int> listet = inne[steg];
        if (utskrift == "side 1")
            for (int i = 0; i < 50; ++i)
                listet << addOrder(db(), s, stegKolonner(steg, kFra.addDays(1)));
        app().login.setRight(Right::KanFakturere, rett);
        QVERIFY(åpne());
        QRadioButton* knapper[] = {w->Option5, w->Option1, w->Option2, w->Option3, w->Option4};
        knapper[steg]->click();
        if (tom) {
            velg(w->Combo3, "Åse Ås");
            emit w->Combo3->activated(w->Combo3->currentIndex());
        }
        QCOMPARE(w->Grid->rowCount(), tom ? 0 : listet.size());
        const int fakturertFør = db().scalar("SELECT count(*) FROM Oppdrag WHERE Fakturert = 1").toInt();

        int sider = 0;
        vedVisning([&](frmVisSide* v) {
            sider = v->VSPrinter1->pageCount();
            if (utskrift == "ingen")
                return;
            ts->printers->onChoose = [&](QPrinter* p) {
                if (utskrift == "side 1") {
                    p->setPrintRange(QPrinter::PageRange);
                    p->setFromTo(1, 1);
                }
            };
            v->CmdSkrivArbeid->click();
        });
        ts->messages->answers.enqueue(svar);
        w->CmdSkrivArbeid->click();
        QCOMPARE(sider, utskrift == "side 1" ? 2 : 1);
        QCOMPARE(ts->messages->texts(), spurt ? QStringList{kSpørsmål} : QStringList());
        if (spurt) {
            const MessageRequest& m = ts->messages->shown.first();
            QCOMPARE(m.buttons, MsgButtons::YesNo);
            QCOMPARE(m.icon, MsgIcon::Question);
            QVERIFY(m.defaultButton == MsgResult::Yes);
        }
        const int fakturertEtter = db().scalar("SELECT count(*) FROM Oppdrag WHERE Fakturert = 1").toInt();
        QCOMPARE(fakturertEtter - fakturertFør, merket ? int(listet.size()) : 0);
        if (!merket)
            return;
        const QDateTime nå = QDateTime::currentDateTime();
        for (int id : listet) {
            QCOMPARE(felt("FakturertAv", id).toInt(), 77);
            const QDateTime dato = dbDateTime(felt("FakturertDato", id));
            QVERIFY2(qAbs(dato.secsTo(nå)) < 300, qPrintable(dato.toString(Qt::ISODate)));
        }
        // The orders just outside the range were not listed and stay as they were.
        for (int id : ute[steg])
            QCOMPARE(felt("Fakturert", id).toInt(), 0);
        // The list is loaded again: the marked orders have left the stage ...
        QCOMPARE(w->Grid->rowCount(), 0);
        // ... and are found under "Fakturert" for today.
        w->DTFra->setDateTime(QDateTime(nå.date(), QTime(0, 0)));
        w->DTTil->setDateTime(QDateTime(nå.date(), QTime(0, 0)));
        w->Option4->click();
        QStringList forventet = ider(listet);
        QStringList funnet = kolonne(w->Grid, 0);
        forventet.sort();
        funnet.sort();
        QCOMPARE(funnet, forventet);
    }

    // An order that a batch run invoices between the print and "Ja" keeps that run's date and user,
    // and is named: the paper still carries it, and billed by hand from it as well the customer
    // would get two invoices. The orders the paper marks itself are not named.
    void anOrderInvoicedMeanwhileIsNamed_data()
    {
        QTest::addColumn<QList<int>>("annenKjøring");  // places in the list of the orders another run bills
        QTest::newRow("none") << QList<int>{};
        QTest::newRow("the first") << QList<int>{0};
        QTest::newRow("the last") << QList<int>{1};
        QTest::newRow("all of them") << QList<int>{0, 1};
    }

    void anOrderInvoicedMeanwhileIsNamed()
    {
        QFETCH(QList<int>, annenKjøring);
        QVERIFY(åpne());
        w->Option3->click();
        // The paper names the orders as the list shows them.
        const QStringList liste = kolonne(w->Grid, 0);
        QCOMPARE(QSet<QString>(liste.cbegin(), liste.cend()), QSet<QString>({ider(inne[3]).at(0), ider(inne[3]).at(1)}));
        const QDateTime kjørt(QDate(2024, 3, 27), QTime(9, 30));
        std::unique_ptr<Db> annen = pdb->connect();
        QVERIFY(annen);
        QList<int> tatt;
        for (int i : annenKjøring)
            tatt << inne[3][i];
        vedVisning([&](frmVisSide* v) {
            v->CmdSkrivArbeid->click();
            // As the batch run marks its orders, on another workstation.
            for (int id : tatt)
                QVERIFY(!annen->exec("UPDATE Oppdrag SET Fakturert = 1, FakturertAv = 12, FakturertDato = ? "
                                     "WHERE ID = ? AND Fakturert = 0",
                                     {kjørt, id}));
        });
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->CmdSkrivArbeid->click();
        QStringList navngitt;
        for (const QString& rad : liste)
            if (const int id = rad.toInt(); tatt.contains(id))
                navngitt << QStringLiteral("%1 ble ikke fakturert: fakturert av en annen kjøring").arg(id);
        QStringList sagt{kSpørsmål};
        if (!navngitt.isEmpty())
            sagt << navngitt.join("\r\n");
        QCOMPARE(ts->messages->texts(), sagt);
        if (!navngitt.isEmpty())
            QCOMPARE(ts->messages->shown.last().icon, MsgIcon::Warning);
        for (int id : inne[3]) {
            QCOMPARE(felt("Fakturert", id).toInt(), 1);
            QCOMPARE(felt("FakturertAv", id).toInt(), tatt.contains(id) ? 12 : 77);
            if (tatt.contains(id))
                QCOMPARE(dbDateTime(felt("FakturertDato", id)), kjørt);
        }
    }

    // The marking goes in chunks: an order the list names twice is the paper's own the second time,
    // in the same chunk or the next, and an order billed by another run is named once.
    void markingInChunksNamesEachOrderOnce_data()
    {
        QTest::addColumn<int>("bit");
        QTest::newRow("one chunk") << 100;
        QTest::newRow("a chunk for each order") << 1;
        QTest::newRow("the twice named in the chunk after") << 2;
    }

    void markingInChunksNamesEachOrderOnce()
    {
        QFETCH(int, bit);
        const int egen = inne[3][0];
        const int annensOrdre = inne[3][1];
        std::unique_ptr<Db> annen = pdb->connect();
        QVERIFY(annen);
        QVERIFY(!annen->exec("UPDATE Oppdrag SET Fakturert = 1, FakturertAv = 12 WHERE ID = ?", {annensOrdre}));
        QStringList utelatt;
        const DbError e = merkUtskrevneFakturert(db(), {egen, annensOrdre, egen, annensOrdre}, 77, &utelatt, bit);
        QVERIFY2(!e, qPrintable(e.text));
        QCOMPARE(utelatt, QStringList{QStringLiteral("%1 ble ikke fakturert: fakturert av en annen kjøring").arg(annensOrdre)});
        QCOMPARE(felt("FakturertAv", egen).toInt(), 77);
        QCOMPARE(felt("FakturertAv", annensOrdre).toInt(), 12);
    }

    // What another workstation did to a listed order while the list was printed: the marking asks
    // the order's state as the run's marking does, and names each order it left out with why, in
    // the run's words; the others are marked.
    void anOrderChangedMeanwhile_data()
    {
        QTest::addColumn<QString>("steg");  // the other workstation's step
        QTest::addColumn<bool>("merket");
        QTest::addColumn<QString>("grunn");  // what the user is told of the order; empty: nothing
        QTest::newRow("nothing") << "" << true << "";
        QTest::newRow("marked deleted") << "Slettet = 1" << false << "slettet";
        QTest::newRow("ERP number set") << "AxaptaFakNr = 'F-1002'" << false << "har fakturanummer fra Axapta";
        QTest::newRow("an empty ERP number") << "AxaptaFakNr = ''" << true << "";
        QTest::newRow("approval withdrawn") << "Godkjent = 0" << false << "ikke lenger godkjent";
        QTest::newRow("removed") << "fjernet" << false << "slettet";
    }

    void anOrderChangedMeanwhile()
    {
        QFETCH(QString, steg);
        QFETCH(bool, merket);
        QFETCH(QString, grunn);
        QVERIFY(åpne());
        w->Option3->click();
        const int endret = inne[3][0];
        std::unique_ptr<Db> annen = pdb->connect();
        QVERIFY(annen);
        vedVisning([&](frmVisSide* v) {
            v->CmdSkrivArbeid->click();
            if (steg == "fjernet")
                QVERIFY(!annen->exec("DELETE FROM Oppdrag WHERE ID = ?", {endret}));
            else if (!steg.isEmpty())
                QVERIFY(!annen->exec("UPDATE Oppdrag SET " + steg + " WHERE ID = ?", {endret}));
        });
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->CmdSkrivArbeid->click();
        QStringList sagt{kSpørsmål};
        if (!grunn.isEmpty())
            sagt << QStringLiteral("%1 ble ikke fakturert: %2").arg(endret).arg(grunn);
        QCOMPARE(ts->messages->texts(), sagt);
        if (!grunn.isEmpty())
            QCOMPARE(ts->messages->shown.last().icon, MsgIcon::Warning);
        QCOMPARE(felt("Fakturert", endret).toInt(), merket ? 1 : 0);
        QCOMPARE(felt("FakturertDato", endret).isNull(), !merket);
        QCOMPARE(felt("Fakturert", inne[3][1]).toInt(), 1);
        QCOMPARE(felt("FakturertAv", inne[3][1]).toInt(), 77);
        // The list shows what is now stored: only an order left out in its stage stays.
        const bool blir = steg == "AxaptaFakNr = 'F-1002'";
        QCOMPARE(kolonne(w->Grid, 0), blir ? ider({endret}) : QStringList());
    }

    // The marking waits for an order another workstation holds, or for its own server process
    // that a frozen host has stopped, and the user stops it: he is told that nothing was kept, and
    // so it stays once the other workstation lets go or the process runs on. The list, loaded
    // again then, shows what a fresh read finds, and marking them again marks them and names none
    // but those the other workstation invoiced itself. On PostgreSQL the user stops the wait with
    // "Avbryt"; SQLite waits for the other's write as long as its bound and says it is busy.
    void markingStoppedWhileARowIsHeldAgreesWithAFreshRead_data()
    {
        QTest::addColumn<QList<int>>("holdt");  // places in the list of the orders the other workstation holds
        QTest::addColumn<bool>("fakturerer");   // it invoices them before it lets go
        QTest::addColumn<bool>("stoppet");      // the marking's server process stops at its statement
        QTest::newRow("the first held") << QList<int>{0} << false << false;
        QTest::newRow("the last held") << QList<int>{1} << false << false;
        QTest::newRow("both held") << QList<int>{0, 1} << false << false;
        QTest::newRow("the last held, invoiced by its holder") << QList<int>{1} << true << false;
        QTest::newRow("its own server process stopped, running on after the box") << QList<int>{} << false << true;
    }

    void markingStoppedWhileARowIsHeldAgreesWithAFreshRead()
    {
        QFETCH(QList<int>, holdt);
        QFETCH(bool, fakturerer);
        QFETCH(bool, stoppet);
        const bool postgres = testEngine() == Engine::Postgres;
        if (stoppet && !postgres)
            QSKIP("a SQLite database is a file of this process: no server process to stop");
        DbBounds bounds;
        bounds.answerWindowAfterMs = 200;
        bounds.lockWaitMs = 300;
        // Past it the server's own lock bound would end the wait: a window that never comes fails
        // the row there.
        bounds.silenceMs = 20000;
        db().setBounds(bounds);
        QVERIFY(åpne());
        w->Option3->click();
        const QStringList liste = kolonne(w->Grid, 0);
        QCOMPARE(liste.size(), 2);
        QList<int> tatt;
        for (int i : holdt)
            tatt << liste[i].toInt();
        const int pid = postgres ? db().scalar("SELECT pg_backend_pid()").toInt() : 0;
        std::unique_ptr<Db> annen = pdb->connect();
        QVERIFY(annen);

        // As another workstation's save holds them, its transaction open while the paper is marked.
        vedVisning([&](frmVisSide* v) {
            v->CmdSkrivArbeid->click();
            QVERIFY(annen->transaction());
            for (int id : tatt)
                QVERIFY(!annen->exec("UPDATE Oppdrag SET Merknad = Merknad WHERE ID = ?", {id}));
        });
        bool merker = false;
        std::unique_ptr<StoppedBackend> stopp;
        watchStatements([&](const QString& sql, const QVariantList&) {
            if (merker || !sql.contains("UPDATE Oppdrag SET Fakturert = 1"))
                return;
            merker = true;
            if (stoppet)
                stopp = std::make_unique<StoppedBackend>(pid);
        });
        bool sluppet = false;
        const auto slutt = qScopeGuard([&] {
            watchStatements({});
            stopp.reset();
            if (!sluppet)
                annen->rollback();
        });
        // "Avbryt" once the wait window shows for the marking, as the user presses it.
        QObject øye;
        bool trykket = false;
        std::function<void()> se = [&] {
            Wait* vent = Wait::current();
            if (merker && vent && vent->cmdAvbryt && vent->cmdAvbryt->isEnabled()) {
                vent->cmdAvbryt->click();
                trykket = true;
                return;
            }
            QMetaObject::invokeMethod(&øye, se, Qt::QueuedConnection);
        };
        if (postgres)
            QMetaObject::invokeMethod(&øye, se, Qt::QueuedConnection);
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->CmdSkrivArbeid->click();
        QVERIFY(merker || !postgres);
        QCOMPARE(trykket, postgres);
        QVERIFY(!stoppet || stopp->stopped());
        const QString hvor = QStringLiteral("\r\n\r\nFeil Oppstod i Modulen/Prosedyren: FrmStatus / Merk Oppdrag med Fakturert");
        const QString sagt = postgres ? "Det oppstod feil nr: -1\r\nDu avbrøt ventingen på databaseserveren, og ingenting ble lagret." + hvor
                                      : "Det oppstod feil nr: 5\r\nDatabasen er opptatt: en annen arbeidsstasjon skriver i den. Prøv igjen "
                                        "om litt.\n(database is locked)"
                                            + hvor + "\r\n\r\nSQL:" + merkFakturertSql(db(), ventendeTilstand("Oppdrag"));
        QCOMPARE(ts->messages->texts(), (QStringList{kSpørsmål, sagt}));
        // The list loaded after the box shows them waiting, as the box says.
        QCOMPARE(kolonne(w->Grid, 0), liste);

        // The other workstation lets go, having invoiced what it held or not; the marking's own
        // session, given up, is over on the server after that at the latest.
        const QDateTime kjørt(QDate(2024, 3, 27), QTime(9, 30));
        if (fakturerer)
            for (int id : tatt)
                QVERIFY(!annen->exec("UPDATE Oppdrag SET Fakturert = 1, FakturertAv = 12, FakturertDato = ? WHERE ID = ?",
                                     {kjørt, id}));
        sluppet = true;
        QVERIFY(annen->commit());
        if (stopp)
            stopp->resume();
        if (postgres)
            QTRY_COMPARE(annen->scalar("SELECT count(*) FROM pg_stat_activity WHERE pid = ?", {pid}).toInt(), 0);
        QStringList venter;
        for (const QString& nr : liste) {
            const bool annens = fakturerer && tatt.contains(nr.toInt());
            QCOMPARE(felt("Fakturert", nr.toInt()).toInt(), annens ? 1 : 0);
            QCOMPARE(felt("FakturertAv", nr.toInt()).toInt(), annens ? 12 : 0);
            QCOMPARE(felt("FakturertDato", nr.toInt()).isNull(), !annens);
            if (!annens)
                venter << nr;
        }
        w->Option4->click();
        w->Option3->click();
        QCOMPARE(kolonne(w->Grid, 0), venter);

        // Marked again, the paper's orders are marked, and none is named as another run's.
        ts->messages->shown.clear();
        vedVisning([](frmVisSide* v) { v->CmdSkrivArbeid->click(); });
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->CmdSkrivArbeid->click();
        QCOMPARE(ts->messages->texts(), QStringList{kSpørsmål});
        for (const QString& nr : venter)
            QCOMPARE(felt("FakturertAv", nr.toInt()).toInt(), 77);
        QCOMPARE(w->Grid->rowCount(), 0);
    }
};

int main(int argc, char** argv)
{
    const QStringList screen = qEnvironmentVariable("VYRA_TEST_SCREEN").split(QLatin1Char('x'));
    useOffscreenScreen(screen.size() == 2 ? QSize(screen[0].toInt(), screen[1].toInt()) : QSize(1920, 1080));
    QApplication a(argc, argv);
    TstStatusService t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_statusservice.moc"
