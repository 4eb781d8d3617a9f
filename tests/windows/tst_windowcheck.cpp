// Every window of the program as a user reads it on this machine's fonts: each window the program
// registers, and the dialogs it builds on its own, opened on the offscreen platform at the program
// font and walked tab by tab with the generic window check (support/WindowCheck.h).
//
// A window that needs a mode to open gets it from kModes, one line per window; every other
// registered window opens without one.

#include "../customers/KundeSeed.h"

#include "app/ProgramWindows.h"
#include "core/AppState.h"
#include "core/Connections.h"
#include "core/Twips.h"
#include "core/Wait.h"
#include "core/frmLogin.h"
#include "core/frmQuickConnect.h"
#include "core/frmVelgModul.h"
#include "core/frmWizard.h"
#include "customers/FinnRecord.h"
#include "customers/frmKunde.h"
#include "output/frmVisSide.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/WindowCheck.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

using namespace vyra;
using namespace vyra::test;

namespace {

// The mode a registered window opens in, by its registered name (lower case).
const QHash<QString, QString> kModes{
    {QStringLiteral("frmkunde"), QString()},
};

// init() sets each of these to true on the login before a row runs, so the windows are checked as
// a user holding all the listed rights sees them.
const QStringList kAlleRettigheter{
    "Supervisor",     "KanseKunde",       "KanEndreKunde",    "Kanseperson",     "KanseAnlegg",
    "KanEndreAnlegg", "KanseService",     "KanEndreService",  "KanseVaktliste",  "KanseInstallatør",
    "KanseLeveranse", "KanEndreLeveranse", "KanEndreVerdiliste", "KanSedok",     "KanEndredok",
    "KanGodkjenne",   "kanfakturere"};

// Each finding on a line of its own (a failure message is cut short), then the verdict.
QByteArray report(const QStringList& findings)
{
    // An empty list prints nothing here, so building the message for a check that passed does no
    // harm.
    for (const QString& f : findings)
        qWarning().noquote() << f;
    return QStringLiteral("%1 finding(s), listed above").arg(findings.size()).toUtf8();
}

// Waiting for exposure lets the window be laid out before it is measured; false means that it was
// not exposed before the wait timed out.
bool shown(QWidget* w)
{
    w->show();
    return QTest::qWaitForWindowExposed(w);
}

}  // namespace

// One program database serves the whole run, while the application state, connection, seeded
// customers and login are set up anew for each data row. Registered windows are opened through the
// registry and the dialogs are built directly, but both end in checkWindow, whose empty list of
// findings is the pass.
class TstWindowCheck : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramDatabase> m_db;
    std::unique_ptr<TestState> ts;
    KundeSeed s;

    // The search window as F3 in the customer name shows it, checked while it is open.
    QStringList checkFinnRecord()
    {
        frmKunde main;
        if (!main.Form_Load() || !shown(&main))
            return {QStringLiteral("FinnRecord: the customer window did not open")};
        auto* navn = qobject_cast<QLineEdit*>(main.txtFields[2]);
        navn->setFocus();
        navn->clear();
        // The list starts out as a failure and is replaced only once the search window is exposed.
        // A window that never appears is therefore reported, while one without findings leaves an
        // empty list.
        QStringList findings{QStringLiteral("FinnRecord: the search window did not open")};
        // Queued before the key press because a modal search window keeps keyClick inside its own
        // event loop, where this timer can still fire. Set after the press, it would start only
        // when the window had closed.
        QTimer::singleShot(0, this, [&] {
            FinnRecord* f = main.finnRecord();
            if (f && QTest::qWaitForWindowExposed(f))
                findings = checkWindow(f, QStringLiteral("FinnRecord"));
            // Escape is sent even if the exposure wait failed, so that an open search window does
            // not hold up the key press below.
            if (f)
                QTest::keyClick(f->DbGrid1, Qt::Key_Escape);
        });
        QTest::keyClick(navn, Qt::Key_F3);
        return findings;
    }

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<ProgramDatabase>();
        // A failure here makes QtTest skip the test functions, so a broken schema shows up once
        // and not as an error in every window.
        QVERIFY2(m_db->schemaError().isEmpty(), qPrintable(m_db->schemaError()));
        qInfo().noquote() << QStringLiteral("Program font %1 %2 pt, windows in %3 %4 pt; twip scale %5")
                                 .arg(QApplication::font().family())
                                 .arg(QApplication::font().pointSizeF())
                                 .arg(QFontInfo(windowFont()).family())
                                 .arg(windowFont().pointSizeF())
                                 .arg(twipScale(), 0, 'f', 3);
    }

    // Runs before every data row. The order matters: the connection must be open before the
    // customers are seeded, and the login takes its log ID from that seed.
    void init()
    {
        ts = std::make_unique<TestState>();
        registerProgramWindows(app().windows);
        app().DbConnection = m_db->connect();
        QVERIFY(app().DbConnection);
        s = seedKunder(app().db());
        app().login.AktivBrukerNavn = QStringLiteral("Ola Tester");
        app().login.BrukerloggID = s.brukerlogg;
        for (const QString& r : kAlleRettigheter)
            app().login.setRight(r, true);
    }

    void cleanup()
    {
        ts.reset();
    }

    void registeredWindows_data()
    {
        QTest::addColumn<QString>("name");
        // QtTest calls a _data function before init() has run for its first row, so the names come
        // from a registry of its own and not from the one in app().
        WindowRegistry registry;
        registerProgramWindows(registry);
        for (const QString& name : registry.names())
            QTest::newRow(qPrintable(name)) << name;
    }

    void registeredWindows()
    {
        QFETCH(QString, name);
        // value() gives a null string for a name that kModes does not hold, which opens the window
        // without a mode.
        QWidget* w = app().windows.open(name, kModes.value(name));
        QVERIFY2(w, qPrintable(name + QStringLiteral(" did not open")));
        // Deletes the window when the slot returns, also when a check below returns early, and so
        // before cleanup() drops the state it was opened under.
        const std::unique_ptr<QWidget> owned(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QStringList findings = checkWindow(w, w->objectName().isEmpty() ? name : w->objectName());
        QVERIFY2(findings.isEmpty(), report(findings).constData());
    }

    // Not maximized: the customer window at the size it was drawn, where its tab pages are smallest.
    void customerWindowAtItsDesignSize()
    {
        // The stored values must be in place before the window opens, as its size is compared with
        // them below. They are in twips: at 15 twips to the pixel, 15240 by 10335 would be 1016 by
        // 689 pixels.
        app().settings->save(QStringLiteral("frmKunde"), QStringLiteral("State"), QStringLiteral("0"));
        app().settings->save(QStringLiteral("frmKunde"), QStringLiteral("Width"), QStringLiteral("15240"));
        app().settings->save(QStringLiteral("frmKunde"), QStringLiteral("Heigth"), QStringLiteral("10335"));
        QWidget* w = app().windows.open(QStringLiteral("frmKunde"));
        QVERIFY(w);
        const std::unique_ptr<QWidget> owned(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->size(), QSize(twipsToPixels(15240), twipsToPixels(10335)));
        const QStringList findings = checkWindow(w, QStringLiteral("frmKunde-design-size"));
        QVERIFY2(findings.isEmpty(), report(findings).constData());
    }

    void programDialogs_data()
    {
        QTest::addColumn<QString>("name");
        // Each name needs a branch in programDialogs(); one without a branch leaves the window
        // pointer null and fails there.
        for (const char* name : {"FinnRecord", "frmVisSide", "frmWizard", "frmQuickConnect", "frmLogin",
                                 "frmVelgModul", "Wait", "frmPassord"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void programDialogs()
    {
        QFETCH(QString, name);
        QStringList findings;
        if (name == QLatin1String("FinnRecord")) {
            findings = checkFinnRecord();
        } else if (name == QLatin1String("Wait")) {
            Wait::Msg(QStringLiteral("Oppgraderer databasen til versjon 1.48.0, vennligst vent..."));
            QVERIFY(Wait::current() && QTest::qWaitForWindowExposed(Wait::current()));
            findings = checkWindow(Wait::current(), name);
            // The message is taken down before the findings are judged at the end, so a finding
            // does not leave it standing for the next row.
            Wait::RemoveMessage();
        } else {
            std::unique_ptr<QWidget> w;
            if (name == QLatin1String("frmVisSide")) {
                frmVisSide::get()->ShowExcel(false);
                // The unique_ptr takes over the instance that get() returns, so this window is
                // deleted at the end of the block like the dialogs made here.
                w.reset(frmVisSide::get());
            } else if (name == QLatin1String("frmWizard")) {
                w = std::make_unique<frmWizard>();
            } else if (name == QLatin1String("frmQuickConnect")) {
                w = std::make_unique<frmQuickConnect>();
            } else if (name == QLatin1String("frmLogin")) {
                w = std::make_unique<frmLogin>();
            } else if (name == QLatin1String("frmVelgModul")) {
                w = std::make_unique<frmVelgModul>();
            } else if (name == QLatin1String("frmPassord")) {
                ConnectionSettings c;
                c.UserName = QStringLiteral("kontor");
                c.Server = QStringLiteral("db.alarmservice.local");
                w = passwordDialog(c);
            }
            // The null test comes first, so shown() never gets a missing window.
            QVERIFY(w && shown(w.get()));
            findings = checkWindow(w.get(), name);
        }
        QVERIFY2(findings.isEmpty(), report(findings).constData());
    }
};

// The screen size has to be set before QApplication is constructed, because the constructor loads
// the platform plugin and its screens.
int main(int argc, char** argv)
{
    // A desk-sized screen: the main windows open maximized.
    useOffscreenScreen(QSize(1920, 1080));
    QApplication a(argc, argv);
    TstWindowCheck t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_windowcheck.moc"
