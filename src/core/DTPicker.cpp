#include "core/DTPicker.h"

#include <QCalendarWidget>
#include <QChildEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace vyra {

namespace {

// The earliest date the old server's datetime could hold; nothing real lies before it.
const QDateTime kEmptyDate(QDate(1753, 1, 1), QTime(0, 0));

// Watches the field for its drop-down as Qt builds it, and its calendar for the picking of a day.
// The drop-down is a child of the field; its calendar is complete once the drop-down adds anything
// after it (its layout), and at the latest when the drop-down is polished to be shown.
class DagvalgVakt : public QObject {
public:
    DagvalgVakt(QDateTimeEdit* edit, Dagvalg valg, QObject* context, std::function<void()> picked)
        : QObject(edit)
        , m_valg(valg)
        , m_context(context)
        , m_picked(std::move(picked))
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_calendar)
            return false;
        if (event->type() != QEvent::ChildAdded && event->type() != QEvent::ChildPolished)
            return false;
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (watched == parent()) {
            if (child->isWidgetType()) {
                child->installEventFilter(this);
                kobleTil(child);
            }
        } else {
            kobleTil(watched);
        }
        return false;
    }

private:
    void kobleTil(QObject* dropDown)
    {
        // A calendar still being built is no QCalendarWidget yet, and is not found.
        auto* calendar = dropDown->findChild<QCalendarWidget*>(QString(), Qt::FindDirectChildrenOnly);
        if (!calendar || m_calendar)
            return;
        m_calendar = calendar;
        dropDown->removeEventFilter(this);
        const auto later = [this] {
            if (m_context)
                QTimer::singleShot(0, m_context, m_picked);
        };
        connect(calendar, &QCalendarWidget::clicked, this, later);
        if (m_valg == Dagvalg::KlikkEllerAktivert)
            connect(calendar, &QCalendarWidget::activated, this, later);
    }

    Dagvalg m_valg;
    QPointer<QObject> m_context;
    std::function<void()> m_picked;
    QPointer<QCalendarWidget> m_calendar;
};

}  // namespace

void omDagVelges(QDateTimeEdit* edit, Dagvalg valg, QObject* context, std::function<void()> picked)
{
    new DagvalgVakt(edit, valg, context, std::move(picked));
}

bool dateEditCanBeNull(const QDateTimeEdit* edit)
{
    return !edit->specialValueText().isEmpty();
}

bool dateEditIsNull(const QDateTimeEdit* edit)
{
    return dateEditCanBeNull(edit) && edit->dateTime() == edit->minimumDateTime();
}

void setDateEditNull(QDateTimeEdit* edit)
{
    edit->setDateTime(edit->minimumDateTime());
}

DTPicker::DTPicker(QWidget* parent)
    : QDateTimeEdit(parent)
{
    setCalendarPopup(true);
    setMinimumDateTime(kEmptyDate);
    setSpecialValueText(QStringLiteral(" "));
    setNull();
}

bool DTPicker::isNull() const
{
    return dateEditIsNull(this);
}

void DTPicker::setNull()
{
    setDateEditNull(this);
}

QVariant DTPicker::value() const
{
    return isNull() ? QVariant() : QVariant(dateTime());
}

void DTPicker::setValue(const QVariant& v)
{
    const QDateTime dt = v.toDateTime();
    if (v.isNull() || !dt.isValid())
        setNull();
    else
        setDateTime(dt);
}

void DTPicker::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        setNull();
        event->accept();
        return;
    }
    QDateTimeEdit::keyPressEvent(event);
}

}  // namespace vyra
