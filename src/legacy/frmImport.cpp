/*
 * Lets a supervisor pick a legacy database file, shows its statistics and starts the copy into the
 * program database. A chosen file is opened, checked for damage and kept in m_legacy; only then do
 * the controls that start the import appear. The start button first runs guards that change
 * nothing, then runs the import on the same thread, with callbacks that draw the progress and
 * carry the cancel back. m_importerer marks a run in progress, m_avbryt asks it to stop, and
 * m_lukkEtter remembers a close that came during it.
 */
#include "legacy/frmImport.h"

#include "admin/Rettigheter.h"
#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/GridFill.h"
#include "core/ScreenFit.h"
#include "core/Twips.h"
#include "core/WaitCursor.h"
#include "core/WindowRegistry.h"
#include "core/Wait.h"
#include "core/db/Db.h"
#include "legacy/LegacyDatabase.h"
#include "legacy/LegacyImport.h"
#include "legacy/MdbLegacyDatabase.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <cmath>

namespace vyra {

namespace {

// The labels and the bar are painted; a close or a click that comes meanwhile waits for the run's end.
void repaint()
{
    Wait::letEventsRun();
}

// The window's height ending `under` its last control shown, with the margin its controls keep
// to its edges. The drawn height counted the title bar and the bottom border, which stand outside
// the window's own size.
int høydeUnder(const QWidget* under)
{
    // QRect::bottom() is the last pixel row inside the control: one at y 60 with height 20 has
    // bottom 79, so the 1 is added to reach its edge.
    return under->geometry().bottom() + 1 + twipsToPixels(120);
}

}  // namespace

frmImport::frmImport(QWidget* parent) : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(WindowNames::frmImport.text());
    setWindowTitle(QStringLiteral("Importer fra JOX Database"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    // The window deletes itself once a close is accepted, so nothing may keep a pointer to it past
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    useWindowFont(this);
    setFixedSize(twipsToPixels(8145), twipsToPixels(2970));
    // Opening goes through this function member, so the rest of the window knows only the
    // LegacyDatabase interface and another source can be put in its place.
    openLegacy = [](const QString& path, int* number, QString* text) -> std::unique_ptr<LegacyDatabase> {
        return MdbLegacyDatabase::open(path, number, text);
    };

    Label1 = new QLabel(QStringLiteral("Velg JOX Database"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(twipRect(120, 120, 3000, 255));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFrameShape(QFrame::Box);
    Label2->setGeometry(twipRect(120, 420, 7320, 315));
    Command1 = new QPushButton(QStringLiteral("::"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipRect(7560, 420, 465, 315));
    connect(Command1, &QPushButton::clicked, this, &frmImport::on_Command1_clicked);

    Grid = new QTableWidget(2, 6, this);
    tabForlaterGrid(Grid);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setGeometry(twipRect(120, 900, 7905, 660));
    // In twips. The six columns take 7200 of the grid's 7905, and the stretched last section fills
    // what remains.
    static const int widths[] = {800, 1600, 800, 1600, 800, 1600};
    static const char* const heads[] = {"Kunder", "Siste", "Produkter", "Siste", "Servicer", "Siste"};
    for (int c = 0; c < 6; ++c) {
        Grid->setColumnWidth(c, twipsToPixels(widths[c]));
        for (int r = 0; r < 2; ++r) {
            auto* item = new QTableWidgetItem(r == 0 ? QString::fromUtf8(heads[c]) : QString());
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            Grid->setItem(r, c, item);
        }
    }
    Grid->horizontalHeader()->setStretchLastSection(true);
    // Two fixed rows, the headings and the counts: they share the grid's height whole, so the
    // count row is never cut nor scrolled away.
    Grid->verticalHeader()->setMinimumSectionSize(1);
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label5->setGeometry(twipRect(120, 1680, 3300, 255));
    Label9 = new QLabel(this);
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setGeometry(twipRect(3540, 1680, 4485, 255));
    Command3 = new QPushButton(QStringLiteral("Start Import"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setGeometry(twipRect(120, 2100, 1500, 375));
    connect(Command3, &QPushButton::clicked, this, &frmImport::on_Command3_clicked);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setGeometry(twipRect(1740, 2100, 4700, 375));
    cmdAvbryt = new QPushButton(QStringLiteral("Avbryt"), this);
    cmdAvbryt->setObjectName(QStringLiteral("cmdAvbryt"));
    cmdAvbryt->setGeometry(twipRect(6525, 2100, 1500, 375));
    connect(cmdAvbryt, &QPushButton::clicked, this, &frmImport::on_cmdAvbryt_clicked);
    // The progress controls stay hidden until HentGamleAvdelinger() has shown a file; cmdAvbryt
    // waits longer, until a run starts.
    for (QWidget* w : std::initializer_list<QWidget*>{Command3, Label5, Label9, ProgressBar1, cmdAvbryt})
        w->setVisible(false);
    // Until a file is analysed the window ends under the grid, rather than show blank where the
    // import's controls will stand.
    setFixedHeight(høydeUnder(Grid));
}

// On false no other window has been disabled, so there is nothing to undo. The right is needed
// again when the run starts, which then answers NotAllowed.
bool frmImport::Form_Load()
{
    if (!hasRight(Right::Supervisor)) {
        msgBox(QStringLiteral("Bare en Supervisor kan importere fra JOX Database!"), MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    setOthersEnabled(false);
    return true;
}

frmImport::~frmImport() = default;

// Locks or frees the customer and rights windows, which could otherwise edit rows while this
// window is open. Windows that are not open are passed over. The lock from Form_Load() is lifted
// in closeEvent().
void frmImport::setOthersEnabled(bool enabled)
{
    for (WindowName name : {WindowNames::frmKunde, WindowNames::Rettigheter})
        if (QWidget* w = app().windows.find(name))
            w->setEnabled(enabled);
}

void frmImport::closeEvent(QCloseEvent* e)
{
    // A run still has m_legacy and this window in use further down the call stack, so the close is
    // refused for now. The next onRow answers false because of m_avbryt, and on_Command3_clicked()
    // closes the window when the run has returned.
    if (m_importerer) {
        // The run is rolled back whole, then the window closes.
        m_avbryt = true;
        m_lukkEtter = true;
        e->ignore();
        return;
    }
    setOthersEnabled(true);
    m_legacy.reset();
    QWidget::closeEvent(e);
}

void frmImport::on_Command1_clicked()
{
    const QString path = app().fileDialogs->openFile(QStringLiteral("Velg Vei til JOX DataBase!"), QString(),
                                                     QStringLiteral("JOX Database (JOX.mdb)"));
    if (path.isEmpty())
        return;
    // The name alone is checked here, without regard to case: "jox.mdb" passes, "JOX2.mdb" does
    // not.
    if (QFileInfo(path).fileName().toUpper() != QLatin1String("JOX.MDB")) {
        msgBox(QStringLiteral("Feil fil!"));
        return;
    }
    int number = 0;
    QString text;
    // Held in a local until it has passed every check, so a failed choice leaves the earlier file
    // and its statistics in place.
    std::unique_ptr<LegacyDatabase> opened = openLegacy(path, &number, &text);
    // A damaged file is refused here, before anything is shown of it or copied from it.
    if (opened) {
        // An empty text means no damage was found. Otherwise the file is dropped, and the message
        // below shows the text with -1, as for a file that would not open.
        text = DamagedTable(*opened);
        if (!text.isEmpty()) {
            opened.reset();
            number = -1;
        }
    }
    if (!opened) {
        msgBox(QStringLiteral("JOX Basen kan ikke åpnes!\n") + path + QStringLiteral("\nFeilmelding nr: ")
               + QString::number(number) + QLatin1Char(' ') + text);
        return;
    }
    m_legacy = std::move(opened);
    Label2->setText(path);
    HentGamleAvdelinger();
}

void frmImport::HentGamleAvdelinger()
{
    {
        WaitCursor wait;
        Wait::Msg(QStringLiteral("Vennligst vent. Basen Analyseres"));
        // The qualifier is needed: the member function of the same name hides the free one that
        // does the counting.
        const LegacyStatistics s = vyra::HentGamleAvdelinger(*m_legacy);
        const QString values[] = {s.kunder, s.sisteKunde, s.produkter, s.sisteProdukt, s.servicer, s.sisteService};
        for (int c = 0; c < 6; ++c)
            Grid->item(1, c)->setText(values[c]);
        Wait::RemoveMessage();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{Command3, Label5, Label9, ProgressBar1})
        w->setVisible(true);
    // The window grows from ending under the grid to ending under the start button's row.
    setDrawnSize(this, QSize(width(), høydeUnder(Command3)));
}

void frmImport::VisProgress(int Antall, int Total)
{
    // Only each tenth row is drawn, to spare the copy the cost of painting: of 95 rows the last
    // one shown is 90.
    if (Antall % 10 != 0)
        return;
    Label9->setText(QString::number(Antall) + QStringLiteral(" Av totalt: ") + QString::number(Total));
    // Halves go to the even number.
    int percent = Total > 0 ? static_cast<int>(std::nearbyint(Antall * 100.0 / Total)) : 100;
    percent = std::min(percent, 100);
    if (percent != m_lastPercent) {
        ProgressBar1->setValue(percent);
        m_lastPercent = percent;
    }
    // Events run here too, so a close of the window can reach closeEvent() in the middle of a run.
    repaint();
}

// The guards go from what forbids the run to what only needs a yes: an unreadable database, kept
// rows that point at deleted ones, clashing login names, then the question. Each return before the
// buttons are disabled leaves window and database unchanged.
void frmImport::on_Command3_clicked()
{
    if (!m_legacy)
        return;
    // The copy deletes the firm, customers and persons: a database the firm already works in is
    // not emptied without a yes. A guard that cannot read refuses.
    DbError read;
    const ReplacedRows replaced = RowsToReplace(app().db(), *m_legacy, app().login.AktivBrukerID, &read);
    if (read) {
        msgBox(QStringLiteral("Importen ble ikke startet: det som ligger i basen fra før kunne ikke leses. Ingenting er "
                              "endret i basen.\n")
                   + read.text,
               MsgButtons::Ok, MsgIcon::Critical);
        return;
    }
    if (!replaced.pointing.isEmpty()) {
        msgBox(PointingRefusal(replaced), MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    if (!replaced.loginClashes.isEmpty()) {
        msgBox(LoginClashRefusal(replaced), MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    // No is the default answer, so a hasty Enter does not replace the rows.
    if (replaced.used
        && msgBox(ReplaceQuestion(replaced), MsgButtons::YesNo, MsgIcon::Question, MsgResult::No) != MsgResult::Yes)
        return;
    Command3->setEnabled(false);
    // Choosing another file now would replace m_legacy, which the import holds by reference.
    Command1->setEnabled(false);
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(true);
    Label5->clear();
    Label5->setVisible(true);
    cmdAvbryt->setVisible(true);
    // Cleared for each run, or a cancel of the last one would stop this one at its first row.
    m_avbryt = false;
    m_importerer = true;

    // The user works in this window while the import runs: "Avbryt" answers, and a close waits.
    const Wait::KeepsInput keep(this);
    LegacyImport import(app().db(), *m_legacy);
    import.onTable = [this](const QString& table) {
        Label5->setText(table);
        repaint();
    };
    import.onRow = [this](int antall, int total) {
        VisProgress(antall, total);
        return !m_avbryt;
    };
    DbError error;
    const LegacyImport::Outcome outcome = import.run(&error);
    // Must come before any close() below, since closeEvent() refuses to close while it is set.
    m_importerer = false;
    cmdAvbryt->setVisible(false);

    if (outcome == LegacyImport::Outcome::Done) {
        // The import may have replaced the firm's row, so an open rights window reads its record
        // again rather than keep showing the old one.
        if (auto* system = qobject_cast<Rettigheter*>(app().windows.find(WindowNames::Rettigheter)))
            LoadFormRecord(system, system->LblFirmaID->text().toInt(), QStringLiteral("Firma"));
        ProgressBar1->setVisible(false);
        Label5->setText(QStringLiteral("FERDIG!"));
        msgBox(QStringLiteral("Ferdig!"), MsgButtons::Ok, MsgIcon::Information);
        close();
        return;
    }
    if (outcome == LegacyImport::Outcome::NotAllowed)
        msgBox(QStringLiteral("Bare en Supervisor kan importere fra JOX Database!"), MsgButtons::Ok,
               MsgIcon::Warning);
    else if (outcome == LegacyImport::Outcome::NothingFound)
        msgBox(QStringLiteral("Fant ingenting å importere i JOX Basen. Ingenting er endret i basen."), MsgButtons::Ok,
               MsgIcon::Information);
    else if (outcome == LegacyImport::Outcome::Cancelled)
        msgBox(QStringLiteral("Importen er avbrutt. Ingenting er endret i basen."), MsgButtons::Ok,
               MsgIcon::Information);
    else
        msgBox(QStringLiteral("Importen feilet ") + import.failedStep()
                   + QStringLiteral(". Ingenting er endret i basen.\n") + error.text,
               MsgButtons::Ok, MsgIcon::Critical);
    // Back to the state before the start, with m_legacy still open, so that the user can try again
    // or choose another file.
    Label5->clear();
    ProgressBar1->setValue(0);
    Command3->setEnabled(true);
    Command1->setEnabled(true);
    // Carries out the close that closeEvent() put off; a finished import has already closed the
    // window above.
    if (m_lukkEtter)
        close();
}

void registerFrmImport(WindowRegistry& windows)
{
    windows.registerFactory(WindowNames::frmImport, [](const QString&) { return new frmImport; });
}

}  // namespace vyra
