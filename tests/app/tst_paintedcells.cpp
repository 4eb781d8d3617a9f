// Every list of every registered window shows what its model holds: each cell the view paints, as
// its delegate hands the cell to the style to draw, carries the model's text for it. A firm's data
// has rows whose texts are NULL before rows of numbers, dates and texts; a list that passed the
// last cell's NULL on to the next drew nothing in cells whose value the model still gave.

#include "core/db/Db.h"
#include "support/KundeSeed.h"

#include "app/ProgramWindows.h"
#include "core/AppState.h"
#include "core/NorwegianLocale.h"
#include "customers/frmKunde.h"
#include "orders/frmOppdrag.h"
#include "support/Doubles.h"
#include "support/ErpFixture.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"
#include "support/WindowCheck.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QProxyStyle>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

Q_DECLARE_METATYPE(vyra::WindowName)

namespace {

// The program's style, noting each cell a view draws with the text its delegate put in the cell's
// style option, in the order drawn.
class CellRecorder : public QProxyStyle {
public:
    struct Cell {
        QPersistentModelIndex index;
        QString text;
        QLocale locale;
    };
    mutable QList<Cell> drawn;

    CellRecorder() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_ItemViewItem)
            if (const auto* cell = qstyleoption_cast<const QStyleOptionViewItem*>(option))
                drawn << Cell{cell->index, cell->features & QStyleOptionViewItem::HasDisplay ? cell->text : QString(),
                              cell->locale};
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// The text the model gives for the cell, as the view's delegate would write it.
QString modelText(const QAbstractItemView* view, const QModelIndex& index, const QLocale& locale)
{
    const QVariant v = index.data(Qt::DisplayRole);
    if (!v.isValid() || v.isNull())
        return {};
    if (const auto* d = qobject_cast<const QStyledItemDelegate*>(view->itemDelegateForIndex(index)))
        return d->displayText(v, locale);
    return v.toString();
}

// The view on the page of its window that shows it: each tab and stacked page it lies on chosen.
void bringIntoView(QAbstractItemView* view)
{
    for (QWidget* page = view; page && !page->isWindow(); page = page->parentWidget()) {
        QWidget* holder = page->parentWidget();
        if (auto* pages = qobject_cast<QStackedWidget*>(holder)) {
            if (auto* tabs = qobject_cast<QTabWidget*>(pages->parentWidget()); tabs && tabs->indexOf(page) >= 0)
                tabs->setCurrentWidget(page);
            else
                pages->setCurrentWidget(page);
        }
    }
}

}  // namespace

class TstPaintedCells : public QObject, public ProgramFixture {
    Q_OBJECT

    KundeSeed s;

    // The booking window's order tab is offered to a user the ERP system knows.
    void offerOrderTab()
    {
        QString why;
        app().ErpConnection = openErpFixture(ts->dir.filePath(QStringLiteral("erp.db")), &why);
        QVERIFY2(app().ErpConnection, qPrintable(why));
        app().login.AktivBrukerInitialer = QStringLiteral("AB");
        QVERIFY(!app().db().exec(QStringLiteral("UPDATE Person SET NavnBB = 'Tore' WHERE ID = ?"), {s.tekniker}));
    }

private slots:
    void init()
    {
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        registerProgramWindows(app().windows);
        s = seedKunder(app().db());
        Db& db = app().db();
        // The technician's first open order, on the site with his other orders: not yet planned,
        // with no time, description, remark or comment; then orders with all of them.
        const QString order = QStringLiteral(
            "INSERT INTO Oppdrag (AnleggsID, OppdragsType, Utføres, Tidsrom, AvtaltTeknikerID, OppdragBeskrivelse, Merknad, "
            "TeknikerKommentar, UtførtOK, Godkjent, Fakturert, Slettet) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0)");
        QVERIFY(!db.exec(order, {s.anleggTo, QVariant(QMetaType::fromType<QString>()), QVariant(QMetaType::fromType<QDateTime>()),
                                 QVariant(QMetaType::fromType<QString>()), s.tekniker, QVariant(QMetaType::fromType<QString>()),
                                 QVariant(QMetaType::fromType<QString>()), QVariant(QMetaType::fromType<QString>())}));
        QVERIFY(!db.exec(order, {s.anleggEn, QStringLiteral("Service"), QDateTime(QDate(2024, 3, 4), QTime(9, 0)),
                                 QStringLiteral("08-12"), s.tekniker, QStringLiteral("Bytte batteri i sentral"),
                                 QStringLiteral("Ring først"), QStringLiteral("Byttet")}));
        QVERIFY(!db.exec(QStringLiteral("UPDATE Oppdrag SET Merknad = NULL, Tidsrom = NULL WHERE ID = ?"), {s.oppdragNy}));
        QVERIFY(!db.exec(QStringLiteral("UPDATE Leveranse SET Merknader = NULL, SerieNummer = NULL WHERE ID = ?"), {s.leveranse}));
        loggInnSomTekniker(s);
    }

    void cleanup()
    {
        endProgramDb();
    }

    void everyListPaintsTheModelsText_data()
    {
        QTest::addColumn<WindowName>("name");
        WindowRegistry registry;
        registerProgramWindows(registry);
        for (WindowName name : registry.names())
            QTest::newRow(qPrintable(name.text())) << name;
    }

    void everyListPaintsTheModelsText()
    {
        QFETCH(WindowName, name);
        if (name == WindowNames::NyttOppdrag) {
            offerOrderTab();
            if (QTest::currentTestFailed())
                return;
        }
        const QString mode = name == WindowNames::NyttOppdrag ? QStringLiteral("Kunde") : QString();
        std::unique_ptr<QWidget> w(app().windows.open(name, mode));
        QVERIFY2(w, qPrintable(name.text() + QStringLiteral(" did not open")));
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // A work order shows its lines once it has an order, as its openers give it one.
        if (auto* order = qobject_cast<frmOppdrag*>(w.get())) {
            order->HentOppdraget(s.oppdragNy);
            order->SetOpp();
        }
        // The main window's lists of a site fill once a user picks the site.
        if (auto* main = qobject_cast<frmKunde*>(w.get())) {
            main->SSTab1->setCurrentIndex(1);
            QTRY_VERIFY(main->AnleggGrid->rowCount() > 1);
            const QRect row = main->AnleggGrid->visualRect(main->AnleggGrid->model()->index(1, 1));
            QTest::mouseClick(main->AnleggGrid->viewport(), Qt::LeftButton, {}, row.center());
        }
        QCoreApplication::processEvents();
        QStringList findings;
        QStringList checked;
        for (QAbstractItemView* view : w->findChildren<QAbstractItemView*>()) {
            const QAbstractItemModel* m = view->model();
            if (!m || m->rowCount(view->rootIndex()) == 0 || view->window() != w.get() || qobject_cast<QHeaderView*>(view))
                continue;
            bringIntoView(view);
            if (!view->isVisible())
                continue;
            const auto recorder = std::make_unique<CellRecorder>();
            view->setStyle(recorder.get());
            view->grab();
            view->setStyle(nullptr);
            const QString list = QStringLiteral("%1/%2").arg(name.text(), view->objectName());
            checked << QStringLiteral("%1 (%2 cells)").arg(view->objectName()).arg(recorder->drawn.size());
            for (const CellRecorder::Cell& c : std::as_const(recorder->drawn)) {
                if (!c.index.isValid())
                    continue;
                const QString wanted = modelText(view, c.index, c.locale);
                if (c.text != wanted)
                    findings << QStringLiteral("%1 row %2 column %3 (\"%4\") painted \"%5\", the model holds \"%6\"")
                                    .arg(list)
                                    .arg(c.index.row())
                                    .arg(c.index.column())
                                    .arg(m->headerData(c.index.column(), Qt::Horizontal).toString(), c.text, wanted);
            }
        }
        qInfo().noquote() << name.text() << "lists checked:" << (checked.isEmpty() ? QStringLiteral("none with rows") : checked.join(", "));
        for (const QString& f : std::as_const(findings))
            qWarning().noquote() << f;
        QVERIFY2(findings.isEmpty(), qPrintable(QStringLiteral("%1 cell(s) painted other than the model's text, listed above")
                                                    .arg(findings.size())));
    }
};

int main(int argc, char** argv)
{
    useOffscreenScreen(QSize(1920, 1080));
    QApplication a(argc, argv);
    useNorwegianLocale();
    TstPaintedCells t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_paintedcells.moc"
