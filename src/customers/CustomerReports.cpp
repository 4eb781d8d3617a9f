#include "customers/CustomerReports.h"

#include "core/AppState.h"
#include "core/SqlRoutines.h"
#include "core/Wait.h"
#include "core/WaitCursor.h"
#include "core/db/Db.h"
#include "output/PreviewState.h"
#include "output/ValueText.h"
#include "output/PageModel.h"
#include "output/PrintRoutines.h"
#include "output/frmVisSide.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QWidget>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace vyra {

qint16& printRowCounter()
{
    struct PrintedRows {
        qint16 count = 0;
    };
    return app().subsystemState<PrintedRows>().count;
}

namespace {

const QString kNothingToPrint = QStringLiteral("Intet å skrive ut!");

QString prompt(const char* first, const char* example)
{
    return QString::fromUtf8(first) + QLatin1Char('\n') + QStringLiteral("* gir alle") + QLatin1Char('\n')
        + QString::fromUtf8(example);
}

QString categoryPrompt()
{
    return prompt("Angi Kundetype", "PR gir alle som begynner med PR");
}

QString designationPrompt()
{
    return prompt("Angi AnleggsBetegnelse", "AL gir alle som begynner med AL");
}

// An input box with "*" proposed; a cancelled box answers the empty text.
QString ask(const QString& text, const QString& caption)
{
    bool ok = false;
    const QString answer = inputBox(text, caption, QStringLiteral("*"), &ok);
    return ok ? answer : QString();
}

// The two filter questions of the customer and site reports: false when either was left empty
// (the category also when it holds only blanks).
bool askFilters(const QString& caption, QString* category, QString* designation)
{
    *category = ask(categoryPrompt(), caption);
    if (category->trimmed().isEmpty())
        return false;
    *designation = ask(designationPrompt(), caption);
    return !designation->isEmpty();
}

// Turns the main window off while a report asks and draws, and on again on every way out.
class DisabledWhile {
public:
    explicit DisabledWhile(QWidget* w)
        : m_w(w)
    {
        if (m_w)
            m_w->setEnabled(false);
    }
    ~DisabledWhile()
    {
        if (m_w)
            m_w->setEnabled(true);
    }
    DisabledWhile(const DisabledWhile&) = delete;
    DisabledWhile& operator=(const DisabledWhile&) = delete;

private:
    QWidget* m_w;
};

// Runs a report's statement forward only. A failing statement shows the standard error box and
// gives an inactive query, on which the report ends without a further message.
QSqlQuery run(const QString& sql, const QVariantList& params, const QString& procedure)
{
    DbError e;
    QSqlQuery q = app().db().query(sql, params, &e);
    if (e) {
        ReportSqlError(e, sql, QStringLiteral("frmKunde"), procedure);
        return QSqlQuery();
    }
    return q;
}

// Steps to a report's first row; without one, tells the user (a failed statement has told already).
bool firstRow(QSqlQuery& q, const QString& nothingFound)
{
    if (!q.isActive())
        return false;
    if (q.next())
        return true;
    msgBox(nothingFound);
    return false;
}

// The statement of a report's CSV export, prepared with its values but not run: the preview runs
// it when the user saves, so no rows wait in memory meanwhile. Prepared before the report's own
// statement, which then reads its rows undisturbed.
QSqlQuery prepareExport(const QString& sql, const QVariantList& params)
{
    Db& db = app().db();
    QSqlQuery q(db.qdb());
    q.setForwardOnly(true);
    q.prepare(db.translate(sql));
    for (const QVariant& v : params)
        q.addBindValue(db.toDbValue(v));
    return q;
}

// The values of a statement's current row. A QSqlRecord would copy every column's name and type
// along with each row, which showed in lists of a few hundred thousand rows.
class RowValues {
public:
    explicit RowValues(const QSqlQuery& q)
        : m_q(q)
        , m_columns(q.record().count())
    {
    }
    QVariantList operator()() const
    {
        QVariantList r;
        r.reserve(m_columns);
        for (int c = 0; c < m_columns; ++c)
            r << m_q.value(c);
        return r;
    }

private:
    const QSqlQuery& m_q;
    int m_columns;
};

QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

QString dateText(const QVariant& v)
{
    const QDateTime dt = dbDateTime(v);
    return dt.isValid() ? dt.date().toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

struct Heading {
    const char* text;
    int x;  // -1: the left margin
};

// The preview document as the reports draw on it: whole twips, as the reports reckon, and the few
// steps that every report repeats.
class ReportSheet {
public:
    explicit ReportSheet(const QString& title);
    ~ReportSheet();
    ReportSheet(const ReportSheet&) = delete;
    ReportSheet& operator=(const ReportSheet&) = delete;
    PageDocument& doc() { return *m_doc; }

    void landscape() { m_doc->setOrientation(PageOrientation::Landscape); }
    void setFont(const QString& name, double size, bool bold)
    {
        m_doc->setFont(PageFont{name, size, bold});
    }
    void startDoc() { m_doc->startDoc(); }
    void endDoc() { m_doc->endDoc(); }
    int pageCount() const { return m_doc->pageCount(); }
    int pageWidth() const { return m_doc->pageWidth(); }
    int marginLeft() const { return qRound(m_doc->marginLeft()); }
    int marginRight() const { return qRound(m_doc->marginRight()); }
    int marginTop() const { return qRound(m_doc->marginTop()); }
    void setMarginLeft(int v) { m_doc->setMarginLeft(v); }
    void setMarginRight(int v) { m_doc->setMarginRight(v); }
    void setMarginTop(int v) { m_doc->setMarginTop(v); }
    void setX(int x) { m_doc->setCurrentX(x); }
    void setY(int y) { m_doc->setCurrentY(y); }
    int textHeight(const QString& t) const { return qRound(m_doc->textHeight(t)); }
    void print(const QString& t) { m_doc->print(t); }
    void newLine() { m_doc->printLine(); }
    void startOverlay(int page) { m_doc->startOverlay(page); }
    void endOverlay() { m_doc->endOverlay(); }

    // A cell of a list row: x, text and width of a value cut to its column.
    using Cell = std::function<void(int x, const QString& text, int width)>;
    // Fits the lines of a batch (text and width) ahead of their fitLine calls, in the same order.
    void prefit(const QList<QPair<QString, int>>& lines)
    {
        if (!m_fitPool)
            m_fitPool = std::make_unique<LineFitPool>();
        m_fitPool->prefit(*m_doc, lines);
    }
    // Lines of a batch: what a Cell names is asked for (a fitLine to come), or printed.
    Cell asking(QList<QPair<QString, int>>& lines)
    {
        return [&lines](int, const QString& t, int width) { lines.append({t, width}); };
    }
    Cell printing()
    {
        return [this](int x, const QString& t, int width) { fitLine(x, t, width); };
    }
    // The rows of a list, each one line: the cells that cells names (in the order they are printed)
    // are cut to their columns, and the row is counted. The rows left in q, the current one first,
    // are read a batch at a time, and the cells of a batch are fitted together, on all cores,
    // before its rows are drawn. False when the user stopped.
    bool drawRows(QSqlQuery& q, const std::function<void(const QVariantList& row, const Cell& cell)>& cells);
    // A value cut to its column, its line breaks made blanks.
    void fitLine(int x, const QString& t, int width)
    {
        if (t.isEmpty())
            return;
        setX(x);
        print(FitLineToWidth(*m_doc, t, width));
    }
    // A value cut to its column, its line breaks kept.
    void fitText(int x, const QString& t, int width)
    {
        if (t.isEmpty())
            return;
        setX(x);
        print(FitTextToWidth(*m_doc, t, width));
    }
    // A rule across the page at the print position.
    void rule(int pen)
    {
        m_doc->setPenWidth(pen);
        const double y = m_doc->currentY();
        m_doc->drawLine(m_doc->marginLeft(), y, m_doc->pageWidth() - m_doc->marginRight(), y);
    }
    // A date or date and time as the list prints it, through dateText or defaultValueText. SQLite
    // hands dates back as text, and each reading of one as a local time asks the system's time
    // zone files again: a list of thousands of rows repeats few dates, so each is read once.
    QString date(const QVariant& v) { return memo(m_dates, m_dateStamps, v, &dateText); }
    QString dateOrTime(const QVariant& v) { return memo(m_dateTimes, m_dateTimeStamps, v, &defaultValueText); }
    // Hands the preview the rows of its CSV export: a statement it runs when the user saves.
    void exportRows(QSqlQuery rows);
    // Asked before each row of the body. Once the body runs onto a second page, the wait window
    // shows the page being drawn and lets the user stop. False when the user did: the half-drawn
    // document is then gone with the preview, and the report ends.
    bool going();
    // Page head and foot on every page, then the preview shows.
    void finish();
    // The lists: landscape, Arial 9, the side margins, and the top margin raised by 1.4 to leave
    // room for the column headings. Returns the top margin found, which endList restores.
    int beginList(int sideMargin);
    // After the document: the bold headings on every page above the raised margin, the top margin
    // back, then head and foot.
    void endList(const QList<Heading>& headings, int top);

private:
    void endWait();
    // Texts of stored stamps, made once per distinct stamp: SQLite hands them over as text,
    // PostgreSQL as local date-times (looked up by their date and time of day).
    static QString memo(QHash<QString, QString>& texts, QHash<qint64, QString>& stamps, const QVariant& v,
                        QString (*make)(const QVariant&))
    {
        if (v.typeId() == QMetaType::QDateTime) {
            const QDateTime dt = v.toDateTime();
            if (dt.timeSpec() != Qt::LocalTime || !dt.isValid())
                return make(v);
            return remember(stamps, dt.date().toJulianDay() * 86400000 + dt.time().msecsSinceStartOfDay(), v, make);
        }
        if (v.typeId() != QMetaType::QString)
            return make(v);
        return remember(texts, v.toString(), v, make);
    }
    template <typename Key>
    static QString remember(QHash<Key, QString>& texts, const Key& key, const QVariant& v,
                            QString (*make)(const QVariant&))
    {
        const auto it = texts.constFind(key);
        if (it != texts.cend())
            return *it;
        // Times of day make most stamps distinct: those lists gain nothing, and keep little.
        if (texts.size() >= 10000)
            texts.clear();
        return texts.insert(key, make(v)).value();
    }

    PageDocument* m_doc;
    QString m_title;
    QHash<QString, QString> m_dates;
    QHash<QString, QString> m_dateTimes;
    QHash<qint64, QString> m_dateStamps;
    QHash<qint64, QString> m_dateTimeStamps;
    std::optional<QSqlQuery> m_released;
    std::unique_ptr<LineFitPool> m_fitPool;
    int m_shownPage = 1;
    QDateTime m_shownAt;
    bool m_waitShown = false;
};

ReportSheet::ReportSheet(const QString& title)
    : m_doc(frmVisSide::get()->VSPrinter1)
    , m_title(title)
{
    // A new printout replaces the export of the one before; exportRows hands over its own. The rows
    // handed over before are released only when this report has read its own: releasing a
    // statement talks to the server, which would cut off the rows still to come.
    m_released = std::exchange(previewState().ExportRecordset, std::nullopt);
    frmVisSide::get()->HideExcel();
}

void ReportSheet::exportRows(QSqlQuery rows)
{
    previewState().ExportRecordset = std::move(rows);
    frmVisSide::get()->ShowExcel(false);
}

ReportSheet::~ReportSheet()
{
    endWait();
}

void ReportSheet::endWait()
{
    if (!m_waitShown)
        return;
    m_waitShown = false;
    Wait::RemoveMessage();
    if (frmVisSide* v = frmVisSide::loaded())
        v->VSPrinter1->setUpdatesEnabled(true);
}

bool ReportSheet::going()
{
    const int page = m_doc->pageCount();
    if (page == m_shownPage)
        return true;
    // The counter changes at most ten times a second: a list draws dozens of pages a second, and
    // showing each (with the events it lets run) cost a tenth of the report's time. A clock set
    // back does not hold it up.
    const QDateTime now = app().clock->now();
    if (m_waitShown) {
        const qint64 since = m_shownAt.msecsTo(now);
        if (since >= 0 && since < 100)
            return true;
    }
    m_shownAt = now;
    m_shownPage = page;
    if (!m_waitShown) {
        // Events run from here on: a preview open from before must not show the pages half-drawn.
        frmVisSide::get()->VSPrinter1->setUpdatesEnabled(false);
        m_waitShown = true;
    }
    if (Wait::Progress(m_title + QStringLiteral("\r\nSide %1").arg(page)))
        return true;
    endWait();
    // Nothing of the stopped report stays: neither its pages nor the rows it handed over.
    previewState().ExportRecordset.reset();
    m_released.reset();
    if (frmVisSide* v = frmVisSide::loaded())
        v->close();
    m_doc = nullptr;
    return false;
}

void ReportSheet::finish()
{
    m_released.reset();
    endWait();
    PrintHeadAndFoot(m_title, 1, m_doc->pageCount());
    frmVisSide::get()->showPreview();
}


// The bold headings over the body of every page, with the heavy rule under them.
void drawHeadings(ReportSheet& s, const QList<Heading>& headings, int y)
{
    for (int page = 1; page <= s.pageCount(); ++page) {
        s.startOverlay(page);
        s.setY(y);
        for (const Heading& h : headings) {
            s.setX(h.x < 0 ? s.marginLeft() : h.x);
            s.print(QString::fromUtf8(h.text));
        }
        s.newLine();
        s.rule(10);
        s.endOverlay();
    }
}

// One more printed row of a list that rules every third row across the program run.
void countRow(ReportSheet& s)
{
    qint16& counter = printRowCounter();
    if (++counter >= 3) {
        counter = 0;
        s.rule(2);
    }
}

// Rows read ahead and fitted together.
constexpr qsizetype kBatchRows = 4096;

bool ReportSheet::drawRows(QSqlQuery& q, const std::function<void(const QVariantList& row, const Cell& cell)>& cells)
{
    const RowValues values(q);
    QList<QVariantList> rows;
    QList<QPair<QString, int>> lines;
    const Cell ask = asking(lines);
    const Cell print = printing();
    for (bool more = true; more;) {
        rows.clear();
        lines.clear();
        do {
            rows.append(values());
            cells(rows.constLast(), ask);
            more = q.next();
        } while (more && rows.size() < kBatchRows);
        prefit(lines);
        for (const QVariantList& r : std::as_const(rows)) {
            if (!going())
                return false;
            cells(r, print);
            newLine();
            countRow(*this);
        }
    }
    return true;
}

int ReportSheet::beginList(int sideMargin)
{
    landscape();
    setFont(QStringLiteral("Arial"), 9, false);
    startDoc();
    setMarginLeft(sideMargin);
    setMarginRight(sideMargin);
    const int top = marginTop();
    setMarginTop(qRound(top * 1.4));
    setX(marginLeft());
    setY(marginTop());
    return top;
}

void ReportSheet::endList(const QList<Heading>& headings, int top)
{
    setFont(QStringLiteral("Arial"), 9, true);
    drawHeadings(*this, headings, marginTop() - textHeight(QStringLiteral("H")) - 50);
    setMarginTop(top);
    finish();
}

// Where a customer list finds the customer's own columns in its rows.
struct CustomerColumns {
    int id, kategori, navn, adresse, postNummer, postSted;
};

// The customer lists: a block of lines per customer, the customer's own columns on its first line
// only, a thin rule under each block, and the number of blocks in bold at the end. A customer's
// rows come together (the statements order by its ID after its name), so a block is a customer.
// Each line has the cells lineCells names, fitted to their columns, then what lineTail prints. The
// rows are read and their cells fitted a batch at a time. False when the user stopped the report.
bool printCustomerBlocks(ReportSheet& s, QSqlQuery& q, const CustomerColumns& c,
                         const std::function<void(const QVariantList&, const ReportSheet::Cell&)>& lineCells,
                         const std::function<void(const QVariantList&)>& lineTail)
{
    const auto own = [&](const QVariantList& r, const ReportSheet::Cell& cell) {
        cell(s.marginLeft(), text(r.value(c.kategori)), 1300 - s.marginLeft());
        cell(1300, text(r.value(c.navn)), 4200 - 1300);
        cell(4200, text(r.value(c.adresse)), 6800 - 4200);
        cell(6800, text(r.value(c.postNummer)), 7300 - 6800);
        if (!r.value(c.postNummer).isNull())
            cell(7300, text(r.value(c.postSted)), 8500 - 7300);
    };
    const auto idOf = [&](const QVariantList& r) { return r.value(c.id).toLongLong(); };
    int customers = 0;
    qint64 collected = 0;  // the customer of the row read last
    qint64 previous = 0;   // the customer of the row drawn last
    const RowValues values(q);
    QList<QVariantList> rows;
    QList<QPair<QString, int>> lines;
    const ReportSheet::Cell ask = s.asking(lines);
    const ReportSheet::Cell print = s.printing();
    for (bool more = true; more;) {
        rows.clear();
        lines.clear();
        do {
            rows.append(values());
            const QVariantList& r = rows.constLast();
            if (idOf(r) != collected)
                own(r, ask);
            lineCells(r, ask);
            collected = idOf(r);
            more = q.next();
        } while (more && rows.size() < kBatchRows);
        s.prefit(lines);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (!s.going())
                return false;
            const QVariantList& r = rows.at(i);
            const qint64 id = idOf(r);
            if (id != previous)
                own(r, print);
            lineCells(r, print);
            lineTail(r);
            s.newLine();
            previous = id;
            const bool lastOfCustomer = i + 1 < rows.size() ? idOf(rows.at(i + 1)) != id
                                                            : !more || q.value(c.id).toLongLong() != id;
            if (lastOfCustomer) {
                s.rule(2);
                ++customers;
            }
        }
    }
    s.newLine();
    s.setFont(QStringLiteral("Arial"), 9, true);
    s.rule(10);
    s.print(QString::number(customers) + QStringLiteral(" Kunder funnet."));
    return true;
}

}  // namespace

void SkrivKundeliste()
{
    QString category, designation;
    if (!askFilters(QStringLiteral("Kunde Liste"), &category, &designation))
        return;
    WaitCursor wait(true);
    const QString cat = reports::likePattern(category);
    const bool anyCategory = cat == QLatin1String("%");
    QSqlQuery q = run(reports::customerListSql(anyCategory), {cat, reports::likePattern(designation)},
                      QStringLiteral("SkrivKundeliste"));
    if (!firstRow(q, kNothingToPrint))
        return;
    ReportSheet s(QStringLiteral("Kunde Liste"));
    const int top = s.beginList(700);
    const auto cells = [&](const QVariantList& r, const ReportSheet::Cell& cell) {
        cell(8500, text(r.value(11)), 10000 - 8500);
        cell(10000, text(r.value(12)), 11000 - 10000);
        cell(11000, text(r.value(13)), 12000 - 11000);
        cell(12000, text(r.value(6)), 14500 - 12000);
    };
    const bool done = printCustomerBlocks(s, q, {10, 0, 1, 2, 4, 5}, cells, [&](const QVariantList& r) {
        s.setX(14500);
        s.print((r.value(7).toInt() == 1 ? QStringLiteral("Å/") : QStringLiteral(" /"))
                + (r.value(8).toInt() == 1 ? QStringLiteral("F") : QString()));
    });
    if (!done)
        return;
    s.endDoc();
    s.endList({{"Kat.", -1}, {"Kunde", 1300}, {"Adresse", 4200}, {"Pnr", 6800}, {"Poststed", 7300},
               {"Person", 8500}, {"Telefon", 10000}, {"Mobil", 11000}, {"Anlegg", 12000}, {"SK", 14500}},
              top);
}

void SkrivKunderMedServicekontrakt(const QString& Kontrakt, QWidget* mainWindow)
{
    DisabledWhile disabled(mainWindow);
    QString category, designation;
    if (!askFilters(QStringLiteral("Kunde Liste"), &category, &designation))
        return;
    WaitCursor wait(true);
    const QVariantList params{reports::likePattern(category), reports::likePattern(designation)};
    QSqlQuery rows = prepareExport(reports::serviceContractSql(Kontrakt), params);
    QSqlQuery q = run(reports::serviceContractSql(Kontrakt, true), params,
                      QStringLiteral("SkrivKunderMedServicekontrakt"));
    if (!firstRow(q, kNothingToPrint))
        return;
    const bool response = Kontrakt == QLatin1String("2");
    ReportSheet s(Kontrakt == QLatin1String("0") ? QStringLiteral("Kunder Uten ServiceKontrakt")
                                                 : QStringLiteral("Kunder Med ServiceKontrakt"));
    s.exportRows(std::move(rows));
    const int top = s.beginList(700);
    const auto cells = [&](const QVariantList& r, const ReportSheet::Cell& cell) {
        cell(8500, text(r.value(9)), 10000 - 8500);
        cell(10000, text(r.value(13)), 12500 - 10000);
        // A response time is free text: cut to its column, as the site's name before it.
        cell(12500, response ? text(r.value(8)).trimmed() : s.date(r.value(14)), 15000 - 12500);
    };
    const bool done = printCustomerBlocks(s, q, {1, 0, 2, 3, 4, 15}, cells, [&](const QVariantList& r) {
        s.setX(15000);
        const bool yearly = r.value(6).toInt() == 1;
        QString contract = yearly ? QStringLiteral("ÅSK ") : QString();
        if (r.value(7).toInt() == 1)
            contract += yearly ? QStringLiteral("  FGK") : QStringLiteral("           FGK");
        s.print(contract);
    });
    if (!done)
        return;
    s.endDoc();
    s.endList({{"Kat.", -1}, {"Kunde", 1300}, {"Adresse", 4200}, {"Pnr", 6800}, {"Poststed", 7300},
               {"Person", 8500}, {"Anlegg", 10000}, {response ? "Responstid" : "Neste Besøk", 12500},
               {"Kontrakt", 15000}},
              top);
}

void SkrivNesteSKBesøk()
{
    const QString caption = QStringLiteral("Neste SK Besøk");
    QString category, designation;
    if (!askFilters(caption, &category, &designation))
        return;
    const QDateTime bound(reports::nextVisitBound(app().clock->today()), QTime(0, 0));
    const QVariantList params{reports::likePattern(category), bound, reports::likePattern(designation)};
    QSqlQuery rows = prepareExport(reports::nextVisitSql(), params);
    QSqlQuery q = run(reports::nextVisitSql(), params, QStringLiteral("SkrivNesteSKBesøk"));
    if (!firstRow(q, kNothingToPrint))
        return;
    ReportSheet s(caption);
    s.exportRows(std::move(rows));
    const int top = s.beginList(800);
    const int lastWidth = s.pageWidth() - s.marginRight() - 12800;
    // The date as the workstation writes it by default, uncut: its column is as wide as the line.
    // As a cell it is measured with the others, on all cores; times of day make most dates new.
    const int lineWidth = s.pageWidth() - s.marginRight() - s.marginLeft();
    const auto cells = [&](const QVariantList& r, const ReportSheet::Cell& cell) {
        cell(s.marginLeft(), s.dateOrTime(r.value(1)), lineWidth);
        cell(1800, text(r.value(0)), 1000);
        cell(2800, text(r.value(2)), 2500);
        cell(5300, text(r.value(3)), 2500);
        cell(7800, text(r.value(4)), 2500);
        if (!r.value(5).isNull()) {
            cell(10300, text(r.value(5)), 500);
            cell(10800, text(r.value(6)), 2000);
        }
        cell(12800, text(r.value(7)), lastWidth);
    };
    if (!s.drawRows(q, cells))
        return;
    s.endDoc();
    s.endList({{"Besøkes", -1}, {"Kategori", 1800}, {"Kunde", 2800}, {"Adresse", 5300}, {"PostBoks", 7800},
               {"Pnr", 10300}, {"Poststed", 10800}, {"Anlegg", 12800}},
              top);
}

void SkrivAnlegg()
{
    const QString category = ask(categoryPrompt(), QStringLiteral("Kunde Liste"));
    if (category.trimmed().isEmpty()) {
        msgBox(QStringLiteral("Kundetype MÅ angis!"));
        return;
    }
    QSqlQuery q = run(reports::sitesPerGroupSql(), {reports::likePattern(category)}, QStringLiteral("SkrivAnlegg"));
    if (!firstRow(q, QStringLiteral("Finner ingen Kunder!?")))
        return;
    WaitCursor wait(true);
    ReportSheet s(QStringLiteral("Anleggsliste"));
    s.landscape();
    s.setFont(QStringLiteral("Arial"), 9, false);
    s.setMarginLeft(800);
    s.setMarginRight(800);
    s.startDoc();
    const int top = s.marginTop();
    s.setMarginTop(qRound(top + 2.0 * s.textHeight(QStringLiteral("G"))));
    s.setY(s.marginTop());
    s.setX(s.marginLeft());

    const QString central = QStringLiteral("SENTRAL");
    const QString transmitter = QStringLiteral("TELEFON SENDER");
    bool first = true;
    qint64 previous = 0;
    bool centralShown = false;
    bool transmitterShown = false;
    const RowValues values(q);
    do {
        if (!s.going())
            return;
        const QVariantList r = values();
        const qint64 site = r.value(6).toLongLong();
        const QString type = text(r.value(9)).toUpper();
        const QString description = text(r.value(10));
        if (first || site != previous) {
            if (!first) {
                s.newLine();
                countRow(s);
            }
            s.fitText(s.marginLeft(), text(r.value(1)), 600);
            s.fitText(1400, text(r.value(2)), 2800);
            s.fitText(4200, text(r.value(3)), 2300);
            if (!r.value(4).isNull()) {
                s.setX(6500);
                s.print(text(r.value(4)));
                s.fitText(7000, text(r.value(5)), 1200);
            }
            s.fitText(8200, text(r.value(7)), 1800);
            if (!r.value(8).isNull()) {
                s.setX(11800);
                s.print(QString::number(r.value(8).toLongLong()));
            }
            centralShown = type == central;
            transmitterShown = type == transmitter;
            // Each description is cut to its column: a long one ran over the next and wrapped
            // at the right margin onto the next row.
            if (centralShown)
                s.fitText(10000, description, 1800);
            if (transmitterShown)
                s.fitText(12400, description, 1500);
        } else if (type == central || type == transmitter) {
            bool& shown = type == central ? centralShown : transmitterShown;
            if (shown)
                s.newLine();
            shown = true;
            s.fitText(type == central ? 10000 : 12400, description, type == central ? 1800 : 1500);
        }
        first = false;
        previous = site;
    } while (q.next());
    s.endDoc();
    s.setMarginTop(s.marginTop() - s.textHeight(QStringLiteral("G")) - 10);
    s.setFont(QStringLiteral("Arial"), 9, true);
    drawHeadings(s,
                 {{"Kat.", -1}, {"Kunde Navn", 1400}, {"Adresse", 4200}, {"PNr.", 6500}, {"PostSted", 7000},
                  {"Anlegg Type", 8200}, {"Sentral", 10000}, {"Det.", 11800}, {"Telefonsender", 12400},
                  {"SK", 13900}},
                 s.marginTop());
    s.setMarginTop(top);
    s.finish();
}

void SkrivServiceHistorie(const ServiceHistoryCustomer& customer)
{
    if (customer.id == 0) {
        msgBox(QStringLiteral("Vennligst velg en Kunde"));
        return;
    }
    QSqlQuery q = run(reports::serviceHistorySql(), {customer.id}, QStringLiteral("SkrivServiceHistorie"));
    if (!firstRow(q, QStringLiteral("Finner ingen Servicehistorie på Kunden!")))
        return;
    ReportSheet s(QStringLiteral("Servicehistorie"));
    s.landscape();
    s.setFont(QStringLiteral("Arial"), 10, true);
    s.startDoc();
    const int h = s.textHeight(QStringLiteral("H"));
    const int top = s.marginTop();
    const int blockTop = static_cast<int>(std::nearbyint(top + 2.0 * h));
    const int listTop = static_cast<int>(std::nearbyint(blockTop + 7.0 * h));
    s.setMarginLeft(1000);
    s.setMarginRight(1000);
    s.setX(1000);
    s.setMarginTop(listTop);
    s.setY(listTop);
    s.setFont(QStringLiteral("Arial"), 9, false);
    const RowValues values(q);
    do {
        if (!s.going())
            return;
        const QVariantList r = values();
        s.fitText(s.marginLeft(), text(r.value(1)), 2500 - s.marginLeft());
        // The description ends short of the planned date beside it.
        if (!r.value(2).isNull())
            s.fitText(2500, text(r.value(2)), 10300 - 100 - 2500);
        s.setX(10300);
        s.print(s.date(r.value(4)));
        s.fitText(11500, text(r.value(5)), 1000);
        s.setX(12500);
        s.print(s.date(r.value(6)));
        if (!r.value(7).isNull())
            s.fitText(13500, text(r.value(7)), 1000);
        s.fitText(14500, text(r.value(8)), 1000);
        s.fitText(15500, text(r.value(9)), 1000);
        s.newLine();
        QString comment = text(r.value(3));
        comment.remove(QLatin1Char('\n'));
        comment.replace(QLatin1Char('\r'), QStringLiteral(" - "));
        s.fitText(2500, comment, 8000);
        s.newLine();
        s.rule(1);
    } while (q.next());
    q.finish();
    s.setMarginTop(top);
    s.endDoc();

    QStringList contacts;
    QSqlQuery p = run(QStringLiteral("SELECT Navn FROM Person WHERE KundeID = ? AND Slettet = 0 "
                                     "ORDER BY Navn COLLATE nb NULLS FIRST"),
                      {customer.id}, QStringLiteral("SkrivServiceHistorie"));
    while (p.next())
        contacts << text(p.value(0));
    for (int page = 1; page <= s.pageCount(); ++page) {
        s.startOverlay(page);
        s.setX(s.marginLeft());
        s.setY(blockTop);
        s.setFont(QStringLiteral("Arial"), 11, true);
        s.print(customer.navn);
        s.newLine();
        s.print(customer.adresse);
        s.newLine();
        s.print(customer.postBoks + QStringLiteral(" - ") + customer.postNummer);
        s.newLine();
        for (const QString& name : contacts)
            s.print(name + QStringLiteral(",  "));
        s.setY(static_cast<int>(listTop - 1.1 * s.textHeight(QStringLiteral("H"))));
        s.setFont(QStringLiteral("Arial"), 9, true);
        const QList<Heading> headings{{"Type", -1},      {"Beskrivelse / Teknikers kommentar", 2500},
                                      {"Utføres", 10300}, {"Av", 11500},
                                      {"Utført", 12500},  {"Av", 13500},
                                      {"Anlegg", 14500},  {"OK", 15500}};
        for (const Heading& hd : headings) {
            s.setX(hd.x < 0 ? s.marginLeft() : hd.x);
            s.print(QString::fromUtf8(hd.text));
        }
        s.newLine();
        s.rule(20);
        s.endOverlay();
    }
    s.finish();
}

void SkrivIkkeLeverteArbeidssedler()
{
    WaitCursor wait(true);
    const QVariantList params{app().clock->now(), QDateTime(QDate(2000, 1, 1), QTime(0, 0))};
    QSqlQuery q = run(reports::openWorkSheetsSql(), params, QStringLiteral("SkrivIkkeLeverteArbeidssedler"));
    if (!firstRow(q, kNothingToPrint))
        return;
    ReportSheet s(QStringLiteral("Ikke Innleverte ArbeidsSedler"));
    const int top = s.beginList(800);
    static const int x[] = {1800, 2800, 4800, 6800, 7300, 8500, 11000};
    static const int width[] = {1000, 2000, 2000, 500, 1200, 2500, 0};
    // A planned date with its time of day is read whole: the date column is as wide as the widest
    // date and time with a gap after it, and the other columns move right by what it gains, the
    // description giving up that much of its room.
    const int dateWidth =
        std::max(1800 - s.marginLeft(), qCeil(s.doc().textWidth(QStringLiteral("28.08.2088 28:28:28"))) + 150);
    const int shift = s.marginLeft() + dateWidth - 1800;
    const int lastWidth = s.pageWidth() - s.marginRight() - 11000 - shift;
    const auto cells = [&](const QVariantList& r, const ReportSheet::Cell& cell) {
        cell(s.marginLeft(), s.dateOrTime(r.value(0)), dateWidth);
        for (int c = 1; c <= 7; ++c)
            cell(x[c - 1] + shift, text(r.value(c)), c == 7 ? lastWidth : width[c - 1]);
    };
    if (!s.drawRows(q, cells))
        return;
    s.endDoc();
    s.endList({{"Utføres", -1}, {"Tekniker", 1800 + shift}, {"Kunde", 2800 + shift}, {"Adresse", 4800 + shift},
               {"Pnr", 6800 + shift}, {"Poststed", 7300 + shift}, {"Betegnelse", 8500 + shift},
               {"OppdragBeskrivelse", 11000 + shift}},
              top);
}

}  // namespace vyra
