/*
 * Fills list boxes and combo boxes with the values of Verdiliste and the order types of
 * OppdragsType, and lets users with the right to do so change them. The exported functions wrap
 * either widget in a Box and pass it to one shared routine. For Verdiliste, the widget's kTag
 * property holds the Type whose values it shows, so it must be set before the box is filled. The
 * edit routines ask the user first, then change the table and read it again, so the box shows what
 * is stored and not what was typed.
 */
#include "core/ValueLists.h"

#include "core/AppState.h"
#include "core/SqlRoutines.h"
#include "core/db/Db.h"

#include <QComboBox>
#include <QListWidget>
#include <QSqlError>
#include <QSqlQuery>

namespace vyra {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A list box or a combo box, seen the same way.
class Box {
public:
    explicit Box(QListWidget* l) : m_list(l), m_widget(l) {}
    explicit Box(QComboBox* c) : m_combo(c), m_widget(c) {}

    // A widget without the property gives the empty text, which is then what Type is compared
    // with.
    QString tag() const { return m_widget->property(kTag).toString(); }
    // The text the box shows: the selected entry of a list, the text of a combo box.
    QString shownText() const
    {
        if (m_list)
            return m_list->currentItem() ? m_list->currentItem()->text() : QString();
        return m_combo->currentText();
    }
    QString selectedEntry() const
    {
        // A list's current item need not be selected, so both are asked. For a combo box the entry
        // at the index is taken, not the text in its edit field, so that a deletion names an entry
        // that is really in the list.
        if (m_list)
            return m_list->currentItem() && m_list->currentItem()->isSelected() ? m_list->currentItem()->text() : QString();
        return m_combo->currentIndex() >= 0 ? m_combo->itemText(m_combo->currentIndex()) : QString();
    }
    bool hasSelection() const
    {
        return m_list ? m_list->currentItem() && m_list->currentItem()->isSelected() : m_combo->currentIndex() >= 0;
    }
    void clear()
    {
        if (m_list)
            m_list->clear();
        else
            m_combo->clear();
    }
    void add(const QString& text, const QVariant& data = {})
    {
        if (m_list) {
            // Constructing the item with the list as its parent both appends it and gives the list
            // ownership.
            auto* item = new QListWidgetItem(text, m_list);
            if (data.isValid())
                item->setData(Qt::UserRole, data);
        } else {
            m_combo->addItem(text, data);
        }
    }
    // Selects the first entry equal to the text, case included; none when there is none.
    void select(const QString& text)
    {
        const int count = m_list ? m_list->count() : m_combo->count();
        // Stays -1 when no entry matches, which both widgets take as no selection. Of equal
        // entries the first wins.
        int found = -1;
        for (int i = 0; i < count && found < 0; ++i)
            if ((m_list ? m_list->item(i)->text() : m_combo->itemText(i)) == text)
                found = i;
        if (m_list)
            m_list->setCurrentRow(found);
        else
            m_combo->setCurrentIndex(found);
    }
    void selectNone()
    {
        if (m_list)
            m_list->setCurrentRow(-1);
        else
            m_combo->setCurrentIndex(-1);
    }
    void raise() { m_widget->raise(); }
    void hide() { m_widget->hide(); }

private:
    // Exactly one of m_list and m_combo is set, and the methods choose by m_list; m_widget is that
    // same control. The Box owns nothing, so it is passed by value and its copies act on one
    // widget, which must not be null.
    QListWidget* m_list = nullptr;
    QComboBox* m_combo = nullptr;
    QWidget* m_widget;
};

bool mayEditLists()
{
    // The refusal is told here, so a caller only has to return on false.
    if (hasRight(Right::KanEndreVerdiliste))
        return true;
    msgBox(QStringLiteral("Du har ikke rettighet til å endre Verdilisten!") + kCrLf + QStringLiteral("Kontakt Systemansvarlige"));
    return false;
}

// What a text becomes once stored: EscapeSql's "|" to "-", the apostrophes kept as typed.
QString storedText(const QString& typed)
{
    // The value is bound as a parameter, so doubled apostrophes would be stored as two: "Per's|x"
    // is to become "Per's-x", not "Per''s-x".
    return QString(typed).replace(QLatin1Char('|'), QLatin1Char('-'));
}

// SQLite does not hold a varchar to its length; the program refuses what the server would.
bool fits(const QString& table, const QString& column, const QString& text)
{
    const std::optional<ColumnInfo> c = app().db().column(table, column);
    // Only a varchar with a known positive length can refuse a text; an unknown column lets it
    // through and leaves the answer to the database. At length 50, a text of 51 is refused.
    return !c || c->kind != ColumnKind::VarChar || c->length <= 0 || text.size() <= c->length;
}

DbError hentVerdiliste(Box box)
{
    // Read before clear(), which would lose it; it is needed to choose the same entry again below.
    const QString shown = box.shownText();
    box.clear();
    box.raise();
    // Added by the program and not from the query, so it stands first and is there even when the
    // query fails.
    box.add(kIkkeSpesifisert);
    DbError err;
    QSqlQuery q = app().db().query(QStringLiteral("SELECT Verdi FROM Verdiliste WHERE Type = ? ORDER BY ID"),
                                   {box.tag()}, &err);
    while (!err && q.next())
        if (!q.value(0).isNull())
            box.add(q.value(0).toString());
    // A shown text that is no longer among the entries also ends with nothing selected.
    if (shown.isEmpty())
        box.selectNone();
    else
        box.select(shown);
    return err;
}

void nyVerdi(Box box)
{
    if (!mayEditLists())
        return;
    bool ok = false;
    const QString answer = inputBox(QStringLiteral("Skriv inn ny verdi:"), QString(), QString(), &ok);
    // Serves the test for an empty answer and the error box; the row gets the text from
    // storedText.
    const QString escaped = EscapeSql(answer);
    if (!ok || escaped.isEmpty())
        return;
    const QString value = storedText(answer);
    const QString module = QStringLiteral("Ny Verdilisteoppføring: ") + escaped;
    const QString sql = QStringLiteral("INSERT INTO Verdiliste (Opprettet_AV, Type, Verdi) VALUES (?, ?, ?)");
    const QVariantList params{QString::number(app().login.AktivBrukerID), box.tag(), value};
    // A text that is too long is never sent, but is reported in the same error box as a failed
    // statement.
    if (fits(QStringLiteral("Verdiliste"), QStringLiteral("Verdi"), value))
        ExecuteSql(sql, params, module, QString());
    else
        ReportSqlError(DbError{-1, QStringLiteral("Verdien er for lang for feltet Verdi.")}, sql, module, QString());
    // Read again after a failure too, so the box follows the table in either case.
    hentVerdiliste(box);
}

void slettVerdi(Box box)
{
    if (!mayEditLists())
        return;
    if (!box.hasSelection())
        return;
    const QString text = box.selectedEntry();
    // This entry comes from hentVerdiliste, not from a row of its own, so it is turned away before
    // the question; letter case makes no difference.
    if (text.toUpper() == kIkkeSpesifisert.toUpper()) {
        msgBox(QStringLiteral("Denne Verdi kan IKKE slettes!"), MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    if (msgBox(QStringLiteral("Sikkert du vil slette ") + text + QStringLiteral(" fra Verdilisten?"), MsgButtons::YesNo,
               MsgIcon::Question, MsgResult::No)
        != MsgResult::Yes)
        return;
    // Goes by text, not by ID, so equal values under the same Type are deleted together.
    ExecuteSql(QStringLiteral("DELETE FROM Verdiliste WHERE Type = ? AND Verdi = ?"), {box.tag(), text}, QStringLiteral("Slett Verdilisteoppføring: ") + text, QString());
    hentVerdiliste(box);
    box.hide();
}

void lagNyOppdragsType(Box box)
{
    if (!mayEditLists())
        return;
    bool ok = false;
    const QString answer = inputBox(QStringLiteral("Angi Tekst"), QStringLiteral("Ny OppdragsType"), QString(), &ok);
    const QString escaped = EscapeSql(answer);
    if (!ok || escaped.isEmpty()) {
        msgBox(QStringLiteral("Kan ikke lage OppdragsType uten Tekst!"));
        return;
    }
    const QString text = storedText(answer);
    Db& db = app().db();
    // The look-up ignores letter case and outer blanks: with "Service" stored, " service " counts
    // as already there.
    const QString finnes =
        QStringLiteral("SELECT ID FROM OppdragsType WHERE ") + oppdragsTypeTreff(QStringLiteral("Tekst"), QStringLiteral("?"));
    DbRows existing = db.query(finnes, {text});
    // A failed look-up adds nothing: the type might be there already.
    if (existing.failed()) {
        ReportSqlError(existing.error(), finnes, QStringLiteral("Ny OppdragsType"), QString());
        return;
    }
    if (existing.next()) {
        msgBox(QStringLiteral("Oppdragstypen: '") + escaped + QStringLiteral("' eksisterer allerede!"));
        return;
    }
    const bool invoiced = msgBox(QStringLiteral("Faktureres?"), MsgButtons::YesNo, MsgIcon::Question, MsgResult::Yes)
        == MsgResult::Yes;
    // Used only in the error box; the INSERT below names its table itself.
    const QString table = invoiced ? QStringLiteral("Oppdragstype") : QStringLiteral("OppdragsType");
    const QString sql = QStringLiteral("INSERT INTO OppdragsType (Tekst, Faktureres) VALUES (?, ?)");
    // A text over the column's length is refused here, as a server that does not cut it would.
    const int id = fits(QStringLiteral("OppdragsType"), QStringLiteral("Tekst"), text)
        ? InsertAndGetId(sql, {text, invoiced ? 1 : 0}, table)
        : ReportInsertError(DbError{-1, QStringLiteral("Teksten er for lang for feltet Tekst.")}, table);
    // At -1 an error box has already been shown and this message follows it; 0 means that the
    // insert gave no ID.
    if (id <= 0) {
        msgBox(QStringLiteral("Greide ikke lage ny OppdragsType!"));
        return;
    }
    box.clear();
    // Read from the table again, so the new type lands in its sorted place. Each entry carries its
    // ID as data, and none is selected, the new one included.
    for (const OppdragsTypeValg& t : OppdragsTyper())
        box.add(t.tekst, t.id);
    box.selectNone();
}

}  // namespace

QList<OppdragsTypeValg> OppdragsTyper(DbError* err)
{
    Db& db = app().db();
    DbError e;
    QList<OppdragsTypeValg> typer;
    QSqlQuery q = db.query(QStringLiteral("SELECT ID, Tekst FROM OppdragsType ORDER BY Tekst COLLATE nb"), {}, &e);
    if (!e) {
        while (q.next())
            typer << OppdragsTypeValg{q.value(0).toInt(), q.value(1).toString()};
        // next() returns false both after the last row and on a failure, and only lastError()
        // tells them apart. The list may then hold just the rows read before the failure.
        if (q.lastError().isValid())
            e = db.errorOf(q.lastError());
    }
    if (err)
        *err = e;
    return typer;
}

DbError FyllOppdragsTyper(QListWidget* box)
{
    DbError e;
    box->clear();
    // The call runs once, before the first pass, so e is already final while the box is filled. An
    // error is returned and not shown, and the box then keeps the rows that were read, possibly
    // none.
    for (const OppdragsTypeValg& t : OppdragsTyper(&e)) {
        auto* item = new QListWidgetItem(t.tekst, box);
        item->setData(Qt::UserRole, t.id);
    }
    return e;
}

DbError HentVerdiliste(QListWidget* box) { return hentVerdiliste(Box(box)); }
DbError HentVerdiliste(QComboBox* box) { return hentVerdiliste(Box(box)); }
// Once the user has answered, NyVerdi and SlettVerdi fill the box again even if the statement
// failed; LagNyOppdragsType touches it only after an insert that gave an ID.
void NyVerdi(QListWidget* box) { nyVerdi(Box(box)); }
void NyVerdi(QComboBox* box) { nyVerdi(Box(box)); }
void SlettVerdi(QListWidget* box) { slettVerdi(Box(box)); }
void SlettVerdi(QComboBox* box) { slettVerdi(Box(box)); }
void LagNyOppdragsType(QListWidget* box) { lagNyOppdragsType(Box(box)); }
void LagNyOppdragsType(QComboBox* box) { lagNyOppdragsType(Box(box)); }

}  // namespace vyra
