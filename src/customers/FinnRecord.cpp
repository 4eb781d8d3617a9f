#include "customers/FinnRecord.h"

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/ColumnWidths.h"
#include "core/GridFill.h"
#include "core/Wait.h"
#include "core/db/Db.h"
#include "customers/KundeData.h"
#include "customers/frmKunde.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>

namespace vyra {

namespace {

const QString kSection = QStringLiteral("FinnRecord");
const Kolonnebredder kBredder{kSection, 1, 6, 800};

int setting(const QString& key, int def)
{
    bool ok = false;
    const int v = app().settings->get(kSection, key, QString::number(def)).toInt(&ok);
    return ok ? v : def;
}

// Whether the database refused the search statement itself (a column it does not have, or cannot
// compare with LIKE or sort), rather than failing to read: only then is the term at fault.
bool sokAvvist(const Db& db, const DbError& e)
{
    if (e.connectionLost)
        return false;
    if (db.engine() == Engine::Sqlite) {
        // SQLITE_ERROR (an unknown column), SQLITE_MISMATCH, SQLITE_RANGE; not a busy, locked,
        // unreadable or damaged file.
        const int primary = e.number & 0xff;
        return primary == 1 || primary == 20 || primary == 25;
    }
    // The SQLSTATE as the connection numbers it: its digits, or base 36 where it holds letters.
    constexpr int kFirstWithLetters = 36 * 36 * 36 * 36;
    const QString state = e.number >= kFirstWithLetters ? QString::number(e.number, 36).toUpper()
                                                        : QStringLiteral("%1").arg(e.number, 5, 10, QLatin1Char('0'));
    // Classes 42 (names, types, syntax; but not a right the login lacks) and 22 (the values).
    return (state.startsWith(QLatin1String("42")) && state != QLatin1String("42501"))
        || state.startsWith(QLatin1String("22"));
}

}  // namespace

FinnRecord::FinnRecord(frmKunde* main)
    : QDialog(main, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_main(main)
{
    setObjectName(QStringLiteral("FinnRecord"));
    useWindowFont(this);
    setWindowTitle(QStringLiteral("Søk"));
    setModal(true);

    DbGrid1 = new QTableWidget(this);
    tabForlaterGrid(DbGrid1);
    DbGrid1->setObjectName(QStringLiteral("DbGrid1"));
    DbGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DbGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DbGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    enLinjesRader(DbGrid1);
    DbGrid1->setWordWrap(false);
    DbGrid1->move(0, 0);
    DbGrid1->installEventFilter(this);
    DbGrid1->viewport()->installEventFilter(this);
    connect(DbGrid1, &QTableWidget::cellDoubleClicked, this, [this] { Slutt(); });

    // Design size, centred on the screen, unless a placement was stored.
    QSize size(twipsToPixels(8115), twipsToPixels(6090));
    QPoint pos(0, 0);
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect avail = s->availableGeometry();
        pos = avail.center() - QPoint(size.width() / 2, size.height() / 2);
    }
    const int left = setting(QStringLiteral("Left"), pixelsToTwips(pos.x()));
    const int top = setting(QStringLiteral("Top"), pixelsToTwips(pos.y()));
    const int width = setting(QStringLiteral("Width"), pixelsToTwips(size.width()));
    const int height = setting(QStringLiteral("Height"), pixelsToTwips(size.height()));
    setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

FinnRecord::~FinnRecord() = default;

bool FinnRecord::Søket()
{
    m_sokefelt = m_main->focusWidget();
    const QString column = m_sokefelt ? m_sokefelt->property(kDataField).toString() : QString();
    const QString term = ControlText(m_sokefelt);
    const bool slettede = m_main->MnuSøkSlettede->isChecked();
    const QString sql = finnKundeSql(column, !term.isEmpty());
    QVariantList params;
    if (!term.isEmpty())
        params << sokeMonster(term);
    params << (slettede ? 1 : 0);
    DbError e;
    if (sql.isEmpty())
        e = DbError{-1, QStringLiteral("column")};
    else
        e = fillGridFromQuery(DbGrid1, app().db(), sql, params);
    if (e) {
        // Only a search the database refuses is the term's fault; a lost link, the user's own
        // "Avbryt" or a database that cannot be read is told as what it was, and the same search
        // finds its customers once it reads.
        if (sql.isEmpty() || sokAvvist(app().db(), e))
            msgBox(QStringLiteral("Ugyldig søkebegrep!"), MsgButtons::Ok, MsgIcon::Information);
        else
            msgBox(e.text, MsgButtons::Ok, MsgIcon::Critical);
        lagreOppsett();
        hide();
        deleteLater();
        return false;
    }
    DbGrid1->setColumnHidden(0, true);
    lesBredder(DbGrid1, kBredder);
    sisteKolonneFyller(DbGrid1);
    setWindowTitle((slettede ? QStringLiteral("Søk etter Slettede  ") : QStringLiteral("Søk etter Aktive  "))
                   + QString::number(DbGrid1->rowCount()) + QStringLiteral(" funnet."));
    if (DbGrid1->rowCount() > 0) {
        DbGrid1->setCurrentCell(0, 1);
        DbGrid1->selectRow(0);
    }
    return true;
}

void FinnRecord::frigiSokefelt()
{
    // The term typed into the customer field is not customer data.
    if (m_sokefelt)
        m_sokefelt->setProperty(kDataChanged, false);
}

void FinnRecord::Slutt()
{
    frigiSokefelt();
    const int row = DbGrid1->currentRow();
    if (DbGrid1->rowCount() > 0 && row >= 0) {
        const int id = DbGrid1->item(row, 0)->text().toInt();
        m_main->HentKunde(id);
        // What is typed meanwhile is held for this window, never handed to the main window.
        Wait::letEventsRun();
    }
    hide();
    done(QDialog::Accepted);
}

void FinnRecord::reject()
{
    frigiSokefelt();
    QDialog::reject();
}

bool FinnRecord::eventFilter(QObject* watched, QEvent* event)
{
    // A key handed on after the pick finds the window gone: it picks nothing more.
    if (event->type() == QEvent::KeyRelease && isVisible()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Slutt();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonPress && watched == DbGrid1->viewport()) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton) {
            m_main->mnusøketter->exec(me->globalPosition().toPoint());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FinnRecord::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    DbGrid1->resize(size());
}

void FinnRecord::lagreOppsett()
{
    SettingsStore& s = *app().settings;
    lagreBredder(DbGrid1, kBredder);
    const QRect g = geometry();
    s.save(kSection, QStringLiteral("Top"), QString::number(pixelsToTwips(g.y())));
    s.save(kSection, QStringLiteral("Left"), QString::number(pixelsToTwips(g.x())));
    s.save(kSection, QStringLiteral("Width"), QString::number(pixelsToTwips(g.width())));
    s.save(kSection, QStringLiteral("Height"), QString::number(pixelsToTwips(g.height())));
}

}  // namespace vyra
