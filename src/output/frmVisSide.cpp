/*
 * Shows a finished document in a preview window with a small bar of buttons that send it to a
 * printer, a PDF file or a CSV file. The window is registered under its name, so callers share one
 * instance until it closes, and closing deletes it. Placement, zoom and scroll are read from the
 * settings on construction and activation and written back on close. Reports switch the CSV button
 * on or off, which also selects the recordset to export. Page flags in the shared preview state
 * record what was printed, and a fresh activation clears them.
 */
#include "output/frmVisSide.h"

#include "core/AppState.h"
#include "core/Controls.h"
#include "core/EscapeKey.h"
#include "core/Twips.h"
#include "core/Wait.h"
#include "output/CsvExport.h"
#include "output/PreviewState.h"
#include "output/SaveAs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

namespace vyra {

namespace {

// The printing system's failure as the platform numbered it ("Printer error").
constexpr int PrinterErrorNumber = 482;

// The frame and its buttons, in twips as the window was designed.
constexpr int FrameWidth = 945;
constexpr int FrameHeight = 420;
constexpr int ButtonSize = 315;
// Starts to the right of the 945 twips wide frame, so the frame clips the CSV button away until
// ShowExcel widens it.
constexpr int Command2Left = 990;

// The upper limits for a stored placement. Without a primary screen, 1024 x 768 pixels stand in so
// the limits stay usable.
QSize screenTwips()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    const QSize px = s ? s->geometry().size() : QSize(1024, 768);
    return {pixelsToTwips(px.width()), pixelsToTwips(px.height())};
}

QToolButton* makeButton(QWidget* parent, const QString& name, const QString& text, const QString& tip,
                        QStyle::StandardPixmap fallback, const QString& themeIcon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip);
    // The preview opens with every report: each icon is made once per style.
    b->setIcon(temaIkon(parent->style(), themeIcon, fallback));
    b->setAutoRaise(false);
    return b;
}

}  // namespace

double leadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t.at(end) == QLatin1Char('-') || t.at(end) == QLatin1Char('+')))
        ++end;
    while (end < t.size() && t.at(end).isDigit())
        ++end;
    if (end < t.size() && t.at(end) == QLatin1Char('.')) {
        ++end;
        while (end < t.size() && t.at(end).isDigit())
            ++end;
    }
    bool ok = false;
    const double v = t.left(end).toDouble(&ok);
    return ok ? v : 0;
}

// Null when no preview is registered; unlike get(), this creates nothing, so it suits a mere
// check.
frmVisSide* frmVisSide::loaded()
{
    return qobject_cast<frmVisSide*>(app().windows.find(WindowNames::frmVisSide));
}

frmVisSide* frmVisSide::get()
{
    if (frmVisSide* w = loaded())
        return w;
    auto* w = new frmVisSide;
    app().windows.adopt(WindowNames::frmVisSide, w);
    return w;
}

frmVisSide::frmVisSide()
{
    setObjectName(WindowNames::frmVisSide.text());
    useWindowFont(this);
    // close() destroys the window. showModal depends on this: its wait ends when the object is
    // gone.
    setAttribute(Qt::WA_DeleteOnClose, true);
    escLukker(this);
    setWindowTitle(QStringLiteral("Forhåndsvisning"));
    resize(twipsToPixels(7000), twipsToPixels(5000));

    VSPrinter1 = new PreviewControl(this);
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setProperty("Tag", QString());
    CmdSkrivArbeid = makeButton(Frame1, QStringLiteral("CmdSkrivArbeid"), QStringLiteral("Skriv ut"),
                                QStringLiteral("Start Valgt Utskrift"), QStyle::SP_DialogApplyButton,
                                QStringLiteral("document-print"));
    Command1 = makeButton(Frame1, QStringLiteral("Command1"), QStringLiteral("PDF"),
                          QStringLiteral("Lagre i Acrobat Reader format"), QStyle::SP_DialogSaveButton,
                          QStringLiteral("application-pdf"));
    Command2 = makeButton(Frame1, QStringLiteral("Command2"), QStringLiteral("CSV"),
                          QStringLiteral("Lagre i Excel format"), QStyle::SP_FileDialogDetailedView,
                          QStringLiteral("x-office-spreadsheet"));
    const int b = twipsToPixels(ButtonSize);
    const int gap = twipsToPixels(30);
    CmdSkrivArbeid->setGeometry(gap, gap, b, b);
    Command1->setGeometry(twipsToPixels(ButtonSize + 60) + gap, gap, b, b);
    Command2->setGeometry(twipsToPixels(Command2Left), gap, b, b);
    Frame1->resize(twipsToPixels(FrameWidth), twipsToPixels(FrameHeight));
    // The button bar lies over the page's lower right corner.
    allowOverlap(Frame1, VSPrinter1);
    connect(CmdSkrivArbeid, &QToolButton::clicked, this, &frmVisSide::on_CmdSkrivArbeid_clicked);
    connect(Command1, &QToolButton::clicked, this, &frmVisSide::on_Command1_clicked);
    connect(Command2, &QToolButton::clicked, this, &frmVisSide::on_Command2_clicked);

    // The stored size has to be in place before the controls are laid out. Qt holds back the
    // resize event of a hidden window until it is shown, so the layout is called directly here.
    loadPlacement();
    layoutControls();
}

// State 2 is maximized and the default for a first run; the stored position and size are then left
// unread and the constructor's size stands as the normal one. The state is kept in m_state and
// takes effect in showPreview.
void frmVisSide::loadPlacement()
{
    SettingsStore& s = *app().settings;
    const QString sec = settingsSection();
    m_state = s.get(sec, QStringLiteral("State"), QStringLiteral("2")).toInt();
    if (m_state != 2) {
        const QSize screen = screenTwips();
        // Writes to *out when the setting is a whole number from 0 to the limit. A missing key
        // reads as -1 and fails the range test, so the window keeps its present value, as it does
        // for a position left of or above the screen.
        const auto stored = [&](const char* key, int limit, int* out) {
            bool ok = false;
            const int v = s.get(sec, QLatin1String(key), QStringLiteral("-1")).toInt(&ok);
            if (ok && v >= 0 && v <= limit)
                *out = v;
        };
        int left = pixelsToTwips(x()), top = pixelsToTwips(y());
        int width = pixelsToTwips(this->width()), height = pixelsToTwips(this->height());
        stored("Left", screen.width(), &left);
        stored("Top", screen.height(), &top);
        stored("Width", screen.width(), &width);
        stored("Height", screen.height(), &height);
        move(twipsToPixels(left), twipsToPixels(top));
        resize(twipsToPixels(width), twipsToPixels(height));
    }
    VSPrinter1->setZoom(leadingNumber(s.get(sec, QStringLiteral("Zoom"), QStringLiteral("100"))));
    // The horizontal scroll is not restored here but in activated().
    VSPrinter1->setScrollTop(s.get(sec, QStringLiteral("ScrollTop"), QStringLiteral("0")).toInt());
}

void frmVisSide::savePlacement()
{
    SettingsStore& s = *app().settings;
    const QString sec = settingsSection();
    const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    // A minimized or maximized window stores its normal geometry, so restoring it later does not
    // give it the full screen's size.
    const QRect g = state == 0 ? geometry() : normalGeometry();
    s.save(sec, QStringLiteral("State"), QString::number(state));
    s.save(sec, QStringLiteral("Left"), QString::number(pixelsToTwips(g.x())));
    s.save(sec, QStringLiteral("Top"), QString::number(pixelsToTwips(g.y())));
    s.save(sec, QStringLiteral("Width"), QString::number(pixelsToTwips(g.width())));
    s.save(sec, QStringLiteral("Height"), QString::number(pixelsToTwips(g.height())));
    s.save(sec, QStringLiteral("Zoom"), QString::number(leadingNumber(QString::number(VSPrinter1->zoom()))));
    s.save(sec, QStringLiteral("ScrollLeft"), QString::number(VSPrinter1->scrollLeft()));
    s.save(sec, QStringLiteral("ScrollTop"), QString::number(VSPrinter1->scrollTop()));
}

// Needs the frame's current width, so it is called again after each change of it. The page view
// stops 200 twips above the window's bottom, while the 420 twips high frame reaches the bottom
// edge and so covers the view's last 220 twips. In a window lower than 200 twips the view's height
// is held at 0.
void frmVisSide::layoutControls()
{
    const int h = qMax(0, height() - twipsToPixels(200));
    VSPrinter1->setGeometry(0, 0, width(), h);
    Frame1->move(VSPrinter1->width() - Frame1->width(), h - Frame1->height() + twipsToPixels(200));
    Frame1->raise();
}

void frmVisSide::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    layoutControls();
}

// Widens the frame past the CSV button: 990 + 315 + 75 gives about 1380 twips. The Tag set here
// decides which recordset LagreExcel writes, "Dao" for the one and empty for the other.
void frmVisSide::ShowExcel(bool dao)
{
    Frame1->resize(Command2->geometry().right() + 1 + twipsToPixels(75), Frame1->height());
    layoutControls();
    Frame1->setProperty("Tag", dao ? QStringLiteral("Dao") : QString());
    Wait::letEventsRun();
}

void frmVisSide::HideExcel()
{
    Frame1->resize(twipsToPixels(FrameWidth), Frame1->height());
    layoutControls();
    Frame1->setProperty("Tag", QString());
}

// Judged by geometry, since a clipped child still counts as visible to Qt: the button ends near
// 1305 twips, outside a 945 wide frame but inside a 1380 wide one.
bool frmVisSide::csvVisible() const
{
    return Command2->geometry().right() < Frame1->width();
}

bool frmVisSide::LagreExcel(const QString& fil)
{
    QString error;
    bool ok;
    if (Frame1->property("Tag").toString() == QLatin1String("Dao")) {
        ok = writeCsv(fil, previewState().ExportDaoRecordset.data(), &error);
    } else if (previewState().ExportRecordset) {
        ok = writeCsv(fil, *previewState().ExportRecordset, &error);
    } else {
        // With no recordset to export, the user gets the same failure message as when writing
        // fails.
        ok = false;
    }
    if (!ok)
        msgBox(QStringLiteral("Lagring av %1 feilet!").arg(QFileInfo(fil).fileName()), MsgButtons::Ok,
               MsgIcon::Critical);
    return ok;
}

void frmVisSide::on_CmdSkrivArbeid_clicked()
{
    // Printing must not move the view the user is looking at.
    const double keptZoom = VSPrinter1->zoom();
    const int pages = VSPrinter1->pageCount();
    // One entry more than there are pages, so page n has index n and index 0 stays unused. All
    // flags are cleared before the printer is chosen, so a cancelled or failed print leaves none
    // set.
    previewState().PagePrinted = QList<bool>(pages + 1, false);
    std::unique_ptr<QPrinter> printer = app().printers->create({});
    if (printer && app().printers->choose(printer.get())) {
        int from = 1;
        int to = pages;
        // A range without a first page prints everything. The last page is held to the document: 3
        // to 9 of 5 pages prints 3 to 5, and 3 with no end prints 3 to 5 too.
        if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
            from = printer->fromPage();
            to = qMin(pages, printer->toPage() > 0 ? printer->toPage() : pages);
        }
        QString error;
        if (printPages(*VSPrinter1, *printer, from, to, &error)) {
            // A range that starts beyond the last page has from > to, so nothing is marked and no
            // index passes the list's end.
            for (int n = qMax(1, from); n <= to; ++n)
                previewState().PagePrinted[n] = true;
            // When the print finishes while another window is active, the activation that follows
            // would call activated() and clear the flags just set; this makes event() skip it
            // once.
            if (!isActiveWindow())
                m_printedBeforeActivation = true;
        } else {
            msgBox(QStringLiteral("Feil nr: %1").arg(PrinterErrorNumber));
        }
    }
    // Reached after a print, a failure and a cancel alike.
    VSPrinter1->setZoom(keptZoom);
}

void frmVisSide::on_Command1_clicked()
{
    const QString file = askSaveFile(QStringLiteral("Lagre som:"), QStringLiteral("Adobe Acrobat Reader (*.pdf)"),
                                     QStringLiteral("pdf"), settingsSection());
    if (file.isEmpty())
        return;
    if (!writePdf(*VSPrinter1, file))
        msgBox(QStringLiteral("Lagring av %1 feilet!").arg(QFileInfo(file).fileName()), MsgButtons::Ok,
               MsgIcon::Critical);
}

void frmVisSide::on_Command2_clicked()
{
    const QString file = askSaveFile(QStringLiteral("Lagre som:"), QStringLiteral("Microsoft Exel (*.csv)"),
                                     QStringLiteral("csv"), settingsSection());
    if (file.isEmpty())
        return;
    LagreExcel(file);
}

// Run when the user comes to the preview anew. The flags are sized by the page count at this
// moment, again with page n at index n.
void frmVisSide::activated()
{
    VSPrinter1->setScrollLeft(app().settings->get(settingsSection(), QStringLiteral("ScrollLeft"),
                                                  QStringLiteral("0")).toInt());
    previewState().PagePrinted = QList<bool>(VSPrinter1->pageCount() + 1, false);
}

bool frmVisSide::event(QEvent* e)
{
    if (e->type() == QEvent::WindowDeactivate) {
        // Coming back from the window's own dialogs, or from another program, is no new activation
        // among the program's windows: the printed flags of the print just made must stay.
        QWidget* next = QApplication::activeWindow();
        if (!next || isAncestorOf(next))
            m_backFromOwnWindow = true;
        m_printedBeforeActivation = false;
    } else if (e->type() == QEvent::WindowActivate) {
        // Either flag holds back one activation; both are cleared afterwards, so the next
        // activation counts as new unless a flag is set again.
        if (!m_backFromOwnWindow && !m_printedBeforeActivation)
            activated();
        m_backFromOwnWindow = false;
        m_printedBeforeActivation = false;
    }
    return QWidget::event(e);
}

// Saves the placement while the page view still exists to be asked for zoom and scroll. The
// registration is cleared just when it still points to this window, so a newer preview under the
// same name is left alone.
void frmVisSide::closeEvent(QCloseEvent* e)
{
    savePlacement();
    e->accept();
    // Released now, not when the deferred delete comes: the next printout gets a new window.
    if (loaded() == this)
        app().windows.adopt(WindowNames::frmVisSide, nullptr);
}


// Applies the state read by loadPlacement, then brings the window to the front with the keyboard
// focus requested.
void frmVisSide::showPreview()
{
    if (m_state == 2)
        showMaximized();
    else if (m_state == 1)
        showMinimized();
    else
        showNormal();
    raise();
    activateWindow();
}

// Returns when the preview has been closed and deleted. It is hidden first because Qt applies a
// changed modality at the next show, not to a window already on screen. The Qt::Window flag keeps
// it a window of its own under its new parent.
void frmVisSide::showModal(QWidget* owner)
{
    // The owner waits with every other window of the program; the preview stands over it.
    if (isVisible())
        hide();
    if (owner && owner->window() != this)
        setParent(owner->window(), Qt::Window);
    setWindowModality(Qt::ApplicationModal);
    // Turns null when the window is deleted, by its own close or along with its owner. The object
    // is gone once the wait ends, so no member may be used after it.
    QPointer<frmVisSide> self(this);
    // Shown once the wait holds the other windows' input: a modal window that comes during the wait
    // takes its own, so the user works in the preview while a close or a key for the caller's
    // window waits until the preview is gone.
    bool shown = false;
    // The condition is tested repeatedly; the first test shows the preview, and later ones just
    // check whether it still exists.
    Wait::letEventsRunUntil([&] {
        if (!shown) {
            shown = true;
            if (self)
                showPreview();
        }
        return !self;
    });
}

}  // namespace vyra
