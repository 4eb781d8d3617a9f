// The work-order window as office staff meet it: loading an order with its customer, links and
// material lines, the reconciliation with the ERP invoice state on load, the rights matrix, the
// life-cycle marks with the follow-up order, and the corrections of material lines.

#include "core/db/Db.h"
#include "customers/KundegruppeFilter.h"
#include "support/OrderSeed.h"

#include "booking/BookeBok.h"
#include "booking/NyttOppdrag.h"
#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/ChangeNotice.h"
#include "core/NorwegianLocale.h"
#include "core/Wait.h"
#include "customers/FinnRecord.h"
#include "customers/ServiceMateriell.h"
#include "customers/frmKunde.h"
#include "support/ErpFixture.h"
#include "orders/MateriellGrid.h"
#include "orders/OppdragData.h"
#include "invoicing/Fakturering.h"
#include "orders/frmOppdrag.h"
#include "technician/Kostnader.h"
#include "support/Doubles.h"
#include "support/XKeys.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"
#include "support/ReadFailure.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace vyra;
using namespace vyra::test;

namespace {

// The texts come back in row order, so comparing this list with an expected one checks the order
// of the entries as well as their presence. An empty list widget gives an empty QStringList.
QStringList elementer(QListWidget* l)
{
    QStringList r;
    for (int i = 0; i < l->count(); ++i)
        r << l->item(i)->text();
    return r;
}

}  // namespace

// Qt Test runs init before a test function and cleanup after it, and does so again for each data
// row, so a row starts from newly seeded data and leaves no window behind. A test grants rights
// and changes the seed rows first, then opens the order with apne, acts on the window, closes it
// with lukk and reads the stored result with felt. The order of the first steps matters, because
// the load itself judges rights and marks. QObject stands first among the bases because moc
// requires that.
class TstFrmOppdrag : public QObject, public ProgramFixture {
    Q_OBJECT

    OrderSeed s;
    // The QPointer turns null when the window object is deleted. Tests therefore ask both for !w
    // and for !w->isVisible(): a closed window may already be destroyed or may still be waiting
    // for its deferred delete.
    QPointer<frmOppdrag> w;

    // Grants the rights named in a list separated by blanks and takes none away; a test that needs
    // one missing calls setRight(…, false) afterwards. Empty parts are skipped, so the empty
    // string of the read-only row grants nothing.
    void rettigheter(const QString& liste)
    {
        for (const QString& r : liste.split(' ', Qt::SkipEmptyParts))
            app().login.setRight(r, true);
    }

    // Stores the window in w before returning it, so that lukk and cleanup reach the same window.
    // The result may be null, which is why callers wrap the call in QVERIFY. Tests that pass
    // "Status" as the tag go on to call SetOpp themselves.
    frmOppdrag* apne(int id, const QString& tag = QStringLiteral("Kunde"))
    {
        w = openOrder(id, tag);
        return w;
    }

    // The answers in svar are for the questions that closing may raise, in the order they come.
    // cleanup calls this once more after tests that have closed the window themselves, so w can be
    // null here.
    void lukk(const QList<MsgResult>& svar = {}) { closeOrder(w, ts->messages, svar); }

    // Reads one column straight from the table, so a test compares what was stored and not what
    // the window shows. The column name goes into the SQL text because a placeholder cannot stand
    // for an identifier; pass only fixed names. The ID is bound.
    QVariant felt(const QString& kolonne, int id)
    {
        return db().scalar(QStringLiteral("select %1 from Oppdrag where ID = ?").arg(kolonne), {id});
    }

    // Writes an invoice batch file holding one order: a line starting with L, then a line starting
    // with H whose field 28 is the order number. The name is appended directly to FakturaMappe,
    // which therefore has to end in a slash. A failing QVERIFY in here returns from this helper
    // alone, not from the test that called it, though the test is still recorded as failed.
    void skrivBatch(const QString& navn, int oppdragId)
    {
        QDir().mkpath(app().FakturaMappe);
        QFile f(app().FakturaMappe + navn);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QStringList felter;
        // There are 31 fields, indexes 0 to 30, so joining gives 30 semicolons and two empty
        // fields follow the order number. The number is written with a leading blank: order 5
        // becomes " 5", which a reader has to strip before comparing.
        for (int i = 0; i < 31; ++i)
            felter << QString();
        felter[0] = QStringLiteral("H");
        felter[28] = QStringLiteral(" %1").arg(oppdragId);
        f.write((QStringLiteral("L;1;2;3\r\n") + felter.join(';') + QStringLiteral("\r\n")).toLatin1());
    }

private slots:
    // Runs once for the whole program. The expected texts below use the decimal comma, blanks
    // between thousands and dates as dd.MM.yyyy, and materialLineEdits reads prices back through
    // the default QLocale.
    void initTestCase()
    {
        useNorwegianLocale();
    }

    // startOrderTest answers with an error text that is empty on success; passing it to QVERIFY2
    // puts the reason in the test log. The invoice folder lies inside the test's own directory, so
    // batch files of one test do not reach another, and AxaptaSalgOk is set to true again after
    // tests that turned it off.
    void init()
    {
        const QString fel = startOrderTest(ts, pdb, s);
        QVERIFY2(fel.isEmpty(), qPrintable(fel));
        app().AxaptaSalgOk = true;
        app().FakturaMappe = QDir(ts->dir.path()).filePath(QStringLiteral("faktura")) + QLatin1Char('/');
        QDir().mkpath(app().FakturaMappe);
    }

    // Runs also after a test that stopped at a failed check, when the window may still be open
    // with edits in it. Answering No keeps those edits out of the table. The window has to close
    // before endProgramDb, since closing can still use the database.
    void cleanup()
    {
        lukk({MsgResult::No});
        endProgramDb();
    }

    // An order read afresh in the middle of another statement's wait (a call that came meanwhile)
    // and found gone, or unreadable: the window closes once the wait is over, not inside it, where
    // its close would run statements while the other one waits.
    void anOrderFoundGoneDuringAWaitClosesAfterIt_data()
    {
        QTest::addColumn<bool>("readFails");
        QTest::newRow("gone") << false;
        QTest::newRow("unreadable") << true;
    }

    // The load is started from inside a running wait, and the window's visibility is sampled by a
    // second call queued right behind it. The sample has to show the window still open; only
    // afterwards may it go.
    void anOrderFoundGoneDuringAWaitClosesAfterIt()
    {
        QFETCH(bool, readFails);
        QVERIFY(apne(s.oppdrag));
        const int gone = s.oppdrag + 100000;
        // The order's read refused, as a broken connection refuses it.
        if (readFails)
            QVERIFY(!db().exec("ALTER TABLE Oppdrag RENAME TO OppdragBorte"));
        // The guard puts the table's name back even when a check fails, since QVERIFY leaves the
        // function at once and cleanup needs a whole database.
        const auto back = qScopeGuard([this, readFails] {
            if (readFails)
                (void)db().exec("ALTER TABLE OppdragBorte RENAME TO Oppdrag");
        });
        bool done = false;
        bool closedInTheWait = false;
        // Queued and not called directly, so that HentOppdraget runs inside letEventsRunUntil
        // below. A direct call would read the order before any wait had begun and the case would
        // not arise.
        QMetaObject::invokeMethod(
            w.data(),
            [&] {
                w->HentOppdraget(readFails ? s.oppdrag : gone);
                // Queued as a call put off at once is queued: it comes after one the read queued.
                QTimer::singleShot(0, qApp, [&] {
                    closedInTheWait = !w || !w->isVisible();
                    done = true;
                });
            },
            Qt::QueuedConnection);
        QVERIFY(Wait::letEventsRunUntil([&done] { return done; }, 10000));
        // Two halves of the rule: the window was still open when sampled inside the wait, and it
        // closes once control is back in the normal event loop, which QTRY_VERIFY keeps turning
        // until the condition holds or its time runs out.
        QVERIFY(!closedInTheWait);
        QTRY_VERIFY(!w || !w->isVisible());
        QCOMPARE(ts->messages->texts().size(), 1);
        // The text for a missing order is fixed and compared whole. For an unreadable one only the
        // beginning is compared, because what follows is not the same for every database.
        if (!readFails)
            QCOMPARE(ts->messages->lastText(), QStringLiteral("Fant ikke Oppdrag nr: %1").arg(gone));
        else
            QVERIFY2(ts->messages->lastText().startsWith(QStringLiteral("Greide ikke hente Oppdrag nr: %1").arg(s.oppdrag)),
                     qPrintable(ts->messages->lastText()));
    }

    void loadShowsOrderCustomerLinesAndLists()
    {
        rettigheter("KanEndreService KanGodkjenne");
        // The follow-up is linked from its own side: its OrgOppdrag names the first order, whose
        // row stays as it was. The first order's window has to look the follow-up up, and the same
        // pair of labels shows the link in both directions with different captions.
        const int oppfolging = addOrder(db(), s, {{"OrgOppdrag", s.oppdrag}});
        QVERIFY(apne(s.oppdrag));
        QCOMPARE(w->windowTitle(), QStringLiteral("Oppdrag nr: %1").arg(s.oppdrag));
        QCOMPARE(w->Label5[0]->text(), QStringLiteral("Bjørnstad Gård"));
        // The postal number is compared as text; read as a number it would lose its leading zero.
        QCOMPARE(w->Label5[3]->text(), QStringLiteral("0155"));
        QCOMPARE(w->Label5[4]->text(), QStringLiteral("OSLO"));
        QCOMPARE(w->Label1[1]->text(), QStringLiteral("Ola Tekniker"));
        QVERIFY(w->Label3[11]->isVisible());
        QCOMPARE(w->Label3[11]->text(), QStringLiteral("Dupl. til Oppdrag Nr:"));
        QCOMPARE(w->Label5[5]->text(), QString::number(oppfolging));
        // The lines were stamped 10:00 and 11:00: the list shows their day.
        QCOMPARE(kolonne(w->Mgrid, 2), (QStringList{"20.03.2024", "20.03.2024"}));
        QCOMPARE(kolonne(w->Mgrid, 3), (QStringList{"BAT-12V7", "ARB"}));
        QCOMPARE(kolonne(w->Mgrid, 6), (QStringList{"2", "1"}));
        QCOMPARE(kolonne(w->Mgrid, 7), (QStringList{"349,75", "1770"}));
        QCOMPARE(kolonne(w->Mgrid, 9), (QStringList{"Ja", "Nei"}));
        QCOMPARE(w->Mgrid->horizontalHeaderItem(4)->text(), QStringLiteral("VareNavn"));
        // 2 × 349,75 = 699,50 and 1 × 1770 = 1 770,00, together 2 469,50. The second line is
        // marked "Nei" in column 9 and counts all the same: this sum covers the order's lines
        // whether they are invoiced or not.
        QCOMPARE(w->lblSum[1]->text(), QStringLiteral("2 469,50"));
        // The history newest first; the stored contact is selected among the customer's persons.
        QCOMPARE(elementer(w->List1), (QStringList{"Bjørnstad Eiendom AS", "Åsen & Sønn ANS"}));
        QCOMPARE(w->Combo1->currentText(), QStringLiteral("Lise Regnskap"));
        QVERIFY(ts->messages->shown.isEmpty());

        // The follow-up shows where it came from; closing it never writes the link back.
        lukk({MsgResult::No});
        QVERIFY(apne(oppfolging));
        QCOMPARE(w->Label3[11]->text(), QStringLiteral("Org. Oppdrag Nr:"));
        QCOMPARE(w->Label5[5]->text(), QString::number(s.oppdrag));
        QCOMPARE(w->lblSum[1]->text(), QStringLiteral("0,00"));
        QCOMPARE(w->Mgrid->rowCount(), 0);
        lukk({MsgResult::Yes});
        QCOMPARE(felt("OrgOppdrag", s.oppdrag).toInt(), 0);
    }

    // Each row names a way to set up the outside world for an order stored as approved and
    // invoiced. The load may take the invoiced mark away in one case only, "ukjent", where the
    // sales table and the batch files could be read and neither knows the order, though it is one
    // the run would have sent. Wherever a source gives no answer, or the order is of a kind the
    // run leaves out, its absence proves nothing and the mark stays.
    void reconciliationOnLoad_data()
    {
        QTest::addColumn<QString>("tilfelle");
        QTest::addColumn<int>("fakturert");       // Fakturert after the load
        QTest::addColumn<QString>("fakNr");       // AxaptaFakNr after the load
        QTest::addColumn<bool>("godkjenning");    // Frame3 enabled after the load and a second SetOpp
        QTest::newRow("ERP invoice found") << "faktura" << 1 << "F-100" << false;
        QTest::newRow("ERP holds it without invoice") << "blank" << 1 << "" << true;
        QTest::newRow("only a batch file knows it") << "batch" << 1 << "" << true;
        QTest::newRow("nobody knows it") << "ukjent" << 0 << "" << true;
        QTest::newRow("type the run skips") << "intern" << 1 << "" << true;
        QTest::newRow("invoiceable lines sum to 0") << "null" << 1 << "" << true;
        QTest::newRow("invoice folder unreadable") << "mappe" << 1 << "" << true;
        QTest::newRow("sales table did not answer") << "salg" << 1 << "" << true;
    }

    void reconciliationOnLoad()
    {
        QFETCH(QString, tilfelle);
        QFETCH(int, fakturert);
        QFETCH(QString, fakNr);
        QFETCH(bool, godkjenning);
        rettigheter("KanEndreService KanGodkjenne kanfakturere");
        // FakturertAv and FakturertDato are filled as well, so that the row whose mark is
        // withdrawn can show that the person and the date went with it. The date, 25 March,
        // differs from the ERP's 26 March, which tells the two apart in Label15.
        QVERIFY(!db().exec("update Oppdrag set UtførtOK = 1, Godkjent = 1, Fakturert = 1, FakturertAv = 7, "
                           "FakturertDato = ? where ID = ?",
                           {QDateTime(QDate(2024, 3, 25), QTime(0, 0)), s.oppdrag}));
        // The fixture's own sales row names order 1.
        QVERIFY(!app().ErpConnection->exec("delete from QIVA_VYRASalesTable"));
        const QString salg = "insert into QIVA_VYRASalesTable (salesid, xebintegrationreferencenumber, InvoiceID, InvoiceDate) "
                             "values ('SO', ?, ?, ?)";
        // The invoice number is stored with blanks around it and expected as "F-100", so it is
        // trimmed on the way in. In the next case the number is blanks alone, which counts as no
        // invoice: the ERP holds the order, the mark stays and AxaptaFakNr stays empty.
        if (tilfelle == "faktura")
            QVERIFY(!app().ErpConnection->exec(salg, {s.oppdrag, " F-100 ", "2024-03-26 00:00:00"}));
        if (tilfelle == "blank")
            QVERIFY(!app().ErpConnection->exec(salg, {s.oppdrag, "  ", QVariant()}));
        // The ending .bak matters: a batch file renamed after its run still proves that the order
        // was sent.
        if (tilfelle == "batch")
            skrivBatch(QStringLiteral("vyrafak12.bak"), s.oppdrag);
        if (tilfelle == "intern")
            QVERIFY(!db().exec("update Oppdrag set OppdragsType = 'Intern' where ID = ?", {s.oppdrag}));
        // Only the invoiceable lines are set to 0. The other line still costs 1 770,00, so the
        // order's shown sum is not 0; what decides here is the sum of the lines with Faktureres =
        // 1.
        if (tilfelle == "null")
            QVERIFY(!db().exec("update ServiceMateriell set Pris = 0 where Faktureres = 1"));
        if (tilfelle == "salg")
            app().AxaptaSalgOk = false;
        // Another order's batch line must not count.
        skrivBatch(QStringLiteral("VYRAFAK1.txt"), s.oppdrag + 1000);
        // Has to come after the skrivBatch calls, which create the folder FakturaMappe points to.
        // Set earlier, the folder would exist and the unreadable case would be lost.
        if (tilfelle == "mappe")
            app().FakturaMappe = QDir(ts->dir.path()).filePath(QStringLiteral("finnes-ikke/"));

        QVERIFY(apne(s.oppdrag, QStringLiteral("Status")));
        w->SetOpp();  // as the status overview does
        // Read from the table while the window is still open and before any save: the load itself
        // writes the corrected mark and the invoice number. The checks that follow compare the
        // window with the same values.
        QCOMPARE(felt("Fakturert", s.oppdrag).toInt(), fakturert);
        QCOMPARE(felt("AxaptaFakNr", s.oppdrag).toString(), fakNr);
        QCOMPARE(w->chkFakturert->isChecked(), fakturert == 1);
        QCOMPARE(w->Label13->text(), fakNr);
        QCOMPARE(w->Frame3->isEnabled(), godkjenning);
        QVERIFY(!w->Frame1->isEnabled());
        // Marked invoiced, the approval cannot be withdrawn.
        QCOMPARE(w->ChkGodkjenne->isEnabled(), fakturert == 0);
        // ErLåst stays false here although an invoice was found, because the number reached the
        // order during this very load. An order that already had the number stored opens with
        // ErLåst true, as the next test shows. The frames are closed in both cases.
        if (tilfelle == "faktura") {
            QCOMPARE(w->Label15->text(), QStringLiteral("26.03.2024"));
            QVERIFY(!w->Frame3->isEnabled());
            QVERIFY(!w->Frame2->isEnabled());
            QVERIFY(!w->ErLåst);
        }
        // Withdrawing the mark clears what belonged to it: the date becomes null, the person 0 and
        // the label for the date empty.
        if (fakturert == 0) {
            QVERIFY(felt("FakturertDato", s.oppdrag).isNull());
            QCOMPARE(felt("FakturertAv", s.oppdrag).toInt(), 0);
            QCOMPARE(w->Label8->text(), QString());
        }
        QVERIFY2(ts->messages->shown.isEmpty(), qPrintable(ts->messages->texts().join('\n')));
    }

    // The rights granted are wide on purpose, Supervisor among them: the lock comes from the
    // stored ERP invoice number and no right opens it.
    void orderWithErpInvoiceOpensLockedAndSavesNothing()
    {
        rettigheter("KanEndreService KanGodkjenne kanfakturere Supervisor");
        QVERIFY(!db().exec("update Oppdrag set Godkjent = 1, Fakturert = 1, AxaptaFakNr = ' F-7 ' where ID = ?", {s.oppdrag}));
        QVERIFY(apne(s.oppdrag));
        QVERIFY(w->ErLåst);
        QCOMPARE(w->Label13->text(), QStringLiteral("F-7"));
        QVERIFY(!w->txtFields[6]->isEnabled());
        QVERIFY(!w->Text1[3]->isEnabled());
        // The description and the technician's comment stay enabled while the type and Text1[3] do
        // not. Being enabled does not mean being saved, as the edits further down show.
        QVERIFY(w->txtFields[0]->isEnabled());
        QVERIFY(w->Text2->isEnabled());
        w->SetOpp();
        QVERIFY(!w->Frame1->isEnabled() && !w->Frame3->isEnabled());
        // Both edits are made from code, which reaches a field whatever state it is in. The window
        // thus closes with changed contents, and the checks after lukk prove that neither the
        // order nor a new contact person is written.
        static_cast<QPlainTextEdit*>(w->txtFields[7])->setPlainText(QStringLiteral("endret"));
        w->Combo1->setEditText(QStringLiteral("Ny Person"));
        lukk({MsgResult::Yes});
        QCOMPARE(felt("Merknad", s.oppdrag).toString(), QStringLiteral("Nøkkel i resepsjonen"));
        // The label shows the number trimmed, but the column keeps its blanks. Had the closing
        // window written the row, the trimmed form could have taken their place. No message came
        // either, so the Yes passed to lukk was never asked for.
        QCOMPARE(felt("AxaptaFakNr", s.oppdrag).toString(), QStringLiteral(" F-7 "));
        QCOMPARE(db().scalar("select count(*) from Person where Navn = 'Ny Person'").toInt(), 0);
        QVERIFY(ts->messages->shown.isEmpty());
    }

    // The third column lists what has to be open, in the order in which rightsMatrix adds the
    // characters. C follows KanEndreService alone, through every state of the order. G needs
    // KanGodkjenne and an order reported done, unless the user is a supervisor, and goes again
    // once the order is invoiced. F needs both the approve and the invoice right on an approved
    // order.
    void rightsMatrix_data()
    {
        QTest::addColumn<QString>("rettigheter");
        QTest::addColumn<QString>("ordre");  // "åpen", "utført", "godkjent", "fakturert"
        QTest::addColumn<QString>("aapne");  // enabled areas and boxes: 1 Frame1, 2 Frame2, 3 Frame3, 4 Frame4, G, F, C (Kostnader)
        QTest::newRow("no approve or invoice right") << "KanEndreService" << "utført" << "C";
        QTest::newRow("approve right without KanEndreService") << "KanGodkjenne" << "utført" << "1234G";
        QTest::newRow("approve right, not done") << "KanEndreService KanGodkjenne" << "åpen" << "124C";
        QTest::newRow("supervisor, not done") << "KanEndreService KanGodkjenne Supervisor" << "åpen" << "1234GC";
        QTest::newRow("approved, approve right") << "KanEndreService KanGodkjenne" << "godkjent" << "3GC";
        QTest::newRow("approved, both rights") << "KanEndreService KanGodkjenne kanfakturere" << "godkjent" << "3GFC";
        QTest::newRow("approved, invoice right only") << "KanEndreService kanfakturere" << "godkjent" << "C";
        QTest::newRow("invoiced, both rights") << "KanEndreService KanGodkjenne kanfakturere" << "fakturert" << "3FC";
    }

    // The local variable from QFETCH hides the method rettigheter, hence this-> in the call that
    // grants the rights. The expected string is built up piece by piece and compared whole, so a
    // frame that is open by mistake fails the row just as a closed one does.
    void rightsMatrix()
    {
        QFETCH(QString, rettigheter);
        QFETCH(QString, ordre);
        QFETCH(QString, aapne);
        this->rettigheter(rettigheter);
        // With the sales table marked as not answering, the reconciliation leaves the marks alone.
        // Otherwise the row "fakturert" would lose its mark on load, as no batch file and no sales
        // row knows the order.
        app().AxaptaSalgOk = false;
        // The states build on each other: "godkjent" is also done, and "fakturert" is also
        // approved and done. For "fakturert" the three columns become 1, 1, 1; for "utført" 1, 0,
        // 0.
        const int utfort = ordre == "åpen" ? 0 : 1;
        const int godkjent = ordre == "godkjent" || ordre == "fakturert" ? 1 : 0;
        QVERIFY(!db().exec("update Oppdrag set UtførtOK = ?, Godkjent = ?, Fakturert = ? where ID = ?",
                           {utfort, godkjent, ordre == "fakturert" ? 1 : 0, s.oppdrag}));
        QVERIFY(apne(s.oppdrag, QStringLiteral("Status")));
        w->SetOpp();
        // isEnabledTo(window) looks at the widget and its parents below the window, so a frame
        // counts as open even if the window as a whole is disabled at the moment.
        auto aktiv = [](QWidget* x) { return x->isEnabledTo(x->window()) || x->isEnabled(); };
        QString faktisk;
        if (aktiv(w->Frame1)) faktisk += '1';
        if (aktiv(w->Frame2)) faktisk += '2';
        if (aktiv(w->Frame3)) faktisk += '3';
        if (aktiv(w->Frame4)) faktisk += '4';
        if (w->Frame3->isEnabled() && w->ChkGodkjenne->isEnabled()) faktisk += 'G';
        if (w->Frame3->isEnabled() && w->chkFakturert->isEnabled()) faktisk += 'F';
        // Asked relative to Frame4, the button answers for itself even when the frame around it is
        // closed. That is how C can stand without 4, as in the row that expects just "C". The
        // checks of Check2 and Check3 against Frame1 work the same way.
        if (w->Command2->isEnabledTo(w->Frame4)) faktisk += 'C';
        QCOMPARE(faktisk, aapne);
        // Remaining and done need the approve or the invoice right.
        const bool markerer = rettigheter.contains("KanGodkjenne") || rettigheter.contains("kanfakturere");
        QCOMPARE(w->Check2->isEnabledTo(w->Frame1), markerer);
        QCOMPARE(w->Check3->isEnabledTo(w->Frame1), markerer);
    }

    // Ticking "remaining" does three things in one go: it asks for a follow-up order, marks this
    // order done with today's date and inserts the new order. The follow-up is found in the table
    // before the window has been closed or saved. AxaptaKunde and Garanti are set on the first
    // order so that copying them can be seen.
    void remainingWorkCreatesFollowUpOnNextWorkingDay()
    {
        rettigheter("KanEndreService KanGodkjenne");
        QVERIFY(!db().exec("update Oppdrag set AxaptaKunde = ?, Garanti = 1 where ID = ?", {erp::CustAasen, s.oppdrag}));
        QVERIFY(apne(s.oppdrag));
        // The answer has to be queued before the tick, because setChecked runs the whole rule,
        // question included, before it returns.
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->Check2->setChecked(true);
        QCOMPARE(ts->messages->texts(), QStringList{"Skal det lages nytt Oppdrag?"});
        QVERIFY(w->Check3->isChecked());
        QCOMPARE(ControlText(w->txtFields[4]), QStringLiteral("27.03.2024"));

        QSqlQuery q = db().query("select AvtaltTeknikerID, Utføres, UtføresTil, OppdragBeskrivelse, AxaptaKunde, Garanti, "
                                 "Nummer, Opprettet_Av from Oppdrag where OrgOppdrag = ?",
                                 {s.oppdrag});
        QVERIFY(q.next());
        // The new order goes to the alternative of the first order's technician. Without an
        // alternative the tick is refused, see remainingAndDoneRefusals.
        QCOMPARE(q.value(0).toInt(), s.alternativ);
        // Maundy Thursday to Easter Monday are holidays.
        QCOMPARE(dbDateTime(q.value(1)), QDateTime(QDate(2024, 4, 2), QTime(0, 0)));
        QCOMPARE(dbDateTime(q.value(2)), QDateTime(QDate(2024, 4, 2), QTime(0, 0)));
        QCOMPARE(q.value(3).toString(), QStringLiteral("Byttet to\n--------Bytte detektor"));
        QCOMPARE(q.value(4).toInt(), erp::CustAasen);
        QCOMPARE(q.value(5).toInt(), 1);
        QCOMPARE(q.value(6).toInt(), 0);
        QCOMPARE(q.value(7).toString(), QStringLiteral("Ola Kontor"));
        // Releases the result set before further statements go over the same connection.
        q.finish();

        // A second follow-up is refused; the order is marked all the same.
        w->Check2->setChecked(false);
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->Check2->setChecked(true);
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Det er allerede generert et Oppdrag på dette Oppdraget!"));
        QCOMPARE(db().scalar("select count(*) from Oppdrag where OrgOppdrag = ?", {s.oppdrag}).toInt(), 1);
        lukk({MsgResult::Yes});
        QCOMPARE(felt("Gjennstår", s.oppdrag).toInt(), 1);
        QCOMPARE(felt("UtførtOK", s.oppdrag).toInt(), 1);
        QCOMPARE(dbDateTime(felt("Utført", s.oppdrag)).date(), QDate(2024, 3, 27));
    }

    void followUpThatFails_data()
    {
        QTest::addColumn<QString>("steg");
        QTest::newRow("insert") << "insert";
        QTest::newRow("commit") << "commit";
    }

    // A follow-up whose insert fails, or whose transaction cannot commit, is not made: the user
    // hears so, as of a failed insert, and the connection is not left inside the failed transaction.
    void followUpThatFails()
    {
        // In the first case the INSERT itself is refused; in the second the INSERT succeeds and
        // the failure comes when the transaction is to be committed. Both have to end in the same
        // message and the same state. The helpers return an error text, so an empty string means
        // that the failure has been armed.
        QFETCH(QString, steg);
        rettigheter("KanEndreService KanGodkjenne");
        QCOMPARE(steg == "insert" ? failStatementsOn(db(), "INSERT", "Oppdrag") : failCommitsAfterInsertInto(db(), "Oppdrag"),
                 QString());
        QVERIFY(apne(s.oppdrag));
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->Check2->setChecked(true);
        const QStringList texts = ts->messages->texts();
        // Exactly two messages: the question and one report. Only the report's beginning and end
        // are compared, since the cause in between is worded by the database.
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts.at(0), "Skal det lages nytt Oppdrag?");
        QVERIFY2(texts.at(1).startsWith("Det oppstod feil "), qPrintable(texts.at(1)));
        QVERIFY2(texts.at(1).endsWith("\r\nVed opprettelse av ny Oppdrag"), qPrintable(texts.at(1)));
        // No follow-up may be left behind, but the order at hand is still marked done: a failed
        // follow-up does not undo the tick.
        QCOMPARE(db().scalar("select count(*) from Oppdrag where OrgOppdrag = ?", {s.oppdrag}).toInt(), 0);
        QVERIFY(w->Check3->isChecked());
        // A second connection takes part in the check, because the connection that wrote would see
        // its own uncommitted change. Left inside the failed transaction, the write would not
        // reach the other side.
        QCOMPARE(writeLands(db(), *pdb->connect()), QString());
    }

    void remainingAndDoneRefusals_data()
    {
        QTest::addColumn<QString>("boks");
        QTest::addColumn<QString>("endring");
        QTest::addColumn<QString>("melding");
        const QString tekster = "Både 'Oppdrags Type', 'Oppdrags Beskrivelse' og 'Teknikers Kommentar\r\n"
                                "MÅ være utfylt FØR Oppdraget kan Merkes med ";
        QTest::newRow("remaining without comment") << "Check2" << "kommentar" << tekster + "'Arbeid Gjenstår'";
        QTest::newRow("done without comment") << "Check3" << "kommentar" << tekster + "'Oppdrag OK'";
        QTest::newRow("technician without alternative") << "Check2" << "alternativ"
                                                        << "Kan ikke lage Nytt Oppdrag da Tekniker ikke har Alternativ!";
        QTest::newRow("technician gone") << "Check2" << "tekniker" << "Fant ikke Tekniker!";
        // A technician who cannot be read is not gone: the user hears that the read failed and why.
        for (const QString& feil : readFailureKinds())
            QTest::addRow("technician unread, %s", qPrintable(feil)) << "Check2" << "ulest, " + feil << QString();
    }

    // The rule runs on the tick, not on saving, and a refusal has to leave nothing behind: the box
    // goes back, it is not counted as changed, the done box is not set along with it and no
    // follow-up is inserted.
    void remainingAndDoneRefusals()
    {
        QFETCH(QString, boks);
        QFETCH(QString, endring);
        QFETCH(QString, melding);
        rettigheter("KanEndreService KanGodkjenne");
        if (endring == "kommentar")
            QVERIFY(!db().exec("update Oppdrag set TeknikerKommentar = '' where ID = ?", {s.oppdrag}));
        if (endring == "alternativ")
            QVERIFY(!db().exec("update Person set Alternativ = 0 where ID = ?", {s.tekniker}));
        if (endring == "tekniker")
            QVERIFY(!db().exec("update Oppdrag set AvtaltTeknikerID = 999999 where ID = ?", {s.oppdrag}));
        // "ulest, " is seven characters long, so mid(7) leaves just the kind of failure. For the
        // other rows feil is empty and nothing is armed.
        const QString feil = endring.startsWith("ulest, ") ? endring.mid(7) : QString();
        if (!feil.isEmpty() && testEngine() != Engine::Postgres)
            QSKIP("a SQLite database is a file of this process: no server to stop, no wait for its answer");
        QVERIFY(apne(s.oppdrag));
        std::unique_ptr<Db> annen = pdb->connect();
        QVERIFY(annen);
        // An optional, so that the failure exists only in the rows that need it and can be removed
        // at a chosen point. It is armed after the window has opened and is tied to the statement
        // that reads Alternativ: the load has to succeed and the read made by the tick has to
        // fail.
        std::optional<ReadFailsAt> underveis;
        if (!feil.isEmpty())
            underveis.emplace(db(), *annen, feil, QStringLiteral("Person"), QStringLiteral("select Alternativ from Person"));
        QCheckBox* b = boks == "Check2" ? w->Check2 : w->Check3;
        b->setChecked(true);
        if (underveis) {
            // Proves first that the read was really hit; without it the row could pass with no
            // failure at all. The failure is then released before the last query, which needs a
            // working connection.
            QVERIFY(underveis->failure);
            QCOMPARE(underveis->failure->error(), QString());
            melding = underveis->failure->message();
            QCOMPARE(underveis->failure->release(), QString());
            QCOMPARE(underveis->released, QString());
            underveis.reset();
        }
        QCOMPARE(ts->messages->texts(), QStringList{melding});
        QVERIFY(!b->isChecked());
        // The refused box must not count as an edit, or closing the window would ask to save a
        // change the user did not get.
        QVERIFY(!b->property(kDataChanged).toBool());
        QVERIFY(!w->Check3->isChecked());
        QCOMPARE(db().scalar("select count(*) from Oppdrag where OrgOppdrag = ?", {s.oppdrag}).toInt(), 0);
    }

    // A box refused once and clicked again after the user filled in what was missing: the second
    // click runs its rule like the first, and the save stores what the boxes show.
    void tickRefusedThenClickedAgain_data()
    {
        // The first column names the box to click. "ChkGodkjenne fjernet" is a case of its own and
        // takes a separate path through the test, because the order is already approved when the
        // window opens.
        QTest::addColumn<QString>("boks");
        QTest::addColumn<QString>("melding");
        const QString tekster = "Både 'Oppdrags Type', 'Oppdrags Beskrivelse' og 'Teknikers Kommentar\r\n"
                                "MÅ være utfylt FØR Oppdraget kan Merkes med ";
        QTest::newRow("Arbeid Fullført") << "Check3" << tekster + "'Oppdrag OK'";
        QTest::newRow("Arbeid Gjenstår") << "Check2" << tekster + "'Arbeid Gjenstår'";
        QTest::newRow("Godkjent") << "ChkGodkjenne" << "Selger MÅ velges!";
        // Loaded approved: the approval taken away and the tick given again refused. The box
        // shows what is saved.
        QTest::newRow("Godkjent taken away, re-tick refused") << "ChkGodkjenne fjernet" << "Selger MÅ velges!";
    }

    void tickRefusedThenClickedAgain()
    {
        QFETCH(QString, boks);
        QFETCH(QString, melding);
        rettigheter("KanEndreService KanGodkjenne");
        // The order is stored approved but without a seller, a state in which the tick could not
        // be given anew. The first click takes the approval away without a message, and the second
        // one is judged by the rule and refused. Saving must then store 0, the value the box
        // shows, and not the 1 that was loaded.
        if (boks == "ChkGodkjenne fjernet") {
            QVERIFY(!db().exec("update Oppdrag set UtførtOK = 1, Utført = ?, AxaptaKunde = ?, Selger = '', Godkjent = 1, "
                               "GodkjentAv = ?, GodkjentDato = ? where ID = ?",
                               {QDateTime(QDate(2024, 3, 21), QTime(0, 0)), int(erp::CustAasen), s.tekniker,
                                QDateTime(QDate(2024, 3, 22), QTime(0, 0)), s.oppdrag}));
            QVERIFY(apne(s.oppdrag));
            w->SetOpp();
            // The clicks are sent as mouse events and not through setChecked, so the window has to
            // be on screen. A mouse click also respects a disabled box, which setChecked does not.
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QVERIFY(w->ChkGodkjenne->isChecked() && w->ChkGodkjenne->isEnabled());
            QTest::mouseClick(w->ChkGodkjenne, Qt::LeftButton);
            QVERIFY(!w->ChkGodkjenne->isChecked());
            QTest::mouseClick(w->ChkGodkjenne, Qt::LeftButton);
            QCOMPARE(ts->messages->texts(), QStringList{melding});
            QVERIFY(!w->ChkGodkjenne->isChecked());
            // Emptied so that the next comparison sees the save question alone.
            ts->messages->shown.clear();
            lukk({MsgResult::Yes});
            QCOMPARE(ts->messages->texts(), QStringList{"Data er endret på: Oppdrag\r\nØnsker du å lagre?"});
            QCOMPARE(felt("Godkjent", s.oppdrag).toInt(), 0);
            QCOMPARE(felt("GodkjentAv", s.oppdrag).toInt(), 0);
            // Not billed: the run marks only orders that meet the waiting conditions.
            QCOMPARE(db().scalar("select count(*) from Oppdrag o where o.ID = ? and " + ventendeBetingelse("o"), {s.oppdrag})
                         .toInt(),
                     0);
            return;
        }
        // Each case lacks exactly what its rule asks for: the approval a seller, the other two the
        // technician's comment. The order for the approval is already reported done and has an
        // invoice receiver, so that the missing seller is what the user hears about.
        const bool godkjenn = boks == "ChkGodkjenne";
        if (godkjenn)
            QVERIFY(!db().exec("update Oppdrag set UtførtOK = 1, Utført = ?, AxaptaKunde = ?, Selger = '' where ID = ?",
                               {QDateTime(QDate(2024, 3, 21), QTime(0, 0)), int(erp::CustAasen), s.oppdrag}));
        else
            QVERIFY(!db().exec("update Oppdrag set TeknikerKommentar = '' where ID = ?", {s.oppdrag}));
        QVERIFY(apne(s.oppdrag));
        w->SetOpp();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCheckBox* b = godkjenn ? w->ChkGodkjenne : boks == "Check2" ? w->Check2 : w->Check3;
        QVERIFY(b->isEnabled());
        // Approval opens for an order reported done, as soon as the box shows it.
        QCOMPARE(w->Frame3->isEnabled(), godkjenn);

        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(ts->messages->texts(), QStringList{melding});
        QVERIFY(!b->isChecked());
        QCOMPARE(w->Frame3->isEnabled(), godkjenn);

        ts->messages->shown.clear();
        if (godkjenn) {
            // Setting the text does not choose a seller by itself. The Down and Return keys that
            // follow pick an entry from the suggestions, and LblSelger shows the choice, AK.
            w->Selger->setText(QStringLiteral("A"));
            w->Selger_KeyUp(Qt::Key_Down);
            w->Selger_KeyUp(Qt::Key_Return);
            QCOMPARE(w->LblSelger->text(), QStringLiteral("AK"));
        } else {
            w->Text2->setFocus();
            QTest::keyClicks(w->Text2, QStringLiteral("Byttet sirene"));
        }
        if (boks == "Check2")
            ts->messages->answers.enqueue(MsgResult::No);  // no follow-up order
        QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY(b->isChecked());
        QCOMPARE(ts->messages->texts(), boks == "Check2" ? QStringList{"Skal det lages nytt Oppdrag?"} : QStringList{});
        QVERIFY(w->Check3->isChecked());
        // Approval opens in the window as soon as the done box is ticked, before anything is
        // saved. In the two cases that started without it Frame3 was closed until this click.
        QVERIFY(w->Frame3->isEnabled() && w->ChkGodkjenne->isEnabled());
        if (!godkjenn)
            QCOMPARE(ControlText(w->txtFields[4]), QStringLiteral("27.03.2024"));

        lukk({MsgResult::Yes});
        QCOMPARE(felt("UtførtOK", s.oppdrag).toInt(), 1);
        QCOMPARE(felt("Gjennstår", s.oppdrag).toInt(), boks == "Check2" ? 1 : 0);
        QCOMPARE(felt("Godkjent", s.oppdrag).toInt(), godkjenn ? 1 : 0);
        // An order that already had a done date keeps it, 21 March. One ticked as done here gets
        // today's date, 27 March.
        QCOMPARE(dbDateTime(felt("Utført", s.oppdrag)).date(), godkjenn ? QDate(2024, 3, 21) : QDate(2024, 3, 27));
        if (godkjenn)
            QCOMPARE(felt("Selger", s.oppdrag).toString(), QStringLiteral("AK"));
        else
            QCOMPARE(felt("TeknikerKommentar", s.oppdrag).toString(), QStringLiteral("Byttet sirene"));
    }

    // The first row lacks both receiver and seller, yet hears about the receiver alone: the rule
    // checks that first and stops at the first thing missing.
    void approval_data()
    {
        QTest::addColumn<int>("mottaker");
        QTest::addColumn<QString>("selger");
        QTest::addColumn<QString>("melding");
        QTest::newRow("neither receiver nor seller") << 0 << "" << "Faktura mottager MÅ velges!";
        QTest::newRow("no seller") << int(erp::CustAasen) << "" << "Selger MÅ velges!";
        QTest::newRow("both") << int(erp::CustAasen) << "AB" << "";
    }

    void approval()
    {
        QFETCH(int, mottaker);
        QFETCH(QString, selger);
        QFETCH(QString, melding);
        rettigheter("KanEndreService KanGodkjenne kanfakturere");
        QVERIFY(!db().exec("update Oppdrag set UtførtOK = 1, Utført = ?, AxaptaKunde = ?, Selger = ? where ID = ?",
                           {QDateTime(QDate(2024, 3, 21), QTime(0, 0)), mottaker, selger, s.oppdrag}));
        QVERIFY(apne(s.oppdrag));
        w->ChkGodkjenne->setChecked(true);
        if (!melding.isEmpty()) {
            QCOMPARE(ts->messages->texts(), QStringList{melding});
            QVERIFY(!w->ChkGodkjenne->isChecked());
            // A refused approval must not close the frames either: the user has to be able to fill
            // in what is missing.
            QVERIFY(w->Frame1->isEnabled());
            return;
        }
        QVERIFY(ts->messages->shown.isEmpty());
        QCOMPARE(w->Label6->text(), QStringLiteral("27.03.2024"));
        QCOMPARE(w->Label7->text(), QStringLiteral("Ola Kontor"));
        // The frames close with the tick itself, before the approval is saved, and the box for
        // invoiced opens in the same step.
        QVERIFY(!w->Frame1->isEnabled() && !w->Frame2->isEnabled() && !w->Frame4->isEnabled());
        QVERIFY(w->chkFakturert->isEnabled());
        // Invoiced, the approval cannot be withdrawn; without the mark again it can.
        w->chkFakturert->setChecked(true);
        QVERIFY(!w->ChkGodkjenne->isEnabled());
        QCOMPARE(w->Label8->text(), QStringLiteral("27.03.2024"));
        w->chkFakturert->setChecked(false);
        QVERIFY(w->ChkGodkjenne->isEnabled());
        lukk({MsgResult::Yes});
        QCOMPARE(felt("Godkjent", s.oppdrag).toInt(), 1);
        // 77 is the logged-in user's ID in this fixture, and "Ola Kontor" the name shown for it in
        // Label7.
        QCOMPARE(felt("GodkjentAv", s.oppdrag).toInt(), 77);
        QCOMPARE(dbDateTime(felt("GodkjentDato", s.oppdrag)).date(), QDate(2024, 3, 27));
        // The done date that was there stays.
        QCOMPARE(dbDateTime(felt("Utført", s.oppdrag)).date(), QDate(2024, 3, 21));
        QCOMPARE(felt("Fakturert", s.oppdrag).toInt(), 0);
        QVERIFY(felt("FakturertDato", s.oppdrag).isNull());
    }

    // The columns edited here are 2 date, 6 quantity, 7 price, 8 comment and 9 invoiced, in the
    // battery line of 2 × 349,75. The work line adds 1 770,00 to each sum. Quantity 2,5 gives
    // 874,375, rounded to 874,38, so 2 644,38. Price 2,675 becomes 2,68, times two 5,36, so 1
    // 775,36. A refused or cancelled entry leaves cell, sum and row as they were.
    void materialLineEdits_data()
    {
        QTest::addColumn<int>("kolonne");
        QTest::addColumn<QString>("svar");       // what is typed; "<avbryt>" cancels
        QTest::addColumn<QString>("celle");      // the cell afterwards
        QTest::addColumn<QString>("melding");
        QTest::addColumn<QString>("sum");
        // The quantity cell is shown with a decimal point although it was typed with a comma,
        // whereas the price cell keeps the comma. The test therefore reads the two back in
        // different ways.
        QTest::newRow("quantity 2,5") << 6 << "2,5" << "2.5" << "" << "2 644,38";
        QTest::newRow("quantity 0") << 6 << "0" << "0" << "" << "1 770,00";
        QTest::newRow("quantity -1") << 6 << "-1" << "2" << "Det må angis et Positivt tall!" << "2 469,50";
        QTest::newRow("quantity cancelled") << 6 << "<avbryt>" << "2" << "Det må angis et Positivt tall!" << "2 469,50";
        QTest::newRow("price 1200") << 7 << "1200" << "1200" << "" << "4 170,00";
        // More than two decimals: rounded on entry to what the invoice bills.
        QTest::newRow("price 2,675 rounded") << 7 << "2,675" << "2,68" << "" << "1 775,36";
        QTest::newRow("price with a blank") << 7 << "1 200" << "349,75" << "Det må angis et Positivt tall!" << "2 469,50";
        // The allowed range goes from the order's start, 20 March, up to and including today, 27
        // March. The rows for 19 and 28 March lie one day outside on either side.
        QTest::newRow("date today") << 2 << "27.03.2024" << "27.03.2024" << "" << "2 469,50";
        QTest::newRow("date typed short") << 2 << "21.3.24" << "21.03.2024" << "" << "2 469,50";
        QTest::newRow("date with time and slashes") << 2 << "21/3/2024 9:05" << "21.03.2024 09:05" << "" << "2 469,50";
        QTest::newRow("date without a year: this year") << 2 << "21.3" << "21.03.2024" << "" << "2 469,50";
        QTest::newRow("date before the start") << 2 << "19.03.2024" << "20.03.2024"
                                               << "Dato kan settet til Min: 20.03.2024 og Maks til dagens dato!" << "2 469,50";
        QTest::newRow("date tomorrow") << 2 << "28.03.2024" << "20.03.2024"
                                       << "Dato kan settet til Min: 20.03.2024 og Maks til dagens dato!" << "2 469,50";
        QTest::newRow("date cancelled") << 2 << "<avbryt>" << "20.03.2024" << "Ikke gyldig dato!" << "2 469,50";
        QTest::newRow("comment with bar and apostrophe") << 8 << "Kari's | notat" << "Kari's - notat" << "" << "2 469,50";
        QTest::newRow("comment of blanks") << 8 << "   " << "" << "" << "2 469,50";
        QTest::newRow("not invoiced") << 9 << "<nei>" << "Nei" << "Faktureres?" << "2 469,50";
    }

    void materialLineEdits()
    {
        QFETCH(int, kolonne);
        QFETCH(QString, svar);
        QFETCH(QString, celle);
        QFETCH(QString, melding);
        QFETCH(QString, sum);
        rettigheter("KanEndreService KanGodkjenne");
        QVERIFY(apne(s.oppdrag));
        // The invoiced column asks a yes/no question, so its answer goes into the queue for
        // questions; the other columns ask for text. For a cancelled entry nothing is queued, and
        // the window treats that like an invalid value.
        if (svar == "<nei>")
            ts->messages->answers.enqueue(MsgResult::No);
        else if (svar != "<avbryt>")
            ts->messages->inputs.enqueue(svar);
        w->Mgrid_DblClick(0, kolonne);
        QCOMPARE(ts->messages->texts(), melding.isEmpty() ? QStringList() : QStringList{melding});
        QCOMPARE(w->Mgrid->item(0, kolonne)->text(), celle);
        QCOMPARE(w->lblSum[1]->text(), sum);
        QSqlQuery q = db().query("select Antall, Pris, Merknad, Faktureres, Dato from ServiceMateriell where ID = ?",
                                 {s.linjeBatteri});
        QVERIFY(q.next());
        if (kolonne == 6)
            QCOMPARE(q.value(0).toDouble(), melding.isEmpty() ? celle.toDouble() : 2.0);
        if (kolonne == 7)
            QCOMPARE(q.value(1).toDouble(), melding.isEmpty() ? QLocale().toDouble(celle) : 349.75);
        if (kolonne == 8)
            QCOMPARE(q.value(2).toString(), celle);
        if (kolonne == 9)
            QCOMPARE(q.value(3).toInt(), 0);
        // After a refused date the stored value still has its time, 10:00, though the cell shows
        // only the day.
        if (kolonne == 2)
            QCOMPARE(dbDateTime(q.value(4)), melding.isEmpty() ? ReadRegionalDateTime(celle) : QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
    }

    // The sum of the lines as the ERP bills them: each unit price rounded to hundredths as it reads
    // in decimal, times the quantity, rounded, a half away from zero; the lines added up.
    void materialSumIsDecimal_data()
    {
        // A QPointF serves as a plain pair here, x for the quantity and y for the price.
        QTest::addColumn<QList<QPointF>>("linjer");  // quantity, price
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("prisCeller");  // the lines' prices as they are billed, sorted
        // The double nearest to 1.005 lies slightly below it, so rounding the binary value would
        // give 1,00. Rounding the number as it reads in decimal gives 1,01. The row with 2,675
        // guards against the same error.
        QTest::newRow("1 × 1,005") << QList<QPointF>{{1, 1.005}} << "1,01" << "1,01";
        // Each price is rounded before anything is added: 0,335 becomes 0,34 and three of them
        // make 1,02. Adding first would give 1,005 and at most 1,01. One line with quantity 3 has
        // to reach the same 1,02.
        QTest::newRow("three lines of 0,335") << QList<QPointF>{{1, 0.335}, {1, 0.335}, {1, 0.335}} << "1,02" << "0,34|0,34|0,34";
        QTest::newRow("3 × 0,335") << QList<QPointF>{{3, 0.335}} << "1,02" << "0,34";
        QTest::newRow("2,675 × 1") << QList<QPointF>{{1, 2.675}} << "2,68" << "2,68";
        // 12,345 becomes 12,35 before it is multiplied, so the line is 1 235,00 and not 1 234,50.
        QTest::newRow("12,345 × 100") << QList<QPointF>{{100, 12.345}} << "1 235,00" << "12,35";
        QTest::newRow("just below a half") << QList<QPointF>{{1, 1.0049}} << "1,00" << "1";
        QTest::newRow("a credit line") << QList<QPointF>{{-1, 1.005}} << "-1,01" << "1,01";
        // In binary 0.1 + 0.2 - 0.3 leaves a tiny remainder. The expected text is a plain "0,00",
        // without a sign.
        QTest::newRow("lines that cancel") << QList<QPointF>{{1, 0.1}, {1, 0.2}, {-1, 0.3}} << "0,00" << "0,1|0,2|0,3";
        // The second rounding, of the product: 2,5 × 0,01 = 0,025 becomes 0,03. The next row shows
        // that this happens line by line, since two such lines make 0,06, whereas their unrounded
        // sum would be 0,05.
        QTest::newRow("2,5 × 0,01") << QList<QPointF>{{2.5, 0.01}} << "0,03" << "0,01";
        QTest::newRow("two lines of 2,5 × 0,01") << QList<QPointF>{{2.5, 0.01}, {2.5, 0.01}} << "0,06" << "0,01|0,01";
        QTest::newRow("a milliard") << QList<QPointF>{{1000, 99999999.99}} << "99 999 999 990,00" << "99999999,99";
        QTest::newRow("large") << QList<QPointF>{{1000000, 1234.565}} << "1 234 570 000,00" << "1234,57";
        QTest::newRow("no lines") << QList<QPointF>{} << "0,00" << "";
    }
    // The seed's own lines are deleted first so that the sum comes from the row's lines alone. The
    // prices are sorted as text before comparing, because the order of the lines in the grid is
    // not what is tested.
    void materialSumIsDecimal()
    {
        QFETCH(QList<QPointF>, linjer);
        QFETCH(QString, sum);
        QFETCH(QString, prisCeller);
        QVERIFY(!db().exec("delete from ServiceMateriell where OppdragsID = ?", {s.oppdrag}));
        for (const QPointF& l : linjer)
            QVERIFY(!db().exec("insert into ServiceMateriell (OppdragsID, Type, VareNr, Antall, Pris, Faktureres) "
                               "values (?, 'V', 'X', ?, ?, 1)",
                               {s.oppdrag, l.x(), l.y()}));
        QVERIFY(apne(s.oppdrag));
        QCOMPARE(w->lblSum[1]->text(), sum);
        QStringList priser;
        for (int r = 0; r < w->Mgrid->rowCount(); ++r)
            priser << w->Mgrid->item(r, 7)->text();
        priser.sort();
        QCOMPARE(priser.join(QLatin1Char('|')), prisCeller);
    }

    // A line changes only while its order is open: approved or invoiced by another workstation
    // after the window loaded it, the change is refused and says why. A window that loaded the
    // order approved may change its lines (its user is taking the approval away).
    void materialLinesOfAnOrderClosedMeanwhile_data()
    {
        // The three columns are the mark the order has when the window loads it, the mark another
        // connection sets afterwards, and whether a change to a line is then still taken. An
        // approval that was there at the load does not stop the change, but an invoice mark set
        // since then does, even in that window.
        QTest::addColumn<QString>("vedLasting");
        QTest::addColumn<QString>("siden");
        QTest::addColumn<bool>("lagret");
        QTest::newRow("open all along") << "" << "" << true;
        QTest::newRow("approved since") << "" << "Godkjent" << false;
        QTest::newRow("invoiced since") << "" << "Fakturert" << false;
        QTest::newRow("approved when loaded") << "Godkjent" << "" << true;
        QTest::newRow("approved when loaded, invoiced since") << "Godkjent" << "Fakturert" << false;
        // Deleted from a list on another workstation: no billable line reaches it.
        QTest::newRow("marked deleted since") << "" << "Slettet" << false;
    }

    void materialLinesOfAnOrderClosedMeanwhile()
    {
        QFETCH(QString, vedLasting);
        QFETCH(QString, siden);
        QFETCH(bool, lagret);
        rettigheter("KanEndreService KanGodkjenne");
        if (!vedLasting.isEmpty())
            QVERIFY(!db().exec(QStringLiteral("update Oppdrag set %1 = 1 where ID = ?").arg(vedLasting), {s.oppdrag}));
        QVERIFY(apne(s.oppdrag));
        // A separate connection plays the other workstation, so the open window has no part in the
        // write and still shows the order as it was.
        if (!siden.isEmpty())
            QVERIFY(!pdb->connect()->exec(QStringLiteral("update Oppdrag set %1 = 1 where ID = ?").arg(siden), {s.oppdrag}));
        // Two texts are needed because the state is checked in two places. The double-click names
        // the exact state, approved or invoiced, while the routine that inserts a line refuses
        // with one common text for both. An order marked deleted gives the same text in both
        // places.
        const QString slettet = RecordDeletedText(QStringLiteral("Oppdrag"));
        const QString låst = siden == QLatin1String("Slettet") ? slettet : QString::fromUtf8(kMateriellLåst);
        // Closed since the load: the state is named before the price is asked for.
        const QString tilstand = siden == QLatin1String("Slettet")
                                     ? slettet
                                     : QString::fromUtf8(siden == QLatin1String("Godkjent") ? kMateriellGodkjent : kMateriellFakturert);
        ts->messages->inputs.enqueue("1200");
        w->Mgrid_DblClick(0, 7);
        QCOMPARE(ts->messages->texts(), lagret ? QStringList() : QStringList{tilstand});
        // A deleted order is no hint against a line (its lines may still be taken off): the
        // statement that changes it refuses.
        QCOMPARE(ts->messages->prompts.size(), lagret || siden == QLatin1String("Slettet") ? 1 : 0);
        // Where the price was never asked for, the queued "1200" is still there; it is removed so
        // that no later question takes it.
        ts->messages->inputs.clear();
        QCOMPARE(db().scalar("select Pris from ServiceMateriell where ID = ?", {s.linjeBatteri}).toDouble(),
                 lagret ? 1200.0 : 349.75);
        QCOMPARE(w->Mgrid->item(0, 7)->text(), lagret ? QStringLiteral("1200") : QStringLiteral("349,75"));

        // A line added from the costs window on the window's behalf: the same rule.
        ts->messages->shown.clear();
        NyLinje l;
        l.oppdragId = s.oppdrag;
        l.vare.itemId = QStringLiteral("KAB");
        l.antall = 2;
        // The window tells the insert whether it loaded the order approved. A line added on its
        // behalf is then judged like a change made in the window itself, and the ID returned is
        // above 0 only when the line was stored.
        l.godkjentTillatt = w->property("godkjentTillatt").toBool();
        const int id = opprettMateriellLinje(l);
        QCOMPARE(id > 0, lagret);
        QCOMPARE(ts->messages->texts(), lagret ? QStringList() : QStringList{låst});
        QCOMPARE(db().scalar("select count(*) from ServiceMateriell where OppdragsID = ? and VareNr = 'KAB'", {s.oppdrag})
                     .toInt(),
                 lagret ? 1 : 0);
    }

    void materialLineDeleteAndAppend()
    {
        rettigheter("KanEndreService KanGodkjenne");
        QVERIFY(apne(s.oppdrag));
        // Without the delivery right Delete says so and asks nothing.
        w->Mgrid->setCurrentCell(0, 3);
        w->Mgrid_Delete();
        QCOMPARE(ts->messages->texts(), QStringList{"Du har ikke rettigheten \"Kan Endre Leveranse\".\r\nRettigheter gis i System, fanen Rettigheter."});
        ts->messages->shown.clear();
        app().login.setRight(Right::KanEndreLeveranse, true);
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->Mgrid_Delete();
        QCOMPARE(ts->messages->texts(), QStringList{"Er det sikkert du vil slette levert produkt: BAT-12V7"});
        QCOMPARE(kolonne(w->Mgrid, 3), QStringList{"ARB"});
        QCOMPARE(w->lblSum[1]->text(), QStringLiteral("1 770,00"));
        QCOMPARE(db().scalar("select count(*) from ServiceMateriell where ID = ?", {s.linjeBatteri}).toInt(), 0);

        // A line the costs window has just made counts at once and can be corrected at once.
        const int id = int(db().insertAndGetId("insert into ServiceMateriell (OppdragsID, Antall, Pris, VareNr, Faktureres) "
                                               "values (?, 3, 10.5, 'KAB', 1)",
                                               {s.oppdrag}));
        w->LeggTilMateriellRad(id, 4711, "KAB", "Kabel", "", "3", 10.5, true);
        QCOMPARE(w->lblSum[1]->text(), QStringLiteral("1 801,50"));
        QCOMPARE(w->Mgrid->item(1, 8)->text(), QString());
        ts->messages->inputs.enqueue("4");
        w->Mgrid_DblClick(1, 6);
        QCOMPARE(w->lblSum[1]->text(), QStringLiteral("1 812,00"));
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->Mgrid->setCurrentCell(0, 3);
        w->Mgrid_Delete();
        ts->messages->answers.enqueue(MsgResult::Yes);
        // Row 0 again: after the first deletion the remaining line has moved up.
        w->Mgrid->setCurrentCell(0, 3);
        w->Mgrid_Delete();
        QCOMPARE(w->Mgrid->rowCount(), 0);
        QCOMPARE(w->lblSum[1]->text(), QStringLiteral("0,00"));
    }

    // The open work order follows what another window of this program writes: a booking moved in
    // the calendar, the invoicing run's mark, a line made in the costs window. Edits the user has
    // not saved stay as typed; the read-only lines follow all the same.
    void followsWhatAnotherWindowWrites_data()
    {
        // The expected list holds five texts, with the invoiced box and its date joined in the
        // third; "nei " ends in a blank because no date follows. With unsaved edits the move and
        // the invoice mark do not appear in the window, but a new line does: 2 × 10,5 = 21,00
        // makes 2 490,50 of 2 469,50. "<idag>" is filled in when the test runs.
        QTest::addColumn<QString>("skriver");
        QTest::addColumn<bool>("ulagret");
        QTest::addColumn<QStringList>("vises");  // Utføres, Utførestil, Fakturert box, lines, sum
        const QStringList før{"20.03.2024", "21.03.2024", "nei ", "BAT-12V7 ARB", "2 469,50"};
        QTest::newRow("moved in the booking calendar")
            << "flytt" << false << QStringList{"28.03.2024", "28.03.2024", før[2], før[3], før[4]};
        QTest::newRow("moved, unsaved edits here") << "flytt" << true << før;
        QTest::newRow("marked invoiced by the run")
            << "fakturer" << false << QStringList{før[0], før[1], "ja <idag>", før[3], før[4]};
        QTest::newRow("marked invoiced, unsaved edits here") << "fakturer" << true << før;
        QTest::newRow("a line from the costs window")
            << "linje" << false << QStringList{før[0], før[1], før[2], "BAT-12V7 ARB KAB", "2 490,50"};
        QTest::newRow("a line, unsaved edits here")
            << "linje" << true << QStringList{før[0], før[1], før[2], "BAT-12V7 ARB KAB", "2 490,50"};
    }

    void followsWhatAnotherWindowWrites()
    {
        QFETCH(QString, skriver);
        QFETCH(bool, ulagret);
        QFETCH(QStringList, vises);
        rettigheter("KanEndreService KanGodkjenne KanFakturere");
        // The run takes only an approved order, which the calendar no longer moves; its batch file
        // is what tells the window's reconciliation that the mark stands.
        if (skriver == QLatin1String("fakturer")) {
            QVERIFY(!db().exec("update Oppdrag set UtførtOK = 1, Godkjent = 1, GodkjentAv = 77 where ID = ?", {s.oppdrag}));
            skrivBatch(QStringLiteral("vyrafak12.bak"), s.oppdrag);
        }
        QVERIFY(apne(s.oppdrag));
        // Takes the same five texts from the window as the data rows list. left(10) cuts a date
        // with a time down to dd.MM.yyyy.
        const auto vist = [this] {
            // The run stamps the database server's day.
            const QString boks = (w->chkFakturert->isChecked() ? QStringLiteral("ja ") : QStringLiteral("nei "))
                                 + w->Label8->text().left(10);
            return QStringList{ControlText(w->txtFields[3]).left(10), ControlText(w->txtFields[2]).left(10), boks,
                               kolonne(w->Mgrid, 3).join(QLatin1Char(' ')), w->lblSum[1]->text()};
        };
        // An approved order is edited only in its marks: there the approval is withdrawn.
        if (ulagret && skriver == QLatin1String("fakturer")) {
            QVERIFY(w->ChkGodkjenne->isEnabled());
            w->ChkGodkjenne->click();
            QVERIFY(!w->ChkGodkjenne->isChecked());
        } else if (ulagret) {
            w->txtFields[7]->setFocus();
            xKeyClicks(w->txtFields[7], QStringLiteral(" ring først"));
        }
        // The remark is noted after the typing, so it includes the unsaved text in the rows that
        // have some. It is compared again both after the notice and after the save.
        const QString merknad = ControlText(w->txtFields[7]);
        // The spy has to exist before the write. Its wait() below counts only signals that arrive
        // while it is waiting, so the notice has to come through the event loop after the write
        // has returned, not from inside it.
        QSignalSpy meldt(&changeNotice(), &ChangeNotice::changed);
        if (skriver == QLatin1String("flytt")) {
            QVERIFY(FlyttOppdrag(db(), s.oppdrag, s.tekniker, QDate(2024, 3, 28)));
        } else if (skriver == QLatin1String("fakturer")) {
            QVERIFY(!merkOrdreFakturert(db(), {s.oppdrag}, 77, 100));
        } else {
            NyLinje l;
            l.oppdragId = s.oppdrag;
            l.vare.itemId = QStringLiteral("KAB");
            l.antall = 2;
            l.vare.price = 10.5;
            QVERIFY(opprettMateriellLinje(l) > 0);
        }
        QVERIFY(meldt.wait());
        // The invoice mark is stamped with the real day and not with the 27 March 2024 that the
        // window takes as today, so the expected text can be completed only here.
        vises.replaceInStrings(QStringLiteral("<idag>"), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        QCOMPARE(vist(), vises);
        QCOMPARE(w->ChkGodkjenne->isChecked(), skriver == QLatin1String("fakturer") && !ulagret);
        QCOMPARE(ControlText(w->txtFields[7]), merknad);
        QCOMPARE(ts->messages->texts(), QStringList());
        // The edits kept are saved over the row as it now is, the other window's change kept; an
        // order invoiced meanwhile takes no edit, and the window stays with it.
        const bool nektes = ulagret && skriver == QLatin1String("fakturer");
        lukk({MsgResult::Yes});
        if (ulagret)
            QCOMPARE(ts->messages->texts().last(), nektes ? QString::fromUtf8(kMateriellLåst)
                                                          : QStringLiteral("Data er endret på: Oppdrag\r\nØnsker du å lagre?"));
        QCOMPARE(bool(w), nektes);
        QCOMPARE(felt("Merknad", s.oppdrag).toString(), merknad);
        QCOMPARE(felt("Godkjent", s.oppdrag).toInt(), skriver == QLatin1String("fakturer") ? 1 : 0);
        QCOMPARE(felt("Fakturert", s.oppdrag).toInt(), skriver == QLatin1String("fakturer") ? 1 : 0);
        // In the row with unsaved edits the window still showed 20 March when it saved, yet the
        // table keeps 28 March: the save must not write back a field the user did not change.
        QCOMPARE(dbDateTime(felt("Utføres", s.oppdrag)).date(),
                 skriver == QLatin1String("flytt") ? QDate(2024, 3, 28) : QDate(2024, 3, 20));
    }

    // A key, click or box refused for want of a right, or for the order's state, says so at once,
    // naming the right or the state, and asks nothing first.
    void refusalsSayWhyAtOnce_data()
    {
        QTest::addColumn<QString>("handling");
        QTest::addColumn<QString>("mangler");  // the right taken away; empty: none
        QTest::addColumn<QString>("ordre");    // the order made so before it is opened
        QTest::addColumn<QString>("melding");
        const QString godkjent = QStringLiteral("Godkjent = 1, GodkjentAv = 77, UtførtOK = 1");
        QTest::newRow("Fakturert, no right")
            << "fakturert" << "KanFakturere" << godkjent << "Du har ikke rettigheten \"Kan Fakturere Oppdrag\".\r\nRettigheter gis i System, fanen Rettigheter.";
        QTest::newRow("Fakturert, order not approved")
            << "fakturert" << "" << "UtførtOK = 1"
            << "Oppdraget er ikke godkjent: det kan ikke merkes fakturert før det er godkjent.";
        QTest::newRow("Fakturert, approved order and no right to approve")
            << "fakturert" << "KanGodkjenne" << godkjent << "Du har ikke rettigheten \"Kan Godkjenne Oppdrag\".\r\nRettigheter gis i System, fanen Rettigheter.";
        QTest::newRow("Fakturert, order invoiced in the ERP")
            << "fakturert" << "" << godkjent + ", Fakturert = 1, AxaptaFakNr = 'F-7'"
            << "Oppdraget er fakturert i Axapta (faktura nr F-7): merkene kan ikke endres.";
        QTest::newRow("Godkjent, no right")
            << "godkjent" << "KanGodkjenne" << "UtførtOK = 1" << "Du har ikke rettigheten \"Kan Godkjenne Oppdrag\".\r\nRettigheter gis i System, fanen Rettigheter.";
        // Supervisor is the right taken away because a supervisor may approve an order that is not
        // yet reported done, and the box would then be open.
        QTest::newRow("Godkjent, work not reported done")
            << "godkjent" << "Supervisor" << "UtførtOK = 0"
            << "Arbeidet er ikke meldt fullført: oppdraget kan ikke godkjennes ennå.";
        QTest::newRow("Godkjent, invoiced order")
            << "godkjent" << "" << godkjent + ", Fakturert = 1" << "Oppdraget er fakturert: godkjenningen kan ikke tas bort.";
        QTest::newRow("Delete of a line, no right")
            << "slett linje" << "KanEndreLeveranse" << "" << "Du har ikke rettigheten \"Kan Endre Leveranse\".\r\nRettigheter gis i System, fanen Rettigheter.";
        // KanGodkjenne is taken away here because a user who has it may change the lines of an
        // order loaded as approved. For the invoiced order in the next row no right helps, so none
        // is removed.
        QTest::newRow("Delete of a line of an approved order")
            << "slett linje" << "KanGodkjenne" << godkjent << QString::fromUtf8(kMateriellGodkjent);
        QTest::newRow("Delete of a line of an invoiced order")
            << "slett linje" << "" << godkjent + ", Fakturert = 1" << QString::fromUtf8(kMateriellFakturert);
        QTest::newRow("Price of a line, no right")
            << "pris" << "KanEndreService" << "" << "Du har ikke rettigheten \"Kan Endre Oppdrag\".\r\nRettigheter gis i System, fanen Rettigheter.";
        QTest::newRow("Price of a line of an invoiced order")
            << "pris" << "" << godkjent + ", Fakturert = 1" << QString::fromUtf8(kMateriellFakturert);
        QTest::newRow("Delete in the invoice history, no right")
            << "slett historikk" << "KanFakturere" << "" << "Du har ikke rettigheten \"Kan Fakturere Oppdrag\".\r\nRettigheter gis i System, fanen Rettigheter.";
        QTest::newRow("ERP invoice number, not a supervisor")
            << "fakturanr" << "Supervisor" << godkjent + ", Fakturert = 1" << "Du har ikke rettigheten \"SuperVisor\".\r\nRettigheter gis i System, fanen Rettigheter.";
    }

    void refusalsSayWhyAtOnce()
    {
        QFETCH(QString, handling);
        QFETCH(QString, mangler);
        QFETCH(QString, ordre);
        QFETCH(QString, melding);
        // The full set of rights is granted and then one is removed, so the message can only stem
        // from the right or the order state the row names.
        rettigheter("KanEndreService KanEndreLeveranse KanGodkjenne KanFakturere Supervisor");
        if (!mangler.isEmpty())
            app().login.setRight(mangler, false);
        // The stored marks stand as they are: no reconciliation with the ERP.
        app().AxaptaSalgOk = false;
        if (!ordre.isEmpty())
            QVERIFY(!db().exec(QStringLiteral("update Oppdrag set %1 where ID = ?").arg(ordre), {s.oppdrag}));
        QVERIFY(apne(s.oppdrag, QStringLiteral("Status")));
        w->SetOpp();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // A snapshot of the grid, the history, both boxes and the three stored marks. Comparing it
        // before and after proves that the refused action changed neither the window nor the
        // table.
        const auto tilstand = [this] {
            return QStringList{kolonne(w->Mgrid, 3).join(' '), kolonne(w->Mgrid, 7).join(' '),
                               elementer(w->List1).join(' '), w->chkFakturert->isChecked() ? "ja" : "nei",
                               w->ChkGodkjenne->isChecked() ? "ja" : "nei", felt("Godkjent", s.oppdrag).toString(),
                               felt("Fakturert", s.oppdrag).toString(), felt("AxaptaFakNr", s.oppdrag).toString()};
        };
        const QStringList før = tilstand();
        ts->messages->shown.clear();
        // Answers that would go on, should a question come first.
        ts->messages->answers << MsgResult::Yes << MsgResult::Yes;
        ts->messages->inputs << QStringLiteral("1200") << QStringLiteral("F-8");
        if (handling == QLatin1String("fakturert") || handling == QLatin1String("godkjent")) {
            QCheckBox* boks = handling == QLatin1String("fakturert") ? w->chkFakturert : w->ChkGodkjenne;
            // The box is disabled and does not react to the click itself, yet the user has to hear
            // why. setChecked would not test this, as it bypasses the disabled state.
            QVERIFY(!boks->isEnabled());
            QTest::mouseClick(boks, Qt::LeftButton);
        } else if (handling == QLatin1String("slett linje")) {
            w->Mgrid->setCurrentCell(0, 3);
            xKeyClick(w->Mgrid, Qt::Key_Delete);
        } else if (handling == QLatin1String("pris")) {
            emit w->Mgrid->cellDoubleClicked(0, 7);
        } else if (handling == QLatin1String("slett historikk")) {
            w->List1->setCurrentRow(0);
            xKeyClick(w->List1, Qt::Key_Delete);
        } else {
            QTest::mouseDClick(w->Label13, Qt::LeftButton);
        }
        QCOMPARE(ts->messages->texts(), QStringList{melding});
        // No text was asked for, so the reason came first. The answers queued above would have let
        // the action go through, which the comparison with the snapshot would then show.
        QVERIFY(ts->messages->prompts.isEmpty());
        QCOMPARE(tilstand(), før);
    }

    void pickLists_data()
    {
        // Types are listed in Norwegian alphabetical order without regard to case: "alarm" comes
        // before "Intern", where an order by character code would put it after "Service", and
        // "Årskontroll" comes last because Å ends the alphabet.
        QTest::addColumn<QStringList>("typer");  // order types added to the seed's "Service" and "Intern"
        QTest::addColumn<QStringList>("vist");   // the type list as shown
        QTest::addColumn<QStringList>("medNy");  // the list after "Kontroll" is added from it
        QTest::newRow("the seed's types")
            << QStringList{} << QStringList{"Intern", "Service"} << QStringList{"Intern", "Kontroll", "Service"};
        QTest::newRow("small and Norwegian first letters")
            << QStringList{"alarm", "Årskontroll"} << QStringList{"alarm", "Intern", "Service", "Årskontroll"}
            << QStringList{"alarm", "Intern", "Kontroll", "Service", "Årskontroll"};
    }

    void pickLists()
    {
        QFETCH(QStringList, typer);
        QFETCH(QStringList, vist);
        QFETCH(QStringList, medNy);
        rettigheter("KanEndreService KanGodkjenne Supervisor");
        QVERIFY(!db().exec("insert into Verdiliste (Type, Verdi) values ('Obe', 'Årlig kontroll')"));
        for (const QString& t : typer)
            QVERIFY(!db().exec("insert into OppdragsType (Tekst, Faktureres) values (?, 1)", {t}));
        QVERIFY(apne(s.oppdrag));
        // Each "::" opens its list and closes it again; opening one closes the other.
        w->VelgTyper_Click();
        QVERIFY(w->TypeList->isVisible());
        QCOMPARE(elementer(w->TypeList), vist);
        // A type added from the list keeps the list's order.
        app().login.setRight(Right::KanEndreVerdiliste, true);
        // Insert first asks for the name, which comes from the inputs, and then whether the type
        // is invoiced, which is the Yes. The new entry has to appear in its sorted place and not
        // at the end.
        ts->messages->inputs << QStringLiteral("Kontroll");
        ts->messages->answers << MsgResult::Yes;
        xKeyClick(w->TypeList, Qt::Key_Insert);
        QCOMPARE(ts->messages->texts(), QStringList{"Faktureres?"});
        ts->messages->shown.clear();
        QCOMPARE(elementer(w->TypeList), medNy);
        // The right is taken away again before Delete is tried further down.
        app().login.setRight(Right::KanEndreVerdiliste, false);
        w->VelgBeskrivelser_Click();
        QVERIFY(!w->TypeList->isVisible() && w->BeskrList->isVisible());
        QCOMPARE(elementer(w->BeskrList), (QStringList{"Ikke Spesifisert", "Årlig kontroll"}));
        w->BeskrList->setCurrentRow(0);
        emit w->BeskrList->itemDoubleClicked(w->BeskrList->item(0));
        QVERIFY(!w->BeskrList->isVisible());
        QCOMPARE(ControlText(w->txtFields[0]), QStringLiteral("Ikke Spesifisert"));
        w->VelgTyper_Click();
        w->VelgTyper_Click();
        QVERIFY(!w->TypeList->isVisible());

        // Types are deleted in the administration only, also by a supervisor; persons in theirs.
        w->VelgTyper_Click();
        vyra::test::xKeyClick(w->TypeList, Qt::Key_Delete);
        w->VisPListe_Click();
        QCOMPARE(elementer(w->PersonList), (QStringList{"Berit Vikar", "Ola Tekniker"}));
        vyra::test::xKeyClick(w->PersonList, Qt::Key_Insert);
        QCOMPARE(ts->messages->texts(),
                 (QStringList{"Det er bare Systemansvarlig som kan slette Oppføringer i listen over OppdragsTyper!",
                              "Endringer av Personer må gjøres i Hovedmeny-Personer"}));
        QCOMPARE(ts->messages->shown.last().icon, MsgIcon::Information);
        w->PersonList->setCurrentRow(0);
        emit w->PersonList->itemDoubleClicked(w->PersonList->item(0));
        QCOMPARE(w->Label1[1]->text(), QStringLiteral("Berit Vikar"));
        lukk({MsgResult::Yes});
        // The technician is stored by ID: picking "Berit Vikar" from the list has to store the ID
        // of the seed's alternative, not just change the name in the label.
        QCOMPARE(felt("AvtaltTeknikerID", s.oppdrag).toInt(), s.alternativ);
        QCOMPARE(felt("OppdragBeskrivelse", s.oppdrag).toString(), QStringLiteral("Ikke Spesifisert"));
    }

    // The window moves on to another order whose read fails (another workstation has taken the
    // table away meanwhile): it says so and shows nothing of the order it showed before; the
    // order is not written.
    void loadThatFailsShowsNothingOfTheOrderBefore_data()
    {
        QTest::addColumn<QString>("table");  // the table the read fails on
        QTest::newRow("the order") << "Oppdrag";
        QTest::newRow("its site") << "Anlegg";
    }
    void loadThatFailsShowsNothingOfTheOrderBefore()
    {
        QFETCH(QString, table);
        rettigheter("KanEndreService");
        // The second order has a description and a time of its own, so values left from either
        // order would show up in the fields.
        const int andre = addOrder(db(), s, {{"OppdragBeskrivelse", "Andre oppdrag"}, {"Tidsrom", "Etter lunsj"}});
        QVERIFY(apne(s.oppdrag));
        const QString første = ControlText(w->txtFields[0]);
        QVERIFY(!første.isEmpty());
        auto annen = pdb->connect();
        // The table is renamed over another connection after the first order has loaded, so it is
        // the second read that fails. The guard below it gives the name back before cleanup.
        QVERIFY(!annen->exec(QStringLiteral("ALTER TABLE %1 RENAME TO Borte").arg(table)));
        const auto tilbake = qScopeGuard([&] { annen->exec(QStringLiteral("ALTER TABLE Borte RENAME TO %1").arg(table)); });
        QPointer<frmOppdrag> vindu = w;
        // The same window object is reused for the second order. That is why leftovers from the
        // first are possible at all.
        QVERIFY(apne(andre) == vindu.data());
        QCOMPARE(ts->messages->shown.size(), 1);
        const int id = table == "Oppdrag" ? andre : s.anlegg;
        QVERIFY2(ts->messages->lastText().startsWith(QStringLiteral("Greide ikke hente %1 nr: %2\r\n").arg(table).arg(id)),
                 qPrintable(ts->messages->lastText()));
        QCOMPARE(ts->messages->shown.last().icon, MsgIcon::Critical);
        // Controls bound to a column carry the property kDataMember. Going through the children
        // this way also covers fields added later, without a list to maintain here.
        for (QWidget* c : w->findChildren<QWidget*>())
            if (c->property(kDataMember).isValid())
                QVERIFY2(ControlText(c).isEmpty(), qPrintable(c->objectName() + ": " + ControlText(c)));
        QCOMPARE(w->Mgrid->rowCount(), 0);
        // Nothing is left to save, and the window goes.
        QTRY_VERIFY(!vindu || !vindu->isVisible());
        // Still a single message after the window has gone: the emptied fields are not taken for
        // edits, so no save question appeared.
        QCOMPARE(ts->messages->shown.size(), 1);
    }

    // Another workstation saved a field this window changed too: the question names the field as
    // the window labels it, not by its column, and each of two fields under one label by itself.
    void questionAboutAnotherUsersEditNamesTheLabels_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("theirs");  // as the other workstation stores it
        QTest::addColumn<QString>("line");    // the question's line for it
        QTest::newRow("telephone beside the contact") << "Fatttlf" << "22 33 44 55" << "Tlf: 22 33 44 55";
        QTest::newRow("second field of a row") << "UtføresTil" << "2024-03-25 00:00:00" << "Utføres til: 25.03.2024";
        QTest::newRow("project number") << "ProsjektNummer" << "P-9" << "Prosjekt Num: P-9";
        QTest::newRow("label as the column") << "Tidsrom" << "Etter lunsj" << "Tidsrom: Etter lunsj";
    }
    void questionAboutAnotherUsersEditNamesTheLabels()
    {
        QFETCH(QString, column);
        QFETCH(QString, theirs);
        QFETCH(QString, line);
        rettigheter("KanEndreService");
        QVERIFY(apne(s.oppdrag));
        // The local felt hides the method of that name. The casts are needed because txtFields
        // holds different kinds of widgets; index 7, for instance, is a QPlainTextEdit.
        QLineEdit* felt = column == "Fatttlf"          ? w->Text1[4]
                          : column == "UtføresTil"     ? static_cast<QLineEdit*>(w->txtFields[2])
                          : column == "ProsjektNummer" ? static_cast<QLineEdit*>(w->txtFields[5])
                                                       : static_cast<QLineEdit*>(w->txtFields[1]);
        // Written after the window has read the order and before the user's edit, so both sides
        // have changed the same field since the load. The date is bound as a QDateTime and appears
        // in the question as 25.03.2024.
        QVERIFY(!pdb->connect()->exec(QStringLiteral("update Oppdrag set %1 = ? where ID = ?").arg(column),
                                     {column == "UtføresTil" ? QVariant(QDateTime::fromString(theirs, "yyyy-MM-dd HH:mm:ss"))
                                                             : QVariant(theirs),
                                      s.oppdrag}));
        felt->setText(column == "UtføresTil" ? QStringLiteral("22.03.2024") : QStringLiteral("Vår 1"));
        // Yes to saving, then No to overwriting the other user's value. The two questions are
        // compared in that order, the second with the field's label and the value now stored.
        lukk({MsgResult::Yes, MsgResult::No});
        QCOMPARE(ts->messages->texts(),
                 (QStringList{"Data er endret på: Oppdrag\r\nØnsker du å lagre?",
                              "Oppdrag er endret av en annen bruker siden du hentet den:\r\n" + line
                                  + "\r\n\r\nVil du lagre dine verdier over disse? Svarer du Nei, får feltene de lagrede verdiene."}));
    }

    // The pick lists by keyboard: Enter takes the chosen entry, as a double-click does; Esc closes
    // the list and leaves the window open; with no list open, Esc closes the window.
    void pickListKeys_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("key");
        QTest::newRow("order types, Enter") << "TypeList" << int(Qt::Key_Return);
        QTest::newRow("descriptions, Enter") << "BeskrList" << int(Qt::Key_Return);
        QTest::newRow("technicians, Enter") << "PersonList" << int(Qt::Key_Return);
        QTest::newRow("order types, Esc") << "TypeList" << int(Qt::Key_Escape);
        QTest::newRow("descriptions, Esc") << "BeskrList" << int(Qt::Key_Escape);
        QTest::newRow("technicians, Esc") << "PersonList" << int(Qt::Key_Escape);
        QTest::newRow("no list open, Esc") << "" << int(Qt::Key_Escape);
    }
    void pickListKeys()
    {
        QFETCH(QString, list);
        QFETCH(int, key);
        rettigheter("KanEndreService");
        QVERIFY(!db().exec("insert into Verdiliste (Type, Verdi) values ('Obe', 'Årlig kontroll')"));
        QVERIFY(apne(s.oppdrag));
        // With no list open the key goes to an ordinary field, and Esc there closes the window. It
        // may be deleted by the time of the check, hence the test of w as well.
        if (list.isEmpty()) {
            xKeyClick(w->txtFields[7], Qt::Key_Escape);
            QTRY_VERIFY(!w || !w->isVisible());
            return;
        }
        QListWidget* liste = list == "TypeList" ? w->TypeList : list == "BeskrList" ? w->BeskrList : w->PersonList;
        QWidget* felt = list == "TypeList" ? w->txtFields[6] : list == "BeskrList" ? w->txtFields[0] : w->Label1[1];
        if (list == "TypeList")
            w->VelgTyper_Click();
        else if (list == "BeskrList")
            w->VelgBeskrivelser_Click();
        else
            w->VisPListe_Click();
        QVERIFY(liste->isVisible());
        QVERIFY(liste->count() >= 2);
        const QString før = ControlText(felt);
        // The entry the field does not hold yet.
        const int mål = liste->item(0)->text() == før ? 1 : 0;
        liste->setCurrentRow(mål);
        const QString valgt = liste->item(mål)->text();
        xKeyClick(liste, Qt::Key(key));
        QVERIFY(!liste->isVisible());
        // The list has to use up the key: if Esc went on to the window, the window would close
        // together with the list.
        QVERIFY(w && w->isVisible());
        QCOMPARE(ControlText(felt), key == Qt::Key_Escape ? før : valgt);
        QVERIFY(ts->messages->shown.isEmpty());
    }

    void doneDatePicker_data()
    {
        // The days offered run from the start date to today, 27 March 2024, and the start date is
        // preselected. When the start lies ahead of today that range would be empty; the calendar
        // then begins 360 days before today, on 2 April 2023, and preselects today. Without a
        // usable start date there is a message and no calendar.
        QTest::addColumn<QString>("fra");
        QTest::addColumn<QDate>("min");
        QTest::addColumn<QDate>("valgt");
        QTest::addColumn<QString>("melding");
        QTest::newRow("start today: today alone") << "27.03.2024" << QDate(2024, 3, 27) << QDate(2024, 3, 27) << "";
        QTest::newRow("start in the past") << "20.03.2024" << QDate(2024, 3, 20) << QDate(2024, 3, 20) << "";
        QTest::newRow("start ahead") << "28.03.2024" << QDate(2023, 4, 2) << QDate(2024, 3, 27) << "";
        QTest::newRow("no start") << "" << QDate() << QDate() << "Feltet 'Utføres Fra' må først settes!";
        QTest::newRow("start no date") << "snart" << QDate() << QDate() << "Feltet 'Utføres Fra' har ikke riktig data verdi!";
    }

    void doneDatePicker()
    {
        QFETCH(QString, fra);
        QFETCH(QDate, min);
        QFETCH(QDate, valgt);
        QFETCH(QString, melding);
        rettigheter("KanEndreService KanGodkjenne");
        QVERIFY(apne(s.oppdrag));
        // The flag is on only while the start date is put in, so that the text arrives as a
        // filled-in value and not as a user's edit. Even "snart", which is no date, gets into the
        // field this way.
        app().FillingControls = true;
        static_cast<QLineEdit*>(w->txtFields[3])->setText(fra);
        app().FillingControls = false;
        w->DTPicker1_DropDown();
        QCOMPARE(ts->messages->texts(), melding.isEmpty() ? QStringList() : QStringList{melding});
        // The calendar may not have been created when the picker was refused, so the pointer is
        // tested before the visibility.
        QCOMPARE(w->kalender && w->kalender->isVisible(), melding.isEmpty());
        if (!melding.isEmpty())
            return;
        QCOMPARE(w->kalender->minimumDate(), min);
        QCOMPARE(w->kalender->maximumDate(), QDate(2024, 3, 27));
        QCOMPARE(w->kalender->selectedDate(), valgt);
        w->DTPicker1_CloseUp(valgt);
        QCOMPARE(ControlText(w->txtFields[4]), valgt.toString(QStringLiteral("dd.MM.yyyy")));
    }

    // The done date picked with the keys alone, each press and release apart as X sends them:
    // Space on the picker opens the calendar, which takes the keys; the arrows move within the days
    // it offers, Return picks, Esc closes it and leaves the window open with the date it had.
    void doneDateByKeys_data()
    {
        QTest::addColumn<QString>("fra");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("utført");  // empty: the date the field had
        const int right = Qt::Key_Right;
        const int enter = Qt::Key_Return;
        QTest::newRow("open, Right, Return") << "20.03.2024" << QList<int>{right, enter} << "21.03.2024";
        QTest::newRow("open, Right, Right, Return") << "20.03.2024" << QList<int>{right, right, enter} << "22.03.2024";
        QTest::newRow("open, Return: the first day offered") << "20.03.2024" << QList<int>{enter} << "20.03.2024";
        // The start is today, so the range is a single day: Right finds no later day and Return
        // picks the 27th.
        QTest::newRow("open, Right past today, Return: today, the last day offered")
            << "27.03.2024" << QList<int>{right, enter} << "27.03.2024";
        QTest::newRow("open, Right, Esc") << "20.03.2024" << QList<int>{right, int(Qt::Key_Escape)} << "";
    }

    void doneDateByKeys()
    {
        QFETCH(QString, fra);
        QFETCH(QList<int>, keys);
        QFETCH(QString, utført);
        rettigheter("KanEndreService KanGodkjenne");
        QVERIFY(apne(s.oppdrag));
        app().FillingControls = true;
        static_cast<QLineEdit*>(w->txtFields[3])->setText(fra);
        app().FillingControls = false;
        const QString før = ControlText(w->txtFields[4]);
        // Keys reach the picker only if its window is active and the picker has the focus. Focus
        // can arrive with a delay, hence the repeated comparison.
        QApplication::setActiveWindow(w);
        w->DTPicker1->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), w->DTPicker1);
        DeskSteps steps;
        steps.key(Qt::Key_Space);
        // The check is placed between the key steps because the calendar is open only at that
        // point. The inner keys is the widget with the focus and hides the list of keys from the
        // data row. A failing QVERIFY here leaves the lambda alone; the failure is recorded all
        // the same.
        steps.then([&] {
            QVERIFY(w->kalender && w->kalender->isVisible());
            QWidget* keys = QApplication::focusWidget();
            QVERIFY2(keys && (keys == w->kalender || w->kalender->isAncestorOf(keys)), "the calendar did not take the keys");
        });
        for (int key : std::as_const(keys))
            steps.key(Qt::Key(key));
        QVERIFY(steps.run());
        // The keys that pick or close the calendar must not reach the window: Esc there would
        // close the work order, as pickListKeys shows.
        QVERIFY2(w && w->isVisible(), "the work order closed");
        QVERIFY(!w->kalender->isVisible());
        QCOMPARE(ControlText(w->txtFields[4]), utført.isEmpty() ? før : utført);
        QVERIFY(ts->messages->shown.isEmpty());
    }

    void openedFromTheMainWindowGivesItBack()
    {
        rettigheter("KanEndreService KanGodkjenne KanseAnlegg KanseService");
        QVERIFY(!db().exec("insert into CustomerGroups (GroupName) values ('10%')"));
        const int andre = addOrder(db(), s, {{"OppdragBeskrivelse", "Andre oppdrag"}});
        frmKunde kunde;
        kunde.onProgramEnd = [] {};
        QVERIFY(kunde.load());
        // The main window's load reads the customer groups that limit the ERP searches.
        QCOMPARE(kundegruppeFilter(), QStringList{"10%"});
        // The main window is a local object here, made known under its name so that opening and
        // closing an order finds it. It is withdrawn at the end, before the object goes out of
        // scope.
        app().windows.adopt(WindowNames::frmKunde, &kunde);
        // The second order too: the first's key is also the first of other tables.
        for (const int oppdrag : {s.oppdrag, andre}) {
            QVERIFY(apne(oppdrag));
            // The main window is disabled while the order is open and enabled again on closing,
            // with the row of that order selected. Selecting whatever row had been current before
            // would fail for one of the two orders.
            QVERIFY(!kunde.isEnabled());
            lukk({MsgResult::No});
            QVERIFY(kunde.isEnabled());
            const auto rader = kunde.ServiceGrid->selectionModel()->selectedRows();
            QCOMPARE(rader.size(), 1);
            QCOMPARE(kunde.ServiceGrid->item(rader.first().row(), 0)->text(), QString::number(oppdrag));
        }
        app().windows.adopt(WindowNames::frmKunde, nullptr);
    }

    // The booking calendar's lower list opens one order after the other in the same window. For
    // booking only it stays usable and offers "Vis Kunde"; with its new-order tab it waits.
    void calendarOpensOneOrderAtATime_data()
    {
        QTest::addColumn<QString>("modus");
        QTest::newRow("booking only") << "BOK";
        QTest::newRow("with the new-order tab") << "Kunde";
    }
    void calendarOpensOneOrderAtATime()
    {
        QFETCH(QString, modus);
        const bool bareBooking = modus == "BOK";
        rettigheter("KanEndreService KanGodkjenne kanfakturere Supervisor");
        app().login.AktivBrukerInitialer = QStringLiteral("AB");
        registerNyttOppdrag(app().windows);
        // A firm's record, as every firm has: the calendar's customer window reads it.
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Firma (Navn) VALUES ('Korvane')")));
        // A: approved and invoiced by named people, locked by its ERP invoice. B: another
        // customer's plain order on the same day.
        const int kari = int(db().insertAndGetId("insert into Person (Navn, PersonType) values ('Kari Godkjenner', 'B')"));
        const int finn = int(db().insertAndGetId("insert into Person (Navn, PersonType) values ('Finn Fakturerer', 'B')"));
        const QDateTime idag(QDate(2024, 3, 27), QTime(0, 0));
        // Both orders are placed on 27 March so that the same cell of the calendar lists them. The
        // first is given as much as possible that could linger: names, dates, an ERP number and
        // the lock. The second has none of it.
        QVERIFY(!db().exec("update Oppdrag set Utføres = ?, UtføresTil = ?, Godkjent = 1, GodkjentAv = ?, "
                           "GodkjentDato = ?, Fakturert = 1, FakturertAv = ?, FakturertDato = ?, AxaptaFakNr = 'F-7' "
                           "where ID = ?",
                           {idag, idag, kari, idag, finn, idag, s.oppdrag}));
        const int kunde2 = int(db().insertAndGetId("insert into Kunde (Navn, Adresse, PostNummer) values ('Dalen Skole', 'Skoleveien 2', '7030')"));
        const int anlegg2 = int(db().insertAndGetId("insert into Anlegg (KundeID, Betegnelse) values (?, 'Skolen')", {kunde2}));
        const int b = addOrder(db(), s, {{"AnleggsID", anlegg2}, {"Utføres", idag}, {"UtføresTil", idag}, {"FNavn", ""}});

        auto* bok = qobject_cast<NyttOppdrag*>(app().windows.open(WindowNames::NyttOppdrag, modus));
        QVERIFY(bok);
        QVERIFY(QTest::qWaitForWindowExposed(bok));
        QCOMPARE(bok->Tab1->isTabVisible(1), !bareBooking);
        // The technician's row is found by the ID kept as user data in column 0, so the test does
        // not depend on how the calendar sorts its rows.
        int rad = -1;
        for (int r = 0; r < bok->BookeGrid->rowCount(); ++r)
            if (bok->BookeGrid->item(r, 0) && bok->BookeGrid->item(r, 0)->data(Qt::UserRole).toInt() == s.tekniker)
                rad = r;
        QVERIFY(rad >= 0);
        bok->BookeGrid->setCurrentCell(rad, 3);  // Wednesday 27 March
        // Finds the order by its number in the lower list and sends a click followed by a
        // double-click at that row, as a mouse would. If the order is not listed, QFAIL records
        // the failure and leaves only this lambda.
        auto apneFraListen = [&](int id) {
            QTableWidget* g = bok->MSFlexGrid1;
            for (int r = 0; r < g->rowCount(); ++r) {
                if (g->item(r, 0)->text() == QString::number(id)) {
                    const QPoint p = g->visualItemRect(g->item(r, 1)).center();
                    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, p);
                    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, p);
                    return;
                }
            }
            QFAIL(qPrintable(QStringLiteral("order %1 is not in the list").arg(id)));
        };
        apneFraListen(s.oppdrag);
        // This window was not opened through apne, so w is set by hand; lukk and cleanup would
        // otherwise not find it.
        w = qobject_cast<frmOppdrag*>(app().windows.find(WindowNames::frmOppdrag));
        QVERIFY(w);
        QCOMPARE(w->Label7->text(), QStringLiteral("Kari Godkjenner"));
        QCOMPARE(w->Label9->text(), QStringLiteral("Finn Fakturerer"));
        QVERIFY(w->ErLåst);
        QCOMPARE(bok->isEnabled(), bareBooking);
        QCOMPARE(w->Command1->isVisibleTo(w), bareBooking);
        QCOMPARE(w->Command1->isEnabledTo(w->Frame1), bareBooking);
        // With the new-order tab the calendar is disabled while the order is open, so a second
        // order cannot be opened from it. The test ends once closing has enabled the calendar
        // again.
        if (!bareBooking) {
            lukk();
            QVERIFY(bok->isEnabled());
            delete bok;
            return;
        }

        apneFraListen(b);
        // The second order has to load into the same window object. The checks that follow go
        // through what the first order had set, including the lock and the disabled fields, since
        // a reused window keeps whatever its load does not reset.
        QCOMPARE(app().windows.find(WindowNames::frmOppdrag), static_cast<QWidget*>(w.data()));
        QCOMPARE(w->windowTitle(), QStringLiteral("Oppdrag nr: %1").arg(b));
        QCOMPARE(w->Label5[0]->text(), QStringLiteral("Dalen Skole"));
        QCOMPARE(w->Label5[4]->text(), QStringLiteral("TRONDHEIM"));
        QCOMPARE(w->Label7->text(), QString());
        QCOMPARE(w->Label9->text(), QString());
        QCOMPARE(w->Label13->text(), QString());
        QVERIFY(!w->ChkGodkjenne->isChecked() && !w->chkFakturert->isChecked());
        QVERIFY(!w->ErLåst);
        QVERIFY(w->Frame1->isEnabled() && w->txtFields[6]->isEnabled() && w->Text1[3]->isEnabled());
        QCOMPARE(elementer(w->List1), QStringList());
        QCOMPARE(w->Combo1->count(), 0);
        QCOMPARE(w->Combo1->currentText(), QString());
        QVERIFY(w->Command1->isVisibleTo(w) && w->Command1->isEnabled());
        QVERIFY(ts->messages->shown.isEmpty());
        lukk();
        QVERIFY(bok->isEnabled());
        delete bok;
    }

    void showCustomer_data()
    {
        QTest::addColumn<bool>("endret");
        QTest::addColumn<bool>("kunde");
        QTest::addColumn<QStringList>("meldinger");
        QTest::addColumn<QString>("tidsrom");
        QTest::newRow("unchanged") << false << true << QStringList{} << "";
        QTest::newRow("changed and saved") << true << true << QStringList{"Det er gjort endringer!\r\nVil du Lagre?"}
                                           << "08-16";
        QTest::newRow("site without customer") << false << false << QStringList{"Har ikke referanse til Kunde!"} << "";
    }

    void showCustomer()
    {
        QFETCH(bool, endret);
        QFETCH(bool, kunde);
        QFETCH(QStringList, meldinger);
        QFETCH(QString, tidsrom);
        rettigheter("KanEndreService KanGodkjenne KanseAnlegg KanseService");
        if (!kunde)
            QVERIFY(!db().exec("update Anlegg set KundeID = 0"));
        const int annen = int(db().insertAndGetId("insert into Kunde (Navn) values ('Aaberg')"));
        // The main window starts on another customer, so that the change to the order's customer
        // can be told from the customer it showed anyway.
        app().settings->save("StartUp", "SisteKunde", QString::number(annen));
        frmKunde hoved;
        hoved.onProgramEnd = [] {};
        QVERIFY(hoved.load());
        ts->messages->shown.clear();  // the main window's own word on the firm's details
        app().windows.adopt(WindowNames::frmKunde, &hoved);
        QVERIFY(apne(s.oppdrag));
        if (endret)
            static_cast<QLineEdit*>(w->txtFields[1])->setText(QStringLiteral("08-16"));
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->Command1_Click();
        // The closed window is deleted through a deferred delete, which is carried out here at
        // once. Without this w could still point to it when w.isNull() is compared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(ts->messages->texts(), meldinger);
        QCOMPARE(felt("Tidsrom", s.oppdrag).toString(), tidsrom);
        // The main window shows the order's customer; the order's window has gone.
        QCOMPARE(hoved.AktivKundeID(), kunde ? s.kunde : annen);
        // Without a customer to show, the order's window stays open and the main window stays
        // disabled behind it. lukk then closes the order, before the main window is withdrawn and
        // destroyed.
        QCOMPARE(w.isNull(), kunde);
        QCOMPARE(hoved.isEnabled(), kunde);
        lukk({MsgResult::No});
        app().windows.adopt(WindowNames::frmKunde, nullptr);
    }

    void closingStoresContactOnlyWhenSavedWithTheRight_data()
    {
        QTest::addColumn<QString>("rettigheter");
        QTest::addColumn<int>("svar");   // the answer to the save question
        QTest::addColumn<bool>("lagret");
        QTest::addColumn<QString>("kontakt");  // typed into the contact box
        QTest::addColumn<int>("nye");          // persons added to the customer
        const QString ny = QStringLiteral("  Nils Ny  ");
        QTest::newRow("saved") << "KanEndreService KanGodkjenne" << int(MsgResult::Yes) << true << ny << 1;
        QTest::newRow("not saved") << "KanEndreService KanGodkjenne" << int(MsgResult::No) << false << ny << 0;
        QTest::newRow("read-only user") << "" << int(MsgResult::Yes) << false << ny << 0;
        QTest::newRow("approver without the right to change services") << "KanGodkjenne" << int(MsgResult::Yes) << true
                                                                         << ny << 1;
        QTest::newRow("known contact in other case") << "KanEndreService KanGodkjenne" << int(MsgResult::Yes) << true
                                                      << "per vaktmester" << 0;
        QTest::newRow("known contact, Norwegian letters in other case")
            << "KanEndreService KanGodkjenne" << int(MsgResult::Yes) << true << " ÆRLIGE ÅSE ØSTBØ " << 0;
        QTest::newRow("known contact with two blanks inside")
            << "KanEndreService KanGodkjenne" << int(MsgResult::Yes) << true << "Per  Vaktmester" << 0;
        QTest::newRow("known contact with runs of blanks, other case")
            << "KanEndreService KanGodkjenne" << int(MsgResult::Yes) << true << " ærlige   åse\u00a0østbø" << 0;
    }

    void closingStoresContactOnlyWhenSavedWithTheRight()
    {
        QFETCH(QString, rettigheter);
        QFETCH(int, svar);
        QFETCH(bool, lagret);
        QFETCH(QString, kontakt);
        QFETCH(int, nye);
        QVERIFY(!db().exec("insert into Person (KundeID, Navn) values (?, 'Ærlige Åse Østbø')", {s.kunde}));
        const auto personer = [this] {
            return db().scalar("select count(*) from Person where KundeID = ?", {s.kunde}).toInt();
        };
        const int før = personer();
        this->rettigheter(rettigheter);
        QVERIFY(apne(s.oppdrag));
        w->Combo1->setEditText(kontakt);
        // The second field is changed where the user may save or is to answer No. The read-only
        // user leaves it alone and changes just the contact, which must not be stored.
        if (lagret || svar == int(MsgResult::No))
            static_cast<QLineEdit*>(w->txtFields[1])->setText(QStringLiteral("08-16"));
        lukk({MsgResult(svar)});
        QCOMPARE(personer(), før + nye);
        if (nye > 0)
            QCOMPARE(db().scalar("select count(*) from Person where KundeID = ? and Navn = ?", {s.kunde, kontakt.trimmed()})
                         .toInt(),
                     1);
        // The order keeps the contact as it was typed, with only the outer blanks removed, even
        // when it matched a known person: "per vaktmester" is not replaced by that person's own
        // spelling.
        QCOMPARE(felt("Fatt", s.oppdrag).toString(), lagret ? kontakt.trimmed() : QStringLiteral("Lise Regnskap"));
        QCOMPARE(felt("Tidsrom", s.oppdrag).toString(), lagret ? QStringLiteral("08-16") : QString());
    }

    // A contact longer than the order's contact field is refused with the field's name and length
    // before anything is written, never cut: the window stays with the edits as typed.
    void contactTooLongIsRefusedNotCut_data()
    {
        // The limit is the order's field, 30 characters, which is shorter than a person's name may
        // be. The row with 51 exceeds both limits and still names the order's field.
        QTest::addColumn<int>("lengde");
        QTest::addColumn<QString>("said");  // empty: saved whole
        QTest::newRow("30, the most") << 30 << "";
        QTest::newRow("31") << 31
                            << "Greide ikke oppdatere feltet: Person\r\nTeksten i feltet Person er for lang: 31 tegn, "
                               "feltet tar høyst 30.";
        QTest::newRow("51, more than a person's name") << 51
                                                        << "Greide ikke oppdatere feltet: Person\r\nTeksten i feltet Person "
                                                           "er for lang: 51 tegn, feltet tar høyst 30.";
        QTest::newRow("5000") << 5000
                              << "Greide ikke oppdatere feltet: Person\r\nTeksten i feltet Person er for lang: 5000 tegn, "
                                 "feltet tar høyst 30.";
    }
    void contactTooLongIsRefusedNotCut()
    {
        QFETCH(int, lengde);
        QFETCH(QString, said);
        const auto personer = [this] {
            return db().scalar("select count(*) from Person where KundeID = ?", {s.kunde}).toInt();
        };
        const int før = personer();
        rettigheter("KanEndreService KanGodkjenne");
        QVERIFY(apne(s.oppdrag));
        // The letter å is one character but two bytes in UTF-8, so 30 of them are 60 bytes. The
        // row with 30 passes only if the length is counted in characters.
        const QString kontakt = QString(lengde, QChar(0xE5));  // å
        w->Combo1->lineEdit()->clear();
        // A blank is typed on either side, so 32 characters are entered for a name of 30. They
        // have to be trimmed before the length is judged.
        QTest::keyClicks(w->Combo1->lineEdit(), QStringLiteral(" ") + kontakt + QStringLiteral(" "));
        static_cast<QLineEdit*>(w->txtFields[1])->setText(QStringLiteral("08-16"));
        lukk({MsgResult::Yes});
        const QStringList spurt{QStringLiteral("Data er endret på: Oppdrag\r\nØnsker du å lagre?")};
        QCOMPARE(ts->messages->texts(), said.isEmpty() ? spurt : spurt + QStringList{said});
        // A refusal keeps the whole save back: the window stays open, no person is added, and
        // neither the contact nor the second field is written. The user can shorten the name and
        // save again.
        QCOMPARE(w.isNull(), said.isEmpty());
        QCOMPARE(personer(), før + (said.isEmpty() ? 1 : 0));
        QCOMPARE(felt("Fatt", s.oppdrag).toString(), said.isEmpty() ? kontakt : QStringLiteral("Lise Regnskap"));
        QCOMPARE(felt("Tidsrom", s.oppdrag).toString(), said.isEmpty() ? QStringLiteral("08-16") : QString());
        if (said.isEmpty())
            return;
        QCOMPARE(w->Combo1->currentText().trimmed(), kontakt);
        QCOMPARE(static_cast<QLineEdit*>(w->txtFields[1])->text(), QStringLiteral("08-16"));
    }

    // The routine that adds a contact as a person of the customer keeps the name whole or refuses it
    // with the column's name and length.
    void contactPersonLongerThanItsColumnIsRefused_data()
    {
        // This limit is that of the Navn column, 50 characters, and the message names that column
        // and not the label of a field in the window.
        QTest::addColumn<int>("lengde");
        QTest::addColumn<QString>("said");  // empty: added whole
        QTest::newRow("50, the most") << 50 << "";
        QTest::newRow("51") << 51 << "Teksten i feltet Navn er for lang: 51 tegn, feltet tar høyst 50.";
        QTest::newRow("5000") << 5000 << "Teksten i feltet Navn er for lang: 5000 tegn, feltet tar høyst 50.";
    }
    void contactPersonLongerThanItsColumnIsRefused()
    {
        QFETCH(int, lengde);
        QFETCH(QString, said);
        const QString navn = QString(lengde, QChar(0xF8));  // ø
        const int før = db().scalar("select count(*) from Person").toInt();
        // Starts as true so that a refusal has to set it to false itself; starting with false
        // would hide a routine that leaves it untouched.
        bool lagtTil = true;
        const DbError e = LagKontaktPerson(db(), s.kunde, QStringLiteral("  ") + navn + QStringLiteral(" "), &lagtTil);
        QCOMPARE(e.text, said);
        QCOMPARE(lagtTil, said.isEmpty());
        QCOMPARE(db().scalar("select count(*) from Person").toInt(), før + (said.isEmpty() ? 1 : 0));
        if (said.isEmpty())
            QCOMPARE(db().scalar("select count(*) from Person where KundeID = ? and Navn = ?", {s.kunde, navn}).toInt(), 1);
    }
};

// Creates the main function with a QApplication, which the widgets need. The class is declared in
// a .cpp file, so the moc output has to be included after it for Q_OBJECT and the private slots to
// work.
QTEST_MAIN(TstFrmOppdrag)
#include "tst_frmoppdrag.moc"
