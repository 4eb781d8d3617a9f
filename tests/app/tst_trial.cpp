// The README's trial on one machine, as a new user follows it: scripts/trial.sh prepares a folder
// with the sample ERP database and installation-wide settings of its own, and the program started
// in that environment connects to the ERP database and lets a user with an ERP employee's initials
// make work orders. The whole chain of the README's steps is walked through the windows, from the
// connection wizard to the invoice batch file. The README's ODBC example reads back as the
// connection it shows.

#include "admin/Rettigheter.h"
#include "app/ProgramWindows.h"
#include "booking/NyttOppdrag.h"
#include "booking/NyttOppdragFane.h"
#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "core/db/Db.h"
#include "customers/frmKunde.h"
#include "invoicing/frmFakturering.h"
#include "orders/frmAxaptaCust.h"
#include "orders/frmOppdrag.h"
#include "output/frmVisSide.h"
#include "people/frmPerson.h"
#include "startup/Connections.h"
#include "startup/StartUp.h"
#include "startup/frmQuickConnect.h"
#include "startup/frmWizard.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/UsedFirm.h"
#include "support/XKeys.h"
#include "startup/frmVelgModul.h"
#include "technician/frmKostnader.h"
#include "technician/frmTeknikker.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <cstdlib>

using namespace vyra;
using namespace vyra::test;

namespace {

QTemporaryDir* trialDir = nullptr;
QString prepareError;

// Runs the script's preparation, then takes over the environment it writes for the program.
void prepareTrial()
{
    trialDir = new QTemporaryDir;
    const QString script = qEnvironmentVariable("VYRA_SOURCE_DIR") + QStringLiteral("/scripts/trial.sh");
    const QString folder = trialDir->filePath(QStringLiteral("trial"));
    const QString command = QStringLiteral("bash '%1' --prepare '%2' 2>&1").arg(script, folder);
    if (std::system(command.toLocal8Bit().constData()) != 0) {
        prepareError = QStringLiteral("scripts/trial.sh --prepare failed");
        return;
    }
    QFile env(folder + QStringLiteral("/trial.env"));
    if (!env.open(QIODevice::ReadOnly)) {
        prepareError = QStringLiteral("no trial.env");
        return;
    }
    for (const QByteArray& line : env.readAll().split('\n')) {
        if (!line.startsWith("export "))
            continue;
        const QByteArray pair = line.mid(7);
        const qsizetype eq = pair.indexOf('=');
        QByteArray value = pair.mid(eq + 1);
        if (value.startsWith('\'') && value.endsWith('\''))
            value = value.mid(1, value.size() - 2);
        qputenv(pair.left(eq).constData(), value);
    }
}

QPoint middle(QTableWidget* grid, int row, int column)
{
    grid->scrollToItem(grid->item(row, column));
    return grid->visualRect(grid->model()->index(row, column)).center();
}

void clickCell(QTableWidget* grid, int row, int column, bool twice = false)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, middle(grid, row, column));
    if (twice)
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, middle(grid, row, column));
}

void clickItem(QListWidget* list, int row, bool twice = false)
{
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    if (twice)
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

void clickTab(QTabWidget* tabs, const QString& text)
{
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == text)
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
}

// The row of a grid whose column holds the text; -1 when none.
int rowOf(QTableWidget* grid, int column, const QString& text)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, column) && grid->item(r, column)->text().trimmed() == text)
            return r;
    return -1;
}

int rowOf(QListWidget* list, const QString& text)
{
    for (int r = 0; r < list->count(); ++r)
        if (list->item(r)->text() == text)
            return r;
    return -1;
}

// The box of a window that carries the caption.
QCheckBox* box(QWidget* window, const QString& caption)
{
    for (QCheckBox* b : window->findChildren<QCheckBox*>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

// The text of a window's label by its name: the caption the README names a field by.
QString caption(QWidget* window, const QString& name)
{
    const QList<QLabel*> labels = window->findChildren<QLabel*>(name);
    return labels.size() == 1 ? labels.first()->text() : QStringLiteral("(%1 labels %2)").arg(labels.size()).arg(name);
}

void tick(QCheckBox* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
}

// With VYRA_TRIAL_SHOTS naming a folder, the screen as the user sees it at this step (run on a
// real X display with a window manager to look at the windows with their frames).
void shot(const QString& name)
{
    const QString folder = qEnvironmentVariable("VYRA_TRIAL_SHOTS");
    if (folder.isEmpty())
        return;
    QCoreApplication::processEvents();
    QTest::qWait(200);
    QDir().mkpath(folder);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(QLocale().name(), name)));
}

}  // namespace

class TstTrial : public QObject {
    Q_OBJECT

    std::unique_ptr<TestState> ts;
    QString trial() const { return trialDir->filePath(QStringLiteral("trial")); }

    // Opens the person window from the main window's menu, picks the person in its list, types the
    // value into the field of the caption and closes the window with saving.
    struct Entry {
        QString column, caption, value;
    };
    void writeOnPersonCard(QAction* menu, int id, const QList<Entry>& entries,
                           const QList<MsgResult>& answers = {MsgResult::Yes})
    {
        menu->trigger();
        QPointer<frmPerson> person = qobject_cast<frmPerson*>(app().windows.find(WindowNames::frmPerson));
        QVERIFY(person);
        QVERIFY(QTest::qWaitForWindowExposed(person));
        const int row = rowOf(person->PersonGrid, 0, QString::number(id));
        QVERIFY2(row >= 0, "the person is not in the list");
        clickCell(person->PersonGrid, row, 1);
        for (const Entry& e : entries) {
            QCOMPARE(person->ledetekst.value(e.column)->text(), e.caption);
            auto* field = qobject_cast<QLineEdit*>(person->felt.value(e.column));
            QVERIFY(field && field->isEnabled());
            field->setFocus();
            xKeyClicks(field, e.value);
        }
        shot(QStringLiteral("person-%1").arg(id));
        ts->messages->shown.clear();
        ts->messages->answers << answers;
        person->close();
        if (person)
            person->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY2(!person, qPrintable(ts->messages->texts().join(" | ")));
        for (const Entry& e : entries)
            QCOMPARE(app().db().scalar(QStringLiteral("SELECT %1 FROM Person WHERE ID = ?").arg(e.column), {id}).toString(),
                     e.value);
    }

private slots:
    void init()
    {
        QVERIFY2(prepareError.isEmpty(), qPrintable(prepareError));
        ts = std::make_unique<TestState>();
    }
    void cleanup() { ts.reset(); }

    void theTrialConnectsToTheSampleErp()
    {
        // The program's own lookup of the installation-wide file finds the trial's, not /etc/xdg's.
        const QString installation = installationSettingsFile();
        QCOMPARE(installation, trial() + QStringLiteral("/xdg/VYRA/VYRA.ini"));
        QVERIFY(QFile::exists(installation));

        // A program database the wizard would have made, stored as its connection.
        const QString file = trial() + QStringLiteral("/home/vyra.db");
        {
            auto db = Db::open(DbParams{Engine::Sqlite, file, {}, 0, {}, {}, {}, true});
            QVERIFY(db);
            QVERIFY(!db->exec(QStringLiteral("CREATE TABLE Forsok (ID INTEGER)")));
        }
        SettingsStore& s = *app().settings;
        s.save(QStringLiteral("Connections"), QStringLiteral("Total"), QStringLiteral("1"));
        s.save(QStringLiteral("Connections"), QStringLiteral("Engine1"), QStringLiteral("SQLite"));
        s.save(QStringLiteral("Connections"), QStringLiteral("File1"), file);
        s.save(QStringLiteral("Connections"), QStringLiteral("LastConnection"), QStringLiteral("1"));
        s.save(QStringLiteral("Connections"), QStringLiteral("QuickConnect"), QStringLiteral("1"));
        ConnectOptions o;
        o.runModal = [](QDialog& d) -> int { qFatal("unexpected %s", qPrintable(d.objectName())); };
        QVERIFY(ConnectToDatabase(o));
        QVERIFY(ts->messages->texts().isEmpty());
        QVERIFY(app().erpOnline());

        // The employees a user's initials must name.
        QSqlQuery q = app().ErpConnection->query(
            QStringLiteral("SELECT emplid FROM empltable WHERE dataareaid = 'JWF' ORDER BY emplid"));
        QStringList employees;
        while (q.next())
            employees << q.value(0).toString();
        QCOMPARE(employees, (QStringList{"AB", "AK", "BH"}));
    }

    // With the sample ERP database on line and the initials of one of its employees, the new-order
    // tab is there; with initials it does not know, the user hears why not.
    void initialsOfAnErpEmployeeMakeWorkOrders_data()
    {
        QTest::addColumn<QString>("initials");
        QTest::addColumn<bool>("orders");
        QTest::newRow("an ERP employee") << "AB" << true;
        QTest::newRow("another employee") << "BH" << true;
        QTest::newRow("no initials") << "" << false;
        QTest::newRow("unknown") << "ZZ" << false;
    }
    void initialsOfAnErpEmployeeMakeWorkOrders()
    {
        QFETCH(QString, initials);
        QFETCH(bool, orders);
        ProgramDatabase program;
        QVERIFY2(program.schemaError().isEmpty(), qPrintable(program.schemaError()));
        app().DbConnection = program.connect();
        // A firm's record and a first customer: the calendar's customer window reads them.
        QVERIFY(!app().db().exec(QStringLiteral("INSERT INTO Firma (Navn) VALUES ('Prøvefirma')")));
        QVERIFY(!app().db().exec(QStringLiteral("INSERT INTO Kunde (Navn) VALUES ('Første Kunde')")));
        DbError e;
        app().ErpConnection = Db::open(erpParams(SettingsStore(installationSettingsFile())), e);
        QVERIFY2(app().erpOnline(), qPrintable(e.text));
        registerProgramWindows(app().windows);
        app().login.AktivBrukerInitialer = initials;
        auto* w = qobject_cast<NyttOppdrag*>(app().windows.open(WindowNames::NyttOppdrag, QStringLiteral("Kunde")));
        QVERIFY(w);
        const std::unique_ptr<QWidget> owned(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->Tab1->isTabVisible(1), orders);
        QCOMPARE(ts->messages->texts().isEmpty(), orders);
        app().ErpConnection.reset();
    }

    // The README's steps as a new firm follows them in the trial, each through its window: the
    // wizard makes the program database; the first user gives himself the initials of an ERP
    // employee and starts again; in the System window he takes the approval and invoicing rights,
    // makes a technician, an order type and the folder for invoice files; a site of the customer is
    // booked on the technician for an ERP customer and a sales person; the work order gets a
    // delivered product from the costs window, its day done typed and its approval; the invoicing
    // run writes the batch file that names the order. Between the booking and the work order, the
    // right to both modules, taken for himself, lets him start in the technician window and see the
    // technician's order there, then start in the office again. Under C.UTF-8 and nb_NO.
    void theReadmesChainToTheBatchFile_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("database");
        QTest::newRow("C.UTF-8") << QByteArray("C.UTF-8") << "provefirma_c";
        QTest::newRow("nb_NO") << QByteArray("nb_NO.UTF-8") << "provefirma_nb";
    }
    void theReadmesChainToTheBatchFile()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QString, database);
        useMachineLocale(locale);
        ts->clock->current = QDateTime(QDate(2026, 12, 16), QTime(9, 0));  // a Wednesday
        registerProgramWindows(app().windows);
        auto end = [this] {
            for (WindowName name : {WindowNames::frmTeknikker, WindowNames::frmVisSide, WindowNames::frmFakturering,
                                    WindowNames::frmKostnader,
                                    WindowNames::frmOppdrag, WindowNames::NyttOppdrag, WindowNames::Rettigheter,
                                    WindowNames::frmPerson, WindowNames::frmAnlegg, WindowNames::frmKunde})
                delete app().windows.find(name);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            app().DbConnection.reset();
            app().ErpConnection.reset();
            app().login = LoginState();
        };
        const auto ended = qScopeGuard(end);
        QStringList dialogs;
        StartUpSeams seams = StartUpSeams::system();
        seams.programFile = ts->dir.filePath(QStringLiteral("vyra"));
        seams.lockFolder = ts->dir.filePath(QStringLiteral("run"));
        seams.osUserName = QStringLiteral("kari");
        QStringList wizardTexts;
        QStringList choiceTexts;
        QString moduleButton;
        seams.runModal = [&dialogs, &wizardTexts, &choiceTexts, &moduleButton](QDialog& d) -> int {
            dialogs << d.objectName();
            d.show();
            if (auto* w = qobject_cast<frmWizard*>(&d)) {
                // 1. "Lokal VYRA database på denne maskinen (SQLite)", "Neste >".
                wizardTexts << w->optSQLite->text() << w->Neste->text();
                shot(QStringLiteral("1-wizard"));
                if (w->optSQLite->isChecked())
                    w->Neste->click();
            } else if (auto* list = qobject_cast<frmQuickConnect*>(&d)) {
                shot(QStringLiteral("2-stored-connections"));
                list->OKButton->click();
            } else if (auto* choice = qobject_cast<frmVelgModul*>(&d)) {
                // 5. "Tekniker" in "Velg Modul", then "VYRA".
                auto* button = choice->findChild<QPushButton*>(moduleButton);
                choiceTexts << choice->windowTitle() << (button ? button->text() : QStringLiteral("(no %1)").arg(moduleButton));
                shot(QStringLiteral("5-module-choice"));
                if (button)
                    QTest::mouseClick(button, Qt::LeftButton);
            }
            if (d.isVisible())
                d.reject();
            return d.result();
        };
        seams.connect.runModal = seams.runModal;
        auto startWindow = [&]() -> QWidget* {
            StartUp run(seams);
            if (!run.StartProgram())
                return nullptr;
            return run.firstWindow();
        };
        auto start = [&]() -> frmKunde* { return qobject_cast<frmKunde*>(startWindow()); };

        // 1. The wizard: "Ja" to a new database, and its name; the first user. Each run is a new
        // trial: the databases of an earlier one are forgotten, as removing its folder would.
        QDir(frmWizard::localFolder()).removeRecursively();
        ts->messages->answers << MsgResult::Yes;
        ts->messages->inputs << database;
        QPointer<frmKunde> main = start();
        QVERIFY2(main, qPrintable(ts->messages->texts().join(" | ") + " dialogs: " + dialogs.join(" ")));
        main->onProgramEnd = [] {};
        QCOMPARE(dialogs, QStringList{"frmWizard"});
        QCOMPARE(wizardTexts, (QStringList{"Lokal VYRA database på denne maskinen (SQLite)", "Neste >"}));
        QCOMPARE(ts->messages->texts(),
                 (QStringList{QStringLiteral("Det finnes ingen VYRA database i mappen %1!\r\n\r\nØnsker du å opprette en ny "
                                             "VYRA database i mappen %1?")
                                  .arg(frmWizard::localFolder()),
                              QStringLiteral("Du er første bruker, og blir lagt inn med viktige rettigheter!")}));
        QCOMPARE(ts->messages->prompts, QStringList{"Vennlig oppgi databasenavn:"});
        QVERIFY(app().erpOnline());
        QVERIFY(QTest::qWaitForWindowExposed(main));
        Db& db = app().db();
        const int me = app().login.AktivBrukerID;
        // The customer the first start made, whom the trial books and invoices for.
        auto* customerName = qobject_cast<QLineEdit*>(main->txtFields.value(2));
        QVERIFY(customerName);
        QCOMPARE(customerName->text(), QStringLiteral("Ny Kunde"));
        shot(QStringLiteral("1-main-window"));

        // 2. "&Ansatte" / "Brukere av VYRA": the initials AB, then a new start.
        QCOMPARE(main->mnuBrukere->text(), QStringLiteral("Brukere av VYRA"));
        writeOnPersonCard(main->mnuBrukere, me, {{"Initsialer", "Initialer:", "AB"}});
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(ts->messages->texts(), QStringList{"Data er endret på: Person\r\nØnsker du å lagre?"});
        QCOMPARE(db.scalar(QStringLiteral("SELECT Initsialer FROM Person WHERE ID = ?"), {me}).toString(), QStringLiteral("AB"));
        end();
        ts->messages->shown.clear();
        dialogs.clear();
        main = start();
        QVERIFY2(main, qPrintable(ts->messages->texts().join(" | ")));
        main->onProgramEnd = [] {};
        QCOMPARE(ts->messages->texts(), QStringList());
        QCOMPARE(dialogs, QStringList{"frmQuickConnect"});
        QCOMPARE(app().login.AktivBrukerInitialer, QStringLiteral("AB"));
        QVERIFY(QTest::qWaitForWindowExposed(main));
        // The connection of the start in use: each start opens its own.
        auto used = []() -> Db& { return app().db(); };

        // 3. "&System" / "System": the rights to approve and invoice, a technician, an order type
        // and the folder for invoice files.
        QVERIFY(!main->mnuFakturering->isVisible());
        ts->messages->shown.clear();
        main->mnuSystem->trigger();
        QPointer<Rettigheter> system = qobject_cast<Rettigheter*>(app().windows.find(WindowNames::Rettigheter));
        QVERIFY(system);
        QVERIFY(QTest::qWaitForWindowExposed(system));
        QCOMPARE(system->SSTab1->tabText(system->SSTab1->currentIndex()), QStringLiteral("Firma Opplysninger"));
        clickTab(system->SSTab1, QStringLiteral("Rettigheter"));
        // His own row is chosen: the boxes ticked are his rights.
        QCOMPARE(system->Personergrid->currentRow() >= 0
                     ? system->Personergrid->item(system->Personergrid->currentRow(), 0)->text()
                     : QString(),
                 QString::number(me));
        for (const QString caption : {QStringLiteral("Kan Godkjenne Oppdrag"), QStringLiteral("Kan Fakturere Oppdrag")}) {
            QCheckBox* b = box(system, caption);
            QVERIFY2(b, qPrintable(caption));
            tick(b);
            QVERIFY(b->isChecked());
        }
        // "Tekniker" turns "Lag Ny Bruker" into "Lag Ny Tekniker"; its questions come in the
        // order the README gives them, the name between them.
        QCOMPARE(system->Command9->text(), QStringLiteral("Lag Ny Bruker"));
        QCOMPARE(system->optTekniker->text(), QStringLiteral("Tekniker"));
        system->optTekniker->click();
        QCOMPARE(system->Command9->text(), QStringLiteral("Lag Ny Tekniker"));
        QStringList asked;
        ts->messages->onShow = [&](const MessageRequest& r) {
            asked << QStringLiteral("%1 (after %2 names)").arg(r.text).arg(ts->messages->prompts.size());
        };
        const qsizetype namesBefore = ts->messages->prompts.size();
        ts->messages->answers << MsgResult::Yes << MsgResult::Yes;
        ts->messages->inputs << QStringLiteral("Tore Tekniker");
        QTest::mouseClick(system->Command9, Qt::LeftButton);
        ts->messages->onShow = nullptr;
        QCOMPARE(asked, (QStringList{QStringLiteral("Er det sikker du vil lage ny Tekniker? (after %1 names)").arg(namesBefore),
                                     QStringLiteral("Data er endret på: Person\r\nØnsker du å lagre? (after %1 names)")
                                         .arg(namesBefore + 1)}));
        shot(QStringLiteral("3-system-rights"));
        clickTab(system->SSTab1, QStringLiteral("Firma Opplysninger"));
        ts->messages->inputs << QStringLiteral("Service");
        QCOMPARE(system->Command11->text(), QStringLiteral("Lag Ny"));
        QCOMPARE(qobject_cast<QGroupBox*>(system->Command11->parentWidget())->title(), QStringLiteral("OppdragsTyper"));
        QTest::mouseClick(system->Command11, Qt::LeftButton);
        const QString folder = ts->dir.filePath(QStringLiteral("faktura"));
        QVERIFY(QDir().mkpath(folder));
        system->Text5->setFocus();
        xKeyClicks(system->Text5, folder);
        shot(QStringLiteral("3-system-firm"));
        ts->messages->answers << MsgResult::Yes;
        xKeyClick(system, Qt::Key_Escape);
        QTRY_VERIFY(!system);
        QCOMPARE(ts->messages->texts(), (QStringList{"Er det sikker du vil lage ny Tekniker?",
                                                     "Data er endret på: Person\r\nØnsker du å lagre?",
                                                     "Data er endret på: Firma\r\nØnsker du å lagre?"}));
        QCOMPARE(ts->messages->prompts.mid(ts->messages->prompts.size() - 2), (QStringList{"Navn:", "Ny OppdragsType: "}));
        QVERIFY(main->isEnabled());
        QVERIFY(main->mnuFakturering->isVisible());
        QVERIFY(main->mnuStatus->menuAction()->isVisible());
        const int technician =
            used().scalar(QStringLiteral("SELECT ID FROM Person WHERE Navn = 'Tore Tekniker' AND PersonType = 'S'")).toInt();
        QVERIFY(technician > 0);
        // "&Ansatte" / "ServicePersonell": the name the booking calendar shows him by, and his car
        // stock (the costs window draws the delivered products from it).
        QCOMPARE(main->mnuServicePersoner->text(), QStringLiteral("ServicePersonell"));
        writeOnPersonCard(main->mnuServicePersoner, technician, {{"NavnBB", "Navn BB:", "Tore"}, {"Lager", "Bil Lager", "23"}},
                          {MsgResult::No, MsgResult::Yes});
        // He has no orders that the new stock could be written to.
        QCOMPARE(ts->messages->texts(), (QStringList{"Ønsker du å endre gamle ikke fakturerte Oppdrag med det nye Lager Nummer?",
                                                     "Data er endret på: Person\r\nØnsker du å lagre?"}));
        if (QTest::currentTestFailed())
            return;

        // 4. A site of the customer, then "Nytt Oppdrag": the technician's cell on Thursday, the
        // site, the order tab.
        ts->messages->shown.clear();
        ts->messages->answers << MsgResult::Yes;
        clickTab(main->SSTab1, QStringLiteral("Anlegg / Oppdrag"));
        QCOMPARE(main->Label3[2]->text(), QStringLiteral("Anlegg"));
        QCOMPARE(main->Label3[1]->text(), QStringLiteral("Oppdrag på Anlegget"));
        QTest::mouseClick(main->AnleggGrid->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        xKeyClick(main->AnleggGrid, Qt::Key_Insert);
        QCOMPARE(ts->messages->texts(), QStringList{"Ønsker du å lage nytt Anlegg? "});
        const int site = used().scalar(QStringLiteral("SELECT max(ID) FROM Anlegg")).toInt();
        QVERIFY(site > 0);
        // The site card opens on the new site; the README closes it.
        QWidget* card = app().windows.find(WindowNames::frmAnlegg);
        QVERIFY(card);
        QVERIFY(QTest::qWaitForWindowExposed(card));
        QCOMPARE(card->windowTitle(), QStringLiteral("Anlegg"));
        card->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(main->isEnabled());
        QCOMPARE(main->Command8->text(), QStringLiteral("Nytt Oppdrag"));
        QTest::mouseClick(main->Command8, Qt::LeftButton);
        QPointer<NyttOppdrag> booking = qobject_cast<NyttOppdrag*>(app().windows.find(WindowNames::NyttOppdrag));
        QVERIFY(booking);
        QVERIFY(QTest::qWaitForWindowExposed(booking));
        QVERIFY2(booking->Tab1->isTabVisible(1), qPrintable(ts->messages->texts().join(" | ")));
        int technicianRow = -1;
        for (int r = 0; r < booking->BookeGrid->rowCount(); ++r)
            if (booking->BookeGrid->item(r, 0) && booking->BookeGrid->item(r, 0)->data(Qt::UserRole).toInt() == technician)
                technicianRow = r;
        QVERIFY2(technicianRow >= 0, "the technician is not in the booking grid");
        clickCell(booking->BookeGrid, technicianRow, 4);
        QCOMPARE(booking->LblPerson->property("Tag").toString(), QString::number(technician));
        const int siteItem = [&] {
            for (int i = 0; i < booking->Anlegg->count(); ++i)
                if (booking->Anlegg->item(i)->data(Qt::UserRole).toInt() == site)
                    return i;
            return -1;
        }();
        QVERIFY(siteItem >= 0);
        QCOMPARE(booking->Anlegg->item(siteItem)->text(), QStringLiteral("Nytt Anlegg"));
        clickItem(booking->Anlegg, siteItem);
        clickTab(booking->Tab1, QStringLiteral("Nytt Oppdrag"));
        NyttOppdragFane* tab = booking->Fane;
        QVERIFY2(booking->Tab1->currentWidget() == tab, qPrintable(ts->messages->texts().join(" | ")));
        // "::" beside "OppdragsType:", "Service" double-clicked; "Beskrivelse:".
        QCOMPARE(tab->VelgTyper->text(), QStringLiteral("::"));
        QTest::mouseClick(tab->VelgTyper, Qt::LeftButton);
        const int type = rowOf(tab->TypeList, QStringLiteral("Service"));
        QVERIFY(type >= 0);
        clickItem(tab->TypeList, type, true);
        QCOMPARE(caption(tab, QStringLiteral("lblLabels_0")), QStringLiteral("Beskrivelse:"));
        QTest::mouseClick(tab->txtFields0, Qt::LeftButton);
        xKeyClicks(tab->txtFields0, QStringLiteral("Bytte batteri i sentralen"));
        // The ERP customer: "Bj" searched, "Bjørnstad Eiendom AS" picked.
        QStringList names;
        QTimer::singleShot(0, this, [&names] {
            auto* picker = qobject_cast<frmAxaptaCust*>(QApplication::activeModalWidget());
            if (!picker)
                return;
            const int row = rowOf(picker->AxaptaGrid, 3, QStringLiteral("Bjørnstad Eiendom AS"));
            for (int r = 0; r < picker->AxaptaGrid->rowCount(); ++r)
                names << picker->AxaptaGrid->item(r, 3)->text();
            if (row < 0) {
                picker->close();
                return;
            }
            clickCell(picker->AxaptaGrid, row, 3);
            xKeyClick(picker->AxaptaGrid, Qt::Key_Return);
        });
        // The field at the top of "Faktura Stedet" says what it is for.
        QCOMPARE(tab->Frame4->title(), QStringLiteral("Faktura Stedet"));
        QCOMPARE(tab->Text4->placeholderText(), QStringLiteral("Søk Axapta kunde: navn og Enter"));
        QTest::mouseClick(tab->Text4, Qt::LeftButton);
        xKeyClicks(tab->Text4, QStringLiteral("Bj"));
        xKeyClick(tab->Text4, Qt::Key_Return);
        QVERIFY2(names.contains(QStringLiteral("Bjørnstad Eiendom AS")), qPrintable(names.join(" | ")));
        QCOMPARE(tab->txtFields18->text(), QStringLiteral("Bjørnstad Eiendom AS"));
        // The sales person, "Selger:".
        QCOMPARE(caption(tab, QStringLiteral("lblLabels_15")), QStringLiteral("Selger:"));
        QTest::mouseClick(tab->Selger, Qt::LeftButton);
        xKeyClicks(tab->Selger, QStringLiteral("AB"));
        xKeyClick(tab->Selger, Qt::Key_Return);
        QCOMPARE(tab->lblSelger->text(), QStringLiteral("AB"));
        QVERIFY(tab->Lagre->isEnabled());
        shot(QStringLiteral("4-booking-order-tab"));
        ts->messages->shown.clear();
        QTest::mouseClick(tab->Lagre, Qt::LeftButton);
        QCOMPARE(ts->messages->texts(), QStringList());
        const int order = used().scalar(QStringLiteral("SELECT max(ID) FROM Oppdrag")).toInt();
        QVERIFY(order > 0);
        QSqlQuery q = used().query(QStringLiteral("SELECT AnleggsID, AvtaltTeknikerID, Utføres, OppdragsType, AxaptaKunde, "
                                                "Selger FROM Oppdrag WHERE ID = ?"),
                                 {order});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), site);
        QCOMPARE(q.value(1).toInt(), technician);
        QCOMPARE(dbDateTime(q.value(2)).date(), QDate(2026, 12, 17));
        QCOMPARE(q.value(3).toString(), QStringLiteral("Service"));
        QCOMPARE(q.value(4).toInt(), 5001);
        QCOMPARE(q.value(5).toString(), QStringLiteral("AB"));
        q = QSqlQuery();
        booking->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(!booking);
        QTRY_VERIFY(main->isEnabled());

        // 5. The technician's window: "Kan Benytte Begge Moduler" ticked for himself, a new start,
        // "Tekniker" in "Velg Modul"; as a supervisor he chooses whose orders he sees.
        ts->messages->shown.clear();
        main->mnuSystem->trigger();
        system = qobject_cast<Rettigheter*>(app().windows.find(WindowNames::Rettigheter));
        QVERIFY(system);
        QVERIFY(QTest::qWaitForWindowExposed(system));
        clickTab(system->SSTab1, QStringLiteral("Rettigheter"));
        QCOMPARE(system->Personergrid->currentRow() >= 0
                     ? system->Personergrid->item(system->Personergrid->currentRow(), 0)->text()
                     : QString(),
                 QString::number(me));
        QCheckBox* both = box(system, QStringLiteral("Kan Benytte Begge Moduler"));
        QVERIFY(both);
        QCOMPARE(qobject_cast<QGroupBox*>(both->parentWidget())->title(), QStringLiteral("Brukeren"));
        QVERIFY(!both->isChecked());
        tick(both);
        QVERIFY(both->isChecked());
        shot(QStringLiteral("5-system-rights"));
        ts->messages->answers << MsgResult::Yes;
        xKeyClick(system, Qt::Key_Escape);
        QTRY_VERIFY(!system);
        QCOMPARE(ts->messages->texts(), QStringList{"Data er endret på: Person\r\nØnsker du å lagre?"});
        end();
        ts->messages->shown.clear();
        dialogs.clear();
        moduleButton = QStringLiteral("Command2");
        QPointer<frmTeknikker> technicianWindow = qobject_cast<frmTeknikker*>(startWindow());
        QVERIFY2(technicianWindow, qPrintable(ts->messages->texts().join(" | ") + " dialogs: " + dialogs.join(" ")));
        QCOMPARE(dialogs, (QStringList{"frmQuickConnect", "frmVelgModul"}));
        QCOMPARE(choiceTexts, (QStringList{"Velg Modul", "Tekniker"}));
        choiceTexts.clear();
        QVERIFY(QTest::qWaitForWindowExposed(technicianWindow));
        QCOMPARE(technicianWindow->windowTitle(), QStringLiteral("Vyra Tekniker: kari"));
        // None of the orders is booked on him.
        QCOMPARE(ts->messages->texts(), QStringList{"Ingen registrerte Servicer (Oppdrag)"});
        QCOMPARE(technicianWindow->SGrid->model()->rowCount(), 0);
        QMenu* whose = technicianWindow->mnuvelgteknikker;
        QCOMPARE(whose->title(), QStringLiteral("Velg Tekniker"));
        QVERIFY(whose->menuAction()->isVisible() && whose->isEnabled());
        QAction* tore = nullptr;
        for (QAction* a : whose->actions())
            if (a->text() == QStringLiteral("Tore Tekniker"))
                tore = a;
        QVERIFY(tore);
        tore->trigger();
        QCOMPARE(technicianWindow->windowTitle(), QStringLiteral("Vyra Tekniker: Tore Tekniker"));
        QCOMPARE(technicianWindow->SGrid->model()->rowCount(), 1);
        QCOMPARE(technicianWindow->SGrid->model()->index(0, 7).data().toString(), QStringLiteral("Service"));
        const QRect first = technicianWindow->SGrid->visualRect(technicianWindow->SGrid->model()->index(0, 7));
        QTest::mouseClick(technicianWindow->SGrid->viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(technicianWindow->AktivtOppdragID, order);
        QCOMPARE(technicianWindow->SSTab1->tabText(technicianWindow->SSTab1->currentIndex()), QStringLiteral("Oppdraget"));
        QCOMPARE(technicianWindow->Frame1->title(), QStringLiteral("Oppdrag nr: %1").arg(order));
        shot(QStringLiteral("5-technician-window"));
        QCOMPARE(ts->messages->texts(), QStringList{"Ingen registrerte Servicer (Oppdrag)"});
        // Closed, and started again in the office: "VYRA" in "Velg Modul".
        end();
        ts->messages->shown.clear();
        dialogs.clear();
        moduleButton = QStringLiteral("Command1");
        main = start();
        QVERIFY2(main, qPrintable(ts->messages->texts().join(" | ") + " dialogs: " + dialogs.join(" ")));
        main->onProgramEnd = [] {};
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QCOMPARE(dialogs, (QStringList{"frmQuickConnect", "frmVelgModul"}));
        QCOMPARE(choiceTexts, (QStringList{"Velg Modul", "VYRA"}));
        QCOMPARE(ts->messages->texts(), QStringList());
        clickTab(main->SSTab1, QStringLiteral("Anlegg / Oppdrag"));

        // 6. The work order from the site's list: a delivered product from "Kostnader", the day
        // done, "Godkjent", closed with saving.
        shot(QStringLiteral("4-main-window-orders"));
        const int orderRow = rowOf(main->ServiceGrid, 0, QString::number(order));
        QVERIFY2(orderRow >= 0, "the order is not in the site's list");
        clickCell(main->ServiceGrid, orderRow, 1, true);
        QPointer<frmOppdrag> work = qobject_cast<frmOppdrag*>(app().windows.find(WindowNames::frmOppdrag));
        QVERIFY(work);
        QVERIFY(QTest::qWaitForWindowExposed(work));
        clickTab(work->Tab1, QStringLiteral("Fakturering"));
        QCOMPARE(work->Command2->text(), QStringLiteral("Kostnader"));
        QVERIFY(work->Command2->isVisible());
        QTest::mouseClick(work->Command2, Qt::LeftButton);
        QPointer<frmKostnader> costs = qobject_cast<frmKostnader*>(app().windows.find(WindowNames::frmKostnader));
        QVERIFY2(costs, qPrintable(ts->messages->texts().join(" | ")));
        QCOMPARE(costs->Frame5->title(), QStringLiteral("Søk i BilLager nr: 23"));
        // It opens on "Tjenester": the item is a material.
        QVERIFY(costs->Option2->isChecked());
        QCOMPARE(costs->Option1->text(), QStringLiteral("Materiell"));
        QTest::mouseClick(costs->Option1, Qt::LeftButton, {}, QPoint(8, costs->Option1->height() / 2));
        QVERIFY(costs->Option1->isChecked());
        QTest::mouseClick(costs->Text5, Qt::LeftButton);
        xKeyClicks(costs->Text5, QStringLiteral("1200"));
        xKeyClick(costs->Text5, Qt::Key_Return);
        shot(QStringLiteral("5-costs"));
        const int item = rowOf(costs->VareGrid, 1, QStringLiteral("1200"));
        QVERIFY2(item >= 0, "the item is not found in the costs window");
        ts->messages->inputs << QStringLiteral("2");
        clickCell(costs->VareGrid, item, 1, true);
        QCOMPARE(ts->messages->prompts.constLast(), QStringLiteral("Angi Antall"));
        QCOMPARE(costs->Command2->text(), QStringLiteral("Lukk"));
        QTest::mouseClick(costs->Command2, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(!costs);
        QTRY_VERIFY(work->isEnabled());
        QCOMPARE(used().scalar(QStringLiteral("SELECT count(*) FROM ServiceMateriell WHERE OppdragsID = ? AND VareNr = '1200'"),
                             {order})
                     .toInt(),
                 1);
        // Tab "Oppdraget": "Utført:".
        clickTab(work->Tab1, QStringLiteral("Oppdraget"));
        auto* done = qobject_cast<QLineEdit*>(work->txtFields[4]);
        QVERIFY(done && done->isVisible());
        QCOMPARE(work->lblLabels[4]->text(), QStringLiteral("Utført:"));
        QTest::mouseClick(done, Qt::LeftButton);
        done->selectAll();
        // Done today: the order was planned for tomorrow, and a done date is never ahead of today.
        xKeyClicks(done, QStringLiteral("16.12.2026"));
        QVERIFY(work->ChkGodkjenne->isEnabled());
        QCOMPARE(work->ChkGodkjenne->text(), QStringLiteral("Godkjent"));
        tick(work->ChkGodkjenne);
        QVERIFY2(work->ChkGodkjenne->isChecked(), qPrintable(ts->messages->texts().join(" | ")));
        shot(QStringLiteral("5-work-order"));
        ts->messages->shown.clear();
        ts->messages->answers << MsgResult::Yes;
        work->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(!work);
        q = used().query(QStringLiteral("SELECT Godkjent, GodkjentAv, Utført FROM Oppdrag WHERE ID = ?"), {order});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toInt(), me);
        QCOMPARE(dbDateTime(q.value(2)).date(), QDate(2026, 12, 16));
        q = QSqlQuery();

        // "&Fakturering": the run writes the batch file with the order in the folder of step 3.
        QTimer previews;
        previews.setInterval(10);
        bool previewed = false;
        connect(&previews, &QTimer::timeout, this, [&previewed] {
            if (frmVisSide* v = frmVisSide::loaded(); v && v->isVisible()) {
                previewed = true;
                v->close();
            }
        });
        previews.start();
        main->mnuFakturering->trigger();
        QPointer<frmFakturering> invoicing =
            qobject_cast<frmFakturering*>(app().windows.find(WindowNames::frmFakturering));
        QVERIFY2(invoicing, qPrintable(ts->messages->texts().join(" | ")));
        QVERIFY2(rowOf(invoicing->FakGrid, 0, QString::number(order)) >= 0, "the order is not in the invoicing list");
        shot(QStringLiteral("5-invoicing"));
        ts->messages->shown.clear();
        ts->messages->answers << MsgResult::Yes;
        QCOMPARE(invoicing->Command2->text(), QStringLiteral("Fakturer"));
        QTest::mouseClick(invoicing->Command2, Qt::LeftButton);
        QCOMPARE(ts->messages->texts().value(0), QStringLiteral("Er det sikkert at det skal faktureres? "));
        // The batch report's print preview, closed as the README says.
        QTRY_VERIFY(previewed);
        const QStringList files = QDir(folder).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^VYRAFAK\\d+\\.txt$")).match(files.first()).hasMatch(),
                 qPrintable(files.first()));
        QFile batch(QDir(folder).filePath(files.first()));
        QVERIFY(batch.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = batch.readAll().split('\n');
        QVERIFY(lines.size() >= 2);
        const QList<QByteArray> head = lines.at(0).trimmed().split(';');
        QCOMPARE(head.value(0), QByteArray("H"));
        QCOMPARE(head.value(3), QByteArray(" 10020 "));  // the ERP's account number as it stands there
        QCOMPARE(head.value(4), QByteArray("16122026"));  // the done date
        QVERIFY2(head.contains(QByteArray::number(order)), lines.at(0).constData());
        QVERIFY2(lines.at(1).startsWith("L;") && lines.at(1).contains(";1200;Kabel 2x0,8;"), lines.at(1).constData());
        QCOMPARE(used().scalar(QStringLiteral("SELECT Fakturert FROM Oppdrag WHERE ID = ?"), {order}).toInt(), 1);
    }

    // The README's example for the firm's SQL Server, written as it stands there.
    void theReadmeOdbcExampleReadsBack()
    {
        const QString file = ts->dir.filePath(QStringLiteral("VYRA.ini"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[erp]\n"
                "engine=odbc\n"
                "server=\"DRIVER={FreeTDS};SERVER=sql01.firma.local;PORT=1433;DATABASE=RizoRadu;TDS_Version=7.4\"\n");
        f.close();
        const SettingsStore installation(file);
        QVERIFY(erpConfigured(installation));
        const DbParams p = erpParams(installation);
        QCOMPARE(p.engine, Engine::Odbc);
        QCOMPARE(p.database,
                 QStringLiteral("DRIVER={FreeTDS};SERVER=sql01.firma.local;PORT=1433;DATABASE=RizoRadu;TDS_Version=7.4"));
    }
};

int main(int argc, char** argv)
{
    // The environment must be the trial's before anything reads a settings path.
    prepareTrial();
    QApplication a(argc, argv);
    TstTrial t;
    QTEST_SET_MAIN_SOURCE_PATH
    const int r = QTest::qExec(&t, argc, argv);
    delete trialDir;
    return r;
}

#include "tst_trial.moc"
