#include "core/BoundRecord.h"

#include "core/AppState.h"
#include "core/ChangeNotice.h"
#include "core/DTPicker.h"
#include "core/LockWait.h"
#include "core/db/Db.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTextEdit>

#include <algorithm>
#include <optional>

namespace vyra {

namespace {

enum class Kind { Label, TextBox, CheckBox, DTPicker, Other };

// A check box's value as the tables hold it: 0 unticked, 1 ticked, 2 greyed.
int checkValue(Qt::CheckState s)
{
    return s == Qt::Checked ? 1 : s == Qt::PartiallyChecked ? 2 : 0;
}

Qt::CheckState checkStateOf(int value)
{
    return value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

Kind kindOf(QWidget* w)
{
    if (qobject_cast<QLabel*>(w))
        return Kind::Label;
    // A date field is a line edit too, one that reads its text as a date.
    if (qobject_cast<DTPicker*>(w))
        return Kind::DTPicker;
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
        return Kind::TextBox;
    if (qobject_cast<QCheckBox*>(w))
        return Kind::CheckBox;
    return Kind::Other;
}

QString textOf(QWidget* w)
{
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* e = qobject_cast<QTextEdit*>(w))
        return e->toPlainText();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return e->toPlainText();
    return {};
}

}  // namespace

QString ControlText(QWidget* control)
{
    return textOf(control);
}

namespace {

void setTextOf(QWidget* w, const QString& text)
{
    if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* e = qobject_cast<QTextEdit*>(w))
        e->setPlainText(text);
    else if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        e->setPlainText(text);
}

// Table and column names come from the windows' own code, yet they are pasted into statements:
// only plain identifiers pass.
bool isIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[^\\W\\d]\\w*$"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re.match(name).hasMatch();
}

// The controls of the window bound to the table, in the window's own order.
QList<QWidget*> boundControls(QWidget* window, const QString& table)
{
    QList<QWidget*> r;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const QVariant member = w->property(kDataMember);
        if (member.isValid() && member.toString() == table)
            r << w;
    }
    return r;
}

QLocale numberLocale()
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

QString regionalDateFormat()
{
    QString f = QLocale().dateFormat(QLocale::ShortFormat);
    if (!f.contains(QLatin1String("yyyy")))
        f.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return f;
}

QString displayText(const QVariant& v, ColumnKind kind)
{
    if (v.isNull())
        return {};
    switch (kind) {
    case ColumnKind::DateTime: {
        const QDateTime dt = dbDateTime(v);
        return dt.isValid() ? RegionalDateText(dt) : v.toString();
    }
    case ColumnKind::Real:
        return numberLocale().toString(v.toDouble(), 'f', QLocale::FloatingPointShortest);
    default:
        return v.toString();
    }
}

void fillControl(QWidget* w, Kind kind, const QVariant& v, ColumnKind columnKind)
{
    switch (kind) {
    case Kind::Label:
    case Kind::TextBox:
        setTextOf(w, displayText(v, columnKind));
        break;
    case Kind::CheckBox: {
        bool ok = false;
        const int state = v.toInt(&ok);
        // A Null or a value that is no state leaves the box as it was.
        if (!v.isNull() && ok && state >= 0 && state <= 2)
            static_cast<QCheckBox*>(w)->setCheckState(checkStateOf(state));
        break;
    }
    case Kind::DTPicker: {
        // A field that cannot be empty keeps its date for a Null.
        auto* edit = static_cast<DTPicker*>(w);
        if (v.isNull())
            edit->setNull();
        else if (const QDateTime dt = dbDateTime(v); dt.isValid())
            edit->setDateTime(dt);
        break;
    }
    case Kind::Other:
        break;
    }
}

// A value as it is to be stored, or nothing when the text cannot be one of the column's type.
std::optional<QVariant> valueFor(const QString& text, const ColumnInfo& col)
{
    switch (col.kind) {
    case ColumnKind::DateTime: {
        if (text.isEmpty())
            return QVariant();
        const QDateTime dt = ReadRegionalDateTime(text);
        if (!dt.isValid())
            return std::nullopt;
        return QVariant(dt);
    }
    case ColumnKind::Real: {
        if (text.trimmed().isEmpty())
            return QVariant(0.0);
        bool ok = false;
        const double d = QLocale::c().toDouble(QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed(), &ok);
        return ok ? std::optional<QVariant>(d) : std::nullopt;
    }
    case ColumnKind::Integer:
    case ColumnKind::SmallInt: {
        // The old server turned an empty text into 0 for a number column.
        if (text.trimmed().isEmpty())
            return QVariant(0);
        bool ok = false;
        const qlonglong n = text.trimmed().toLongLong(&ok);
        return ok ? std::optional<QVariant>(n) : std::nullopt;
    }
    case ColumnKind::VarChar:
    case ColumnKind::Text: {
        // Stored as every text the program writes: a "|" becomes "-" (see EscapeSql). A null
        // QString would be bound as Null; the empty text is meant.
        QString stored = text.isNull() ? QStringLiteral("") : text;
        stored.replace(QLatin1Char('|'), QLatin1Char('-'));
        // What does not fit is refused by the database layer, which counts characters as the
        // engines do.
        return QVariant(stored);
    }
    case ColumnKind::Blob:
        return std::nullopt;
    }
    return std::nullopt;
}

// The value to store, or nothing when the control's content cannot be one of the column's type.
std::optional<QVariant> valueToWrite(QWidget* w, Kind kind, const QString& table, const ColumnInfo& col)
{
    switch (kind) {
    case Kind::TextBox: {
        const QString text = textOf(w);
        if (!text.isEmpty() || col.kind == ColumnKind::DateTime || col.kind == ColumnKind::Real)
            return valueFor(text, col);
        // An emptied field becomes Null where the column allows it, else the column's empty value.
        // The customer's name is never Null.
        const bool navn = table == QLatin1String("Kunde") && col.name.compare(QLatin1String("Navn"), Qt::CaseInsensitive) == 0;
        if (col.nullable && !navn)
            return QVariant();
        return valueFor(QString(), col);
    }
    case Kind::Label:
        return valueFor(textOf(w), col);
    case Kind::CheckBox:
        return QVariant(checkValue(static_cast<QCheckBox*>(w)->checkState()));
    case Kind::DTPicker: {
        // What is typed and no date was refused with a message, and is not stored.
        auto* edit = static_cast<DTPicker*>(w);
        if (!edit->takeTyped())
            return std::nullopt;
        return edit->value();
    }
    case Kind::Other:
        break;
    }
    return std::nullopt;
}

// A stored value in the form two workstations' values are compared in: what the window would
// show, whatever type the engine hands back.
QString comparable(const QVariant& v, ColumnKind kind)
{
    if (v.isNull() || !v.isValid())
        return QStringLiteral("");
    switch (kind) {
    case ColumnKind::DateTime: {
        const QDateTime dt = dbDateTime(v);
        return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : v.toString();
    }
    case ColumnKind::Real:
        // A single-precision column reads back with digits that were never typed.
        return QString::number(v.toDouble(), 'g', 7);
    default:
        return v.toString();
    }
}

}  // namespace

void BindControl(QWidget* control, const QString& table, const QString& column)
{
    control->setProperty(kDataMember, table);
    control->setProperty(kDataField, column);
    control->setProperty(kDataChanged, false);
    auto mark = [control] { control->setProperty(kDataChanged, true); };
    if (auto* e = qobject_cast<QLineEdit*>(control))
        QObject::connect(e, &QLineEdit::textChanged, control, mark);
    else if (auto* e = qobject_cast<QTextEdit*>(control))
        QObject::connect(e, &QTextEdit::textChanged, control, mark);
    else if (auto* e = qobject_cast<QPlainTextEdit*>(control))
        QObject::connect(e, &QPlainTextEdit::textChanged, control, mark);
    else if (auto* c = qobject_cast<QCheckBox*>(control))
        QObject::connect(c, &QCheckBox::stateChanged, control, mark);
}

namespace {

// The window's note of whether the record it loaded of the table was marked deleted.
QByteArray deletedWhenLoaded(const QString& table)
{
    return "vyraDeletedWhenLoaded_" + table.toUtf8();
}

}  // namespace

DbError LoadFormRecord(QWidget* window, qint64 id, const QString& table)
{
    AppState& a = app();
    a.FillingControls = true;
    struct ClearFilling {
        AppState& a;
        ~ClearFilling() { a.FillingControls = false; }
    } clear{a};

    if (!isIdentifier(table))
        return DbError{-1, QStringLiteral("Ugyldig tabellnavn: %1").arg(table)};
    Db& db = a.db();
    DbError err;
    QSqlQuery q = db.query(QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(table), {id}, &err);
    if (err)
        return err;
    if (!q.next()) {
        a.RecordNotFound = true;
        return {};
    }
    const QSqlRecord rec = q.record();
    for (QWidget* w : boundControls(window, table)) {
        const Kind kind = kindOf(w);
        const QString field = w->property(kDataField).toString();
        const int index = field.isEmpty() ? -1 : rec.indexOf(field);
        if (index >= 0) {
            const std::optional<ColumnInfo> col = db.column(table, field);
            const ColumnKind columnKind = col ? col->kind : ColumnKind::Text;
            fillControl(w, kind, q.value(index), columnKind);
            w->setProperty(kDataLoaded, comparable(q.value(index), columnKind));
        }
        w->setProperty(kDataChanged, false);
    }
    window->setProperty(deletedWhenLoaded(table), rec.indexOf(QStringLiteral("Slettet")) >= 0
                                                      && q.value(rec.indexOf(QStringLiteral("Slettet"))).toInt() != 0);
    return {};
}

void ClearFormRecord(QWidget* window, const QString& table)
{
    AppState& a = app();
    a.FillingControls = true;
    for (QWidget* w : boundControls(window, table)) {
        const Kind kind = kindOf(w);
        if (kind == Kind::CheckBox)
            static_cast<QCheckBox*>(w)->setCheckState(Qt::Unchecked);
        else
            fillControl(w, kind, QVariant(), ColumnKind::Text);
        w->setProperty(kDataLoaded, QVariant());
        w->setProperty(kDataChanged, false);
    }
    a.FillingControls = false;
}

void SetFormRecordReadOnly(QWidget* window, const QString& table, bool readOnly)
{
    static constexpr char kLockedHere[] = "ReadOnlyWithoutRecord";
    for (QWidget* w : boundControls(window, table)) {
        const Kind kind = kindOf(w);
        if (kind == Kind::Label)
            continue;
        const bool text = kind == Kind::TextBox;
        const auto isLocked = [&] {
            if (!text)
                return w->testAttribute(Qt::WA_ForceDisabled);
            if (auto* e = qobject_cast<QLineEdit*>(w))
                return e->isReadOnly();
            if (auto* e = qobject_cast<QTextEdit*>(w))
                return e->isReadOnly();
            return static_cast<QPlainTextEdit*>(w)->isReadOnly();
        };
        const auto lock = [&](bool on) {
            if (!text)
                w->setEnabled(!on);
            else if (auto* e = qobject_cast<QLineEdit*>(w))
                e->setReadOnly(on);
            else if (auto* e = qobject_cast<QTextEdit*>(w))
                e->setReadOnly(on);
            else
                static_cast<QPlainTextEdit*>(w)->setReadOnly(on);
        };
        if (readOnly && !isLocked()) {
            lock(true);
            w->setProperty(kLockedHere, true);
        } else if (!readOnly && w->property(kLockedHere).toBool()) {
            lock(false);
            w->setProperty(kLockedHere, QVariant());
        }
    }
}

QString RecordLoadFailedText(const QString& table, qint64 id, const DbError& error)
{
    return QStringLiteral("Greide ikke hente %1 nr: %2\r\n%3").arg(table).arg(id).arg(error.text);
}

bool SaveFormRecordOrStay(QWidget* window, qint64 id, const QString& table, bool ask, const RecordGuard* guard)
{
    DbError error;
    SaveFormRecord(window, id, table, ask, &error, guard);
    return !error;
}

QString RecordDeletedText(const QString& table)
{
    return QStringLiteral("%1 er slettet av en annen bruker siden du hentet den, og endringene kan ikke lagres.").arg(table);
}

QString FieldRefusedText(const QString& field, const QString& reason)
{
    return QStringLiteral("Greide ikke oppdatere feltet: ") + field + (reason.isEmpty() ? QString() : QStringLiteral("\r\n") + reason);
}

void MarkStored(QWidget* control, const QVariant& stored)
{
    const std::optional<ColumnInfo> col
        = app().db().column(control->property(kDataMember).toString(), control->property(kDataField).toString());
    control->setProperty(kDataLoaded, comparable(stored, col ? col->kind : ColumnKind::Text));
}

namespace {

// One changed control on its way to the row.
struct DueField {
    QWidget* control = nullptr;
    Kind kind = Kind::Other;
    ColumnInfo column;
    QVariant value;
};

// A field as the window names it to the user: the name the window gave it (where one label names
// a row of fields, or a hidden control holds what another shows), the caption of a check box, the
// label that names the control (its buddy, else the label beside it on its row), or its column
// when none does.
QString fieldCaption(QWidget* control, const QString& column)
{
    const auto clean = [](QString text) {
        text.remove(QLatin1Char('&'));
        text = text.trimmed();
        while (text.endsWith(QLatin1Char(':')))
            text.chop(1);
        return text.trimmed();
    };
    if (const QString t = clean(control->accessibleName()); !t.isEmpty())
        return t;
    if (auto* c = qobject_cast<QCheckBox*>(control))
        if (const QString t = clean(c->text()); !t.isEmpty())
            return t;
    QWidget* parent = control->parentWidget();
    if (!parent)
        return column;
    const QList<QLabel*> labels = parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    for (QLabel* l : labels)
        if (l->buddy() == control)
            if (const QString t = clean(l->text()); !t.isEmpty())
                return t;
    const QRect g = control->geometry();
    QLabel* beside = nullptr;
    for (QLabel* l : labels) {
        // A bound label shows a value, not a name; a hidden one names nothing.
        if (l == control || l->isHidden() || l->property(kDataMember).isValid() || clean(l->text()).isEmpty())
            continue;
        const QRect lg = l->geometry();
        const int middle = lg.center().y();
        if (lg.right() > g.left() || middle < g.top() || middle > g.bottom())
            continue;
        if (!beside || lg.right() > beside->geometry().right())
            beside = l;
    }
    return beside ? clean(beside->text()) : column;
}

// The fields and what the row holds in them now, as the user reads them.
QString storedValuesText(const QList<std::pair<const DueField*, QVariant>>& fields, const RecordGuard* guard)
{
    QStringList lines;
    for (const auto& [f, stored] : fields) {
        QString shown = guard && guard->shownAs && !stored.isNull() ? guard->shownAs(f->column.name, stored) : QString();
        if (shown.isNull())
            shown = displayText(stored, f->column.kind);
        lines << fieldCaption(f->control, f->column.name) + QStringLiteral(": ")
                     + (shown.isEmpty() ? QStringLiteral("(tom)") : shown);
    }
    return lines.join(QStringLiteral("\r\n"));
}

// The window's fields that the save does not write but that make one choice with one it writes
// (the guard's `together`), one control to a column, as the window shows them.
QList<DueField> tiedFields(QWidget* window, const QString& table, const QList<DueField>& fields, const RecordGuard* guard)
{
    QList<DueField> tied;
    if (!guard)
        return tied;
    const auto written = [&](const QString& column) {
        const auto same = [&](const DueField& f) { return f.column.name.compare(column, Qt::CaseInsensitive) == 0; };
        return std::any_of(fields.cbegin(), fields.cend(), same) || std::any_of(tied.cbegin(), tied.cend(), same);
    };
    Db& db = app().db();
    for (const QStringList& group : guard->together) {
        if (!std::any_of(group.cbegin(), group.cend(), written))
            continue;
        for (QWidget* w : boundControls(window, table)) {
            const QString name = w->property(kDataField).toString();
            // A control never loaded holds nothing the user saw of the row.
            if (!group.contains(name, Qt::CaseInsensitive) || written(name) || !w->property(kDataLoaded).isValid()
                || !isIdentifier(name))
                continue;
            const std::optional<ColumnInfo> col = db.column(table, name);
            const Kind kind = kindOf(w);
            const std::optional<QVariant> value = col ? valueToWrite(w, kind, table, *col) : std::nullopt;
            if (!value)
                continue;
            ColumnInfo column = *col;
            column.name = name;
            tied << DueField{w, kind, column, *value};
        }
    }
    return tied;
}

// Why a control's text cannot be a value of its column, where the reason is plain.
QString refusalReason(const QString& text, ColumnKind kind)
{
    if (kind == ColumnKind::DateTime && !text.trimmed().isEmpty())
        return QStringLiteral("Ikke gyldig dato!");
    return {};
}

}  // namespace

bool SaveFormRecord(QWidget* window, qint64 id, const QString& table, bool ask, DbError* error, const RecordGuard* guard)
{
    if (error)
        *error = {};
    if (id == 0)
        return false;
    // A name that is no table's is the caller's mistake, not the user's: returned, not shown.
    if (!isIdentifier(table)) {
        if (error)
            *error = DbError{-1, QStringLiteral("Ugyldig tabellnavn: %1").arg(table)};
        return false;
    }
    AppState& a = app();
    Db& db = a.db();
    QList<QWidget*> due;
    for (QWidget* w : boundControls(window, table)) {
        if (!w->property(kDataChanged).toBool())
            continue;
        // A control bound to the table but to no column holds nothing to save.
        if (w->property(kDataField).toString().isEmpty())
            w->setProperty(kDataChanged, false);
        else
            due << w;
    }
    if (due.isEmpty())
        return false;
    // A save that cannot be made is said once, with its reason; the caller keeps the edits.
    const auto fail = [&](const DbError& e) {
        // An unknown outcome is no failure to save: it is said as what it is. A link lost at one
        // of the save's reads is told as the save it stopped, which wrote nothing.
        const QString why = e.connectionLost && !e.outcomeUnknown ? nothingKeptText(e) : e.text;
        msgBox(e.outcomeUnknown ? e.text : QStringLiteral("Greide ikke lagre endringene i %1:\r\n%2").arg(table, why),
               MsgButtons::Ok, MsgIcon::Critical);
        if (error)
            *error = e;
        return false;
    };
    const auto tableReadable = [&] { return db.query(QStringLiteral("SELECT * FROM %1 WHERE ID = 0").arg(table)).error(); };
    if (DbError e = tableReadable())
        return fail(e);
    if (ask
        && msgBox(QStringLiteral("Data er endret på: ") + table + QStringLiteral("\r\nØnsker du å lagre?"), MsgButtons::YesNo,
                  MsgIcon::Question, MsgResult::No)
               != MsgResult::Yes)
        return false;

    // Every value is made before anything is written: a field that cannot be stored fails the
    // whole save, so that the row never holds half of the user's edits.
    QList<DueField> fields;
    QList<std::pair<QString, QString>> refused;  // column, reason
    for (QWidget* w : std::as_const(due)) {
        const QString name = w->property(kDataField).toString();
        if (table == QLatin1String("Firma") && name.compare(QLatin1String("FakturaMappe"), Qt::CaseInsensitive) == 0)
            setTextOf(w, FolderWithSlash(textOf(w)));
        const std::optional<ColumnInfo> col = isIdentifier(name) ? db.column(table, name) : std::nullopt;
        const Kind kind = kindOf(w);
        const std::optional<QVariant> value = col ? valueToWrite(w, kind, table, *col) : std::nullopt;
        if (!value) {
            refused.append({name, col && kind == Kind::TextBox ? refusalReason(textOf(w), col->kind) : QString()});
            continue;
        }
        ColumnInfo column = *col;
        column.name = name;
        fields << DueField{w, kind, column, *value};
    }
    // Each refused field is named with the reason, where one is known.
    const auto refuseFields = [&](const QList<std::pair<QString, QString>>& which) {
        QStringList names;
        for (const auto& [name, reason] : which) {
            names << name;
            msgBox(FieldRefusedText(name, reason));
        }
        if (error)
            *error = DbError{-1, FieldRefusedText(names.join(QStringLiteral(", ")), QString())};
        return false;
    };
    if (!refused.isEmpty())
        return refuseFields(refused);
    const bool stamp = db.column(table, QStringLiteral("Endret")).has_value();

    // Another workstation holds the row past the bound (or the user stopped waiting): said, unless
    // the user himself stopped it, and nothing written.
    LockWait lockWait(db, table);
    const auto held = [&](const DbError& e) {
        const DbError said{e.number, lockWait.heldText()};
        if (lockWait.held())
            msgBox(said.text, MsgButtons::Ok, MsgIcon::Warning);
        if (error)
            *error = said;
        return false;
    };
    for (;;) {
        // SQLite's write lock is the transaction's own.
        if (!db.transaction()) {
            const DbError e = db.lastError();
            if (lockWait.again(e))
                continue;
            return lockWait.held() || lockWait.cancelled() ? held(e) : fail(e);
        }
        const auto abandon = [&] { db.rollback(); };
        // The row as it is now, held until the commit: SQLite's write lock is taken by the
        // transaction itself, PostgreSQL's row lock by the read.
        QStringList columns;
        for (const DueField& f : std::as_const(fields))
            columns << f.column.name;
        // What the window does not write but chose together with what it writes is read too: a
        // change of it by another workstation is put to the user like one of the written fields.
        const QList<DueField> tied = tiedFields(window, table, fields, guard);
        QStringList read = columns;
        for (const DueField& f : tied)
            read << f.column.name;
        const int readCount = int(read.size());
        QString select = QStringLiteral("SELECT ") + read.join(QStringLiteral(", "));
        QVariantList params;
        const SaveCondition condition = guard && guard->condition ? guard->condition(columns) : SaveCondition{};
        if (!condition.sql.isEmpty()) {
            select += QStringLiteral(", CASE WHEN ") + condition.sql + QStringLiteral(" THEN 1 ELSE 0 END");
            params = condition.values;
        }
        // A record marked deleted since the window loaded it is as gone as a removed one.
        const bool marksDeleted = db.column(table, QStringLiteral("Slettet")).has_value()
                                  && !window->property(deletedWhenLoaded(table)).toBool();
        if (marksDeleted)
            select += QStringLiteral(", COALESCE(Slettet, 0)");
        select += QStringLiteral(" FROM %1 WHERE ID = ?").arg(table);
        params << id;
        if (db.engine() == Engine::Postgres)
            select += QStringLiteral(" FOR UPDATE");
        QList<QVariant> stored;
        QList<QVariant> storedTied;
        bool found = false;
        bool allowed = true;
        {
            if (DbError e = lockWait.bound()) {
                abandon();
                return fail(e);
            }
            const QString tableLock = condition.sql.isEmpty() || !guard || guard->lockTable.isEmpty()
                                          ? QString()
                                          : db.dialect().lockTableSql(guard->lockTable);
            if (!tableLock.isEmpty()) {
                if (const DbError e = db.exec(tableLock)) {
                    abandon();
                    if (lockWait.again(e))
                        continue;
                    return lockWait.held() || lockWait.cancelled() ? held(e) : fail(e);
                }
            }
            DbRows row = db.query(select, params);
            if (row.failed()) {
                const DbError e = row.error();
                abandon();
                if (lockWait.again(e))
                    continue;
                return lockWait.held() || lockWait.cancelled() ? held(e) : fail(e);
            }
            found = row.next();
            if (found) {
                for (int i = 0; i < fields.size(); ++i)
                    stored << row.value(i);
                for (int i = int(fields.size()); i < readCount; ++i)
                    storedTied << row.value(i);
                if (!condition.sql.isEmpty())
                    allowed = row.value(readCount).toInt() == 1;
                if (marksDeleted)
                    found = row.value(readCount + (condition.sql.isEmpty() ? 0 : 1)).toInt() == 0;
            }
        }
        if (!found) {
            abandon();
            msgBox(RecordDeletedText(table) + (guard ? guard->unsaved : QString()), MsgButtons::Ok, MsgIcon::Warning);
            return false;
        }
        // A row closed to this save is refused before anyone is asked about its fields.
        if (!allowed) {
            abandon();
            const QString why = guard->reason ? guard->reason() : guard->refusal;
            msgBox(why + guard->unsaved);
            if (error)
                *error = DbError{-1, why};
            return false;
        }
        // Fields another workstation changed since this window loaded them, to what this one
        // does not write too.
        QList<std::pair<const DueField*, QVariant>> changedMeanwhile;
        for (int i = 0; i < fields.size(); ++i) {
            const DueField& f = fields.at(i);
            const QVariant loaded = f.control->property(kDataLoaded);
            const QString now = comparable(stored.at(i), f.column.kind);
            if (loaded.isValid() && loaded.toString() != now && comparable(f.value, f.column.kind) != now)
                changedMeanwhile.append({&f, stored.at(i)});
        }
        for (int i = 0; i < tied.size(); ++i) {
            const DueField& f = tied.at(i);
            const QString now = comparable(storedTied.at(i), f.column.kind);
            if (f.control->property(kDataLoaded).toString() != now && comparable(f.value, f.column.kind) != now)
                changedMeanwhile.append({&f, storedTied.at(i)});
        }
        if (!changedMeanwhile.isEmpty()) {
            // Named in the order the window shows them.
            const QList<QWidget*> shownOrder = boundControls(window, table);
            std::stable_sort(changedMeanwhile.begin(), changedMeanwhile.end(), [&](const auto& x, const auto& y) {
                return shownOrder.indexOf(x.first->control) < shownOrder.indexOf(y.first->control);
            });
            // The question waits for the user without holding the row.
            abandon();
            const MsgResult keep
                = msgBox(QStringLiteral("%1 er endret av en annen bruker siden du hentet den:\r\n%2\r\n\r\n"
                                        "Vil du lagre dine verdier over disse? Svarer du Nei, får feltene de lagrede verdiene.")
                             .arg(table, storedValuesText(changedMeanwhile, guard)),
                         MsgButtons::YesNo, MsgIcon::Question, MsgResult::No);
            // The fields given up take what the row holds once the user has answered: the other
            // workstation may have saved again while he read the question.
            if (keep != MsgResult::Yes) {
                QStringList asked;
                for (const auto& c : std::as_const(changedMeanwhile))
                    asked << c.first->column.name;
                DbRows row = db.query(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(asked.join(QStringLiteral(", ")), table),
                                      {id});
                if (!row.failed() && row.next())
                    for (int i = 0; i < changedMeanwhile.size(); ++i)
                        changedMeanwhile[i].second = row.value(i);
            }
            // False for a field the user was not asked about.
            const auto settle = [&](const DueField& f) {
                const auto it = std::find_if(changedMeanwhile.cbegin(), changedMeanwhile.cend(),
                                             [&](const auto& c) { return c.first == &f; });
                if (it == changedMeanwhile.cend())
                    return false;
                // Either way the window now knows what the row holds; the next round checks again.
                f.control->setProperty(kDataLoaded, comparable(it->second, f.column.kind));
                if (keep != MsgResult::Yes) {
                    a.FillingControls = true;
                    fillControl(f.control, f.kind, it->second, f.column.kind);
                    a.FillingControls = false;
                    f.control->setProperty(kDataChanged, false);
                }
                return true;
            };
            QList<DueField> rest;
            for (const DueField& f : std::as_const(fields))
                if (!settle(f) || keep == MsgResult::Yes)
                    rest << f;
            // A field kept with those it was chosen with is written as the window shows it.
            for (const DueField& f : tied)
                if (settle(f) && keep == MsgResult::Yes)
                    rest << f;
            fields = rest;
            if (fields.isEmpty())
                return true;
            continue;
        }

        for (const DueField& f : std::as_const(fields)) {
            const QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?").arg(table, f.column.name);
            if (const DbError e = db.exec(sql, {f.value, id})) {
                abandon();
                // A database that went away fails every field alike: one message for the save.
                if (e.outcomeUnknown || e.text == lostConnectionText())
                    return fail(e);
                if (DbError gone = tableReadable())
                    return fail(gone);
                return refuseFields({{f.column.name, e.text}});
            }
        }
        // Tables without Endret (Firma, Melding) get no stamp.
        if (stamp)
            if (DbError e = db.exec(QStringLiteral("UPDATE %1 SET Endret = getdate() WHERE ID = ?").arg(table), {id})) {
                abandon();
                return fail(e);
            }
        // What the row now holds is what the next save compares with.
        QList<QVariant> saved;
        {
            DbRows row = db.query(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(columns.join(QStringLiteral(", ")), table),
                                  {id});
            if (row.failed() || !row.next()) {
                const DbError e = row.failed() ? row.error() : DbError{-1, QStringLiteral("Raden ble borte under lagringen.")};
                abandon();
                return fail(e);
            }
            for (int i = 0; i < fields.size(); ++i)
                saved << row.value(i);
        }
        if (!db.commit())
            return fail(db.lastError());
        for (int i = 0; i < fields.size(); ++i) {
            const DueField& f = fields.at(i);
            f.control->setProperty(kDataChanged, false);
            f.control->setProperty(kDataLoaded, comparable(saved.at(i), f.column.kind));
            if (table == QLatin1String("Firma") && f.column.name.compare(QLatin1String("FakturaMappe"), Qt::CaseInsensitive) == 0)
                a.FakturaMappe = textOf(f.control);
        }
        changeNotice().notify(table, {int(id)});
        return true;
    }
}

namespace {

// One part of the regional date form: a day ('d'), month ('M') or year ('y') number of so many
// digits at the least, a month's name ('N', short or long as `sifre` is 3 or 4), or the text
// between them.
struct Datodel {
    char felt = 0;
    int sifre = 0;
    QString tekst;
};

// The regional date form in parts, when it is day and month numbers of one or two digits or month
// names, and a year of four digits, in the digits 0-9, between marks that are no letters: the lists
// write thousands of dates, and Qt reads its format anew for each. Any other form is left to Qt.
std::optional<QList<Datodel>> datodeler(const QLocale& locale, const QString& format)
{
    if (locale.zeroDigit() != QLatin1String("0"))
        return std::nullopt;
    QList<Datodel> deler;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        qsizetype n = 1;
        while (i + n < format.size() && format.at(i + n) == c)
            ++n;
        if (c == QLatin1Char('M') && (n == 3 || n == 4)) {
            deler << Datodel{'N', int(n), {}};
        } else if (c == QLatin1Char('d') || c == QLatin1Char('M')) {
            if (n > 2)
                return std::nullopt;
            deler << Datodel{char(c.unicode()), int(n), {}};
        } else if (c == QLatin1Char('y')) {
            if (n != 4)
                return std::nullopt;
            deler << Datodel{'y', 4, {}};
        } else if (c.isLetter() || c == QLatin1Char('\'')) {
            return std::nullopt;
        } else {
            deler << Datodel{0, 0, format.mid(i, n)};
        }
        i += n;
    }
    return deler;
}

void toSifre(QString& text, int v)
{
    text += QLatin1Char(char('0' + v / 10));
    text += QLatin1Char(char('0' + v % 10));
}

QString datoTekstAv(const QDate& d)
{
    struct Form {
        QLocale locale;
        QString format;
        std::optional<QList<Datodel>> deler;
        QStringList kortNavn;
        QStringList langNavn;
    };
    static thread_local std::optional<Form> form;
    const QLocale locale;
    if (!form || form->locale != locale) {
        const QString format = regionalDateFormat();
        form = Form{locale, format, datodeler(locale, format), {}, {}};
        for (int m = 1; m <= 12; ++m) {
            form->kortNavn << locale.monthName(m, QLocale::ShortFormat);
            form->langNavn << locale.monthName(m, QLocale::LongFormat);
        }
    }
    if (!form->deler || d.year() < 1000 || d.year() > 9999)
        return locale.toString(d, form->format);
    QString text;
    text.reserve(16);
    for (const Datodel& del : *form->deler) {
        switch (del.felt) {
        case 'd':
        case 'M': {
            const int v = del.felt == 'd' ? d.day() : d.month();
            if (del.sifre == 2 || v >= 10)
                toSifre(text, v);
            else
                text += QLatin1Char(char('0' + v));
            break;
        }
        case 'N':
            text += (del.sifre == 3 ? form->kortNavn : form->langNavn).at(d.month() - 1);
            break;
        case 'y':
            text += QString::number(d.year());
            break;
        default:
            text += del.tekst;
        }
    }
    return text;
}

}  // namespace

QString RegionalDateText(const QDateTime& dt)
{
    QString text = datoTekstAv(dt.date());
    const QTime t = dt.time();
    if (t != QTime(0, 0)) {
        // As QTime writes "HH:mm" and "HH:mm:ss", in the digits 0-9 whatever the locale.
        text += QLatin1Char(' ');
        toSifre(text, t.hour());
        text += QLatin1Char(':');
        toSifre(text, t.minute());
        if (t.second()) {
            text += QLatin1Char(':');
            toSifre(text, t.second());
        }
    }
    return text;
}

namespace {

// A two-digit year is the year nearest today that ends in those digits, within 80 years back and
// 20 ahead: a next service in "30" lies ahead, a birth in "50" behind.
int fullYear(int twoDigits)
{
    const int now = app().clock->today().year();
    int year = now - now % 100 + twoDigits;
    if (year > now + 20)
        year -= 100;
    else if (year <= now - 80)
        year += 100;
    return year;
}

}  // namespace

QDateTime ReadRegionalDateTime(const QString& text)
{
    // A date as office workers type it: day and month of one or two digits, then a year of two or
    // four digits or none (this year), with one separator of ".", "/" or "-" throughout, or the
    // digits alone (ddmmyy, ddmmyyyy); then an optional time of day, its parts parted by ":" or ".".
    static const QRegularExpression typed(QStringLiteral(
        "^(?:([0-9]{1,2})([./-])([0-9]{1,2})(?:\\2([0-9]{2}|[0-9]{4}))?|([0-9]{2})([0-9]{2})([0-9]{2}|[0-9]{4}))"
        "(?:\\s+([0-9]{1,2})[:.]([0-9]{2})(?:[:.]([0-9]{2}))?)?$"));
    const QString s = text.trimmed();
    if (const QRegularExpressionMatch m = typed.match(s); m.hasMatch()) {
        const bool digitsOnly = m.capturedLength(1) == 0;
        const QString day = m.captured(digitsOnly ? 5 : 1);
        const QString month = m.captured(digitsOnly ? 6 : 3);
        const QString yearText = m.captured(digitsOnly ? 7 : 4);
        int year = yearText.isEmpty() ? app().clock->today().year() : yearText.toInt();
        if (yearText.size() == 2)
            year = fullYear(year);
        const QDate d(year, month.toInt(), day.toInt());
        const QTime t = m.captured(8).isEmpty()
                            ? QTime(0, 0)
                            : QTime(m.captured(8).toInt(), m.captured(9).toInt(), m.captured(10).toInt());
        if (!d.isValid() || !t.isValid())
            return {};
        return QDateTime(d, t);
    }
    return dbDateTime(s);
}

QString FolderWithSlash(const QString& folder)
{
    QString f = folder;
    while (f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f + QLatin1Char('/');
}

}  // namespace vyra
