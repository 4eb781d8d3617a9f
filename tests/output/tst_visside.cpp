// The print preview window: placement and view, printing with the printed flags, saving as PDF,
// the CSV button, Esc, and the picture of a two-page printout for a person to look at.

#include "output/PreviewState.h"
#include "output/PrintRoutines.h"
#include "output/frmVisSide.h"
#include "core/Twips.h"
#include "support/Doubles.h"
#include "support/XKeys.h"

#include <QFrame>
#include <QPrinter>
#include <QProcess>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

namespace {

QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(20000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A two-page list, drawn into the preview as the reports draw.
frmVisSide* previewWithReport(int pages = 2)
{
    frmVisSide* v = frmVisSide::get();
    PreviewControl& d = *v->VSPrinter1;
    d.setOrientation(PageOrientation::Landscape);
    // Room for the column headings under the page head, as the reports make it.
    d.setMarginTop(1440 + 500);
    d.startDoc();
    d.setFont(PageFont{QStringLiteral("Arial"), 10});
    int row = 0;
    while (d.pageCount() < pages || d.currentY() + 2 * d.lineHeight() < d.pageHeight() - d.marginBottom()) {
        ++row;
        d.setCurrentX(1440);
        d.print(QString::number(row));
        d.setCurrentX(2200);
        d.print(FitTextToWidth(d, QStringLiteral("Bjørnstad & Sønner Alarmservice AS avdeling %1").arg(row), 3500));
        d.setCurrentX(6000);
        d.print(FitTextToWidth(d, QStringLiteral("Storgata %1, 0155 Oslo").arg(row), 3000));
        d.setCurrentX(9500);
        d.printLine(row % 3 == 0 ? QStringLiteral("Ja") : QStringLiteral("Nei"));
        if (row % 3 == 0) {
            d.setPenWidth(5);
            d.drawLine(1440, d.currentY(), d.pageWidth() - 1440, d.currentY());
        }
    }
    d.endDoc();
    for (int n = 1; n <= d.pageCount(); ++n) {
        d.startOverlay(n);
        d.setFont(PageFont{QStringLiteral("Arial"), 10, true});
        d.setCurrentY(1440 + 200);
        const QList<std::pair<int, QString>> headings{{1440, "Nr"}, {2200, "Navn"}, {6000, "Adresse"}, {9500, "Avtale"}};
        for (const auto& [x, text] : headings) {
            d.setCurrentX(x);
            d.print(text);
        }
        d.endOverlay();
    }
    d.setMarginTop(1440);
    v->Picture1 = QImage(120, 40, QImage::Format_RGB32);
    v->Picture1.fill(QColor(20, 60, 140));
    PrintHeadAndFoot(QStringLiteral("Kundeliste Østlandet"), 1, d.pageCount());
    return v;
}

}  // namespace

class TstVisSide : public QObject {
    Q_OBJECT

    std::unique_ptr<TestState> ts;

private slots:
    void init()
    {
        ts = std::make_unique<TestState>();
        app().login.AktivBrukerNavn = QStringLiteral("per hansen");
    }
    void cleanup()
    {
        delete frmVisSide::loaded();
        ts.reset();
    }

    void firstUseOpensMaximisedAtFullSize()
    {
        frmVisSide* v = frmVisSide::get();
        QCOMPARE(frmVisSide::get(), v);
        QCOMPARE(app().windows.find(WindowNames::frmVisSide), v);
        QCOMPARE(v->windowTitle(), QStringLiteral("Forhåndsvisning"));
        QCOMPARE(v->VSPrinter1->zoom(), 100.0);
        QCOMPARE(v->VSPrinter1->pageCount(), 0);
        QVERIFY(v->Picture1.isNull());
        QVERIFY(!v->csvVisible());
        QCOMPARE(v->CmdSkrivArbeid->toolTip(), QStringLiteral("Start Valgt Utskrift"));
        QCOMPARE(v->Command1->toolTip(), QStringLiteral("Lagre i Acrobat Reader format"));
        previewWithReport();
        v->showPreview();
        QVERIFY(QTest::qWaitForWindowExposed(v));
        QVERIFY(v->isMaximized());
    }

    void storedPlacementWithinTheScreenOnly()
    {
        SettingsStore& s = *app().settings;
        s.save("frmVisside", "State", "0");
        s.save("frmVisside", "Left", "-50");
        s.save("frmVisside", "Top", "1500");
        s.save("frmVisside", "Width", "9000000");
        s.save("frmVisside", "Height", "6000");
        s.save("frmVisside", "Zoom", "75,5");
        frmVisSide* v = frmVisSide::get();
        // -50 and a width beyond the screen are ignored: the design position and width stay.
        QCOMPARE(v->x(), 0);
        QCOMPARE(v->y(), twipsToPixels(1500));
        QCOMPARE(v->width(), twipsToPixels(7000));
        QCOMPARE(v->height(), twipsToPixels(6000));
        // Written with a decimal comma, the zoom keeps its whole part.
        QCOMPARE(v->VSPrinter1->zoom(), 75.0);
    }

    void closeSavesPlacementAndViewAndReleasesTheWindow()
    {
        SettingsStore& s = *app().settings;
        s.save("frmVisside", "State", "0");
        frmVisSide* v = previewWithReport();
        v->VSPrinter1->setZoom(150);
        v->showPreview();
        QVERIFY(QTest::qWaitForWindowExposed(v));
        v->move(twipsToPixels(600), twipsToPixels(900));
        v->resize(twipsToPixels(9000), twipsToPixels(6000));
        v->VSPrinter1->verticalScrollBar()->setValue(v->VSPrinter1->verticalScrollBar()->maximum() / 2);
        const int top = v->VSPrinter1->scrollTop();
        QVERIFY(top > 0);
        QPointer<frmVisSide> guard(v);
        // Esc on key release closes the window.
        xKeyClick(v, Qt::Key_Escape);
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(app().windows.find(WindowNames::frmVisSide), nullptr);
        QCOMPARE(s.get("frmVisside", "State"), QStringLiteral("0"));
        QCOMPARE(s.get("frmVisside", "Zoom"), QStringLiteral("150"));
        QCOMPARE(s.get("frmVisside", "ScrollTop"), QString::number(top));
        QCOMPARE(s.get("frmVisside", "Width"), QString::number(pixelsToTwips(twipsToPixels(9000))));
        // The next reference starts over with an empty document and logo, at the stored view.
        frmVisSide* again = frmVisSide::get();
        QVERIFY(again != nullptr);
        QCOMPARE(again->VSPrinter1->pageCount(), 0);
        QVERIFY(again->Picture1.isNull());
        QCOMPARE(again->VSPrinter1->zoom(), 150.0);
        QCOMPARE(again->width(), twipsToPixels(9000));
    }

    void printingMarksThePagesPrinted()
    {
        frmVisSide* v = previewWithReport(3);
        const int pages = v->VSPrinter1->pageCount();
        QCOMPARE(pages, 3);

        // Cancelled in the dialog: nothing printed, nothing marked.
        ts->printers->chooseAnswer = false;
        v->CmdSkrivArbeid->click();
        QCOMPARE(previewState().PagePrinted, QList<bool>(pages + 1, false));

        // Pages 2 to 3 chosen: only those are marked, and the file holds only those.
        ts->printers->chooseAnswer = true;
        ts->printers->onChoose = [](QPrinter* p) {
            p->setPrintRange(QPrinter::PageRange);
            p->setFromTo(2, 3);
        };
        v->CmdSkrivArbeid->click();
        QCOMPARE(previewState().PagePrinted, (QList<bool>{false, false, true, true}));
        const QString ranged = pdfText(ts->printers->files.last());
        QVERIFY(ranged.contains(QStringLiteral("Side 2 av 3")));
        QVERIFY(!ranged.contains(QStringLiteral("Side 1 av 3")));

        // All pages.
        ts->printers->onChoose = nullptr;
        v->CmdSkrivArbeid->click();
        QCOMPARE(previewState().PagePrinted, (QList<bool>{false, true, true, true}));
        const QString all = pdfText(ts->printers->files.last());
        QVERIFY(all.contains(QStringLiteral("Kundeliste Østlandet")));
        QVERIFY(all.contains(QStringLiteral("Side 3 av 3")));
        QVERIFY(ts->messages->shown.isEmpty());

        // A printer that cannot start: "Feil nr: " and the flags stay cleared.
        ts->printers->onChoose = [](QPrinter* p) { p->setOutputFileName(QStringLiteral("/proc/vyra/nei.pdf")); };
        v->CmdSkrivArbeid->click();
        QCOMPARE(ts->messages->texts(), QStringList{QStringLiteral("Feil nr: 482")});
        QCOMPARE(previewState().PagePrinted, QList<bool>(pages + 1, false));
        QCOMPARE(frmVisSide::loaded(), v);
    }

    void savingAsPdf()
    {
        frmVisSide* v = previewWithReport();
        // Cancelled: nothing written, nothing said.
        v->Command1->click();
        QCOMPARE(ts->files->captions, QStringList{QStringLiteral("Lagre som:")});
        QVERIFY(ts->messages->shown.isEmpty());

        const QString pdf = QDir(ts->dir.path()).filePath(QStringLiteral("rapport.pdf"));
        ts->files->answers.enqueue(pdf);
        v->Command1->click();
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("Kundeliste Østlandet")));
        QVERIFY(text.contains(QStringLiteral("Side 2 av 2")));
        QVERIFY(text.contains(QStringLiteral("Per Hansen")));

        ts->files->answers.enqueue(QStringLiteral("/proc/vyra/mappe/ut.pdf"));
        v->Command1->click();
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Lagring av ut.pdf feilet!"));
        QCOMPARE(ts->messages->shown.last().icon, MsgIcon::Critical);
    }

    // The name as typed in the save dialog, and the file written. CSV without rows fails, and its
    // message names the file it would have written.
    void savedNameGetsTheExtension_data()
    {
        QTest::addColumn<bool>("csv");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("bare pdf") << false << "rapport" << "rapport.pdf";
        QTest::newRow("pdf in capitals") << false << "rapport.PDF" << "rapport.PDF";
        QTest::newRow("trailing dot") << false << "rapport." << "rapport.pdf";
        QTest::newRow("other extension") << false << "rapport.pdf.txt" << "rapport.pdf.txt.pdf";
        QTest::newRow("dotted name") << false << "uke 12.05" << "uke 12.05.pdf";
        QTest::newRow("extension on the folder") << false << "ut.pdf/rapport" << "ut.pdf/rapport.pdf";
        QTest::newRow("bare csv") << true << "liste" << "liste.csv";
        QTest::newRow("csv in mixed case") << true << "liste.Csv" << "liste.Csv";
    }

    void savedNameGetsTheExtension()
    {
        QFETCH(bool, csv);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        frmVisSide* v = previewWithReport(1);
        QDir(ts->dir.path()).mkpath(QStringLiteral("ut.pdf"));
        const QDir dir(ts->dir.path());
        ts->files->answers.enqueue(dir.filePath(typed));
        if (csv) {
            v->ShowExcel(false);
            v->Command2->click();
            QCOMPARE(ts->messages->texts(),
                     QStringList{QStringLiteral("Lagring av %1 feilet!").arg(QFileInfo(written).fileName())});
        } else {
            v->Command1->click();
            QCOMPARE(ts->messages->texts(), QStringList{});
            QVERIFY(pdfText(dir.filePath(written)).contains(QStringLiteral("Kundeliste Østlandet")));
            if (written != typed)
                QVERIFY(!QFileInfo::exists(dir.filePath(typed)));
        }
    }

    void saveDialogOpensInTheLastFolder()
    {
        frmVisSide* v = previewWithReport(1);
        v->ShowExcel(false);
        // A fresh home, without a documents folder.
        QTemporaryDir home;
        const QByteArray homeBefore = qgetenv("HOME"), configBefore = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qunsetenv("XDG_CONFIG_HOME");
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", homeBefore);
            if (configBefore.isEmpty())
                qunsetenv("XDG_CONFIG_HOME");
            else
                qputenv("XDG_CONFIG_HOME", configBefore);
        });
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(!QFileInfo::exists(documents));
        const QDir dir(ts->dir.path());
        dir.mkpath(QStringLiteral("a"));
        dir.mkpath(QStringLiteral("b"));
        // No documents folder: the home folder, not a name in it.
        v->Command1->click();
        QCOMPARE(ts->files->dirs, QStringList{home.path()});
        // The first time with one: the documents folder; a cancelled dialog keeps no folder.
        QVERIFY(QDir().mkpath(documents));
        ts->files->dirs.clear();
        v->Command1->click();
        v->Command1->click();
        ts->files->answers << dir.filePath(QStringLiteral("a/rapport"));
        v->Command1->click();
        // The CSV dialog shares the folder, and choosing it there moves it for both.
        ts->files->answers << dir.filePath(QStringLiteral("b/liste"));
        v->Command2->click();
        v->Command1->click();
        QCOMPARE(ts->files->dirs, (QStringList{documents, documents, documents, dir.filePath(QStringLiteral("a")),
                                               dir.filePath(QStringLiteral("b"))}));
        QCOMPARE(app().settings->get(QStringLiteral("frmVisside"), QStringLiteral("SaveFolder")),
                 dir.filePath(QStringLiteral("b")));
        // A folder that is gone since: the documents folder again.
        QVERIFY(QDir(dir.filePath(QStringLiteral("b"))).removeRecursively());
        v->Command2->click();
        QCOMPARE(ts->files->dirs.last(), documents);
    }

    // The dialog asked about the name as typed; the name with the extension added is asked about here.
    void replacingAFileTheExtensionNamed()
    {
        frmVisSide* v = previewWithReport(1);
        const QDir dir(ts->dir.path());
        const QString pdf = dir.filePath(QStringLiteral("rapport.pdf"));
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("gammel");
        old.close();
        auto content = [&] {
            QFile f(pdf);
            return f.open(QIODevice::ReadOnly) ? f.read(6) : QByteArray();
        };
        const QString question = QStringLiteral("rapport.pdf finnes allerede.\nVil du erstatte den?");

        // No: the dialog opens again; cancelled there, the file stays.
        ts->files->answers << dir.filePath(QStringLiteral("rapport"));
        ts->messages->answers << MsgResult::No;
        v->Command1->click();
        QCOMPARE(ts->files->captions.size(), 2);
        QCOMPARE(ts->messages->texts(), QStringList{question});
        const MessageRequest asked = ts->messages->shown[0];
        QCOMPARE(asked.buttons, MsgButtons::YesNo);
        QCOMPARE(asked.icon, MsgIcon::Warning);
        QCOMPARE(asked.defaultButton.value_or(MsgResult::Yes), MsgResult::No);
        QCOMPARE(content(), QByteArray("gammel"));

        // Typed in full: the dialog asked already.
        ts->messages->shown.clear();
        ts->files->answers << pdf;
        v->Command1->click();
        QCOMPARE(ts->messages->texts(), QStringList{});
        QCOMPARE(content(), QByteArray("%PDF-1"));

        // Yes: replaced.
        QVERIFY(QFile::remove(pdf));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("gammel");
        old.close();
        ts->files->answers << dir.filePath(QStringLiteral("rapport"));
        ts->messages->answers << MsgResult::Yes;
        v->Command1->click();
        QCOMPARE(ts->messages->texts(), QStringList{question});
        QCOMPARE(content(), QByteArray("%PDF-1"));
    }

    void csvButtonOnlyAfterShowExcel()
    {
        frmVisSide* v = previewWithReport();
        v->resize(800, 600);
        QVERIFY(!v->csvVisible());
        v->ShowExcel(true);
        QVERIFY(v->csvVisible());
        QCOMPARE(v->Frame1->property("Tag").toString(), QStringLiteral("Dao"));
        QCOMPARE(v->Frame1->geometry().right(), v->VSPrinter1->geometry().right());
        v->ShowExcel(false);
        QCOMPARE(v->Frame1->property("Tag").toString(), QString());
        // Cancelled save dialog: nothing written.
        v->Command2->click();
        QVERIFY(ts->messages->shown.isEmpty());
        // No rows handed over: the export says it failed.
        const QString csv = QDir(ts->dir.path()).filePath(QStringLiteral("ut.csv"));
        ts->files->answers.enqueue(csv);
        v->Command2->click();
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Lagring av ut.csv feilet!"));
        QVERIFY(!QFile::exists(csv));
    }

    void activationClearsThePrintedFlags()
    {
        frmVisSide* v = previewWithReport();
        previewState().PagePrinted = {false, true, true};
        QWidget other;
        other.show();
        v->showPreview();
        QVERIFY(QTest::qWaitForWindowActive(v));
        QCOMPARE(previewState().PagePrinted, (QList<bool>{false, false, false}));
        v->CmdSkrivArbeid->click();
        QCOMPARE(previewState().PagePrinted, (QList<bool>{false, true, true}));
    }

    // A click reaches the window ahead of its activation when the window manager's focus comes
    // late (the window shown inactive, a busy desk): that activation is no coming back to it.
    void printBeforeTheActivationIsKept_data()
    {
        QTest::addColumn<bool>("awayAndBack");  // then to another window of the program and back
        QTest::addColumn<QList<bool>>("flags");
        QTest::newRow("activation after the print") << false << QList<bool>{false, true, true};
        QTest::newRow("then away and back") << true << QList<bool>{false, false, false};
    }

    void printBeforeTheActivationIsKept()
    {
        QFETCH(bool, awayAndBack);
        QFETCH(QList<bool>, flags);
        frmVisSide* v = previewWithReport();
        v->show();
        QVERIFY(QTest::qWaitForWindowExposed(v));
        // The user is in another window and clicks the preview's print: the click comes first.
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());
        QVERIFY(!v->isActiveWindow());
        v->CmdSkrivArbeid->click();
        QCOMPARE(previewState().PagePrinted, (QList<bool>{false, true, true}));
        v->activateWindow();
        QTRY_VERIFY(v->isActiveWindow());
        if (awayAndBack) {
            other.activateWindow();
            QTRY_VERIFY(other.isActiveWindow());
            v->activateWindow();
            QTRY_VERIFY(v->isActiveWindow());
        }
        QCOMPARE(previewState().PagePrinted, flags);
    }

    void modalShowReturnsWhenClosedWithTheFlagsOfItsPrint()
    {
        frmVisSide* v = previewWithReport();
        QWidget owner;
        owner.show();
        QPointer<frmVisSide> guard(v);
        bool wasModal = false;
        // The user acts once the window is on the screen.
        QTimer onScreen;
        onScreen.setInterval(10);
        connect(&onScreen, &QTimer::timeout, v, [&] {
            if (!v->isVisible())
                return;
            onScreen.stop();
            wasModal = v->isModal() && v->isVisible();
            // The user prints once the window is active in front of its owner.
            QVERIFY(QTest::qWaitForWindowActive(v));
            v->CmdSkrivArbeid->click();
            xKeyClick(v, Qt::Key_Escape);
        });
        onScreen.start();
        v->showModal(&owner);
        QVERIFY(wasModal);
        QVERIFY(guard.isNull());
        // The caller reads what was printed after the window has gone.
        QCOMPARE(previewState().PagePrinted, (QList<bool>{false, true, true}));
    }

    void screenshotOfTwoPages()
    {
        app().settings->save("frmVisside", "State", "0");
        frmVisSide* v = previewWithReport();
        v->resize(1000, 1400);
        v->VSPrinter1->setZoom(60);
        v->showPreview();
        QVERIFY(QTest::qWaitForWindowExposed(v));
        const QString png = QDir(testOutputDir()).filePath(QStringLiteral("frmVisSide-two-pages.png"));
        QVERIFY(v->grab().save(png));
        QVERIFY(QFileInfo(png).size() > 10000);
    }
};

QTEST_MAIN(TstVisSide)
#include "tst_visside.moc"
