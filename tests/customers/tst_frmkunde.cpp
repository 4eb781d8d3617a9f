// The office main window as a user meets it: the start customer and tab, stepping, the order
// search, new customers and contacts, the customer search window, the rights, and the close.

#include "core/db/Db.h"
#include "support/ColumnDrag.h"
#include "support/KundeSeed.h"

#include "core/AppState.h"
#include "core/NorwegianLocale.h"
#include "core/BoundRecord.h"
#include "core/Twips.h"
#include "core/Wait.h"
#include "customers/FinnRecord.h"
#include "customers/KundeData.h"
#include "customers/frmKunde.h"
#include "output/frmVisSide.h"
#include "documents/FileStore.h"
#include "support/ErpFixture.h"
#include "support/Doubles.h"
#include "support/PgServers.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"
#include "support/ReadFailure.h"
#include "support/WaitWindowWatch.h"
#include "support/XKeys.h"
#include "support/BoundFields.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace vyra;
using namespace vyra::test;

namespace {

// Reads either kind of text box found among the window's fields, so a test can compare a field
// without knowing its class. A null pointer or a widget of another class gives an empty string: a
// check against an expected text then fails as a plain mismatch instead of crashing.
QString text(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        return p->toPlainText();
    return {};
}

// Gives one entry for each row, top to bottom. A cell without an item counts as an empty string,
// so comparing the result with a list checks the number of rows, their order and their text in one
// go.
QStringList column(QTableWidget* g, int c)
{
    QStringList r;
    for (int row = 0; row < g->rowCount(); ++row)
        r << (g->item(row, c) ? g->item(row, c)->text() : QString());
    return r;
}

// A row counts here when the selection covers it whole, since selectedRows() leaves out partly
// selected rows. -1 means there is no such row. If several are selected, the first index Qt
// returns decides.
int selectedRow(QTableWidget* g)
{
    const auto rows = g->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

}  // namespace

// Drives a real customer window against a database of its own for each test row. init() seeds the
// customers and logs in with all rights; a test then changes rights, settings or rows, opens the
// window with apne(), and works it with keys and clicks. Questions take their answers from the
// queue in ts->messages, which also records each text shown, so answers must be queued before the
// action that asks. What the window reads while loading has to be in place before apne(). The ids
// in s tie the checks to the seeded rows.
class TstFrmKunde : public QObject, public ProgramFixture {
    Q_OBJECT

    KundeSeed s;

    // Turns rights on and leaves the others as they are. A test that needs fewer than init()
    // granted must therefore clear BrukerRettigheter first, as rightsHideAndDisable() does, or
    // switch single rights off afterwards. The user name ends up in Opprettet_av of new rows, and
    // BrukerloggID points at the UserLog row that gets its LogOut time at close.
    void loggInn(const QStringList& rettigheter)
    {
        app().login.AktivBrukerNavn = QStringLiteral("Ola Tester");
        app().login.BrukerloggID = s.brukerlogg;
        for (const QString& r : rettigheter)
            app().login.setRight(r, true);
    }

    // A loaded window, shown offscreen, that does not end the test program when it closes.
    std::unique_ptr<frmKunde> apne(bool* endte = nullptr)
    {
        // The end-of-program hook is replaced before load(), so that whatever ends the window in a
        // test sets a flag at most. The pointer is kept by the hook, so the caller's bool has to
        // outlive the window; the tests declare it before the window for that reason.
        auto w = std::make_unique<frmKunde>();
        w->onProgramEnd = [endte] {
            if (endte)
                *endte = true;
        };
        // Both a failed load and a window that is not exposed within Qt's default wait give a null
        // pointer. Callers check it with QVERIFY first, and a test that expects load() to fail
        // makes its frmKunde directly instead.
        if (!w->load())
            return nullptr;
        w->show();
        // Focus and key events need a window that is really on screen, so the tests may send keys
        // as soon as this returns.
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        return w;
    }

    // Fetches one value as text, whatever its type in the database. A count is thus compared as a
    // string such as "7", and an SQL NULL reads the same as an empty text.
    QString kolonne(const QString& sql, const QVariantList& params = {})
    {
        return db().scalar(sql, params).toString();
    }

private slots:
    // Runs before each test function and again before each of its data rows, so changes to rights,
    // settings and rows made by one do not carry over to the next through the seed. The order
    // matters: the seed needs the database, and the login needs the UserLog id from the seed.
    void init()
    {
        // Bokmål, as the program sets it at start, whatever the machine's locale.
        useNorwegianLocale();
        // The result is an error text, empty on success. It is passed on as the failure message,
        // so a database that cannot be started is told with its cause.
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        s = seedKunder(db());
        loggInn(kAlleRettigheter);
    }

    // The windows are locals of the test functions and are destroyed before this runs, so none of
    // them outlives the database it reads.
    void cleanup()
    {
        endProgramDb();
    }

    // Nothing is stored under StartUp here, so the window has to choose both the customer and the
    // tab itself: the first by name and tab 0. The other checks cover what one load fills in, from
    // the fields and the contact grid to the application-wide settings taken from the database.
    void loadWithoutSettingsShowsFirstCustomerByName()
    {
        auto w = apne();
        QVERIFY(w);
        QCOMPARE(w->AktivKundeID(), s.andersen);
        QCOMPARE(w->LblID->text(), QString::number(s.andersen));
        QCOMPARE(text(w->txtFields[2]), QStringLiteral("Andersen AS"));
        QCOMPARE(w->Label1->text(), QStringLiteral("Oslo"));
        QCOMPARE(w->Label5[0]->text(), QStringLiteral("Gjensidig"));
        QCOMPARE(w->visibleTab(), 0);
        QVERIFY(w->isMaximized());
        // The maximized window still carries a normal size, the one it returns to when restored.
        // Reading size() here would give the size of the screen instead.
        QCOMPARE(w->normalGeometry().size(), QSize(twipsToPixels(8000), twipsToPixels(6000)));
        QCOMPARE(column(w->PersonGrid, 1), QStringList{"Kari Kontakt"});
        QCOMPARE(column(w->PersonGrid, 6), QStringList{"Oslo"});
        // The note box with text warns in red, the empty one stays white.
        QCOMPARE(w->txtFields[9]->palette().color(QPalette::Base), QColor(255, 0, 0));
        QCOMPARE(w->txtFields[17]->palette().color(QPalette::Base), QColor(Qt::white));
        // The first 18 characters are exactly "Korvane Sikkerhet " with its closing space (7 + 1 +
        // 9 + 1). What follows in the title is left unchecked.
        QCOMPARE(w->windowTitle().left(18), QStringLiteral("Korvane Sikkerhet "));
        QCOMPARE(app().FakturaMappe, QStringLiteral("/tmp/faktura/"));
        QCOMPARE(app().StandardSkriver, QStringLiteral("Skriver A"));
        // No ERP connection was set before the load, so the flag stays off.
        // erpProbeAndInvoicingChecks() opens one first and sees the flag turned on.
        QVERIFY(!app().AxaptaSalgOk);
        QVERIFY(ts->messages->shown.isEmpty());
    }

    // The customer is given as a marker and not as an id, because Qt builds the data table before
    // init() runs and the seeded ids do not exist yet.
    void loadRestoresLastCustomerAndTab_data()
    {
        QTest::addColumn<int>("lagret");   // 0: the seeded berit, -1: a customer that no longer exists
        QTest::addColumn<int>("tab");
        QTest::newRow("stored customer and tab") << 0 << 1;
        QTest::newRow("stored customer gone") << -1 << 2;
    }

    void loadRestoresLastCustomerAndTab()
    {
        QFETCH(int, lagret);
        QFETCH(int, tab);
        // 999999 stands for a customer that has no row. The settings hold text, so ids and tab
        // numbers are converted on the way in.
        const int id = lagret == 0 ? s.berit : 999999;
        app().settings->save("StartUp", "SisteKunde", QString::number(id));
        app().settings->save("StartUp", "SisteTab", QString::number(tab));
        auto w = apne();
        QVERIFY(w);
        // With the stored customer gone the window falls back to the first by name, but still
        // opens on the stored tab, 2 in that row. The two settings are honoured separately, and
        // the fallback is silent.
        QCOMPARE(w->AktivKundeID(), lagret == 0 ? s.berit : s.andersen);
        QCOMPARE(text(w->txtFields[2]), lagret == 0 ? QStringLiteral("berit Olsen") : QStringLiteral("Andersen AS"));
        QCOMPARE(w->visibleTab(), tab);
        QVERIFY(ts->messages->shown.isEmpty());
    }

    // Separates two cases that both end without a picture: a name with no file stored under it
    // passes in silence, while a stored file that cannot be read as an image gives a message
    // naming the logo field and the file.
    void logosOfTheFirm_data()
    {
        QTest::addColumn<QString>("felt");
        QTest::addColumn<QByteArray>("innhold");  // stored bytes; empty: no file stored under the name
        QTest::addColumn<bool>("bilde");
        QTest::addColumn<QString>("melding");
        // A real 4 by 3 PNG is encoded in memory, so the test depends on no picture file. The
        // image format plugin that writes it here is the one needed to read it back.
        QImage img(4, 3, QImage::Format_RGB32);
        img.fill(Qt::red);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        QTest::newRow("picture") << "Logo1" << png << true << QString();
        QTest::newRow("file missing") << "Logo1" << QByteArray() << false << QString();
        QTest::newRow("not a picture") << "Logo1" << QByteArray("ikke et bilde") << false
                                       << "Finner ikke Logo1: logo.png\nEller filer er korrupt!";
        // The bytes begin like a PNG and then break off, so a check of the first bytes alone would
        // take them for a picture; the decoding has to fail for the message to come. This row also
        // covers the second logo field.
        QTest::newRow("second logo not a picture") << "Logo2" << QByteArray("\x89PNG kuttet") << false
                                                   << "Finner ikke Logo2: logo.png\nEller filer er korrupt!";
    }

    void logosOfTheFirm()
    {
        QFETCH(QString, felt);
        QFETCH(QByteArray, innhold);
        QFETCH(bool, bilde);
        QFETCH(QString, melding);
        // Run once before the test and once on the way out through the scope guard, which also
        // fires when a failed QVERIFY returns early. Neither a stored file nor a logo name is left
        // for another row to find.
        const auto clear = [this] {
            db().exec("delete from FilData");
            db().exec("delete from Fil");
            db().exec("update Firma set Logo1 = null, Logo2 = null");
        };
        clear();
        const auto cleared = qScopeGuard(clear);
        // exec() gives a result that tests true when the statement failed, hence the negation,
        // here and wherever a test prepares its rows.
        QVERIFY(!db().exec(QStringLiteral("update Firma set %1 = 'logo.png'").arg(felt)));
        // An empty innhold skips the storing altogether, so Firma names a logo for which there is
        // no file.
        if (!innhold.isEmpty()) {
            const QString path = QDir(ts->dir.path()).filePath("logo.png");
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(innhold) == innhold.size());
            // Closed before storing, because the bytes may still sit in QFile's buffer and the
            // next call reads the file by its path.
            f.close();
            QVERIFY(LagreFilIBasen(path, "logo.png", felt, db(), false) > 0);
        }
        auto w = apne();
        QVERIFY(w);
        QLabel* image = felt == "Logo1" ? w->Image1 : w->Image2;
        QCOMPARE(!image->pixmap().isNull(), bilde);
        QCOMPARE(ts->messages->texts(), melding.isEmpty() ? QStringList() : QStringList{melding});
    }

    // load() is called directly, as apne() would hide the false behind a null pointer. Rows are
    // present but marked deleted, so the test tells "no customer in use" apart from an empty
    // table.
    void onlyDeletedCustomersEndTheProgram()
    {
        QVERIFY(!db().exec("update Kunde set Slettet = 1"));
        frmKunde w;
        QVERIFY(!w.load());
        QCOMPARE(ts->messages->texts(), QStringList{"Det finnes Ingen Kunder i Basen?\?!"});
    }

    // Starts on the last customer, so that the first PageDown must wrap. The order is alphabetical
    // in the Norwegian way: lower-case "berit" follows "Andersen", and "Åsen" stands at the very
    // end. From berit, two PageUp go by Andersen and wrap back to Åsen.
    void pageKeysStepByNameAndWrap()
    {
        app().settings->save("StartUp", "SisteKunde", QString::number(s.asen));
        auto w = apne();
        QVERIFY(w);
        QCOMPARE(text(w->txtFields[2]), QStringLiteral("Åsen Hytter"));
        w->txtFields[3]->setFocus();
        xKeyClick(w->txtFields[3], Qt::Key_PageDown);
        QCOMPARE(w->AktivKundeID(), s.andersen);
        xKeyClick(w->txtFields[3], Qt::Key_PageDown);
        QCOMPARE(text(w->txtFields[2]), QStringLiteral("berit Olsen"));
        // From the contact grid too; PageUp runs the other way, from the first to the last.
        w->PersonGrid->setFocus();
        xKeyClick(w->PersonGrid, Qt::Key_PageUp);
        xKeyClick(w->PersonGrid, Qt::Key_PageUp);
        QCOMPARE(w->AktivKundeID(), s.asen);
        QVERIFY(ts->messages->shown.isEmpty());
    }

    // A customer without a name comes first by name on both engines: the window opens on it, and
    // the keys step from it to the first named one and from the first back to the last.
    void namelessCustomerComesFirst()
    {
        QVERIFY(!db().exec("insert into Kunde (Navn, Slettet) values (NULL, 0)"));
        // A NULL name cannot be matched with "Navn = ...", so the row just inserted is found as
        // the one with the highest id.
        const int navnlos = db().scalar("select max(ID) from Kunde").toInt();
        auto w = apne();
        QVERIFY(w);
        QCOMPARE(w->AktivKundeID(), navnlos);
        w->txtFields[3]->setFocus();
        xKeyClick(w->txtFields[3], Qt::Key_PageDown);
        QCOMPARE(w->AktivKundeID(), s.andersen);
        xKeyClick(w->txtFields[3], Qt::Key_PageUp);
        QCOMPARE(w->AktivKundeID(), navnlos);
        xKeyClick(w->txtFields[3], Qt::Key_PageUp);
        QCOMPARE(text(w->txtFields[2]), QStringLiteral("Åsen Hytter"));
        QVERIFY(ts->messages->shown.isEmpty());
    }

    // A customer window made hidden for the booking window reads its stepping order when it first
    // shows, or at its first step while still hidden: a customer created after its load is stepped
    // to. It never reads it while it stays hidden.
    void hiddenWindowReadsTheOrderWhenItIsUsed_data()
    {
        QTest::addColumn<bool>("vis");
        QTest::newRow("shown, then PageDown") << true;
        QTest::newRow("stepped while hidden") << false;
    }
    // The window is built by hand, since apne() would show it at once and the point is the time
    // between load and first use.
    void hiddenWindowReadsTheOrderWhenItIsUsed()
    {
        QFETCH(bool, vis);
        frmKunde w;
        w.onProgramEnd = [] {};
        // Has to come before load(): it puts off the reading of the stepping order, which load()
        // would otherwise do.
        w.stegRekkefolgeVedVisning();
        QVERIFY(w.load());
        QCOMPARE(w.AktivKundeID(), s.andersen);
        // "Bergen AS" sorts between "Andersen AS" and "berit Olsen" (g before i). An order read
        // during the load would lack it, and the step from Andersen would land on berit, so
        // reaching Bergen proves that the order was read after this insert.
        QVERIFY(!db().exec("insert into Kunde (Navn, Slettet) values ('Bergen AS', 0)"));
        const int bergen = db().scalar("select ID from Kunde where Navn = 'Bergen AS'").toInt();
        if (vis) {
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.txtFields[3]->setFocus();
            xKeyClick(w.txtFields[3], Qt::Key_PageDown);
        } else {
            // A hidden window takes no key presses, so the step is asked for by its direction
            // word. It must read the order by itself, as no show event has done it.
            w.FinnKunde(QStringLiteral("Neste"));
        }
        QCOMPARE(w.AktivKundeID(), bergen);
        QCOMPARE(text(w.txtFields[2]), QStringLiteral("Bergen AS"));
        QVERIFY(ts->messages->shown.isEmpty());
    }

    // The stepping order is the one read when the window loaded: customers created, renamed or
    // deleted afterwards do not move it, and from one created since both keys show the first.
    void pageKeysStepThroughTheLoadsOrder_data()
    {
        QTest::addColumn<QString>("etter");  // the change made once the window has loaded
        QTest::addColumn<bool>("visNy");     // show the new customer before stepping
        QTest::addColumn<int>("tast");
        QTest::addColumn<QString>("forventet");
        QTest::newRow("new customer between the two") << "insert into Kunde (Navn, Slettet) values ('Bergen AS', 0)"
                                                      << false << int(Qt::Key_PageDown) << "berit";
        QTest::newRow("next one renamed to the end") << "update Kunde set Navn = 'Ååå' where Navn = 'berit Olsen'"
                                                     << false << int(Qt::Key_PageDown) << "berit";
        QTest::newRow("next one deleted") << "update Kunde set Slettet = 1 where Navn = 'berit Olsen'" << false
                                          << int(Qt::Key_PageDown) << "berit";
        QTest::newRow("the last renamed to the front") << "update Kunde set Navn = 'Aaa' where Navn = 'Åsen Hytter'"
                                                       << false << int(Qt::Key_PageUp) << "asen";
        QTest::newRow("PageDown from a new customer") << "insert into Kunde (Navn, Slettet) values ('Bergen AS', 0)"
                                                      << true << int(Qt::Key_PageDown) << "andersen";
        QTest::newRow("PageUp from a new customer") << "insert into Kunde (Navn, Slettet) values ('Bergen AS', 0)"
                                                    << true << int(Qt::Key_PageUp) << "andersen";
    }
    // The change is made after the load, and one press is then judged against the order as it was.
    // With visNy the new customer is fetched by id first; it has no place in that order, so there
    // is no neighbour to step to and either key leads to Andersen.
    void pageKeysStepThroughTheLoadsOrder()
    {
        QFETCH(QString, etter);
        QFETCH(bool, visNy);
        QFETCH(int, tast);
        QFETCH(QString, forventet);
        auto w = apne();
        QVERIFY(w);
        QCOMPARE(w->AktivKundeID(), s.andersen);
        QVERIFY(!db().exec(etter));
        if (visNy) {
            // HentKunde() shows a customer by id, outside the stepping order, which is how a
            // customer missing from it can be on screen at all.
            w->HentKunde(db().scalar("select ID from Kunde where Navn = 'Bergen AS'").toInt());
            QCOMPARE(text(w->txtFields[2]), QStringLiteral("Bergen AS"));
        }
        w->txtFields[3]->setFocus();
        xKeyClick(w->txtFields[3], Qt::Key(tast));
        // The data table was built before the seed, so it names the customers and the names become
        // ids here. An unknown name would give 0, which matches none of the seeded customers.
        const QMap<QString, int> kunder{{"andersen", s.andersen}, {"berit", s.berit}, {"asen", s.asen}};
        QCOMPARE(w->AktivKundeID(), kunder.value(forventet));
        QVERIFY(ts->messages->shown.isEmpty());
    }

    // The same edit is made with and without the right to change customers. The step to the next
    // customer happens in both cases; what differs is whether the question comes and whether the
    // row changes.
    void editedFieldIsSavedOnlyWithTheRight_data()
    {
        QTest::addColumn<bool>("kanEndre");
        QTest::newRow("KanEndreKunde") << true;
        QTest::newRow("without KanEndreKunde") << false;
    }

    void editedFieldIsSavedOnlyWithTheRight()
    {
        QFETCH(bool, kanEndre);
        // Taken away before the window opens, so that the load already sees the reduced rights.
        if (!kanEndre)
            app().login.setRight(Right::KanEndreKunde, false);
        auto w = apne();
        QVERIFY(w);
        auto* adresse = qobject_cast<QLineEdit*>(w->txtFields[3]);
        adresse->setFocus();
        adresse->setText(QStringLiteral("Ny gate 7"));
        // Queued in both rows. Without the right no question is asked and the answer stays unused,
        // which the empty list of messages below confirms: a question asked in error would be
        // answered Yes and show up there.
        ts->messages->answers.enqueue(MsgResult::Yes);
        xKeyClick(adresse, Qt::Key_PageDown);
        QCOMPARE(w->AktivKundeID(), s.berit);
        QCOMPARE(kolonne("select Adresse from Kunde where ID = ?", {s.andersen}),
                 kanEndre ? QStringLiteral("Ny gate 7") : QStringLiteral("Storgata 1"));
        QCOMPARE(ts->messages->texts(),
                 kanEndre ? QStringList{"Data er endret på: Kunde\r\nØnsker du å lagre?"} : QStringList{});
    }

    // The service history of the customer shown, its name edited and not saved: the window first
    // asks the question it asks on leaving the customer. Yes saves the row the report reads; no
    // leaves the row as stored; a customer without edits prints without a question.
    void serviceHistoryAsksToSaveUnsavedEditsFirst_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("stored");
        QTest::newRow("edited, saved") << true << true << QStringLiteral("Bakeriet Bjerke AS");
        QTest::newRow("edited, not saved") << true << false << QStringLiteral("Andersen AS");
        QTest::newRow("not edited") << false << true << QStringLiteral("Andersen AS");
    }

    // The report is started from its menu action, found by object name. The stored name is read
    // afterwards, because the report works from the database row and not from the text on screen.
    void serviceHistoryAsksToSaveUnsavedEditsFirst()
    {
        QFETCH(bool, edited);
        QFETCH(bool, yes);
        QFETCH(QString, stored);
        auto w = apne();
        QVERIFY(w);
        QCOMPARE(w->AktivKundeID(), s.andersen);
        auto* navn = qobject_cast<QLineEdit*>(w->txtFields[2]);
        if (edited) {
            navn->setFocus();
            navn->setText(QStringLiteral("Bakeriet Bjerke AS"));
        }
        // For the unedited customer this answer is left over, since printing it asks nothing.
        ts->messages->answers.enqueue(yes ? MsgResult::Yes : MsgResult::No);
        auto* skriv = w->findChild<QAction*>(QStringLiteral("mnuSkrivServiceHistorie"));
        QVERIFY(skriv);
        skriv->trigger();
        QCOMPARE(ts->messages->texts(),
                 edited ? QStringList{"Data er endret på: Kunde\r\nØnsker du å lagre?"} : QStringList{});
        QCOMPARE(kolonne("select Navn from Kunde where ID = ?", {s.andersen}), stored);
        if (frmVisSide* v = frmVisSide::loaded())
            v->close();
        // Objects given to deleteLater() are otherwise deleted when an event loop next gets to
        // them. They are deleted here, so nothing from the report is still waiting when the window
        // and the database go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Starts on a customer who does not own the order, so that customer, site and order row all
    // have to change for the checks to hold. The number is one the user types, and Enter in the
    // box does the lookup.
    void orderNumberFindsCustomerSiteAndOrder()
    {
        app().settings->save("StartUp", "SisteKunde", QString::number(s.zeta));
        auto w = apne();
        QVERIFY(w);
        w->Text1->setFocus();
        w->Text1->setText(QString::number(s.oppdragGammel));
        xKeyClick(w->Text1, Qt::Key_Return);
        QCOMPARE(w->AktivKundeID(), s.andersen);
        QCOMPARE(w->AktivtAnleggID(), s.anleggTo);
        // Not just the active id but the highlighted row is checked in both grids, since the user
        // acts on the row that is marked.
        QCOMPARE(w->AnleggGrid->item(selectedRow(w->AnleggGrid), 0)->text(), QString::number(s.anleggTo));
        QCOMPARE(w->ServiceGrid->item(selectedRow(w->ServiceGrid), 0)->text(), QString::number(s.oppdragGammel));
        QCOMPARE(w->Text1->text(), QString::number(s.oppdragGammel));
        QVERIFY(ts->messages->shown.isEmpty());

        // A number with no order gives a message and leaves the customer on screen untouched.
        w->Text1->setText(QStringLiteral("987654"));
        xKeyClick(w->Text1, Qt::Key_Return);
        QCOMPARE(ts->messages->texts(), QStringList{"Oppdrag nr: 987654 eksisterer ikke"});
        QCOMPARE(w->AktivKundeID(), s.andersen);
        // Blanks, 0 and letters look nothing up.
        for (const char* t : {"   ", "0", "abc"}) {
            w->Text1->setText(QString::fromLatin1(t));
            xKeyClick(w->Text1, Qt::Key_Return);
        }
        // The one message is the earlier one about 987654; the three inputs in the loop added
        // none.
        QCOMPARE(ts->messages->shown.size(), 1);
    }

    // A read that fails says that it failed and why, never an answer about the data: the server
    // stopped (the session gone, none taken), the connection ended by the server while the read
    // waits, or "Avbryt" in the wait window. Nothing is booked or changed, and the same lookup gives
    // its true answer once the server is back. The row without a failure is that answer.
    void aFailedReadIsToldAsTheFailure_data()
    {
        QTest::addColumn<QString>("oppslag");
        QTest::addColumn<QString>("feil");
        // Each of the five lookups meets each of the four conditions, which makes twenty rows
        // named like "ordrenummer, Avbryt".
        for (const char* oppslag : {"ordrenummer", "F3 i Navn", "anlegg klikket", "anleggets felter", "slettede kontakter"})
            for (const char* feil : {"ingen feil", "server stoppet", "forbindelsen brutt", "Avbryt"})
                QTest::addRow("%s, %s", oppslag, feil) << QString(oppslag) << QString(feil);
    }

    // Opens the window and a second connection while all is well, records what is stored, sets up
    // the failure, and then does the lookup with gjør(). A failed lookup is checked for its
    // message and for what the window shows; then the server is brought back and the same lookup
    // must give the answer in svaret(). The row without a failure stops after its first answer.
    void aFailedReadIsToldAsTheFailure()
    {
        QFETCH(QString, oppslag);
        QFETCH(QString, feil);
        const bool feiler = feil != "ingen feil";
        if (feiler && testEngine() != Engine::Postgres)
            QSKIP("a SQLite database is a file of this process: no server to stop, no wait for its answer");
        // The site's fields: only the site's own row fails, after its lists were read; the site
        // shown before holds another contract's response time.
        const bool felter = oppslag == "anleggets felter";
        // The two sites get different response times, so a field still showing "4 timer" after the
        // click on the second site would be recognised as left over from the first.
        QVERIFY(!db().exec("update Anlegg set Responstid = ? where ID = ?", {"4 timer", s.anleggEn}));
        QVERIFY(!db().exec("update Anlegg set Responstid = ? where ID = ?", {"8 timer", s.anleggTo}));
        // The order lookup starts on a customer who does not own the order, so that staying put
        // and moving can be told apart. The other lookups concern the customer already shown.
        app().settings->save("StartUp", "SisteKunde", QString::number(oppslag == "ordrenummer" ? s.zeta : s.andersen));
        auto w = apne();
        QVERIFY(w);
        if (oppslag == "anlegg klikket" || felter)
            w->SSTab1->setCurrentIndex(1);
        auto* responstid = w->findChild<QLineEdit*>("SText_1");
        QVERIFY(responstid);
        QVERIFY(ts->messages->shown.isEmpty());
        auto* navn = qobject_cast<QLineEdit*>(w->txtFields[2]);
        // Connected before any failure is arranged. Once new sessions are refused this one still
        // works, so it can end the program's session, hold a table, and read what is stored
        // independently of the connection under test.
        std::unique_ptr<Db> annen = pdb->connect();
        QVERIFY(annen);
        // What a lookup could have booked or changed, as another desk reads it.
        const auto lagret = [&] {
            QStringList r;
            for (const char* t : {"Kunde", "Anlegg", "Oppdrag", "Person", "Leveranse"})
                r << annen->scalar(QStringLiteral("select count(*) from %1").arg(t)).toString();
            QSqlQuery q = annen->query("select Navn from Kunde order by ID");
            while (q.next())
                r << q.value(0).toString();
            return r;
        };
        const QStringList før = lagret();

        QStringList funnet;
        int forsøk = 0;
        // Performs the lookup as the user does and can be called twice, before and after the
        // server returns. velg matters to the name search alone: it decides whether the search
        // window is left by choosing the row or by Esc.
        const auto gjør = [&](bool velg) {
            ++forsøk;
            if (oppslag == "ordrenummer") {
                w->Text1->setFocus();
                w->Text1->setText(QString::number(s.oppdragGammel));
                xKeyClick(w->Text1, Qt::Key_Return);
            } else if (oppslag == "F3 i Navn") {
                // Gets rid of anything an earlier attempt left to be deleted later, so that the
                // search starts afresh.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                navn->setFocus();
                navn->setText(QStringLiteral("Ander"));
                // A search that does read shows its window; it is left with the choice or Esc. The
                // look of an attempt whose search showed none goes with it, or with the window.
                QTimer::singleShot(0, navn, [&, velg, dette = forsøk] {
                    // The timer fires once an event loop runs, which is while the search window is
                    // open. It carries its attempt number by value: if the first search showed no
                    // window, its timer may still be pending during the second, and then 1 differs
                    // from 2 and it returns without touching anything. velg is copied as well,
                    // since the parameter is gone when the timer fires.
                    FinnRecord* f = w->finnRecord();
                    if (dette != forsøk || !f || !f->isVisible())
                        return;
                    funnet = column(f->DbGrid1, 1);
                    xKeyClick(f->DbGrid1, velg ? Qt::Key_Return : Qt::Key_Escape);
                });
                xKeyClick(navn, Qt::Key_F3);
            } else if (oppslag == "anlegg klikket" || felter) {
                // A real click needs a point within the viewport, so the middle of a cell is
                // worked out. Row 1 is the second site, while row 0 was made active by the load.
                const QRect rad = w->AnleggGrid->visualRect(w->AnleggGrid->model()->index(1, 1));
                QTest::mouseClick(w->AnleggGrid->viewport(), Qt::LeftButton, {}, rad.center());
            } else {
                // The click toggles the box, so the first attempt ticks it and the second clears
                // it again. svaret() takes this into account through igjen.
                w->Check1->click();
            }
        };
        // The true answer of each lookup.
        const auto svaret = [&](bool igjen) {
            if (oppslag == "ordrenummer") {
                QCOMPARE(w->AktivKundeID(), s.andersen);
                QCOMPARE(w->ServiceGrid->item(selectedRow(w->ServiceGrid), 0)->text(), QString::number(s.oppdragGammel));
            } else if (oppslag == "F3 i Navn") {
                QCOMPARE(funnet, QStringList{"Andersen AS"});
                QCOMPARE(w->AktivKundeID(), s.andersen);
                QCOMPARE(navn->text(), QStringLiteral("Andersen AS"));
            } else if (oppslag == "anlegg klikket") {
                QCOMPARE(w->AktivtAnleggID(), s.anleggTo);
                // The expected number of rows comes from the function that reads the deliveries,
                // so it follows the seed. The next check rules out that both sides agree on zero.
                QCOMPARE(w->LeveranseGrid->rowCount(), int(hentLeveranseRader(db(), s.anleggTo).size()));
                QVERIFY(w->LeveranseGrid->rowCount() > 0);
                QVERIFY(column(w->ServiceGrid, 0).contains(QString::number(s.oppdragGammel)));
            } else if (felter) {
                QCOMPARE(w->AktivtAnleggID(), s.anleggTo);
                QCOMPARE(responstid->text(), QStringLiteral("8 timer"));
                QVERIFY(!responstid->isReadOnly());
            } else {
                // Ticked: the deleted contact alone; ticked off again: the one in use.
                QCOMPARE(column(w->PersonGrid, 1), QStringList{igjen ? "Kari Kontakt" : "Gammel Kontakt"});
            }
        };

        // The table that the lookup must read, and therefore the one to hold so that the read gets
        // stuck there.
        const QString tabell = oppslag == "ordrenummer"      ? "Oppdrag"
                             : oppslag == "F3 i Navn"        ? "Kunde"
                             : oppslag == "anlegg klikket"   ? "Leveranse"
                             : felter                        ? "Anlegg"
                                                             : "Person";
        std::optional<SessionsRefused> økter;
        bool holdt = false;
        // A failed check returns from the test at once, possibly in the middle of the second
        // connection's transaction. The guard rolls it back, so the table is not held while the
        // window and the database are closed.
        const auto slipp = qScopeGuard([&] {
            if (holdt)
                annen->rollback();
        });
        std::optional<WaitWindowWatch> vindu;
        std::optional<ReadFailsAt> underveis;
        if (felter && feiler) {
            // A lock on Anlegg would stop whichever read of that table came first. Here the
            // failure is tied to one exact statement, the read of the single site, so the reads
            // before it succeed.
            underveis.emplace(db(), *annen, feil, tabell, "SELECT * FROM Anlegg WHERE ID = ?");
        } else if (feil == "server stoppet") {
            økter.emplace(db().params().database);
            // New sessions are refused before the present one is ended. The other way round, the
            // program could connect again in between and the read would succeed. Both calls give
            // an empty text when they worked.
            QCOMPARE(økter->refuse(true), QString());
            QCOMPARE(endServerSession(db(), *annen), QString());
        } else if (feiler) {
            // The read waits at the table another desk holds, with the wait window shown, until
            // the server ends its session or the user stops the wait; a wait nobody ends fails
            // at the lock's bound.
            DbBounds grenser;
            // The wait window appears after 200 ms instead of making the test sit through the
            // normal delay, and ten seconds of silence is the limit for a wait that nobody ends.
            grenser.answerWindowAfterMs = 200;
            grenser.silenceMs = 10000;
            db().setBounds(grenser);
            // Asked on the program's own connection and before the table is held. It names the
            // server process to be ended, and it could not be asked for once that connection is
            // busy waiting.
            const int pid = db().scalar("select pg_backend_pid()").toInt();
            // PostgreSQL keeps a table lock until the transaction ends, so there has to be one.
            // ACCESS EXCLUSIVE is the mode that blocks even a plain SELECT, which is what makes
            // the read wait.
            QVERIFY(annen->transaction());
            holdt = true;
            QVERIFY(!annen->exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(tabell)));
            // The table stays held until the user's stop has ended the wait: an answer that comes
            // before is an answer.
            vindu.emplace([&, pid](Wait& wait) {
                // For "Avbryt" the button is pressed and the table left held; it is released after
                // gjør() returns. Otherwise the second connection ends the program's session,
                // allowing up to 10000 ms for it to be gone.
                if (feil == "Avbryt") {
                    wait.cmdAvbryt->click();
                    return;
                }
                (void)annen->scalar("select pg_terminate_backend(?, 10000)", {pid});
                // Lets go of the table once the session has ended, so that reads following on a
                // new session are not held up. Clearing the flag keeps the later code and the
                // guard from rolling back a second time.
                annen->rollback();
                holdt = false;
            });
        }

        // Without a failure the search picks the customer; with one no search window is expected,
        // and should it appear it is left with Esc.
        gjør(!feiler);
        if (holdt) {
            annen->rollback();
            holdt = false;
        }
        // The row without a failure ends here. It shows that svaret() describes what the lookup
        // gives normally, which is what the other rows are compared with after the server returns.
        if (!feiler) {
            QCOMPARE(ts->messages->texts(), QStringList());
            svaret(false);
            QCOMPARE(lagret(), før);
            return;
        }
        // The helper kept its own record of how the failure was brought about. Its error text must
        // be empty, or the read was not hit as intended, and release() puts things back before the
        // checks go on. With the server stopped there is no wait, so no text of a wait window to
        // compare.
        if (underveis) {
            QVERIFY(underveis->failure);
            QCOMPARE(underveis->failure->error(), QString());
            QCOMPARE(underveis->failure->release(), QString());
            if (feil != "server stoppet")
                QCOMPARE(underveis->failure->waitText(), QStringLiteral("Venter på databaseserveren ..."));
        }
        // Two wordings: a wait the user stopped is told as such, while a stopped server and a
        // broken connection share the text about the lost connection.
        const QString lest = feil == "Avbryt" ? QStringLiteral("Du avbrøt ventingen på databaseserveren, så dataene ble ikke lest.")
                                              : QStringLiteral("Forbindelsen til databasen ble brutt, så dataene kunne ikke leses.");
        // The lookup of an order and the read of a site put the number they were after in front of
        // the reason. The other lookups give the reason alone. One message is allowed in each
        // case, so a second one about the same failure would be caught.
        QCOMPARE(ts->messages->texts(),
                 QStringList{oppslag == "ordrenummer"
                                 ? QStringLiteral("Greide ikke hente Oppdrag nr: %1\r\n").arg(s.oppdragGammel) + lest
                             : felter ? QStringLiteral("Greide ikke hente Anlegg nr: %1\r\n").arg(s.anleggTo) + lest
                                      : lest});
        if (vindu)
            QCOMPARE(vindu->text, QStringLiteral("Venter på databaseserveren ..."));
        // No wait window may be left behind once the read has given up.
        QVERIFY(!Wait::current());
        // Nothing shown as an answer: the customer stays, the failed list is empty.
        if (oppslag == "ordrenummer") {
            QCOMPARE(w->AktivKundeID(), s.zeta);
        } else if (oppslag == "F3 i Navn") {
            // The timer found no visible search window, so no names were collected; an empty list
            // of hits shown as a result would be the wrong answer here.
            QVERIFY(funnet.isEmpty());
            QCOMPARE(w->AktivKundeID(), s.andersen);
        } else if (oppslag == "anlegg klikket") {
            QCOMPARE(w->LeveranseGrid->rowCount(), 0);
            QCOMPARE(w->ServiceGrid->rowCount(), 0);
        } else if (felter) {
            // Never the contract of the site before; nothing typed there to be lost.
            QCOMPARE(responstid->text(), QString());
            // Read-only goes with the emptied field: typing into it is refused while there is no
            // row on screen to save it to.
            QVERIFY(responstid->isReadOnly());
        } else {
            QCOMPARE(w->PersonGrid->rowCount(), 0);
        }
        QCOMPARE(lagret(), før);

        // The server back: the same lookup gives its answer, without a word.
        if (økter)
            QCOMPARE(økter->refuse(false), QString());
        // The watch is removed before the lookup is repeated, or it would press "Avbryt" or end
        // the session again if a wait window came up. The recorded messages are cleared so that
        // the repeat is judged alone.
        vindu.reset();
        ts->messages->shown.clear();
        gjør(true);
        QCOMPARE(ts->messages->texts(), QStringList());
        // The true passes on that this is the second attempt: the box for deleted contacts has
        // been clicked twice and is clear again, so the contact in use is expected.
        svaret(true);
        QCOMPARE(lagret(), før);
    }

    // The same at the start of the main window: the firm's details, the first customer by name and
    // the order PageDown steps in (read when the window first shows). A start whose read fails
    // says so; it is never "no firm details" nor "no customers", and PageDown reads the order again
    // rather than stepping nowhere for good. The server stopped here is the session ended, and none
    // taken, as the window starts; the login before it had the server.
    void aFailedReadAtTheStartIsToldAsTheFailure_data()
    {
        QTest::addColumn<QString>("oppslag");
        QTest::addColumn<QString>("feil");
        // Three reads against four conditions give twelve rows.
        for (const char* oppslag : {"firmaopplysninger", "første kunde", "rekkefølgen for PageDown"})
            for (const char* feil : {"ingen feil", "server stoppet", "forbindelsen brutt", "Avbryt"})
                QTest::addRow("%s, %s", oppslag, feil) << QString(oppslag) << QString(feil);
    }

    void aFailedReadAtTheStartIsToldAsTheFailure()
    {
        QFETCH(QString, oppslag);
        QFETCH(QString, feil);
        const bool feiler = feil != "ingen feil";
        if (feiler && testEngine() != Engine::Postgres)
            QSKIP("a SQLite database is a file of this process: no server to end the session, no wait for its answer");
        // This read comes when the window is shown, after the load. The window must therefore be
        // loaded while the server still answers, and the failure arranged between load() and
        // show().
        const bool rekkefølge = oppslag == "rekkefølgen for PageDown";
        std::unique_ptr<Db> annen = pdb->connect();
        QVERIFY(annen);
        const auto lagret = [&] {
            QStringList r;
            for (const char* t : {"Firma", "Kunde", "Anlegg", "Oppdrag", "Person"})
                r << annen->scalar(QStringLiteral("select count(*) from %1").arg(t)).toString();
            return r;
        };
        const QStringList før = lagret();
        // The window made and loaded; the order of PageDown is read as it shows.
        const auto lag = [&](bool* lastet) {
            auto w = std::make_unique<frmKunde>();
            w->onProgramEnd = [] {};
            w->stegRekkefolgeVedVisning();
            *lastet = w->load();
            return w;
        };
        std::unique_ptr<frmKunde> w;
        bool lastet = false;
        if (rekkefølge) {
            w = lag(&lastet);
            QVERIFY(lastet);
        }

        bool holdt = false;
        // Ends the second connection's transaction if a check returns early while the table is
        // held.
        const auto slipp = qScopeGuard([&] {
            if (holdt)
                annen->rollback();
        });
        std::optional<WaitWindowWatch> vindu;
        std::optional<SessionsRefused> økter;
        if (feil == "server stoppet") {
            økter.emplace(db().params().database);
            // Refused first and ended second, so that there is no moment in which the program
            // could get a new session.
            QCOMPARE(økter->refuse(true), QString());
            QCOMPARE(endServerSession(db(), *annen), QString());
        } else if (feiler) {
            DbBounds grenser;
            grenser.answerWindowAfterMs = 200;
            grenser.silenceMs = 10000;
            db().setBounds(grenser);
            // The process id has to be fetched while the connection is free; the callback below
            // needs it when this connection is already waiting.
            const int pid = db().scalar("select pg_backend_pid()").toInt();
            QVERIFY(annen->transaction());
            holdt = true;
            // Holding Firma stops the read of the firm's details and lets the customer through.
            // The first customer and the stepping order are both read from Kunde, and the time at
            // which the table is taken decides which of them is hit.
            QVERIFY(!annen->exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE")
                                     .arg(oppslag == "firmaopplysninger" ? "Firma" : "Kunde")));
            // The table stays held until the user's stop has ended the wait: an answer that comes
            // before is an answer.
            vindu.emplace([&, pid](Wait& wait) {
                if (feil == "Avbryt") {
                    wait.cmdAvbryt->click();
                    return;
                }
                (void)annen->scalar("select pg_terminate_backend(?, 10000)", {pid});
                annen->rollback();
                holdt = false;
            });
        }
        // The step that fails: showing the window loaded earlier, or making and loading a new one.
        if (rekkefølge)
            w->show();
        else
            w = lag(&lastet);
        if (holdt) {
            annen->rollback();
            holdt = false;
        }
        const QString lest = feil == "Avbryt" ? QStringLiteral("Du avbrøt ventingen på databaseserveren, så dataene ble ikke lest.")
                                              : QStringLiteral("Forbindelsen til databasen ble brutt, så dataene kunne ikke leses.");
        // With no server at all the firm's details and the first customer each say so, and there
        // is no window.
        const bool utenServer = økter && !rekkefølge;
        const QStringList sagt = !feiler ? QStringList() : utenServer ? QStringList{lest, lest} : QStringList{lest};
        QCOMPARE(ts->messages->texts(), sagt);
        if (vindu)
            QCOMPARE(vindu->text, QStringLiteral("Venter på databaseserveren ..."));
        QVERIFY(!Wait::current());
        // Without its first customer no window; without the firm's details the customer shows.
        QCOMPARE(lastet, !(feiler && (oppslag == "første kunde" || utenServer)));
        QCOMPARE(lagret(), før);

        // The server answering again: the window starts, or steps, as it should.
        if (økter)
            QCOMPARE(økter->refuse(false), QString());
        vindu.reset();
        ts->messages->shown.clear();
        // The window that could not read its order is kept and used. PageDown has to read the
        // order anew and step from Andersen to berit.
        if (rekkefølge) {
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            auto* navn = qobject_cast<QLineEdit*>(w->txtFields[2]);
            navn->setFocus();
            xKeyClick(navn, Qt::Key_PageDown);
            QCOMPARE(w->AktivKundeID(), s.berit);
        } else {
            // A failed start is repeated with a new window. The invoice folder is checked because
            // it comes from the firm's details, the read that one of the rows had stopped.
            w = lag(&lastet);
            QVERIFY(lastet);
            QCOMPARE(w->AktivKundeID(), s.andersen);
            QCOMPARE(app().FakturaMappe, QStringLiteral("/tmp/faktura/"));
        }
        QCOMPARE(ts->messages->texts(), QStringList());
        QCOMPARE(lagret(), før);
    }

    // Only a search the database refuses is told as the term's fault; a search on the field's own
    // column finds the customers.
    void searchTheDatabaseRefusesIsAnInvalidTerm_data()
    {
        // The column name is what varies, not the term typed. The third value is no name at all
        // but an attempt to close the statement and add another, and it must end in the same
        // message as an unknown column.
        QTest::addColumn<QString>("sokekolonne");
        QTest::addColumn<QStringList>("sagt");
        QTest::newRow("the field's own column") << "Navn" << QStringList();
        QTest::newRow("a column the table does not have") << "Finnesikke" << QStringList{"Ugyldig søkebegrep!"};
        QTest::newRow("not a column name") << "Navn; drop table Kunde" << QStringList{"Ugyldig søkebegrep!"};
    }

    void searchTheDatabaseRefusesIsAnInvalidTerm()
    {
        QFETCH(QString, sokekolonne);
        QFETCH(QStringList, sagt);
        auto w = apne();
        QVERIFY(w);
        auto* navn = qobject_cast<QLineEdit*>(w->txtFields[2]);
        // The search takes its column from this property of the field. It is changed for the test
        // and put back by the guard, which is declared after the window and so runs before the
        // window is destroyed.
        const QVariant felt = navn->property(kDataField);
        navn->setProperty(kDataField, sokekolonne);
        const auto tilbake = qScopeGuard([&] { navn->setProperty(kDataField, felt); });
        navn->setFocus();
        navn->setText(QStringLiteral("Ander"));
        QStringList funnet;
        // Goes with the window when no search window comes to take it.
        QTimer::singleShot(0, navn, [&] {
            FinnRecord* f = w->finnRecord();
            if (!f || !f->isVisible())
                return;
            funnet = column(f->DbGrid1, 1);
            xKeyClick(f->DbGrid1, Qt::Key_Escape);
        });
        xKeyClick(navn, Qt::Key_F3);
        QCOMPARE(ts->messages->texts(), sagt);
        // A refused search must show no window, so the timer collected nothing. The accepted one
        // finds the customer whose name contains "Ander".
        QCOMPARE(funnet, sagt.isEmpty() ? QStringList{"Andersen AS"} : QStringList());
        // The table is still there with its seven seeded rows, deleted ones included, whatever was
        // put in place of the column name.
        QCOMPARE(kolonne("select count(*) from Kunde"), QStringLiteral("7"));
    }

    // The first press is answered No and must leave the count at the seeded seven; the second is
    // answered Yes. The category comes from the customer on screen at that moment, "Bedrift", and
    // the creator from the login.
    void newCustomerTakesTheShownCategory()
    {
        auto w = apne();
        QVERIFY(w);
        QCOMPARE(w->Label5[1]->text(), QStringLiteral("Bedrift"));
        ts->messages->answers.enqueue(MsgResult::No);
        w->command3->click();
        QCOMPARE(db().scalar("select count(*) from Kunde").toInt(), 7);

        ts->messages->answers.enqueue(MsgResult::Yes);
        w->command3->click();
        QCOMPARE(ts->messages->texts(), QStringList({"Sikker du vil lage NY kunde?", "Sikker du vil lage NY kunde?"}));
        QSqlQuery q = db().query("select ID, Kategori, Opprettet_av, Slettet from Kunde where Navn = 'Ny Kunde'");
        QVERIFY(q.next());
        QCOMPARE(w->AktivKundeID(), q.value(0).toInt());
        QCOMPARE(q.value(1).toString(), QStringLiteral("Bedrift"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("Ola Tester"));
        QCOMPARE(q.value(3).toInt(), 0);
        QCOMPARE(text(w->txtFields[2]), QStringLiteral("Ny Kunde"));
        // The placeholder name is selected, so the first letter the user types replaces it.
        QCOMPARE(qobject_cast<QLineEdit*>(w->txtFields[2])->selectedText(), QStringLiteral("Ny Kunde"));
        // A new customer has no sites, so there is nothing for Command8 to work on and it is
        // disabled.
        QCOMPARE(w->AnleggGrid->rowCount(), 0);
        QVERIFY(!w->Command8->isEnabled());
    }

    // "Ny Kunde" over a customer with unsaved edits: the save question comes before the new
    // customer exists, so that an answer the save cannot carry out leaves no empty customer behind.
    void newCustomerAsksToSaveTheShownOneFirst_data()
    {
        QTest::addColumn<MsgResult>("svar");
        QTest::addColumn<QString>("lagret");
        QTest::newRow("saved") << MsgResult::Yes << QStringLiteral("Ny gate 7");
        QTest::newRow("not saved") << MsgResult::No << QStringLiteral("Storgata 1");
    }

    void newCustomerAsksToSaveTheShownOneFirst()
    {
        QFETCH(MsgResult, svar);
        QFETCH(QString, lagret);
        auto w = apne();
        QVERIFY(w);
        QCOMPARE(w->AktivKundeID(), s.andersen);
        auto* adresse = qobject_cast<QLineEdit*>(w->txtFields[3]);
        adresse->setFocus();
        adresse->setText(QStringLiteral("Ny gate 7"));
        QStringList nyeVedSpørsmål;
        // Called as each question comes up, it counts the new customers at that moment. "0" twice
        // proves that the row did not exist at the first question nor at the second, something the
        // state after the click could not show.
        ts->messages->onShow = [&](const MessageRequest&) {
            nyeVedSpørsmål << db().scalar("select count(*) from Kunde where Navn = 'Ny Kunde'").toString();
        };
        // The answers are used in the order they were queued: the first confirms the new customer,
        // the second is for the save question.
        ts->messages->answers.enqueue(MsgResult::Yes);
        ts->messages->answers.enqueue(svar);
        QTest::mouseClick(w->command3, Qt::LeftButton);
        // The callback refers to locals of this test by reference, so it is removed as soon as the
        // click is done.
        ts->messages->onShow = nullptr;
        QCOMPARE(ts->messages->texts(), QStringList({"Sikker du vil lage NY kunde?", "Data er endret på: Kunde\r\nØnsker du å lagre?"}));
        QCOMPARE(nyeVedSpørsmål, QStringList({"0", "0"}));
        QCOMPARE(kolonne("select Adresse from Kunde where ID = ?", {s.andersen}), lagret);
        const int ny = db().scalar("select ID from Kunde where Navn = 'Ny Kunde'").toInt();
        QVERIFY(ny != 0);
        QCOMPARE(w->AktivKundeID(), ny);
    }

    // "*sen" finds the letters anywhere in the name: Andersen, Olsen and Åsen give three hits,
    // listed in the same order as the stepping. The term is typed into the name field itself, so
    // the test also checks that it is not taken for an edit.
    void searchWindowFindsNamesContainingTerm()
    {
        auto w = apne();
        QVERIFY(w);
        auto* navn = qobject_cast<QLineEdit*>(w->txtFields[2]);
        navn->setFocus();
        navn->setText(QStringLiteral("*sen"));
        QString caption;
        QStringList names;
        int nameRoom = 1000;
        // Queued before Enter is pressed, because the key press does not return until the search
        // window is closed. The code runs from the event loop in between, and its findings are
        // kept in locals and compared afterwards.
        QTimer::singleShot(0, this, [&] {
            FinnRecord* f = w->finnRecord();
            QVERIFY(f && f->isVisible());
            caption = f->windowTitle();
            names = column(f->DbGrid1, 1);
            // The list has room: no name is cut short.
            const QFontMetrics fm(f->DbGrid1->font());
            // Keeps the smallest space left over among the names, column width less text width.
            // The start value of 1000 just has to be larger than what is expected; at least 6
            // pixels must remain for the widest name.
            for (const QString& n : names)
                nameRoom = std::min(nameRoom, f->DbGrid1->columnWidth(1) - fm.horizontalAdvance(n));
            // Row 1 is the second hit, berit Olsen. Choosing a row other than the first shows that
            // the current row decides.
            f->DbGrid1->setCurrentCell(1, 1);
            xKeyClick(f->DbGrid1, Qt::Key_Return);
        });
        xKeyClick(navn, Qt::Key_Return);
        QCOMPARE(caption, QStringLiteral("Søk etter Aktive  3 funnet."));
        QCOMPARE(names, QStringList({"Andersen AS", "berit Olsen", "Åsen Hytter"}));
        QVERIFY2(nameRoom >= 6, qPrintable(QString::number(nameRoom)));
        QVERIFY(!w->finnRecord()->isVisible());
        QCOMPARE(w->AktivKundeID(), s.berit);
        // The search term was never customer data.
        QVERIFY(ts->messages->shown.isEmpty());
        QCOMPARE(kolonne("select Navn from Kunde where ID = ?", {s.andersen}), QStringLiteral("Andersen AS"));
    }

    // A telephone number typed, then the customer's name searched and a customer double-clicked in
    // the search window: the customer on screen is saved with the question first, whether the one
    // found is another or itself. The term typed over the name for the search is never saved.
    void foundCustomerAsksToSaveTheShownOne_data()
    {
        QTest::addColumn<bool>("samme");
        QTest::addColumn<bool>("ja");
        QTest::newRow("the same customer, Ja") << true << true;
        QTest::newRow("the same customer, Nei") << true << false;
        QTest::newRow("another customer, Ja") << false << true;
        QTest::newRow("another customer, Nei") << false << false;
    }
    // Two fields are changed, but one of the changes is a search term. Only the telephone number
    // may be saved, so the stored name is checked in each row. When the customer found is the one
    // already shown, its fields must also be refreshed from the stored row, since the name box
    // holds the term.
    void foundCustomerAsksToSaveTheShownOne()
    {
        QFETCH(bool, samme);
        QFETCH(bool, ja);
        auto w = apne();
        QVERIFY(w);
        QCOMPARE(w->AktivKundeID(), s.andersen);
        auto* telefon = qobject_cast<QLineEdit*>(w->txtFields[6]);
        telefon->setFocus();
        // Ctrl+A and typed keys replace the old text as a user would, so the change reaches the
        // field as key events and not through setText().
        xKeyClick(telefon, Qt::Key_A, Qt::ControlModifier);
        xKeyClicks(telefon, QStringLiteral("99887766"));
        auto* navn = qobject_cast<QLineEdit*>(w->txtFields[2]);
        navn->setFocus();
        xKeyClick(navn, Qt::Key_A, Qt::ControlModifier);
        xKeyClicks(navn, samme ? QStringLiteral("Ander") : QStringLiteral("berit"));
        ts->messages->answers.enqueue(ja ? MsgResult::Yes : MsgResult::No);
        QStringList funnet;
        QTimer::singleShot(0, this, [&] {
            FinnRecord* f = w->finnRecord();
            QVERIFY(f && f->isVisible());
            funnet = column(f->DbGrid1, 1);
            const QPoint rad = f->DbGrid1->visualRect(f->DbGrid1->model()->index(0, 1)).center();
            // A double click in real use follows a single click on the same cell, so both are sent
            // to the same point.
            QTest::mouseClick(f->DbGrid1->viewport(), Qt::LeftButton, {}, rad);
            QTest::mouseDClick(f->DbGrid1->viewport(), Qt::LeftButton, {}, rad);
        });
        xKeyClick(navn, Qt::Key_Return);
        QCOMPARE(funnet, QStringList{samme ? QStringLiteral("Andersen AS") : QStringLiteral("berit Olsen")});
        // Checked repeatedly for a while, because the window may close a moment after the key
        // press has returned.
        QTRY_VERIFY(!w->finnRecord()->isVisible());
        QCOMPARE(ts->messages->texts(), QStringList{"Data er endret på: Kunde\r\nØnsker du å lagre?"});
        QCOMPARE(w->AktivKundeID(), samme ? s.andersen : s.berit);
        QCOMPARE(kolonne("select Telefon from Kunde where ID = ?", {s.andersen}),
                 ja ? QStringLiteral("99887766") : QStringLiteral("22000000"));
        QCOMPARE(kolonne("select Navn from Kunde where ID = ?", {s.andersen}), QStringLiteral("Andersen AS"));
        if (samme) {
            QCOMPARE(telefon->text(), ja ? QStringLiteral("99887766") : QStringLiteral("22000000"));
            QCOMPARE(navn->text(), QStringLiteral("Andersen AS"));
        }
        // Nothing is left to ask about.
        ts->messages->shown.clear();
        // Had the term or the number still counted as unsaved, the step to the next customer would
        // bring the question up again.
        xKeyClick(navn, Qt::Key_PageDown);
        QCOMPARE(ts->messages->texts(), QStringList());
    }

    // Enter on a message box: X gives the press to the box and the release to the field that has
    // the focus once the box is gone. Only Enter pressed in the window opens the search.
    void enterThatClosedAMessageBoxOpensNoSearch()
    {
        auto w = apne();
        QVERIFY(w);
        auto* navn = qobject_cast<QLineEdit*>(w->txtFields[2]);
        navn->setFocus();
        navn->setText(QStringLiteral("*sen"));
        const int shown = w->AktivKundeID();
        QMessageBox box(QMessageBox::Information, QStringLiteral("VYRA"), QStringLiteral("Lagret."), QMessageBox::Ok);
        box.show();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, xKeyText(Qt::Key_Return));
        // The press goes to whichever widget has the focus in the box, as the window system would
        // deliver it. The box itself takes it if no child has the focus.
        QApplication::sendEvent(box.focusWidget() ? box.focusWidget() : &box, &press);
        QVERIFY(!box.isVisible());
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, xKeyText(Qt::Key_Return));
        QApplication::sendEvent(navn, &release);
        // The search window has not even been created, which is a stronger check than its being
        // hidden.
        QVERIFY(!w->finnRecord());
        QCOMPARE(w->AktivKundeID(), shown);

        // Pressed and released in the field: the search.
        bool searched = false;
        QTimer::singleShot(0, this, [&] {
            FinnRecord* f = w->finnRecord();
            searched = f && f->isVisible();
            if (f)
                xKeyClick(f->DbGrid1, Qt::Key_Escape);
        });
        xKeyClick(navn, Qt::Key_Return);
        QVERIFY(searched);
    }

    // F3 with an empty name field searches without a term. Changing the scope from the menu while
    // the search window is open must renew the list and its heading, after which the one deleted
    // customer is left. Esc then leaves the customer as it was.
    void searchScopeAndEscape()
    {
        auto w = apne();
        QVERIFY(w);
        auto* navn = qobject_cast<QLineEdit*>(w->txtFields[2]);
        navn->setFocus();
        navn->setText(QString());
        QString caption;
        QTimer::singleShot(0, this, [&] {
            FinnRecord* f = w->finnRecord();
            w->MnuSøkSlettede->trigger();
            caption = f->windowTitle();
            xKeyClick(f->DbGrid1, Qt::Key_Escape);
        });
        xKeyClick(navn, Qt::Key_F3);
        QCOMPARE(caption, QStringLiteral("Søk etter Slettede  1 funnet."));
        QVERIFY(w->MnuSøkSlettede->isChecked());
        QVERIFY(!w->mnusøkaktive->isChecked());
        QCOMPARE(w->AktivKundeID(), s.andersen);
        // The emptied name must not count as an edit, or the next step would offer to save a
        // customer without a name.
        QVERIFY(!navn->property(kDataChanged).toBool());
    }

    // Follows the chain from customer to site to the site's orders and deliveries, comparing whole
    // columns so that order and content are checked together. The boxes at the end switch a list
    // to its deleted rows.
    void sitesOrdersAndDeliveriesOfTheCustomer()
    {
        // Orders and deliveries without a date stand after the dated ones on both engines.
        const int udatert = seedInsert(db(), "insert into Oppdrag (AnleggsID, OppdragsType, AvtaltTeknikerID, "
                                             "OppdragBeskrivelse, UtførtOK, Godkjent, Fakturert, Slettet) "
                                             "values (?, 'Service', ?, 'Ikke planlagt', 0, 0, 0, 0)",
                                       {s.anleggTo, s.tekniker});
        const int udatertLeveranse = seedInsert(db(), "insert into Leveranse (AnleggsID, ProduktID, Antall, VareNr, "
                                                      "Beskrivelse, Slettet) values (?, 0, 1, 'S-1', 'Sokkel', 0)",
                                                {s.anleggTo});
        auto w = apne();
        QVERIFY(w);
        w->SSTab1->setCurrentIndex(1);
        QCOMPARE(column(w->AnleggGrid, 1), QStringList({"Lager", "Kontor"}));
        QCOMPARE(column(w->AnleggGrid, 3), QStringList({"Alarmsentralen", ""}));
        QCOMPARE(w->AktivtAnleggID(), s.anleggEn);
        QVERIFY(w->findChild<QCheckBox*>("CÅrligSK")->isChecked());
        QCOMPARE(w->ServiceGrid->rowCount(), 0);

        // Selecting a row from code is no mouse click, so the handler that loads the site is
        // called directly after it.
        w->AnleggGrid->selectRow(1);
        w->AnleggGrid_Click();
        QCOMPARE(w->AktivtAnleggID(), s.anleggTo);
        QVERIFY(!w->findChild<QCheckBox*>("CÅrligSK")->isChecked());
        QVERIFY(w->findChild<QCheckBox*>("CSupportDag")->isChecked());
        // Newest planned first; an order whose technician is missing is not listed.
        QCOMPARE(column(w->ServiceGrid, 0), QStringList({QString::number(s.oppdragNy), QString::number(s.oppdragGammel),
                                                         QString::number(udatert)}));
        // The "Ja" belongs to the older order, the one softDeletesAskFirst() finds already carried
        // out.
        QCOMPARE(column(w->ServiceGrid, 9), QStringList({"Nei", "Ja", "Nei"}));
        QCOMPARE(column(w->ServiceGrid, 4), QStringList({"Tore Tekniker", "Tore Tekniker", "Tore Tekniker"}));
        // Deliveries newest first, then the material lines of every order of the site.
        QCOMPARE(column(w->LeveranseGrid, 0), QStringList({QString::number(s.leveranseErp), QString::number(s.leveranse),
                                                           QString::number(udatertLeveranse), "0"}));
        // Amounts are shown with a decimal comma, as in "2,5". The material line has "0" as its id
        // in the first column, which tells it apart from the delivery rows above it.
        QCOMPARE(column(w->LeveranseGrid, 3), QStringList({"3", "1", "1", "2,5"}));
        QCOMPARE(column(w->LeveranseGrid, 4), QStringList({"Røykdetektor", "sentral", "", "Batteri 12V"}));
        QCOMPARE(column(w->LeveranseGrid, 6), QStringList({"", "v2.1", "", ""}));
        // A material line names the order it belongs to in this column. The order here is a
        // deleted one, so its lines are listed even though the order itself is missing from the
        // list of orders.
        QCOMPARE(column(w->LeveranseGrid, 9), QStringList({"", "Lås og Alarm AS", "", "Oppdrag " + QString::number(s.oppdragSlettet)}));

        // Ticking the box swaps the orders in use for the deleted ones; the two kinds are not
        // mixed.
        w->Check4->click();
        QCOMPARE(column(w->ServiceGrid, 0), QStringList{QString::number(s.oppdragSlettet)});
        // The list of sites changes to the deleted ones and the active site moves along with it,
        // so the other grids do not keep showing a site that is no longer listed.
        w->Check3->click();
        QCOMPARE(column(w->AnleggGrid, 1), QStringList{"Revet"});
        QCOMPARE(w->AktivtAnleggID(), s.anleggSlettet);
    }

    // Goes through the three grids in turn. An order and a site are marked with Slettet and keep
    // their rows, while a material line is removed from its table. The question for an order
    // depends on its state: a finished one is asked about in stronger words.
    void softDeletesAskFirst()
    {
        auto w = apne();
        QVERIFY(w);
        w->SSTab1->setCurrentIndex(1);
        w->AnleggGrid->selectRow(1);
        w->AnleggGrid_Click();
        w->ServiceGrid->selectRow(1);
        ts->messages->answers.enqueue(MsgResult::Yes);
        xKeyClick(w->ServiceGrid, Qt::Key_Delete);
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Servicen er UTFØRT! Vil du likevel SLETTE DEN ?"));
        QCOMPARE(db().scalar("select Slettet from Oppdrag where ID = ?", {s.oppdragGammel}).toInt(), 1);
        // Two orders were listed for the site, the newer and the older, and one is left.
        QCOMPARE(w->ServiceGrid->rowCount(), 1);

        // Row 2 is the material line, after the two deliveries. Deleting it must go to
        // ServiceMateriell and leave the deliveries alone: Leveranse still has three rows for the
        // site, of which the grid lists two.
        w->LeveranseGrid->selectRow(2);
        ts->messages->answers.enqueue(MsgResult::Yes);
        xKeyClick(w->LeveranseGrid, Qt::Key_Delete);
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Er det sikkert du vil slette levert produkt: B-12"));
        QCOMPARE(db().scalar("select count(*) from ServiceMateriell where ID = ?", {s.materiell}).toInt(), 0);
        QCOMPARE(db().scalar("select count(*) from Leveranse where AnleggsID = ?", {s.anleggTo}).toInt(), 3);
        QCOMPARE(w->LeveranseGrid->rowCount(), 2);

        w->AnleggGrid->selectRow(0);
        // Answered No, so the flag in the site's row must still be 0.
        ts->messages->answers.enqueue(MsgResult::No);
        xKeyClick(w->AnleggGrid, Qt::Key_Delete);
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Sikkert du ønsker å slette Anlegget? "));
        QCOMPARE(db().scalar("select Slettet from Anlegg where ID = ?", {s.anleggEn}).toInt(), 0);
    }

    // A key refused for want of a right, or for the state of the order a line belongs to, says so
    // at once, naming the right or the state, and asks nothing first.
    void refusalsSayWhyAtOnce_data()
    {
        QTest::addColumn<QString>("handling");
        QTest::addColumn<QString>("mangler");    // the right taken away; empty: none
        QTest::addColumn<QString>("ordre");      // the line's order made so first
        QTest::addColumn<QString>("melding");
        // Shared by two rows, as an order counts as invoiced either through Fakturert or through
        // an invoice number in AxaptaFakNr.
        const QString fakturert = QStringLiteral("Oppdraget er fakturert: linjene kan ikke endres eller slettes.");
        QTest::newRow("Insert in Leverte Produkter")
            << "Insert levert" << "KanseLeveranse" << "" << "Du har ikke rettigheten \"Kan Se Leveranse\".\r\nRettigheter gis i System, fanen Rettigheter.";
        QTest::newRow("double click in Leverte Produkter")
            << "dobbeltklikk levert" << "KanseLeveranse" << "" << "Du har ikke rettigheten \"Kan Se Leveranse\".\r\nRettigheter gis i System, fanen Rettigheter.";
        QTest::newRow("Delete of a delivered product")
            << "Delete levert" << "KanEndreLeveranse" << "" << "Du har ikke rettigheten \"Kan Endre Leveranse\".\r\nRettigheter gis i System, fanen Rettigheter.";
        QTest::newRow("Delete of an order's line, no right")
            << "Delete linje" << "KanEndreLeveranse" << "" << "Du har ikke rettigheten \"Kan Endre Leveranse\".\r\nRettigheter gis i System, fanen Rettigheter.";
        QTest::newRow("Delete of a line of an invoiced order") << "Delete linje" << "" << "Fakturert = 1" << fakturert;
        QTest::newRow("Delete of a line of an order invoiced in the ERP")
            << "Delete linje" << "" << "AxaptaFakNr = 'F-1001'" << fakturert;
        QTest::newRow("Delete of a line of an approved order")
            << "Delete linje" << "" << "Godkjent = 1"
            << "Oppdraget er godkjent: linjene kan ikke endres eller slettes.";
        QTest::newRow("Insert in Anlegg") << "Insert anlegg" << "KanEndreAnlegg" << ""
                                          << "Du har ikke rettigheten \"Kan Endre Anlegg\".\r\nRettigheter gis i System, fanen Rettigheter.";
        QTest::newRow("Delete in Anlegg") << "Delete anlegg" << "KanEndreAnlegg" << ""
                                          << "Du har ikke rettigheten \"Kan Endre Anlegg\".\r\nRettigheter gis i System, fanen Rettigheter.";
        QTest::newRow("Insert in the contacts") << "Insert kontakt" << "KanEndreKunde" << ""
                                                << "Du har ikke rettigheten \"Kan Endre Kunde\".\r\nRettigheter gis i System, fanen Rettigheter.";
        QTest::newRow("Delete in the contacts") << "Delete kontakt" << "KanEndreKunde" << ""
                                                << "Du har ikke rettigheten \"Kan Endre Kunde\".\r\nRettigheter gis i System, fanen Rettigheter.";
    }

    void refusalsSayWhyAtOnce()
    {
        QFETCH(QString, handling);
        QFETCH(QString, mangler);
        QFETCH(QString, ordre);
        QFETCH(QString, melding);
        if (!mangler.isEmpty())
            app().login.setRight(mangler, false);
        // The material line in the grid belongs to this order, so its state is what decides
        // whether the line may be deleted. It is set before the window opens.
        if (!ordre.isEmpty())
            QVERIFY(!db().exec(QStringLiteral("update Oppdrag set %1 where ID = ?").arg(ordre), {s.oppdragSlettet}));
        auto w = apne();
        QVERIFY(w);
        w->SSTab1->setCurrentIndex(1);
        w->AnleggGrid->selectRow(1);
        w->AnleggGrid_Click();
        QCOMPARE(w->LeveranseGrid->rowCount(), 3);
        QCOMPARE(w->LeveranseGrid->item(2, 0)->text(), QStringLiteral("0"));  // the order's line
        // Counts what the refused actions could have added or removed. Sites and contacts are
        // counted by their undeleted rows, because a deletion there changes a flag and would not
        // change the total.
        const auto tellinger = [&] {
            return QStringList{kolonne("select count(*) from Leveranse"), kolonne("select count(*) from ServiceMateriell"),
                               kolonne("select count(*) from Anlegg where Slettet = 0"),
                               kolonne("select count(*) from Person where Slettet = 0")};
        };
        const QStringList før = tellinger();
        ts->messages->shown.clear();
        // Answers that would go on, should a question come first.
        ts->messages->answers << MsgResult::Yes << MsgResult::Yes;
        if (handling == QLatin1String("Insert levert")) {
            xKeyClick(w->LeveranseGrid, Qt::Key_Insert);
        } else if (handling == QLatin1String("dobbeltklikk levert")) {
            // The signal is emitted directly for row 0, a delivery, which stands for the double
            // click.
            emit w->LeveranseGrid->cellDoubleClicked(0, 1);
        } else if (handling.startsWith(QLatin1String("Delete l"))) {
            // The branch takes "Delete levert" and "Delete linje", the two that begin with "Delete
            // l". The ending picks the row: 2 is the order's line, 0 a delivery.
            w->LeveranseGrid->selectRow(handling.endsWith(QLatin1String("linje")) ? 2 : 0);
            xKeyClick(w->LeveranseGrid, Qt::Key_Delete);
        } else if (handling == QLatin1String("Insert anlegg")) {
            xKeyClick(w->AnleggGrid, Qt::Key_Insert);
        } else if (handling.endsWith(QLatin1String("kontakt"))) {
            // A name lies ready, so an Insert that went ahead would create a contact and change
            // the count. The prompt itself must not appear, because the refusal comes before the
            // name is asked for.
            ts->messages->inputs << QStringLiteral("Per Ny");
            w->PersonGrid->selectRow(0);
            xKeyClick(w->PersonGrid, handling.startsWith(QLatin1String("Insert")) ? Qt::Key_Insert : Qt::Key_Delete);
            QVERIFY(ts->messages->prompts.isEmpty());
        } else {
            xKeyClick(w->AnleggGrid, Qt::Key_Delete);
        }
        QCOMPARE(ts->messages->texts(), QStringList{melding});
        QCOMPARE(tellinger(), før);
        QCOMPARE(w->LeveranseGrid->rowCount(), 3);
        // The delivery window must not have been opened behind the message.
        QVERIFY(!app().windows.find(WindowNames::FrmLeveranse));
    }

    // Takes one contact through its life: created from the name typed at the prompt, deleted after
    // a question, and found again among the deleted ones.
    void contactsNewAndDeleted()
    {
        auto w = apne();
        QVERIFY(w);
        // The apostrophe would end a quoted text in SQL, so the name shows that it is stored and
        // read back unharmed.
        ts->messages->inputs.enqueue(QStringLiteral("Per O'Neil"));
        xKeyClick(w->PersonGrid, Qt::Key_Insert);
        QCOMPARE(ts->messages->prompts, QStringList{"Oppgi Navn på Kontakt Person:"});
        QCOMPARE(column(w->PersonGrid, 1), QStringList({"Kari Kontakt", "Per O'Neil"}));
        QCOMPARE(kolonne("select Opprettet_av from Person where Navn = ?", {"Per O'Neil"}), QStringLiteral("Ola Tester"));
        // No person window in this build: the user is told so.
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Vinduet frmPerson er ikke tilgjengelig i denne versjonen."));

        w->PersonGrid->selectRow(0);
        ts->messages->answers.enqueue(MsgResult::Yes);
        xKeyClick(w->PersonGrid, Qt::Key_Delete);
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Ønsker du å Slette Kari Kontakt?"));
        QCOMPARE(column(w->PersonGrid, 1), QStringList{"Per O'Neil"});
        w->Check1->click();
        // Kari Kontakt has moved to the list of deleted contacts, so deleting marks the row and
        // does not remove it.
        QCOMPARE(column(w->PersonGrid, 1), QStringList({"Gammel Kontakt", "Kari Kontakt"}));

        // A name of blanks alone is refused like a missing one.
        ts->messages->inputs.enqueue(QStringLiteral("   "));
        xKeyClick(w->PersonGrid, Qt::Key_Insert);
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Kan ikke lage Person uten Navn!"));
    }

    // The list shows the values of one type, in the order they were added, with "Ikke Spesifisert"
    // put first. Here that gives Privat before Bedrift, and the value of type BRA is left out. The
    // same list serves several buttons, so it must remember which field it was opened for.
    void valueListPopupFillsTheField()
    {
        QVERIFY(!db().exec("insert into Verdiliste (Type, Verdi) values ('KKA', 'Privat')"));
        QVERIFY(!db().exec("insert into Verdiliste (Type, Verdi) values ('KKA', 'Bedrift')"));
        QVERIFY(!db().exec("insert into Verdiliste (Type, Verdi) values ('BRA', 'Handel')"));
        auto w = apne();
        QVERIFY(w);
        w->Command4[1]->click();
        QVERIFY(w->List1->isVisible());
        QStringList items;
        for (int i = 0; i < w->List1->count(); ++i)
            items << w->List1->item(i)->text();
        QCOMPARE(items, QStringList({"Ikke Spesifisert", "Privat", "Bedrift"}));
        // Another "::" only closes the list.
        w->Command4[3]->click();
        QVERIFY(!w->List1->isVisible());
        w->Command4[1]->click();
        w->List1->setCurrentRow(1);
        // Row 0 is the fixed first entry, so row 1 is "Privat". The double click fills the label
        // that belongs to the button pressed and closes the list.
        emit w->List1->itemDoubleClicked(w->List1->item(1));
        QVERIFY(!w->List1->isVisible());
        QCOMPARE(w->Label5[1]->text(), QStringLiteral("Privat"));
        // A value chosen from the list counts as an edit of the customer: stepping on asks the
        // save question, and the Yes stores it.
        ts->messages->answers.enqueue(MsgResult::Yes);
        xKeyClick(w->txtFields[2], Qt::Key_PageDown);
        QCOMPARE(kolonne("select Kategori from Kunde where ID = ?", {s.andersen}), QStringLiteral("Privat"));

        // Withdrawn while the window is open, so the right has to be checked when the key is
        // pressed and not just at load.
        app().login.setRight(Right::KanEndreVerdiliste, false);
        w->Command4[0]->click();
        xKeyClick(w->List1, Qt::Key_Insert);
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Du har ikke rettighet til å endre Verdiliste"));
        QVERIFY(ts->messages->prompts.isEmpty());
    }

    // One file belongs to the customer shown and one to another customer, so the list must filter
    // by customer and the deletion must leave the other file alone.
    void documentsTabListsAndDeletes()
    {
        QVERIFY(!db().exec("insert into Fil (FileName, KundeID, Eier, FileSize, Filedate) values ('avtale.pdf', ?, 'Ola', "
                           "1234567, ?)",
                           {s.andersen, QDateTime(QDate(2023, 4, 5), QTime(10, 0))}));
        QVERIFY(!db().exec("insert into Fil (FileName, KundeID, Eier, FileSize) values ('annen.pdf', ?, 'Ola', 1)",
                           {s.berit}));
        auto w = apne();
        QVERIFY(w);
        w->SSTab1->setCurrentIndex(2);
        QCOMPARE(column(w->DokGrid, 3), QStringList{"avtale.pdf"});
        // The size is grouped by thousands, 1234567 becoming "1 234 567". Blanks around it are
        // trimmed, as padding is not what is checked here.
        QCOMPARE(w->DokGrid->item(0, 5)->text().trimmed(), QStringLiteral("1 234 567"));
        // The first column is present with no width: the code can read it but the user does not
        // see it.
        QCOMPARE(w->DokGrid->columnWidth(0), 0);
        w->DokGrid->setCurrentCell(0, 3);
        ts->messages->answers.enqueue(MsgResult::Yes);
        xKeyClick(w->DokGrid, Qt::Key_Delete);
        QCOMPARE(w->DokGrid->rowCount(), 0);
        // The file's row is gone for good and not merely flagged; the one remaining belongs to the
        // other customer.
        QCOMPARE(db().scalar("select count(*) from Fil").toInt(), 1);
    }

    // The expected names must stand in the same order as the probes in the test, because both
    // lists are joined into one string and compared. A new probe has to be added at the same place
    // in alt.
    void rightsHideAndDisable_data()
    {
        QTest::addColumn<QStringList>("rettigheter");
        QTest::addColumn<QStringList>("synlig");
        const QStringList alt{"MnuHSystem", "MnuAnsatte", "mnuServicePersoner", "Bok", "MnuUtskrift",
                              "mnuKunderMedServicekontrakt", "mnuSkrivAnlegg", "MnuVaktListe", "MnuInstallatør",
                              "mnuStatus", "mnuFakturering", "command3", "Check2", "Command4", "Command8",
                              "ServiceGrid", "Check1", "tab0", "tab1", "tab2"};
        QTest::newRow("all") << kAlleRettigheter << alt;
        QTest::newRow("none") << QStringList{} << QStringList{};
        QTest::newRow("persons only") << QStringList{"Kanseperson"} << QStringList{"MnuAnsatte", "tab0"};
        // The right to change services does not bring up the order grid or Command8 by itself;
        // neither is among the names expected here.
        QTest::newRow("sites without service")
            << QStringList{"KanseAnlegg", "KanSedok", "KanEndreService"}
            << QStringList{"MnuUtskrift", "mnuSkrivAnlegg", "tab0", "tab1", "tab2"};
        QTest::newRow("approver") << QStringList{"KanGodkjenne", "KanseAnlegg"}
                                  << QStringList{"MnuUtskrift", "mnuSkrivAnlegg", "mnuStatus", "tab0", "tab1"};
    }

    void rightsHideAndDisable()
    {
        QFETCH(QStringList, rettigheter);
        QFETCH(QStringList, synlig);
        // init() has already granted all rights and loggInn() just adds, so the slate is wiped
        // first.
        app().login.BrukerRettigheter.fill(false);
        loggInn(rettigheter);
        auto w = apne();
        QVERIFY(w);
        // With no rights at all the whole tab widget is hidden. A single tab can still report
        // itself visible then, so each tab probe is combined with this.
        const bool tabs = !w->SSTab1->isHidden();
        // An action inside a hidden menu still reports its own visibility, so items are combined
        // with the menu that holds them. Widgets are probed with isHidden(), which tells whether
        // they were hidden on purpose; isVisible() would also be false for one that merely sits on
        // a tab not in front.
        const QList<QPair<QString, bool>> probes{
            {"MnuHSystem", w->MnuHSystem->menuAction()->isVisible()},
            {"MnuAnsatte", w->MnuAnsatte->menuAction()->isVisible() && w->mnuBrukere->isVisible()},
            {"mnuServicePersoner", w->MnuAnsatte->menuAction()->isVisible() && w->mnuServicePersoner->isVisible()},
            {"Bok", w->Bok->isVisible() && w->Bok->isEnabled()},
            {"MnuUtskrift", w->MnuUtskrift->menuAction()->isVisible()},
            {"mnuKunderMedServicekontrakt",
             w->MnuUtskrift->menuAction()->isVisible() && w->mnuKunderMedServicekontrakt->isVisible()},
            {"mnuSkrivAnlegg", w->MnuUtskrift->menuAction()->isVisible() && w->mnuSkrivAnlegg->isVisible()},
            {"MnuVaktListe", w->MnuVaktListe->isVisible()},
            {"MnuInstallatør", w->MnuInstallatør->isVisible()},
            {"mnuStatus", w->mnuStatus->menuAction()->isVisible()},
            {"mnuFakturering", w->mnuFakturering->isVisible()},
            {"command3", !w->command3->isHidden()},
            {"Check2", w->Check2->isEnabled()},
            {"Command4", w->Command4[0]->isEnabled() && w->Command4[3]->isEnabled()},
            {"Command8", !w->Command8->isHidden() && w->Command8->isEnabled()},
            {"ServiceGrid", !w->ServiceGrid->isHidden()},
            {"Check1", !w->Check1->isHidden()},
            {"tab0", tabs && w->SSTab1->isTabVisible(0)},
            {"tab1", tabs && w->SSTab1->isTabVisible(1)},
            {"tab2", tabs && w->SSTab1->isTabVisible(2)}};
        QStringList shown;
        for (const auto& p : probes)
            if (p.second)
                shown << p.first;
        // Joined with blanks, so a mismatch prints both lists in full.
        QCOMPARE(shown.join(' '), synlig.join(' '));

        // What is hidden cannot be reached by keys either.
        xKeyClick(w->PersonGrid, Qt::Key_Insert);
        // The prompt for a contact's name appears once with the right to change customers, and
        // otherwise not at all.
        QCOMPARE(ts->messages->prompts.size(), rettigheter.contains("KanEndreKunde") ? 1 : 0);
    }

    // Menu items without a window behind them answer with a message naming the window. Invoicing
    // is stopped earlier here, at the check for the ERP connection, which this test does not open.
    void menusOfMissingWindowsAndInvoicingChecks()
    {
        auto w = apne();
        QVERIFY(w);
        w->MnuVaktListe->trigger();
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Vinduet frmVaktListe er ikke tilgjengelig i denne versjonen."));
        w->mnuFakturering->trigger();
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Har ikke kontakt med Axapta Basen!"));
        w->MnuTilkobling->aboutToShow();
        app().connection.Database = QStringLiteral("vyra");
        app().connection.Server = QStringLiteral("db1");
        // The menu's text is made when it is about to open, from the connection details of that
        // moment. It is opened once before and once after they are set, and the text must follow.
        emit w->MnuTilkobling->aboutToShow();
        QCOMPARE(w->MnuKoblettil->text(), QStringLiteral("Tilkoblet: vyra på: db1"));
        // The item is hidden when no QuickConnect setting is stored;
        // closeStampsLogoutAndWritesSettings() stores "1" and finds it visible.
        QVERIFY(!w->mnubrukveiviser->isVisible());
    }

    // The checks before invoicing are passed one at a time: first the ERP connection, then the
    // invoice folder. The message about the missing invoicing window at the end means that both
    // were satisfied.
    void erpProbeAndInvoicingChecks()
    {
        QTemporaryDir erp;
        // Set before the window opens, since the load is what probes the connection and sets
        // AxaptaSalgOk.
        app().ErpConnection = openErpFixture(erp.filePath(QStringLiteral("erp.db")));
        QVERIFY(app().ErpConnection);
        auto w = apne();
        QVERIFY(w);
        QVERIFY(app().AxaptaSalgOk);

        // Overrides the folder the load read from the database. The path ends in a slash, like the
        // stored one, and points to a directory that does not exist.
        app().FakturaMappe = erp.filePath(QStringLiteral("finnes-ikke")) + QLatin1Char('/');
        w->mnuFakturering->trigger();
        QCOMPARE(ts->messages->lastText(), QStringLiteral("FakturaMappe ikke definert,\neller du har ikke tilgang til den!"));
        // An empty setting has to be refused as well; the count of two shows that it gave a
        // message of its own.
        app().FakturaMappe.clear();
        w->mnuFakturering->trigger();
        QCOMPARE(ts->messages->shown.size(), 2);
        app().FakturaMappe = erp.path() + QLatin1Char('/');
        w->mnuFakturering->trigger();
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Vinduet frmFakturering er ikke tilgjengelig i denne versjonen."));
        // No file of this name may be left in the folder after the check has passed.
        QVERIFY(!QFile::exists(erp.filePath(QStringLiteral("VYRARWTest.vyra"))));
    }

    // A customer whose read fails (here a second workstation renamed the table away) is shown
    // empty and read-only, so nothing typed is dropped unseen; the next customer that loads is
    // editable again. Closing then asks nothing and writes nothing.
    void loadThatFailsLeavesTheFieldsEmptyAndReadOnly_data()
    {
        QTest::addColumn<bool>("lastesIgjen");  // the next customer loads afterwards
        QTest::newRow("the customer's read fails") << false;
        QTest::newRow("the next customer loads again") << true;
    }
    // Compares the window before, during and after the failure through the fields bound to Kunde.
    // The list of editable fields is taken first, so that the recovery can be checked against it
    // and not against a fixed list.
    void loadThatFailsLeavesTheFieldsEmptyAndReadOnly()
    {
        QFETCH(bool, lastesIgjen);
        bool endte = false;
        auto w = apne(&endte);
        QVERIFY(w);
        QCOMPARE(w->AktivKundeID(), s.andersen);
        const QList<QWidget*> redigerbare = editableBoundFields(w.get(), "Kunde");
        QVERIFY(redigerbare.contains(w->txtFields[3]));
        const QStringList før = tableRows(db(), "Kunde");
        TableRenamedAway borte(pdb->connect(), "Kunde");
        QVERIFY(borte.isAway());
        // The table goes by the name Borte while it is away, so the id of the customer to be
        // stepped to is looked up there.
        const int neste = db().scalar("select ID from Borte where Navn = 'berit Olsen'").toInt();
        w->txtFields[3]->setFocus();
        xKeyClick(w->txtFields[3], Qt::Key_PageDown);
        QVERIFY(!ts->messages->shown.isEmpty());
        // Only the start of the message is compared. It has to name the customer that could not be
        // read, berit, and the reason after it differs between the engines.
        QVERIFY2(ts->messages->texts().first().startsWith(QStringLiteral("Greide ikke hente Kunde nr: %1\r\n").arg(neste)),
                 qPrintable(ts->messages->texts().join(" | ")));
        QCOMPARE(ts->messages->shown.first().icon, MsgIcon::Critical);
        // 0 means no customer is active. Keeping the id of the one shown before would tie the
        // emptied fields to a real row.
        QCOMPARE(w->AktivKundeID(), 0);
        QCOMPARE(filledBoundFields(w.get(), "Kunde"), QStringList());
        QCOMPARE(editableBoundFields(w.get(), "Kunde"), QList<QWidget*>());
        // Typed text has nowhere to go.
        xKeyClicks(w->txtFields[3], QStringLiteral("Ny gate 7"));
        QCOMPARE(text(w->txtFields[3]), QString());
        QVERIFY(borte.putBack());
        // The number of messages so far. Loading another customer and closing the window must not
        // add to it.
        const int meldinger = int(ts->messages->shown.size());
        if (lastesIgjen) {
            w->HentKunde(s.asen);
            QCOMPARE(w->AktivKundeID(), s.asen);
            QVERIFY(!filledBoundFields(w.get(), "Kunde").isEmpty());
            // Exactly the fields that could be edited at the start can be edited again: none is
            // left locked, and none is opened that was read-only before.
            QCOMPARE(editableBoundFields(w.get(), "Kunde"), redigerbare);
            QCOMPARE(int(ts->messages->shown.size()), meldinger);
        }
        w->close();
        QVERIFY(endte);
        QCOMPARE(int(ts->messages->shown.size()), meldinger);
        QCOMPARE(tableRows(db(), "Kunde"), før);
    }

    // Sets up each thing the close has to store: another customer, another tab and a column width.
    // It checks that LogOut is still empty before the close, so that the time found afterwards was
    // written by the close.
    void closeStampsLogoutAndWritesSettings()
    {
        bool endte = false;
        app().settings->save("Connections", "QuickConnect", "1");
        auto w = apne(&endte);
        QVERIFY(w);
        QVERIFY(w->mnubrukveiviser->isVisible());
        w->mnubrukveiviser->trigger();
        QCOMPARE(app().settings->get("Connections", "QuickConnect"), QStringLiteral("0"));
        w->SSTab1->setCurrentIndex(1);
        // Steps to berit, so that the customer stored at close differs from the one the window
        // opened on.
        xKeyClick(w->txtFields[2], Qt::Key_PageDown);
        QVERIFY(db().scalar("select LogOut from UserLog where ID = ?", {s.brukerlogg}).isNull());
        // The sites' first column, 800 twips at design, widened to its heading where the font needs it.
        QVERIFY(w->AnleggGrid->columnWidth(1) >= twipsToPixels(800));
        // Sized by the user, it is stored.
        const int anleggBredde = w->AnleggGrid->columnWidth(1) + 30;
        QVERIFY(dragColumnWidth(w->AnleggGrid, 1, anleggBredde));
        w->close();
        QVERIFY(endte);
        QVERIFY(!db().scalar("select LogOut from UserLog where ID = ?", {s.brukerlogg}).isNull());
        QCOMPARE(app().settings->get("StartUp", "SisteKunde"), QString::number(s.berit));
        QCOMPARE(app().settings->get("StartUp", "SisteTab"), QStringLiteral("1"));
        QCOMPARE(app().settings->get("frmKunde", "State"), QStringLiteral("2"));
        // The normal size is stored and not that of the maximized window, with State telling that
        // it was maximized. The width has been through whole pixels, so the expected value makes
        // the same round trip and may differ slightly from 8000.
        QCOMPARE(app().settings->get("frmKunde", "Width"), QString::number(pixelsToTwips(twipsToPixels(8000))));
        // Widths are stored in twips and converted back to pixels for the comparison, the unit in
        // which the column was dragged.
        QCOMPARE(twipsToPixels(app().settings->get("KundeAnl_Flex", "ColWidth1").toInt()), anleggBredde);
        QVERIFY(ts->messages->shown.isEmpty());
    }

    // Opens the window unmaximized at a stored size with the second site active, and saves a
    // picture to look at. It fails if the window does not open or the picture cannot be written;
    // the look itself is not judged.
    void screenshot()
    {
        app().settings->save("frmKunde", "State", "0");
        app().settings->save("frmKunde", "Width", "15240");
        app().settings->save("frmKunde", "Heigth", "10335");
        app().settings->save("StartUp", "SisteTab", "1");
        auto w = apne();
        QVERIFY(w);
        w->AnleggGrid->selectRow(1);
        w->AnleggGrid_Click();
        // The engine's name is part of the file name, so runs against different databases do not
        // overwrite each other's pictures.
        const QString file = testOutputDir() + QStringLiteral("/frmKunde-%1.png").arg(testEngineName());
        QVERIFY(w->grab().save(file));
        qInfo() << "screenshot" << file;
    }
};

// Makes the application object that widgets need and runs the private slots as tests. The moc file
// is included after it because the class is declared in this source file and not in a header.
QTEST_MAIN(TstFrmKunde)
#include "tst_frmkunde.moc"
