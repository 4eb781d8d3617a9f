#pragma once
// The date field of the record windows. A date column may hold no date, so the field has an empty
// state: Qt's special-value text, shown while the field stands at its earliest date. Any
// QDateTimeEdit set up the same way counts as empty there too.

#include <QDateTimeEdit>
#include <QVariant>

#include <functional>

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

// Calls `picked` whenever a day is clicked (or, with KlikkEllerAktivert, also activated by Enter or
// a double click) in the field's drop-down calendar, on the next turn of the event loop, once the
// field has taken the day. The calendar costs more to build than the rest of a window: it is still
// built only when it first drops down (or is asked for).
enum class Dagvalg { Klikk, KlikkEllerAktivert };
void omDagVelges(QDateTimeEdit* edit, Dagvalg valg, QObject* context, std::function<void()> picked);

}  // namespace vyra
