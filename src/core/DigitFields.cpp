/*
 * Key presses on a line edit pass through an event filter that lets editing keys by and checks
 * each typed character against the digits and the extra characters given. One refused character
 * stops the whole key event before the field sees it.
 */
#include "core/DigitFields.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>

namespace vyra {

namespace {

class SifferFilter : public QObject {
public:
    SifferFilter(QObject* parent, const QString& ogsa, const std::function<void(QChar)>& avvist)
        : QObject(parent), m_ogsa(ogsa), m_avvist(avvist)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* ke = static_cast<QKeyEvent*>(event);
        if (redigeringsTast(ke))
            return false;
        // A typed character (an input method may deliver several at once): all must be taken.
        for (const QChar c : ke->text())
            if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && !m_ogsa.contains(c)) {
                // Only the first refused character is reported: "1a2" delivered at once reports
                // "a", and neither digit is entered.
                if (m_avvist)
                    m_avvist(c);
                return true;
            }
        return false;
    }

private:
    QString m_ogsa;
    std::function<void(QChar)> m_avvist;
};

}  // namespace

bool redigeringsTast(const QKeyEvent* e)
{
    // Shift is left out, since it takes part in ordinary typing.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true;
    const QString t = e->text();
    if (t.isEmpty())
        return true;
    for (const QChar c : t)
        if (!(c.unicode() < 0x20 || c.unicode() == 0x7f))
            return false;
    return true;
}

void kunSifre(QLineEdit* field, const QString& ogsa, const std::function<void(QChar)>& avvist)
{
    // The field owns the filter, which goes with it. A second call adds another filter, and a
    // character must then pass both.
    field->installEventFilter(new SifferFilter(field, ogsa, avvist));
}

}  // namespace vyra
