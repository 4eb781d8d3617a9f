#pragma once
// The date field of the windows: a line edit that reads what the user types through the one reader
// of typed dates (ReadRegionalDateTime), with a calendar that drops down from its button (or F4,
// Alt+Down). It never holds another date than the one typed: text that is no date is refused with a
// message when the user leaves the field or presses Enter, and the last date shows again. A field
// that may be empty (a date column that allows Null) is empty while its text is.

#include <QDateTime>
#include <QLineEdit>
#include <QPointer>
#include <QVariant>

#include <functional>

class QCalendarWidget;
class QFrame;

namespace vyra {

class DTPicker : public QLineEdit {
    Q_OBJECT
public:
    explicit DTPicker(QWidget* parent = nullptr);

    // Whether the field may stand empty; one that may not refuses an emptied text. Yes by default.
    void setCanBeNull(bool canBeNull);
    bool canBeNull() const { return m_canBeNull; }

    bool isNull() const { return !dateTime().isValid(); }
    void setNull();
    // A null QVariant while empty, else the date and time held.
    QVariant value() const;
    // Null or an invalid date empties the field (where it may be empty).
    void setValue(const QVariant& v);
    // What the field holds, typed text not yet taken included when it reads as a date; invalid
    // while empty.
    QDateTime dateTime() const;
    void setDateTime(const QDateTime& dt);
    QDate date() const { return dateTime().date(); }
    void setDate(const QDate& d) { setDateTime(QDateTime(d, QTime(0, 0))); }

    // Takes the typed text: true when the field now holds what was typed; false after telling the
    // user "Ikke gyldig dato!" and showing the last date again.
    bool takeTyped();

    // The drop-down calendar, built at its first drop-down or request: it costs more to build than
    // the rest of a window.
    QCalendarWidget* calendarWidget();
    void showCalendar();

signals:
    void dateTimeChanged(const QDateTime& dt);
    // A day was clicked, or activated (Enter or a double click), in the calendar, and the field
    // has taken it.
    void dayClicked();
    void dayActivated();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString shownText() const;
    void hold(const QDateTime& dt);
    void pick(const QDate& d);

    QDateTime m_value;
    bool m_canBeNull = true;
    bool m_taking = false;
    QPointer<QFrame> m_dropDown;
    QPointer<QCalendarWidget> m_calendar;
};

// Calls `picked` whenever a day is clicked (or, with KlikkEllerAktivert, also activated by Enter or
// a double click) in the field's drop-down calendar, on the next turn of the event loop, once the
// field has taken the day. Typing a date does not call it.
enum class Dagvalg { Klikk, KlikkEllerAktivert };
void omDagVelges(DTPicker* edit, Dagvalg valg, QObject* context, std::function<void()> picked);

}  // namespace vyra
