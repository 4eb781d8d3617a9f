/*
 * A line edit keeps its date in m_value and shows it as text; the two may differ while the user
 * types. Leaving the field or pressing Enter runs takeTyped, which reads the text into m_value or
 * puts the old text back. Setters, typed dates and calendar picks all store through hold, which
 * announces the change. The calendar is built at first use, and omDagVelges puts off a caller's
 * reaction to a picked day.
 */
#include "core/DTPicker.h"

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/Controls.h"
#include "core/Wait.h"
#include "core/ui/Messages.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace vyra {

DTPicker::DTPicker(QWidget* parent)
    : QLineEdit(parent)
{
    QAction* dropDown = addAction(standardIkon(style(), QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    dropDown->setToolTip(QStringLiteral("Kalender"));
    connect(dropDown, &QAction::triggered, this, &DTPicker::showCalendar);
    connect(this, &QLineEdit::editingFinished, this, [this] {
        // The calendar dropping down takes the focus for a while: that is no leaving.
        if (!(m_dropDown && m_dropDown->isVisible()))
            takeTyped();
    });
}

void DTPicker::setCanBeNull(bool canBeNull)
{
    m_canBeNull = canBeNull;
    // A field made mandatory while it holds no date gets the start of today at once, and
    // dateTimeChanged goes out; a held date stays.
    if (!canBeNull && !m_value.isValid())
        hold(app().clock->today().startOfDay());
}

void DTPicker::setNull()
{
    if (m_canBeNull)
        hold(QDateTime());
}

QVariant DTPicker::value() const
{
    const QDateTime dt = dateTime();
    return dt.isValid() ? QVariant(dt) : QVariant();
}

void DTPicker::setValue(const QVariant& v)
{
    const QDateTime dt = v.toDateTime();
    if (v.isNull() || !dt.isValid())
        setNull();
    else
        setDateTime(dt);
}

QDateTime DTPicker::dateTime() const
{
    const QString typed = text().trimmed();
    // Untouched text gives back m_value itself rather than a new reading, so whatever the text
    // might not show is kept.
    if (typed == shownText())
        return m_value;
    if (typed.isEmpty())
        return m_canBeNull ? QDateTime() : m_value;
    const QDateTime read = ReadRegionalDateTime(typed);
    return read.isValid() ? read : m_value;
}

void DTPicker::setDateTime(const QDateTime& dt)
{
    if (dt.isValid() || m_canBeNull)
        hold(dt);
}

bool DTPicker::takeTyped()
{
    const QString typed = text().trimmed();
    // Enter and the later loss of focus can both end here; once the text is taken it equals
    // shownText, and the second call changes nothing.
    if (m_taking || typed == shownText())
        return true;
    if (typed.isEmpty() && m_canBeNull) {
        hold(QDateTime());
        return true;
    }
    if (const QDateTime read = ReadRegionalDateTime(typed); read.isValid()) {
        hold(read);
        return true;
    }
    // The message takes the focus away and gives it back: no second leaving meanwhile.
    m_taking = true;
    msgBox(QStringLiteral("Ikke gyldig dato!"));
    m_taking = false;
    setText(shownText());
    selectAll();
    return false;
}

QString DTPicker::shownText() const
{
    return m_value.isValid() ? RegionalDateText(m_value) : QString();
}

void DTPicker::hold(const QDateTime& dt)
{
    // Worked out before m_value is overwritten. The text counts too: the held date typed in
    // another form still emits dateTimeChanged.
    const bool changed = dt != m_value || text() != (dt.isValid() ? RegionalDateText(dt) : QString());
    m_value = dt;
    setText(shownText());
    if (changed)
        emit dateTimeChanged(m_value);
}

QCalendarWidget* DTPicker::calendarWidget()
{
    if (!m_calendar) {
        m_dropDown = new QFrame(this, Qt::Popup);
        m_dropDown->setFrameShape(QFrame::StyledPanel);
        auto* layout = new QVBoxLayout(m_dropDown);
        layout->setContentsMargins(0, 0, 0, 0);
        m_calendar = new QCalendarWidget(m_dropDown);
        // The field's name is read once, as the calendar is built, so it must be set before that.
        m_calendar->setObjectName(objectName() + QStringLiteral("_kalender"));
        layout->addWidget(m_calendar);
        connect(m_calendar, &QCalendarWidget::clicked, this, [this](const QDate& d) {
            // Stored before the signal goes out, so that a listener reading the field gets the new
            // day.
            pick(d);
            emit dayClicked();
        });
        connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate& d) {
            pick(d);
            emit dayActivated();
        });
    }
    return m_calendar;
}

void DTPicker::showCalendar()
{
    QCalendarWidget* calendar = calendarWidget();
    // What is typed counts: the calendar opens on it.
    const QDateTime held = dateTime();
    calendar->setSelectedDate(held.isValid() ? held.date() : app().clock->today());
    m_dropDown->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        // Without room below, the calendar goes above the field: with the area's bottom at 1079, a
        // field from 925 to 950 and a calendar 200 high, 950 + 200 is too low, so it opens at 925
        // - 200 = 725.
        if (at.y() + m_dropDown->height() > area.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_dropDown->height());
        // The inner qMax keeps the upper bound from falling below the lower one when the calendar
        // is wider than the screen; its left edge then wins.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - m_dropDown->width())));
    }
    m_dropDown->move(at);
    m_dropDown->show();
    calendar->setFocus(Qt::PopupFocusReason);
}

void DTPicker::pick(const QDate& d)
{
    if (m_dropDown)
        m_dropDown->hide();
    // A day picked keeps the time of day held.
    const QTime time = m_value.isValid() ? m_value.time() : QTime(0, 0);
    hold(QDateTime(d, time));
    setFocus(Qt::PopupFocusReason);
}

void DTPicker::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void omDagVelges(DTPicker* edit, Dagvalg valg, QObject* context, std::function<void()> picked)
{
    QPointer<QObject> mottaker(context);
    // The day's reading waits for a statement the click came in the middle of.
    const auto later = [mottaker, picked] {
        if (mottaker)
            Wait::later(mottaker, picked);
    };
    QObject::connect(edit, &DTPicker::dayClicked, context, later);
    if (valg == Dagvalg::KlikkEllerAktivert)
        QObject::connect(edit, &DTPicker::dayActivated, context, later);
}

}  // namespace vyra
