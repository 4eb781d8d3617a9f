// One work order in each of its states, as the windows that show it tell it: its row in the main
// window's order list, its stage in the status overview, its cells in the booking week and the
// work-order window's boxes, opened from that list as a user opens it. A deleted order opens from
// "Vis Slettet" for reading only.

#include "core/db/Db.h"
#include "support/OrderSeed.h"

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/NorwegianLocale.h"
#include "core/WindowRegistry.h"
#include "customers/frmKunde.h"
#include "invoicing/StatusService.h"
#include "orders/frmOppdrag.h"
#include "support/Doubles.h"
#include "support/ErpFixture.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"
#include "support/XKeys.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

namespace {

const QString kSlettetTekst = QStringLiteral("Oppdraget er slettet: det kan leses, men ikke endres.");

// The stages of the status overview by their captions.
const QStringList kStegNavn{"Ikke Startet", "Startet, Ikke Utført", "Utført, Ikke Godkjent", "Godkjent, ikke Fakturert",
                            "Fakturert"};

}  // namespace

// Each data row writes one state straight into the database, then reads it back through the main
// window, the work-order window, the status queries and the booking week.
class TstOppdragTilstand : public QObject, public ProgramFixture {
    Q_OBJECT

    OrderSeed s;
    // Turns null by itself when the window is destroyed, which the test uses to see that closing
    // really removed it.
    QPointer<frmOppdrag> w;

    void lukk(const QList<MsgResult>& svar = {}) { closeOrder(w, ts->messages, svar); }

    // The stages whose list holds the order.
    QStringList stadier(int id)
    {
        // A range of a century, so that the dates of the test orders, all in 2024, cannot drop an
        // order from a stage.
        StatusFilter f;
        f.fra = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
        f.til = QDateTime(QDate(2100, 1, 1), QTime(0, 0));
        QStringList r;
        for (int i = 0; i < kStegNavn.size(); ++i) {
            // The index is cast to the stage, so the captions in kStegNavn must keep the order of
            // StatusSteg. Column 0 of each query is taken as the order's ID. An order found in two
            // stages, or twice in one, gives two entries and fails the comparison.
            const StatusSporring sp = statusSporring(StatusSteg(i), f);
            QSqlQuery q = db().query(sp.sql, sp.verdier);
            while (q.next())
                if (q.value(0).toInt() == id)
                    r << kStegNavn[i];
        }
        return r;
    }

    // The list row of the order as "Ferdig|Godkjent|Fakturert|Utført"; empty when not listed.
    static QString listerad(QTableWidget* grid, int id)
    {
        // Only the cell for "Utført" may be missing, and then counts as empty; the three Ja/Nei
        // cells must exist in a matching row. An order done but not approved reads
        // "Ja|Nei|Nei|21.03.2024".
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0) && grid->item(r, 0)->text() == QString::number(id))
                return QStringList{grid->item(r, 9)->text(), grid->item(r, 10)->text(), grid->item(r, 11)->text(),
                                   grid->item(r, 7) ? grid->item(r, 7)->text() : QString()}
                    .join('|');
        // Differs from a listed order with nothing set, which gives "Nei|Nei|Nei|".
        return {};
    }

    // Opens the order from the main window's list, as a double-click on its row does.
    frmOppdrag* apneFraListen(frmKunde& hoved, int id)
    {
        QTableWidget* g = hoved.ServiceGrid;
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->item(r, 0) && g->item(r, 0)->text() == QString::number(id)) {
                // The click below goes to a point in the viewport, so the row has to be scrolled
                // into view before its rectangle is taken.
                g->scrollToItem(g->item(r, 1));
                const QPoint mitt = g->visualItemRect(g->item(r, 1)).center();
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, mitt);
                QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, mitt);
                // The double-click returns nothing, so the window is fetched from the registry.
                // Keeping it in w lets cleanup() close it when a later check ends the test early.
                w = qobject_cast<frmOppdrag*>(app().windows.find(WindowNames::frmOppdrag));
                return w;
            }
        return nullptr;
    }

private slots:
    void initTestCase() { useNorwegianLocale(); }

    void init()
    {
        // An empty text means the start went well; otherwise it holds the reason.
        const QString fel = startOrderTest(ts, pdb, s);
        QVERIFY2(fel.isEmpty(), qPrintable(fel));
        // The same rights hold for all data rows, so a difference in what can be edited comes from
        // the state of the order.
        for (const char* r : {"KanEndreService", "KanGodkjenne", "kanfakturere", "KanseAnlegg", "KanseService"})
            app().login.setRight(QString::fromLatin1(r), true);
        // The invoiced order stays invoiced: no ERP sales table to reconcile with.
        app().AxaptaSalgOk = false;
        // Must be stored before the main window loads: the test expects the seeded site to be
        // active without choosing a customer.
        app().settings->save("StartUp", "SisteKunde", QString::number(s.kunde));
    }

    void cleanup()
    {
        // Runs after a failed check too, when the work order may still be open. It is closed
        // before the database ends, with No as the answer to a question about saving.
        lukk({MsgResult::No});
        // The main window is a local variable of the test function and is gone by now, so its
        // entry in the registry is taken out.
        app().windows.adopt(WindowNames::frmKunde, nullptr);
        endProgramDb();
    }

    void eachStateAgreesInEveryWindow_data()
    {
        QTest::addColumn<QString>("sett");    // the columns the state sets on the order
        QTest::addColumn<bool>("tømUtført");  // the user empties "Utført" and leaves it with Tab
        QTest::addColumn<QString>("rad");     // main list: Ferdig|Godkjent|Fakturert|Utført, "" when not listed
        QTest::addColumn<QString>("slettetRad");  // the list with "Vis Slettet"
        QTest::addColumn<QStringList>("steg");
        QTest::addColumn<QString>("dager");   // booking week of 18.03.2024, Monday to Friday
        QTest::addColumn<QString>("bokser");  // Arbeid Fullført, Godkjent, Fakturert ticked; "Utført:"
        QTest::addColumn<bool>("redigerbar");
        QTest::addColumn<QStringList>("sagt");
        // Lists of assignments for the SET part of an update. Each later state extends the one
        // before it, so an invoiced order also has the columns of a done and an approved one.
        const QString ferdig = "Startet = '2024-03-20 08:00:00', UtførtOK = 1, Utført = '2024-03-21 00:00:00'";
        const QString godkjent = ferdig + ", Godkjent = 1, GodkjentDato = '2024-03-25 00:00:00', GodkjentAv = 77, "
                                          "AxaptaKunde = " + QString::number(erp::CustAasen) + ", Selger = 'AB'";
        const QString fakturert = godkjent + ", Fakturert = 1, FakturertDato = '2024-03-26 09:00:00', FakturertAv = 77";
        const QString nei = "Nei|Nei|Nei|";
        // The week string has one digit a day from Monday 18 March: "00110" marks Wednesday the
        // 20th and Thursday the 21st.
        QTest::newRow("new") << "Skrevet = 0" << false << nei << "" << QStringList{"Ikke Startet"} << "00110" << "000|" << true
                             << QStringList{};
        QTest::newRow("booked") << "Skrevet = 1" << false << nei << "" << QStringList{"Ikke Startet"} << "00110" << "000|"
                                << true << QStringList{};
        QTest::newRow("started") << "Startet = '2024-03-20 08:00:00'" << false << nei << "" << QStringList{"Startet, Ikke Utført"}
                                 << "00110" << "000|" << true << QStringList{};
        QTest::newRow("done") << ferdig << false << "Ja|Nei|Nei|21.03.2024" << "" << QStringList{"Utført, Ikke Godkjent"}
                              << "00110" << "100|21.03.2024" << true << QStringList{};
        // Emptying the date brings the message and the old date returns to the field, so the boxes
        // read the same as in the row above.
        QTest::newRow("done, its date emptied") << ferdig << true << "Ja|Nei|Nei|21.03.2024" << ""
                                                << QStringList{"Utført, Ikke Godkjent"} << "00110" << "100|21.03.2024" << true
                                                << QStringList{"Oppdraget er merket 'Arbeid Fullført' og MÅ ha dato for Utført!"};
        // From approval on the fields are locked, but unlike a deleted order this one opens
        // without a message.
        QTest::newRow("approved") << godkjent << false << "Ja|Ja|Nei|21.03.2024" << "" << QStringList{"Godkjent, ikke Fakturert"}
                                  << "00110" << "110|21.03.2024" << false << QStringList{};
        QTest::newRow("invoiced") << fakturert << false << "Ja|Ja|Ja|21.03.2024" << "" << QStringList{"Fakturert"} << "00110"
                                  << "111|21.03.2024" << false << QStringList{};
        // Leaves the normal list, all stages and the booking week, and is found only under "Vis
        // Slettet".
        QTest::newRow("deleted") << "Slettet = 1" << false << "" << nei << QStringList{} << "00000" << "000|" << false
                                 << QStringList{kSlettetTekst};
        // Deleting hides the order but keeps its values: the box and the date still show as for a
        // done order.
        QTest::newRow("done, then deleted") << ferdig + ", Slettet = 1" << false << "" << "Ja|Nei|Nei|21.03.2024"
                                            << QStringList{} << "00000" << "100|21.03.2024" << false
                                            << QStringList{kSlettetTekst};
    }
    void eachStateAgreesInEveryWindow()
    {
        QFETCH(QString, sett);
        QFETCH(bool, tømUtført);
        QFETCH(QString, rad);
        QFETCH(QString, slettetRad);
        QFETCH(QStringList, steg);
        QFETCH(QString, dager);
        QFETCH(QString, bokser);
        QFETCH(bool, redigerbar);
        QFETCH(QStringList, sagt);
        // exec() gives back an error object, so "not" means success. The state has to be in place
        // before the main window loads its list.
        QVERIFY(!db().exec("update Oppdrag set " + sett + " where ID = ?", {s.oppdrag}));

        frmKunde hoved;
        hoved.onProgramEnd = [] {};
        QVERIFY(hoved.load());
        app().windows.adopt(WindowNames::frmKunde, &hoved);
        hoved.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hoved));
        hoved.SSTab1->setCurrentIndex(1);
        QCOMPARE(hoved.AktivtAnleggID(), s.anlegg);
        QCOMPARE(listerad(hoved.ServiceGrid, s.oppdrag), rad);
        // "Vis Slettet" shows the deleted orders instead of the others, not in addition: an order
        // that is not deleted is expected to vanish from the list here.
        hoved.Check4->click();
        QCOMPARE(listerad(hoved.ServiceGrid, s.oppdrag), slettetRad);
        // Goes back to the list that holds the order, since it is opened from there next. For a
        // deleted order the box stays ticked.
        if (slettetRad.isEmpty())
            hoved.Check4->click();
        // Only what is said from the opening of the work order onwards is compared with "sagt".
        ts->messages->shown.clear();

        QVERIFY(apneFraListen(hoved, s.oppdrag));
        w->show();
        w->activateWindow();
        // Focus and key presses need an active window.
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto* utført = static_cast<QLineEdit*>(w->txtFields[4]);
        if (tømUtført) {
            utført->setFocus();
            // Focus changes through the event loop, so it is waited for both before typing and
            // after Tab. Leaving the field is what sets off the check of the date.
            QTRY_VERIFY(utført->hasFocus());
            xKeyClick(utført, Qt::Key_A, Qt::ControlModifier);
            xKeyClick(utført, Qt::Key_Delete);
            xKeyClick(utført, Qt::Key_Tab);
            QTRY_VERIFY(!utført->hasFocus());
        }
        QCOMPARE(ts->messages->texts(), sagt);
        const auto kryss = [](QCheckBox* b) { return b->isChecked() ? '1' : '0'; };
        // The empty QString in front makes this a joining of text; two plain characters would be
        // added as numbers. An approved order gives "110|21.03.2024".
        QCOMPARE(QString() + kryss(w->Check3) + kryss(w->ChkGodkjenne) + kryss(w->chkFakturert) + '|' + utført->text(), bokser);
        auto* merknad = static_cast<QPlainTextEdit*>(w->txtFields[7]);
        QCOMPARE(w->txtFields[1]->isEnabled(), redigerbar);
        // A field counts as locked when it is either disabled or read-only; which of the two is
        // used does not matter here.
        QCOMPARE(merknad->isEnabled() && !merknad->isReadOnly(), redigerbar);
        QCOMPARE(utført->isEnabled() && !utført->isReadOnly(), redigerbar);
        // What the user types where the order is read-only does not reach it, and closing asks
        // nothing.
        const QString merknadFør = merknad->toPlainText();
        // In an editable order this typing is the unsaved change that closing must ask about.
        merknad->setFocus();
        xKeyClicks(merknad, QStringLiteral("Ny nøkkel"));
        if (!redigerbar)
            QCOMPARE(merknad->toPlainText(), merknadFør);
        ts->messages->shown.clear();
        // The answer No drops the typed remark, so the checks below see the order as the data row
        // set it.
        lukk({MsgResult::No});
        QCOMPARE(ts->messages->texts(),
                 redigerbar ? QStringList{"Data er endret på: Oppdrag\r\nØnsker du å lagre?"} : QStringList{});
        QVERIFY(!w);

        // The other windows again, after the work order has closed.
        QCOMPARE(stadier(s.oppdrag), steg);
        QCOMPARE(bookingDager(db(), s, QDate(2024, 3, 18)), dager);
        // The list was filled before the work order opened and is read anew. "Vis Slettet" still
        // stands as it was left above, which decides the row to expect.
        hoved.oppdaterService();
        QCOMPARE(listerad(hoved.ServiceGrid, s.oppdrag), slettetRad.isEmpty() ? rad : slettetRad);
    }
};

QTEST_MAIN(TstOppdragTilstand)
#include "tst_oppdragtilstand.moc"
