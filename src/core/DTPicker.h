#pragma once
// The date field of the record windows. A date column may hold no date, so the field has an empty
// state: Qt's special-value text, shown while the field stands at its earliest date. Any
// QDateTimeEdit set up the same way counts as empty there too.

#include <QDateTimeEdit>
#include <QVariant>

namespace vyra {

class DTPicker : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit DTPicker(QWidget* parent = nullptr);

    bool isNull() const;
    void setNull();
    // A null QVariant while empty, else the date and time shown.
    QVariant value() const;
    // Null or an invalid date empties the field.
    void setValue(const QVariant& v);

protected:
    // Delete empties the field, as unticking the date did on the old picker.
    void keyPressEvent(QKeyEvent* event) override;
};

// Whether a date field has an empty state, and whether it is in it.
bool dateEditCanBeNull(const QDateTimeEdit* edit);
bool dateEditIsNull(const QDateTimeEdit* edit);
void setDateEditNull(QDateTimeEdit* edit);

}  // namespace vyra
