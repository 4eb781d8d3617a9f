// The work-order print offsets in the booking window: "Settings" opens the frame over the window
// with the offsets in force, "Lagre" reads the boxes as whole millimetres and stores what was typed,
// "Exit" changes nothing, and the main window's next load reads the stored text back.

#include "booking/NyttOppdrag.h"
#include "core/AppState.h"
#include "core/db/Db.h"
#include "customers/FinnRecord.h"
#include "customers/frmKunde.h"
#include "output/WorkOrderOffset.h"
#include "support/KundeSeed.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"
#include "support/WindowCheck.h"
#include "support/XKeys.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QApplication>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

class TstOrdreOffset : public QObject, public ProgramFixture {
    Q_OBJECT

    NyttOppdrag* apne()
    {
        auto* w = qobject_cast<NyttOppdrag*>(app().windows.open(WindowNames::NyttOppdrag, QStringLiteral("BOK")));
        if (w)
            (void)QTest::qWaitForWindowExposed(w);
        return w;
    }

    QString lagret(const QString& key) const
    {
        return app().settings->contains(QStringLiteral("ArbeidsOrdre"), key)
                   ? app().settings->get(QStringLiteral("ArbeidsOrdre"), key)
                   : QStringLiteral("(ingen)");
    }

private slots:
    void init()
    {
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        seedKunder(app().db());
        for (const QString& r : kAlleRettigheter)
            app().login.setRight(r, true);
        registerNyttOppdrag(app().windows);
    }

    void cleanup()
    {
        if (QWidget* w = app().windows.find(WindowNames::NyttOppdrag))
            delete w;
        endProgramDb();
    }

    void settingsShowsTheOffsetsAndExitChangesNothing()
    {
        // The customer window the booking window makes reads them from the settings.
        app().settings->save(QStringLiteral("ArbeidsOrdre"), QStringLiteral("Left"), QStringLiteral("5"));
        app().settings->save(QStringLiteral("ArbeidsOrdre"), QStringLiteral("Top"), QStringLiteral("-3"));
        NyttOppdrag* w = apne();
        QVERIFY(w);
        QVERIFY(!w->Frame3->isVisible());
        QCOMPARE(w->Command1->text(), QStringLiteral("Settings"));
        QCOMPARE(w->Frame3->title(), QStringLiteral("Offset for Arbeidsordre"));
        QVERIFY(w->Frame3->font().bold());
        QCOMPARE(w->Frame3->font().pointSizeF(), 9.75);
        QCOMPARE(w->Command2->text(), QStringLiteral("Lagre"));
        QCOMPARE(w->Command3->text(), QStringLiteral("Exit"));

        w->Command1->click();
        QVERIFY(w->Frame3->isVisible());
        QVERIFY(!w->Tab1->isEnabled());
        QCOMPARE(w->Text3->text(), QStringLiteral("5"));
        QCOMPARE(w->Text1->text(), QStringLiteral("-3"));
        // Over the window and readable as the user sees it.
        const QStringList funn = checkWindow(w, QStringLiteral("NyttOppdrag med Frame3"));
        QVERIFY2(funn.isEmpty(), qPrintable(funn.join(QLatin1Char('\n'))));

        w->Text3->setText(QStringLiteral("40"));
        w->Command3->click();
        QVERIFY(!w->Frame3->isVisible());
        QVERIFY(w->Tab1->isEnabled());
        QCOMPARE(workOrderOffset().X, 5);
        QCOMPARE(lagret(QStringLiteral("Left")), QStringLiteral("5"));
        QVERIFY(ts->messages->shown.isEmpty());

        // The smallest the window gets: the frame moves in to stay whole.
        w->resize(w->minimumSize());
        w->Command1->click();
        QVERIFY(w->rect().contains(w->Frame3->geometry()));
    }

    // Opened, the frame has the keyboard: the offsets are typed and saved without the mouse, and
    // the focus goes back to "Settings".
    void offsetsTypedWithTheKeys()
    {
        NyttOppdrag* w = apne();
        QVERIFY(w);
        QApplication::setActiveWindow(w);
        w->Command1->setFocus();
        DeskSteps keys;
        keys.key(Qt::Key_Space).key(Qt::Key_1).key(Qt::Key_2).key(Qt::Key_Tab).key(Qt::Key_7);
        keys.key(Qt::Key_Tab).key(Qt::Key_Tab).key(Qt::Key_Space);
        QVERIFY(keys.run());
        QVERIFY(!w->Frame3->isVisible());
        QCOMPARE(workOrderOffset().X, 12);
        QCOMPARE(workOrderOffset().Y, 7);
        QCOMPARE(lagret(QStringLiteral("Left")), QStringLiteral("12"));
        QCOMPARE(lagret(QStringLiteral("Top")), QStringLiteral("7"));
        QCOMPARE(QApplication::focusWidget(), w->Command1);
    }

    void lagreReadsWholeMillimetres_data()
    {
        QTest::addColumn<QString>("tekst");
        QTest::addColumn<int>("verdi");
        QTest::addColumn<QString>("lagres");  // the stored text, "(ingen)" when untouched
        QTest::newRow("whole") << "7" << 7 << "7";
        QTest::newRow("a half to even, down") << "2.5" << 2 << "2.5";
        QTest::newRow("a half to even, up") << "3.5" << 4 << "3.5";
        QTest::newRow("negative half") << "-2.5" << -2 << "-2.5";
        QTest::newRow("negative") << "-4" << -4 << "-4";
        QTest::newRow("number then letters") << "12mm" << 12 << "12";
        QTest::newRow("blanks and sign first") << "  +7.25 x" << 7 << "7.25";
        QTest::newRow("letters only") << "mm" << 0 << "0";
        QTest::newRow("decimal comma stops the number") << "4,6" << 4 << "4";
        QTest::newRow("past the range of an int") << "99999999999" << 2147483647 << "99999999999";
        QTest::newRow("emptied") << "" << 0 << "(ingen)";
    }

    void lagreReadsWholeMillimetres()
    {
        QFETCH(QString, tekst);
        QFETCH(int, verdi);
        QFETCH(QString, lagres);
        // Top is kept from an earlier run; Left was never stored.
        app().settings->save(QStringLiteral("ArbeidsOrdre"), QStringLiteral("Top"), QStringLiteral("9"));
        workOrderOffset().X = 1;
        workOrderOffset().Y = 9;
        NyttOppdrag* w = apne();
        QVERIFY(w);
        w->Command1->click();
        w->Text3->setText(tekst);
        w->Text1->setText(tekst);
        w->Command2->click();
        QVERIFY(!w->Frame3->isVisible());
        QVERIFY(w->Tab1->isEnabled());
        QCOMPARE(workOrderOffset().X, verdi);
        QCOMPARE(workOrderOffset().Y, verdi);
        QCOMPARE(lagret(QStringLiteral("Left")), lagres);
        QCOMPARE(lagret(QStringLiteral("Top")), tekst.isEmpty() ? QStringLiteral("9") : lagres);
        QVERIFY(ts->messages->shown.isEmpty());
    }

    // What "Lagre" stores, the main window's next load reads back as whole millimetres.
    void nextStartReadsTheStoredOffsets()
    {
        NyttOppdrag* w = apne();
        QVERIFY(w);
        w->Command1->click();
        w->Text3->setText(QStringLiteral("2.5"));
        w->Text1->setText(QStringLiteral("-3.5"));
        w->Command2->click();
        delete w;
        workOrderOffset().X = 77;
        workOrderOffset().Y = 77;
        frmKunde kunde;
        kunde.onProgramEnd = [] {};
        QVERIFY(kunde.load());
        QCOMPARE(workOrderOffset().X, 2);
        QCOMPARE(workOrderOffset().Y, -4);

        // Nothing stored: 0.
        app().settings->remove(QStringLiteral("ArbeidsOrdre"), QStringLiteral("Left"));
        frmKunde igjen;
        igjen.onProgramEnd = [] {};
        QVERIFY(igjen.load());
        QCOMPARE(workOrderOffset().X, 0);
    }
};

QTEST_MAIN(TstOrdreOffset)
#include "tst_ordreoffset.moc"
