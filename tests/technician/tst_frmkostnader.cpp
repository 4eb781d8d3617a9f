// The costs window as its three callers use it: the stock caption from the order's technician,
// searches typed in the two boxes, picks that become material and service lines of a work order
// or delivered products of a site, and the caller disabled while the window is open.

#include "core/db/Db.h"
#include "support/ColumnDrag.h"
#include "support/OrderSeed.h"

#include "app/ProgramWindows.h"
#include "core/AppState.h"
#include "core/DTPicker.h"
#include "core/Twips.h"
#include "core/ValueLists.h"
#include "support/ErpFixture.h"
#include "support/ProgramFixture.h"
#include "orders/frmOppdrag.h"
#include "sites/FrmLeveranse.h"
#include "technician/frmKostnader.h"
#include "support/XKeys.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

namespace {

// Stands in for the technician window: its "Arbeid Startet" box and the slot that receives a line.
class Tekniker : public QWidget, public MaterialLineReceiver {
    Q_OBJECT
public:
    Tekniker()
    {
        setObjectName(QStringLiteral("frmTeknikker"));
        Check1 = new QCheckBox(QStringLiteral("Arbeid Startet"), this);
        Check1->setObjectName(QStringLiteral("Check1"));
        // The real window handles the box on clicked, as a user ticks it.
        connect(Check1, &QCheckBox::clicked, this, [this] { ++klikk; });
    }
    QCheckBox* Check1;
    // Counts the clicked signal, which Qt sends for a user's tick or for click(), but not for
    // setChecked. A count of 1 after two picks therefore shows that the box was clicked for the
    // first line and left alone for the second.
    int klikk = 0;
    QStringList rader;

    void LeggTilMateriellRad(int id, int produktId, const QString& vareNr, const QString& vareNavn,
                             const QString& serienummer, const QString& antall, double pris, bool faktureres) override
    {
        // The quantity is kept as the text shown to the user, while the price is a number that arg
        // writes without regard to the locale, so one line can read "1,5|1234.5|Ja". The four
        // texts go into a single arg call, so a percent sign in one of them is not taken as the
        // place of the next.
        rader << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                     .arg(id)
                     .arg(produktId)
                     .arg(vareNr, vareNavn, serienummer, antall)
                     .arg(pris)
                     .arg(faktureres ? QStringLiteral("Ja") : QStringLiteral("Nei"));
    }
};

void trykkEnter(QLineEdit* felt)
{
    xKeyClick(felt, Qt::Key_Return);
}

}  // namespace

// Each test gets its own seeded database and registered windows from init, opens the costs window
// through one of its callers, and reads the outcome from the grids, the recorded messages and the
// tables. The helpers that open a window return null when it does not open, and the tests check
// that before going on.
class TstFrmKostnader : public QObject, public ProgramFixture {
    Q_OBJECT

    OrderSeed s;
    // Owned here, so that the caller outlives the costs window it opened: cleanup closes that
    // window first and destroys this one after it. It stays null in tests that do not call
    // åpneForTekniker.
    std::unique_ptr<Tekniker> tek;

    // Sets the seeded technician's car stock, and must be called before the costs window is given
    // its order, when the caption and stock number are settled. An invalid QVariant is stored as
    // null. A failed check in here leaves only this helper; the test runs on, marked as failed.
    void settLager(const QVariant& lager)
    {
        QVERIFY(!db().exec(QStringLiteral("update Person set Lager = ? where ID = ?"),
                           {lager.isValid() ? lager : QVariant(QMetaType(QMetaType::QString)), s.tekniker}));
    }

    // Opens the window as the technician window does.
    frmKostnader* åpneForTekniker(int oppdragId)
    {
        // The caller must be adopted under its window name before the costs window opens, because
        // nothing here passes a pointer to it: the name is the only link between the two. When
        // open yields no frmKostnader the result is null, and neither tag nor order is handed
        // over.
        tek = std::make_unique<Tekniker>();
        tek->show();
        app().windows.adopt(WindowNames::frmTeknikker, tek.get());
        auto* w = qobject_cast<frmKostnader*>(app().windows.open(WindowNames::frmKostnader, QStringLiteral("Teknikker")));
        if (w) {
            w->setProperty("Tag", QStringLiteral("Teknikker"));
            w->HentBilLagerNr(oppdragId);
        }
        return w;
    }

    QStringList kolonneTekst(QTableWidget* g, int c) { return kolonne(g, c); }

    int antallLinjer() { return db().scalar(QStringLiteral("select count(*) from ServiceMateriell")).toInt(); }

    // Picks a row by calling the double-click slot directly. The answer must be queued first,
    // because the quantity prompt is answered while the slot runs. A null antall queues nothing,
    // which counts as a cancelled prompt; an empty text is queued and is an answer.
    void velg(frmKostnader* w, int rad, const QString& antall)
    {
        w->VareGrid->setCurrentCell(rad, 1);
        if (!antall.isNull())
            ts->messages->inputs.enqueue(antall);
        w->VareGrid_DblClick();
    }

    // The order's work-order window, with its row count in rader, opens the costs window on car
    // stock 23, which lists item 1200.
    frmKostnader* kabelFraArbeidsordre(QPointer<frmOppdrag>& o, int* rader)
    {
        // A null result means that one of the two windows did not open. Otherwise both are left
        // open, and the test has to close the costs window and then the order through o.
        settLager("23");
        o = openOrder(s.oppdrag, QStringLiteral("Kunde"));
        if (!o)
            return nullptr;
        *rader = o->Mgrid->rowCount();
        // The row count was read before this call, so it is also the index at which a picked line
        // will stand: with 3 rows before, the new one is row 3.
        o->Command2_Click();
        auto* w = qobject_cast<frmKostnader*>(app().windows.find(WindowNames::frmKostnader));
        if (!w)
            return nullptr;
        // Materials must be chosen before the search, as switching the kind empties the grid and
        // would throw away the rows just found.
        w->Option1->click();
        w->FinnVarer(QStringLiteral("1200"), QStringLiteral("NR"));
        return w;
    }

    // The delivery window of the order's site with an installer and the technician chosen, as
    // the site card opens it.
    FrmLeveranse* leveranseVindu()
    {
        app().login.setRight(Right::KanEndreLeveranse, true);
        // The installer is added here because the test needs its id. The name goes into the box as
        // text and the id into the box's tag; a delivery stores the id, while the delivery grid
        // shows the name.
        const int installatør = int(db().insertAndGetId(QStringLiteral("insert into Installatør (Navn) values ('Lås & Alarm AS')")));
        auto* lev = qobject_cast<FrmLeveranse*>(app().windows.open(WindowNames::FrmLeveranse));
        if (!lev)
            return nullptr;
        lev->LblAnleggID->setText(QString::number(s.anlegg));
        lev->Text1_6->setText(QStringLiteral("Lås & Alarm AS"));
        lev->Text1_6->setProperty(kTag, QString::number(installatør));
        lev->Text1_7->setText(QStringLiteral("Ola Tekniker"));
        lev->Text1_7->setProperty(kTag, QString::number(s.tekniker));
        return lev;
    }

    // Closes the costs window only; the order and delivery windows are closed by the tests that
    // open them. It does nothing when no costs window is open, so cleanup may call it again after
    // a test that already has.
    void lukkAlt()
    {
        if (QWidget* w = app().windows.find(WindowNames::frmKostnader))
            w->close();
        // A closed window is deleted through a posted event, and no event loop runs between the
        // lines of a test. Sending the deferred deletes here makes the window go now, so that find
        // no longer returns it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void init()
    {
        // The expected texts use Norwegian forms such as "12,5", so the locale is fixed before any
        // window formats or reads a number.
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
        const QString feil = startOrderTest(ts, pdb, s);
        QVERIFY2(feil.isEmpty(), qPrintable(feil));
        registerProgramWindows(app().windows);
    }
    void cleanup()
    {
        // The order matters: closing the costs window enables its caller again, so tek must still
        // exist. The database goes last, because the windows may use it until they are destroyed.
        lukkAlt();
        tek.reset();
        endProgramDb();
    }

    void lagerOverskrift_data()
    {
        QTest::addColumn<QVariant>("lager");
        QTest::addColumn<int>("hvilket");  // 0 the seed's order, 1 an order without technician, 2 delivery (0)
        QTest::addColumn<QString>("overskrift");
        QTest::addColumn<int>("lagerNr");
        QTest::addColumn<bool>("ikkeDefinert");
        QTest::addColumn<bool>("materiell");
        QTest::addColumn<QStringList>("meldinger");
        QTest::newRow("bil 23") << QVariant("23") << 0 << "Søk i BilLager nr: 23" << 23 << false << true << QStringList{};
        // Four ways of having no car stock: null, an empty text, a text without a number, and the
        // number 0. All four fall back to stock 11 with services only, and show the label about
        // the missing car stock.
        QTest::newRow("null") << QVariant() << 0 << "Søk i Tjenester" << 11 << true << false << QStringList{};
        QTest::newRow("tom") << QVariant("") << 0 << "Søk i Tjenester" << 11 << true << false << QStringList{};
        QTest::newRow("uten tall") << QVariant("Bil") << 0 << "Søk i Tjenester" << 11 << true << false << QStringList{};
        QTest::newRow("null som tall") << QVariant("0") << 0 << "Søk i Tjenester" << 11 << true << false << QStringList{};
        // The technician's stock 23 does not help here, because the order names technician 0. The
        // message is shown, and the window is left with the bare caption and stock number 0.
        QTest::newRow("uten tekniker") << QVariant("23") << 1 << "Søk I:" << 0 << false << true
                                       << QStringList{"Fant Ikke Oppdraget!"};
        // Order id 0 means a delivery: the main warehouse has the same number 11 as the fallback
        // above, but materials may be chosen and the label stays hidden.
        QTest::newRow("leveranse") << QVariant("23") << 2 << "Søk i HovedLager" << 11 << false << true << QStringList{};
    }
    void lagerOverskrift()
    {
        QFETCH(QVariant, lager);
        QFETCH(int, hvilket);
        QFETCH(QString, overskrift);
        QFETCH(int, lagerNr);
        QFETCH(bool, ikkeDefinert);
        QFETCH(bool, materiell);
        QFETCH(QStringList, meldinger);
        settLager(lager);
        const int id = hvilket == 0 ? s.oppdrag : hvilket == 1 ? addOrder(db(), s, {{"AvtaltTeknikerID", 0}}) : 0;
        frmKostnader* w = åpneForTekniker(id);
        QVERIFY(w);
        QCOMPARE(w->Frame5->title(), overskrift);
        QCOMPARE(w->BilLagerNr, lagerNr);
        QCOMPARE(w->OppdragID, id);
        // The costs window need not be on screen here, and isVisible would then be false even for
        // a label that is not hidden. isVisibleTo tells whether the label would show once the
        // window does.
        QCOMPARE(w->Label6->isVisibleTo(w), ikkeDefinert);
        QCOMPARE(w->Label6->text(), QStringLiteral("Bil Lager Ikke definert!"));
        QCOMPARE(w->Option1->isEnabled(), materiell);
        QVERIFY(w->Option2->isChecked());
        QCOMPARE(ts->messages->texts(), meldinger);
    }

    // Typed searches reach the ERP database bound, as prefix patterns.
    void sokIBoksene()
    {
        settLager("23");
        frmKostnader* w = åpneForTekniker(s.oppdrag);
        QVERIFY(w);
        w->Option1->click();
        xKeyClicks(w->Text5, QStringLiteral("12"));
        trykkEnter(w->Text5);
        QCOMPARE(w->Text5->text(), QStringLiteral("12"));
        // "12" matches the start of the item number. Item 1210 comes twice because each serial
        // number has a row of its own, with quantity 1; item 1200 has no serial number and shows
        // its 50 in one row.
        QCOMPARE(kolonneTekst(w->VareGrid, 1), (QStringList{"1200", "1210", "1210"}));
        QCOMPARE(kolonneTekst(w->VareGrid, 3), (QStringList{"", "SN-001", "SN-002"}));
        QCOMPARE(kolonneTekst(w->VareGrid, 4), (QStringList{"50", "1", "1"}));
        QCOMPARE(kolonneTekst(w->VareGrid, 5), (QStringList{"12,5", "349,75", "349,75"}));
        QCOMPARE(w->Label1->text(), QStringLiteral("Funnet: 3"));

        // The leading star lets the text stand anywhere in the name, and case does not matter.
        // "Skjermet kabel" was not among the rows for "12", so the number searched before does not
        // narrow the search by name.
        xKeyClicks(w->Text6, QStringLiteral("*kabel"));
        trykkEnter(w->Text6);
        QCOMPARE(kolonneTekst(w->VareGrid, 2), (QStringList{"Kabel 2x0,8", "Skjermet kabel"}));
        QCOMPARE(kolonneTekst(w->VareGrid, 4), (QStringList{"50", "0,5"}));
        QCOMPARE(w->Label1->text(), QStringLiteral("Funnet: 2"));

        // The apostrophe would end a text literal if the search were pasted into the SQL; as a
        // bound value it is an ordinary character and the prefix matches.
        w->Text6->setText(QStringLiteral("Detektor O'B"));
        trykkEnter(w->Text6);
        QCOMPARE(kolonneTekst(w->VareGrid, 2), (QStringList{"Detektor O'Brien", "Detektor O'Brien"}));

        // Switching the kind empties the grid, the count stays.
        w->Option2->click();
        QCOMPARE(w->VareGrid->rowCount(), 0);
        QCOMPARE(w->Label1->text(), QStringLiteral("Funnet: 2"));
        w->Text5->setText(QStringLiteral("TJ"));
        trykkEnter(w->Text5);
        QCOMPARE(kolonneTekst(w->VareGrid, 1), (QStringList{"TJ-100", "TJ-200", "TJ-300"}));
        QCOMPARE(kolonneTekst(w->VareGrid, 3), (QStringList{"", "", ""}));
        QCOMPARE(kolonneTekst(w->VareGrid, 4), (QStringList{"", "", ""}));
        QCOMPARE(kolonneTekst(w->VareGrid, 5), (QStringList{"850,5", "6,25", "1234,5"}));
        QCOMPARE(w->Label1->text(), QStringLiteral("Funnet: 3"));

        // A blank box does not search; nothing found shows 0.
        w->Text6->setText(QStringLiteral("   "));
        trykkEnter(w->Text6);
        QCOMPARE(w->VareGrid->rowCount(), 3);
        w->Text6->setText(QStringLiteral("finnes ikke"));
        trykkEnter(w->Text6);
        QCOMPARE(w->VareGrid->rowCount(), 0);
        QCOMPARE(w->Label1->text(), QStringLiteral("Funnet: 0"));
        QVERIFY(ts->messages->texts().isEmpty());
    }

    // The item's name takes the room the grid has beside its short columns; the price keeps to
    // what it shows. Opened, as searched for materials and for services.
    void navnetFarPlassen_data()
    {
        QTest::addColumn<bool>("materiell");
        QTest::addColumn<QString>("navn");  // typed in the name box; empty: no search
        QTest::newRow("opened") << false << QString();
        QTest::newRow("materials") << true << QStringLiteral("*kabel");
        QTest::newRow("services") << false << QStringLiteral("*");
    }
    void navnetFarPlassen()
    {
        QFETCH(bool, materiell);
        QFETCH(QString, navn);
        settLager("23");
        frmKostnader* w = åpneForTekniker(s.oppdrag);
        QVERIFY(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        if (materiell)
            w->Option1->click();
        if (!navn.isEmpty()) {
            xKeyClicks(w->Text6, navn);
            trykkEnter(w->Text6);
            QVERIFY(w->VareGrid->rowCount() > 0);
        }
        QCoreApplication::processEvents();
        const QHeaderView* h = w->VareGrid->horizontalHeader();
        int bredest = 0;
        for (int c = 1; c <= 5; ++c)
            if (c != 2)
                bredest = std::max(bredest, h->sectionSize(c));
        QVERIFY2(h->sectionSize(2) > bredest, qPrintable(QStringLiteral("\"Vare Navn\" %1 px, another column %2 px")
                                                             .arg(h->sectionSize(2)).arg(bredest)));
        // The price column may be as wide as its heading, its widest value or 800 twips, whichever
        // is largest. The cast is needed because QTableView declares sizeHintForColumn protected,
        // while it is public in QAbstractItemView.
        const int prisTrengs = std::max({h->sectionSizeHint(5), static_cast<const QAbstractItemView*>(w->VareGrid)->sizeHintForColumn(5), twipsToPixels(800)});
        QVERIFY2(h->sectionSize(5) <= prisTrengs, qPrintable(QStringLiteral("\"Pris\" %1 px for %2 px")
                                                                 .arg(h->sectionSize(5)).arg(prisTrengs)));
    }

    void sokUtenErp()
    {
        frmKostnader* w = åpneForTekniker(s.oppdrag);
        QVERIFY(w);
        w->Text5->setText(QStringLiteral("TJ"));
        trykkEnter(w->Text5);
        QCOMPARE(w->VareGrid->rowCount(), 3);
        // The connection is dropped while the grid holds a result. "TJ-1" would have left one of
        // the three services, so three rows and the old count show that a search without the ERP
        // database leaves the grid as it was.
        app().ErpConnection.reset();
        w->Text5->setText(QStringLiteral("TJ-1"));
        trykkEnter(w->Text5);
        QCOMPARE(ts->messages->texts(), QStringList{QStringLiteral("Axapta base er Off-Line!")});
        QCOMPARE(w->VareGrid->rowCount(), 3);
        QCOMPARE(w->Label1->text(), QStringLiteral("Funnet: 3"));
    }

    void antall_data()
    {
        QTest::addColumn<QString>("svar");  // a null text: the prompt cancelled
        QTest::addColumn<QStringList>("meldinger");
        QTest::addColumn<QString>("vist");
        // -1 stands for no line stored. It cannot be 0, because 0 is a quantity that is accepted,
        // as the row "null" shows.
        QTest::addColumn<double>("lagret");
        QTest::newRow("punktum") << "1.5" << QStringList{} << "1,5" << 1.5;
        QTest::newRow("komma") << "1,5" << QStringList{} << "1,5" << 1.5;
        QTest::newRow("blanke rundt") << " 2 " << QStringList{} << "2" << 2.0;
        QTest::newRow("null") << "0" << QStringList{} << "0" << 0.0;
        QTest::newRow("tomt") << "" << QStringList{"Det MÅ angis Antall!"} << QString() << -1.0;
        QTest::newRow("bare blanke") << "  " << QStringList{"Det MÅ angis Antall!"} << QString() << -1.0;
        QTest::newRow("avbrutt") << QString() << QStringList{"Det MÅ angis Antall!"} << QString() << -1.0;
        QTest::newRow("blank inni") << "1 5" << QStringList{"Det kan bare benyttes Tall!"} << QString() << -1.0;
        QTest::newRow("minus") << "-1" << QStringList{"Det kan bare benyttes Tall!"} << QString() << -1.0;
        QTest::newRow("bokstav") << "2a" << QStringList{"Det kan bare benyttes Tall!"} << QString() << -1.0;
        // A lone comma, like the two commas in the next row, holds only allowed characters and
        // gets past the first check. It fails when the line is created, as it is no number, and
        // the user gets two messages: the cause, then that no line was made.
        QTest::newRow("bare komma") << ","
                                    << QStringList{"Det oppstod feil -1 Ugyldig antall: ,\r\nVed opprettelse av ny Servicemateriell",
                                                   "Greide ikke Opprette ny linje i ServiceMateriell!"}
                                    << QString() << -1.0;
        QTest::newRow("to komma") << "1,,2"
                                  << QStringList{"Det oppstod feil -1 Ugyldig antall: 1,,2\r\nVed opprettelse av ny Servicemateriell",
                                                 "Greide ikke Opprette ny linje i ServiceMateriell!"}
                                  << QString() << -1.0;
    }
    // A service picked for the technician's order: one 'T' line at the car stock, invoiceable as the
    // order's type, handed to the technician window.
    void antall()
    {
        QFETCH(QString, svar);
        QFETCH(QStringList, meldinger);
        QFETCH(QString, vist);
        QFETCH(double, lagret);
        settLager("23");
        frmKostnader* w = åpneForTekniker(s.oppdrag);
        QVERIFY(w);
        // The second argument picks the column: "NR" searches the item number, while the empty
        // text used further down with "*natt" searches the name.
        w->FinnTjenester(QStringLiteral("TJ-300"), QStringLiteral("NR"));
        QCOMPARE(w->VareGrid->rowCount(), 1);
        const int før = antallLinjer();
        velg(w, 0, svar);
        QCOMPARE(ts->messages->prompts, QStringList{QStringLiteral("Angi Antall")});
        QCOMPARE(ts->messages->texts(), meldinger);
        // Refused or cancelled: no row in the table, nothing handed to the caller, and its box
        // left unticked, so the work does not count as started.
        if (lagret < 0) {
            QCOMPARE(antallLinjer(), før);
            QVERIFY(tek->rader.isEmpty());
            QVERIFY(!tek->Check1->isChecked());
            return;
        }
        QCOMPARE(antallLinjer(), før + 1);
        QSqlQuery q = db().query(QStringLiteral("select ID, Type, Antall, Pris, Faktureres, LagerNr, Serienummer, OppdragsID "
                                                "from ServiceMateriell where ID = (select max(ID) from ServiceMateriell)"));
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toString(), QStringLiteral("T"));
        QCOMPARE(q.value(2).toDouble(), lagret);
        QCOMPARE(q.value(3).toDouble(), 1234.5);
        QCOMPARE(q.value(4).toInt(), 1);
        QCOMPARE(q.value(5).toString(), QStringLiteral("23"));
        QCOMPARE(q.value(6).toString(), QString());
        QCOMPARE(q.value(7).toInt(), s.oppdrag);
        QCOMPARE(tek->rader, QStringList{QStringLiteral("%1|%2|TJ-300|Arbeid natt||%3|1234.5|Ja")
                                             .arg(q.value(0).toInt())
                                             .arg(erp::TjNatt)
                                             .arg(vist)});
        QVERIFY(tek->Check1->isChecked());
    }

    // The price stored is the ERP system's number, whatever the grid's text says.
    void prisFraErpOgStartetEnGang()
    {
        settLager(QVariant());
        const int intern = addOrder(db(), s, {{"OppdragsType", "Intern"}});
        frmKostnader* w = åpneForTekniker(intern);
        QVERIFY(w);
        QVERIFY(!tek->isEnabled());
        w->FinnTjenester(QStringLiteral("*natt"), QString());
        // A text that is no plain number is put in the price cell. Both lines must still get
        // 1234.5, which they could not if the price were read from the cell. The same row is then
        // picked twice and gives two lines, of 2 and 3, not one of 5.
        w->VareGrid->item(0, 5)->setText(QStringLiteral("1 234,5 kr"));
        velg(w, 0, QStringLiteral("2"));
        velg(w, 0, QStringLiteral("3"));
        QSqlQuery q = db().query(QStringLiteral("select Antall, Pris, Faktureres, LagerNr from ServiceMateriell "
                                                "where OppdragsID = ? order by ID"),
                                 {intern});
        QStringList rader;
        while (q.next())
            rader << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toDouble()).arg(q.value(1).toDouble())
                         .arg(q.value(2).toInt()).arg(q.value(3).toString());
        QCOMPARE(rader, (QStringList{"2 1234.5 0 11", "3 1234.5 0 11"}));
        QCOMPARE(tek->rader.size(), 2);
        QVERIFY(tek->rader.at(0).endsWith(QStringLiteral("|1234.5|Nei")));
        QVERIFY(tek->Check1->isChecked());
        // The second pick found the box ticked and did not click it; another click would have
        // unticked it.
        QCOMPARE(tek->klikk, 1);
        QVERIFY(ts->messages->texts().isEmpty());

        // The header row or an empty grid picks nothing.
        w->Option1->setEnabled(true);
        // Materials are disabled for a technician without car stock, and click() does nothing on a
        // disabled button, hence the line above. Switching the kind empties the grid, and a double
        // click there must not raise a third prompt.
        w->Option1->click();
        QCOMPARE(w->VareGrid->rowCount(), 0);
        w->VareGrid_DblClick();
        QVERIFY(ts->messages->prompts.size() == 2);

        // Esc in a search box closes the window and gives the technician window back.
        QPointer<frmKostnader> p(w);
        xKeyClick(w->Text6, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!p);
        QVERIFY(tek->isEnabled());
        QVERIFY(!app().windows.find(WindowNames::frmKostnader));
    }

    // The work-order window opens it and receives the line in its grid.
    void fraArbeidsordre()
    {
        QPointer<frmOppdrag> o;
        int rader = 0;
        frmKostnader* w = kabelFraArbeidsordre(o, &rader);
        QVERIFY(w);
        QVERIFY(w->parentWidget() == nullptr);
        QCOMPARE(w->property("Tag").toString(), QStringLiteral("Oppdrag"));
        QCOMPARE(w->Frame5->title(), QStringLiteral("Søk i BilLager nr: 23"));
        QVERIFY(!o->isEnabled());
        velg(w, 0, QStringLiteral("2"));
        QCOMPARE(o->Mgrid->rowCount(), rader + 1);
        QStringList sist;
        // Column 0 holds the id of the new line, which is not known beforehand, so it is left out
        // here and used below to find the line in the table.
        for (int c = 1; c < 10; ++c)
            sist << o->Mgrid->item(rader, c)->text();
        QCOMPARE(sist, (QStringList{QString::number(erp::ItemKabel), "27.03.2024", "1200", "Kabel 2x0,8", "", "2", "12,5",
                                    "", "Ja"}));
        QCOMPARE(db().scalar(QStringLiteral("select Type from ServiceMateriell where ID = ?"),
                             {o->Mgrid->item(rader, 0)->text().toInt()})
                     .toString(),
                 QStringLiteral("V"));
        w->Command2->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(o->isEnabled());
        QVERIFY(!app().windows.find(WindowNames::frmKostnader));
        closeOrder(o, ts->messages, {MsgResult::No, MsgResult::No});
    }

    // A price from the ERP is stored as it will be billed, and both grids show that price.
    void erpPrisLagresSomDenFaktureres_data()
    {
        QTest::addColumn<double>("erpPris");
        QTest::addColumn<double>("lagret");
        QTest::addColumn<QString>("vist");
        // 2.675 has no exact binary form and lies a little below, so rounding the binary value
        // plainly would give 2.67. The same goes for 1.005, which must become 1.01, whereas 1.0049
        // is truly less than the half and becomes 1.
        QTest::newRow("2,675") << 2.675 << 2.68 << "2,68";
        QTest::newRow("a half cent") << 1.005 << 1.01 << "1,01";
        QTest::newRow("just below a half cent") << 1.0049 << 1.0 << "1";
        QTest::newRow("two decimals") << 12.5 << 12.5 << "12,5";
    }

    void erpPrisLagresSomDenFaktureres()
    {
        QFETCH(double, erpPris);
        QFETCH(double, lagret);
        QFETCH(QString, vist);
        QVERIFY(!app().ErpConnection->exec(QStringLiteral("UPDATE INVENTTABLEMODULE SET PRICE = ? "
                                                          "WHERE ITEMID = '1200' AND MODULETYPE = 2 AND DATAAREAID = 'JWF'"),
                                           {erpPris}));
        QPointer<frmOppdrag> o;
        int rader = 0;
        frmKostnader* w = kabelFraArbeidsordre(o, &rader);
        QVERIFY(w);
        QCOMPARE(w->VareGrid->item(0, 5)->text(), vist);
        velg(w, 0, QStringLiteral("1"));
        QCOMPARE(o->Mgrid->rowCount(), rader + 1);
        QCOMPARE(o->Mgrid->item(rader, 7)->text(), vist);
        QCOMPARE(db().scalar(QStringLiteral("select Pris from ServiceMateriell where ID = ?"),
                             {o->Mgrid->item(rader, 0)->text().toInt()})
                     .toDouble(),
                 lagret);
        w->Command2->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeOrder(o, ts->messages, {MsgResult::No, MsgResult::No});
    }

    // The delivery window opens it for the main warehouse; a pick becomes a delivered product.
    void fraLeveranse()
    {
        QPointer<FrmLeveranse> lev = leveranseVindu();
        QVERIFY(lev);
        const int installatør = lev->Text1_6->property(kTag).toInt();
        lev->DTPicker1->setValue(QDateTime(QDate(2024, 3, 25), QTime(0, 0)));
        lev->Command1->click();
        auto* w = qobject_cast<frmKostnader*>(app().windows.find(WindowNames::frmKostnader));
        QVERIFY(w);
        QCOMPARE(w->Frame5->title(), QStringLiteral("Søk i HovedLager"));
        QCOMPARE(w->BilLagerNr, 11);
        QVERIFY(!lev->isEnabled());
        w->Option1->click();
        xKeyClicks(w->Text5, QStringLiteral("*"));
        trykkEnter(w->Text5);
        QCOMPARE(kolonne(w->VareGrid, 1), (QStringList{"1200", "3000"}));
        // The negative quantity is formatted by the locale, because its minus sign need not be the
        // plain hyphen. Item 3000 stands at 0 and can be delivered all the same: it is row 1,
        // picked next.
        QCOMPARE(kolonne(w->VareGrid, 4), (QStringList{QLocale().toString(-2), "0"}));
        const int rader = lev->Mgrid->rowCount();
        velg(w, 1, QStringLiteral("1"));
        QVERIFY(ts->messages->texts().isEmpty());
        QCOMPARE(lev->Mgrid->rowCount(), rader + 1);
        const int id = lev->Mgrid->item(rader, 0)->text().toInt();
        QSqlQuery q = db().query(QStringLiteral("select Antall, AnleggsID, InstallatørID, InstallertAvID, VareNr, Pris, "
                                                "InstallertDato, Opprettet_AV from Leveranse where ID = ?"),
                                 {id});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toInt(), s.anlegg);
        QCOMPARE(q.value(2).toInt(), installatør);
        QCOMPARE(q.value(3).toInt(), s.tekniker);
        QCOMPARE(q.value(4).toString(), QStringLiteral("3000"));
        QCOMPARE(q.value(5).toDouble(), 210.0);
        QCOMPARE(dbDateTime(q.value(6)), QDateTime(QDate(2024, 3, 25), QTime(0, 0)));
        QCOMPARE(q.value(7).toString(), QStringLiteral("Ola Kontor"));
        QStringList rad;
        // A cell that was never filled has no item, and item() then gives null, so such a cell is
        // read as empty text.
        for (int c = 2; c < 11; ++c)
            rad << (lev->Mgrid->item(rader, c) ? lev->Mgrid->item(rader, c)->text() : QString());
        QCOMPARE(rad, (QStringList{"25.03.2024", "1", "Batteri 12V", "3000", "", "", "", "Lås & Alarm AS", "Ola Tekniker"}));
        QCOMPARE(db().scalar(QStringLiteral("select count(*) from ServiceMateriell where Type = 'V' and VareNr = '3000'")).toInt(), 0);

        // Closing gives the delivery window back; column widths come back at the next opening.
        QVERIFY(dragColumnWidth(w->VareGrid, 2, 333));
        // Widths are stored in twips. After the reopening the width is compared with the stored
        // value turned back into pixels, not with 333, because the two conversions need not give
        // back the same number.
        const int lagret = pixelsToTwips(333);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(lev->isEnabled());
        QCOMPARE(app().settings->get(QStringLiteral("Varegrid_Flex"), QStringLiteral("ColWidth2")).toInt(), lagret);
        lev->Command1->click();
        w = qobject_cast<frmKostnader*>(app().windows.find(WindowNames::frmKostnader));
        QVERIFY(w);
        QCOMPARE(w->VareGrid->columnWidth(2), twipsToPixels(lagret));
        QCOMPARE(w->Frame5->title(), QStringLiteral("Søk i HovedLager"));
        QCOMPARE(w->VareGrid->rowCount(), 0);
        lukkAlt();
        lev->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // "Angi Antall" for a delivered product: Leveranse.Antall holds whole numbers, so a quantity it
    // cannot hold (a fraction, a number past its largest) is refused with a word and nothing is
    // stored, never cut; a whole number, zeros after the comma included, is stored as typed.
    void leveranseAntall_data()
    {
        QTest::addColumn<QString>("svar");
        QTest::addColumn<QString>("sagt");
        QTest::addColumn<QString>("lagret");  // Leveranse.Antall and the grid's cell; empty: no row
        const QString helt = QStringLiteral("Antall levert MÅ være et helt tall!");
        const QString forStort = QStringLiteral("Antall levert kan ikke være større enn 2147483647!");
        QTest::newRow("2,5") << "2,5" << helt << "";
        QTest::newRow("2.5") << "2.5" << helt << "";
        QTest::newRow("0,5") << "0,5" << helt << "";
        QTest::newRow("2") << "2" << "" << "2";
        QTest::newRow("2,0") << "2,0" << "" << "2";
        // 0 is stored as a quantity, which is why an empty text and not 0 marks a refusal in this
        // table.
        QTest::newRow("0") << "0" << "" << "0";
        QTest::newRow("text") << "to" << "Det kan bare benyttes Tall!" << "";
        // 2147483647 is the largest signed 32-bit number. The twenty digits further down do not
        // fit a 64-bit number either, so the limit must be noticed even for an entry that the
        // wider type cannot hold.
        QTest::newRow("the largest") << "2147483647" << "" << "2147483647";
        QTest::newRow("one past the largest") << "2147483648" << forStort << "";
        QTest::newRow("twenty digits") << "99999999999999999999" << forStort << "";
    }
    void leveranseAntall()
    {
        QFETCH(QString, svar);
        QFETCH(QString, sagt);
        QFETCH(QString, lagret);
        QPointer<FrmLeveranse> lev = leveranseVindu();
        QVERIFY(lev);
        lev->show();
        lev->Command1->click();
        auto* w = qobject_cast<frmKostnader*>(app().windows.find(WindowNames::frmKostnader));
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->Option1->click();
        xKeyClicks(w->Text5, QStringLiteral("3000"));
        trykkEnter(w->Text5);
        QCOMPARE(kolonne(w->VareGrid, 1), QStringList{"3000"});
        const int rader = lev->Mgrid->rowCount();
        ts->messages->inputs.enqueue(svar);
        const QPoint rad = w->VareGrid->visualRect(w->VareGrid->model()->index(0, 1)).center();
        // A user's double click begins with a single one. Both are sent to the viewport, in whose
        // coordinates visualRect answers, and together they must raise exactly one prompt.
        QTest::mouseClick(w->VareGrid->viewport(), Qt::LeftButton, {}, rad);
        QTest::mouseDClick(w->VareGrid->viewport(), Qt::LeftButton, {}, rad);
        QCOMPARE(ts->messages->prompts, QStringList{QStringLiteral("Angi Antall")});
        QCOMPARE(ts->messages->texts(), sagt.isEmpty() ? QStringList() : QStringList{sagt});
        QStringList antall;
        for (QSqlQuery q = db().query(QStringLiteral("select Antall from Leveranse where VareNr = '3000'")); q.next();)
            antall << q.value(0).toString();
        QCOMPARE(antall, lagret.isEmpty() ? QStringList() : QStringList{lagret});
        QCOMPARE(lev->Mgrid->rowCount(), rader + (lagret.isEmpty() ? 0 : 1));
        // As the grid shows every quantity: in Norwegian, thousands apart.
        if (!lagret.isEmpty())
            QCOMPARE(lev->Mgrid->item(rader, 3)->text(), QLocale().toString(lagret.toLongLong()));
        lukkAlt();
        lev->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // One window serves one caller: another caller taking it over gives the first its window back.
    void nyOppkallerFrigirDenForrige()
    {
        QPointer<frmOppdrag> o = openOrder(s.oppdrag, QStringLiteral("Kunde"));
        QVERIFY(o);
        o->Command2_Click();
        QVERIFY(!o->isEnabled());
        // The costs window changes hands while it is open: its tag becomes the new caller's, the
        // order window is enabled and the technician window disabled. Closing it then has only the
        // technician window left to give back.
        frmKostnader* w = åpneForTekniker(s.oppdrag);
        QVERIFY(w);
        QCOMPARE(w->property("Tag").toString(), QStringLiteral("Teknikker"));
        QVERIFY(o->isEnabled());
        QVERIFY(!tek->isEnabled());
        lukkAlt();
        QVERIFY(tek->isEnabled());
        closeOrder(o, ts->messages, {MsgResult::No, MsgResult::No});
    }
};

// QTEST_MAIN makes the application object and runs the private slots. The moc file is included
// after it because classes with Q_OBJECT are declared in this source file and not in a header.
QTEST_MAIN(TstFrmKostnader)
#include "tst_frmkostnader.moc"
