#include "core/DTPicker.h"

#include <QKeyEvent>

namespace vyra {

namespace {

// The earliest date the old server's datetime could hold; nothing real lies before it.
const QDateTime kEmptyDate(QDate(1753, 1, 1), QTime(0, 0));

}  // namespace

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
