/*
 * Opens a customer search window from a line edit, picks its last row by keys or mouse, and checks
 * that exactly one pick came of it. A test's data function calls addPickRows, and its body calls
 * expectOnePick, which types the search text and hands the field to pickWithEnter. That one only
 * queues steps at first; they act when run() is called, and their findings come back in a PickRun
 * for expectOnePick to compare.
 */
#include "support/AxaptaPicking.h"

#include "orders/frmAxaptaCust.h"
#include "support/ErpFixture.h"
#include "support/XKeys.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTest>

namespace vyra::test {

namespace {

// Counts the picker windows shown meanwhile.
struct ShownPickers : QObject {
    int count = 0;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Installed on the application, the filter sees the events of every widget, so a picker
        // that closes and is shown again counts twice.
        if (e->type() == QEvent::Show && qobject_cast<frmAxaptaCust*>(o))
            ++count;
        return false;
    }
};

frmAxaptaCust* openPicker()
{
    // Closed pickers can remain among the top-level widgets until they are deleted, hence the
    // visibility test.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<frmAxaptaCust*>(w); p && p->isVisible())
            return p;
    return nullptr;
}

}  // namespace

void addPickRows()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("way");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("picked");
    const QList<QPair<const char*, PickWay>> ways{{"Tab, Down, Enter", PickWay::TabDownEnter},
                                                   {"Down from the search text, Enter", PickWay::DownEnter},
                                                   {"click, Enter", PickWay::ClickEnter},
                                                   {"double-click", PickWay::DoubleClick}};
    for (const auto& [name, way] : ways) {
        // Every way ends on the last row, so with two matches the expected customer is the second
        // one listed. Four ways times two searches give eight rows.
        QTest::addRow("one match, %s", name) << QStringLiteral("bjø") << int(way) << 1 << int(erp::CustBjornstad);
        QTest::addRow("two matches, %s", name) << QStringLiteral("bj") << int(way) << 2 << int(erp::CustBjerke);
    }
}

PickRun pickWithEnter(QLineEdit* field, PickWay way)
{
    PickRun run;
    ShownPickers shown;
    qApp->installEventFilter(&shown);
    QWidget* window = field->window();
    // Focus takes effect only in an active window, so activation comes before setFocus.
    window->activateWindow();
    QApplication::setActiveWindow(window);
    field->setFocus();

    // Becomes null when the picker is deleted, so later steps find no grid instead of a dangling
    // pointer.
    QPointer<frmAxaptaCust> picker;
    const auto grid = [&picker] { return picker ? picker->AxaptaGrid : nullptr; };
    const auto lastRow = [&] {
        QTableWidget* g = grid();
        return g->visualRect(g->model()->index(g->rowCount() - 1, 3)).center();
    };
    DeskSteps steps;
    steps.key(Qt::Key_Return).then([&] {
        picker = openPicker();
        if (!picker)
            run.fault = QStringLiteral("no search window opened");
        else
            run.rows = picker->AxaptaGrid->rowCount();
    });
    // Guards each later step; it must be tested before grid() or lastRow() is used, as both need a
    // living picker with rows.
    const auto open = [&] { return picker && picker->isVisible() && run.rows > 0; };
    // Outside the switch: the steps run after it, and their lambdas hold it by reference.
    const auto atLast = [&] {
        QTableWidget* g = grid();
        return QApplication::focusWidget() == g && g->currentRow() == g->rowCount() - 1;
    };
    switch (way) {
    case PickWay::TabDownEnter:
        // Five Tabs are queued, each on the condition that the list still lacks the focus, so the
        // tab order may change a little without breaking the test.
        for (int i = 0; i < 5; ++i)
            steps.key(Qt::Key_Tab, [&] { return open() && QApplication::focusWidget() != grid(); });
        steps.then([&] {
            if (open() && QApplication::focusWidget() != grid())
                run.fault = QStringLiteral("Tab did not reach the list");
        });
        steps.key(Qt::Key_Down, open);
        steps.key(Qt::Key_Return, open);
        break;
    case PickWay::DownEnter: {
        // The picker opens with the focus in its search text; each Down goes a row further.
        steps.then([&] {
            if (open() && QApplication::focusWidget() != picker->Text1)
                run.fault = QStringLiteral("the search text did not have the focus");
        });
        // With two matches, atLast holds once the grid has the focus and its current row is 1; the
        // remaining Downs are then not wanted.
        for (int i = 0; i < 4; ++i)
            steps.key(Qt::Key_Down, [&] { return open() && !atLast(); });
        steps.then([&] {
            if (open() && !atLast())
                run.fault = QStringLiteral("Down from the search text did not reach the last row");
        });
        steps.key(Qt::Key_Return, open);
        break;
    }
    case PickWay::ClickEnter:
        steps.then([&] {
            if (open())
                QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, lastRow());
        });
        steps.key(Qt::Key_Return, open);
        break;
    case PickWay::DoubleClick:
        steps.then([&] {
            if (!open())
                return;
            QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, lastRow());
            QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, lastRow());
        });
        break;
    }
    // A search window left open (one the release opened again) is counted and closed.
    steps.then([&] {
        while (frmAxaptaCust* p = openPicker()) {
            ++run.leftOpen;
            p->close();
        }
    });
    // Replaces a fault noted by an earlier step.
    if (!steps.run())
        run.fault = QStringLiteral("the keys were not all delivered");
    qApp->removeEventFilter(&shown);
    run.pickersShown = shown.count;
    // Destroys pickers awaiting deleteLater now, so none lingers into the next data row.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return run;
}

void expectOnePick(QLineEdit* field, const std::function<QString()>& recordId)
{
    QFETCH(QString, search);
    QFETCH(int, way);
    QFETCH(int, rows);
    QFETCH(int, picked);
    xKeyClicks(field, search);
    const PickRun run = pickWithEnter(field, PickWay(way));
    // Checked first, because a fault explains the wrong counts that would follow. A failed check
    // returns from this function only, not from the calling test.
    QVERIFY2(run.fault.isEmpty(), qPrintable(run.fault));
    QCOMPARE(run.rows, rows);
    QCOMPARE(run.pickersShown, 1);
    QCOMPARE(run.leftOpen, 0);
    // Asked for only now, since the id is set by the pick.
    QCOMPARE(recordId(), QString::number(picked));
    QCOMPARE(field->text(), search);
}

}  // namespace vyra::test
