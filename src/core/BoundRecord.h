#pragma once
// Moving one row between the database and a record window. Each bound control names its table in
// the property "DataMember" and its column in "DataField"; "DataChanged" marks a control whose value
// changed since the last load or save. Controls are found by walking the window's children:
// QLabel (a "Label"), QLineEdit, QTextEdit and QPlainTextEdit (a "TextBox"), QCheckBox (a "CheckBox",
// greyed = partially checked) and DTPicker (a "DTPicker", whose typed text marks it changed too).

#include "core/db/Db.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class QWidget;

namespace vyra {

inline constexpr char kDataMember[] = "DataMember";
inline constexpr char kDataField[] = "DataField";
inline constexpr char kDataChanged[] = "DataChanged";
// What the last load or save found in the row, in the form the save compares.
inline constexpr char kDataLoaded[] = "DataLoaded";

// Sets a control's table and column and lets it mark itself changed whenever its value changes,
// typed or set by code. A QLabel has no change signal: code that sets its text sets the mark.
void BindControl(QWidget* control, const QString& table, const QString& column);

// Fills the controls bound to the table from the row with that ID and clears their changed marks.
// No row: RecordNotFound is set and the controls stay as they were. A failing opening query is
// returned (nothing is filled then); failures of single controls are ignored.
DbError LoadFormRecord(QWidget* window, qint64 id, const QString& table);

// Empties the controls bound to the table and clears their marks, for a window whose record could
// not be read: no field of the record shown before stays on the screen.
void ClearFormRecord(QWidget* window, const QString& table);
// Makes the controls bound to the table read-only (text boxes) or disabled (check boxes and date
// fields, whose calendar a read-only text would not stop), for a window left without a record,
// so that nothing typed there is dropped silently; false makes editable again only the controls
// this made read-only, leaving those the window locked for its own reasons (rights) as they are.
void SetFormRecordReadOnly(QWidget* window, const QString& table, bool readOnly);
// What the user is told when a window cannot read the record it is to show.
QString RecordLoadFailedText(const QString& table, qint64 id, const DbError& error);

// A condition that a save's row must meet, as SQL on the program database with '?' values, for
// callers that hold a rule about the row this layer does not know (an order's state). It is read
// under the save's lock, before anything is written, with the save's columns in hand.
struct SaveCondition {
    QString sql;
    QVariantList values;
};
struct RecordGuard {
    std::function<SaveCondition(const QStringList& columns)> condition;
    QString refusal;  // what the user is told when the row does not meet it
    std::function<QString()> reason;  // when set, tells it instead from the row as it now stands
    // Added to the refusal and to the message of a row deleted meanwhile: what the window could
    // not write, for the user to copy from the message.
    QString unsaved;
    // A rule about other rows (a name no other row may hold) that a save running at the same time
    // cannot see until it commits: while the condition is set, the save first takes this table
    // so that such saves take turns. Empty: the row's own lock is enough.
    QString lockTable;
    // Columns that make one choice together (who does an order, and on which days): where the
    // save writes one of them and another workstation changed another since the load, the user
    // is asked about that one too, and Ja writes it as the window shows it, so that the row
    // never holds half of each user's choice.
    QList<QStringList> together;
    // The text the user knows a stored value by, where it differs from the column's value (a
    // person's name for his ID); a null text: the value as the control would show it.
    std::function<QString(const QString& column, const QVariant& stored)> shownAs;
};

// Writes every changed control of the table to the row, after asking when `ask` is set, and
// stamps the row's Endret, all in one transaction. It first checks that each field it writes
// still holds what the window loaded: where another workstation changed one since, the user is
// told which and what they hold now (each field once, by the name the window gives it: its
// accessible name, else its label), and chooses to keep their own or take the stored ones. True
// when the changes are saved; false for ID 0, nothing changed, the user declining, a row deleted
// meanwhile (told to the user) and a save that failed. A failed save (a field the database will
// not take, each named to the user; the guard's refusal; a database that cannot be written, told
// once with its reason, an unknown outcome said as such) writes nothing, sets *error and leaves
// every changed mark: the caller keeps the window and its edits. A save that wrote tells the
// program's open windows through the change notice.
bool SaveFormRecord(QWidget* window, qint64 id, const QString& table, bool ask, DbError* error = nullptr,
                    const RecordGuard* guard = nullptr);

// What every record window does before it closes or moves on to another record: saves as
// SaveFormRecord does and says whether the window may go on. False only when the save failed,
// which the user has been told; the window then stays open, on its record, with the edits.
bool SaveFormRecordOrStay(QWidget* window, qint64 id, const QString& table, bool ask, const RecordGuard* guard = nullptr);

// What the user is told when the row a window loaded is gone when the window writes it.
QString RecordDeletedText(const QString& table);
// What the user is told of a field the database will not take: its name as the window calls it,
// and the reason on a line of its own where one is known.
QString FieldRefusedText(const QString& field, const QString& reason = QString());

// Notes what the row holds in a control's column after the window wrote it itself, so that the
// next save does not take the window's own write for another workstation's.
void MarkStored(QWidget* control, const QVariant& stored);

// The text a text box or label shows (empty for other controls).
QString ControlText(QWidget* control);

// Dates as the record windows show and read them: the workstation's short date with a four-digit
// year, followed by the time when it is not midnight.
QString RegionalDateText(const QDateTime& dt);
// The one reader of typed dates, for every date field: reads a date as users type it and as
// RegionalDateText writes it: "1.6.24", "01/06/2024", "1-6-2024 14:30", "17.12" (this year),
// "05112026", "1.6.2024 14.30" (a two-digit year is the one nearest today, within 80 years back and
// 20 ahead), or ISO text; invalid when the text is no date.
QDateTime ReadRegionalDateTime(const QString& text);

// The firm's invoice folder always ends in exactly one "/".
QString FolderWithSlash(const QString& folder);

}  // namespace vyra
