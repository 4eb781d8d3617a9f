#include "core/FormLayout.h"

#include "core/AppState.h"
#include "core/ScreenFit.h"
#include "core/Twips.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMargins>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace vyra {

namespace {

QString sectionOf(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

QScreen* screenOf(QWidget* w)
{
    QScreen* s = w->screen();
    return s ? s : QGuiApplication::primaryScreen();
}

// Set by setFixedSize() or the dialog hint: the window's border does not let the user size it.
bool hasFixedBorder(const QWidget* w)
{
    return w->minimumSize() == w->maximumSize() || w->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint);
}

std::optional<double> storedTwips(const QString& section, const QString& key, const QString& defaultValue)
{
    bool ok = false;
    const double v = app().settings->get(section, key, defaultValue).trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// A stored outer width and height; a measure not stored (or not fitting the screen) stays as the
// window has it.
struct OuterSize {
    std::optional<int> width;
    std::optional<int> height;
    QSize client(const QSize& current, const QMargins& frame) const
    {
        const QSize fromStored = clientSizeOf(QSize(width.value_or(0), height.value_or(0)), frame);
        return QSize(width ? fromStored.width() : current.width(), height ? fromStored.height() : current.height());
    }
};

// The frame of a shown window, once the platform knows it.
std::optional<QMargins> knownFrame(const QWidget* w)
{
    const QWindow* handle = w->windowHandle();
    if (!w->isVisible() || !handle)
        return std::nullopt;
    const QMargins frame = handle->frameMargins();
    if (frame.isNull())
        return std::nullopt;
    return frame;
}

// Takes the frame off a restored outer size as soon as the window's frame is known, and holds the
// window to that size while the window manager places it. A busy window manager may answer the
// window's first size (the outer one, asked before the frame was known) after the corrected one,
// or tell its frame in two steps: the window would then open a title bar taller on every showing.
// A size the user gives the window is never the first one, and is left alone.
class FrameCorrection : public QObject {
public:
    FrameCorrection(QWidget* window, const OuterSize& outer)
        : QObject(window)
        , m_outer(outer)
        , m_first(window->size())
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Paint:
        case QEvent::WindowStateChange:
            break;
        case QEvent::Hide:
            done(window);
            return false;
        default:
            return false;
        }
        if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) {
            done(window);
            return false;
        }
        correct(window);
        return false;
    }

private:
    static constexpr qint64 kSettlesMs = 5000;  // from the frame being known
    static constexpr int kChecksMs[] = {100, 500, 1500, 3000};

    void correct(QWidget* window)
    {
        if (m_settling.isValid() && m_settling.elapsed() > kSettlesMs) {
            done(window);
            return;
        }
        const std::optional<QMargins> frame = knownFrame(window);
        if (!frame)
            return;
        const QSize target = m_outer.client(m_first, *frame);
        if (!m_settling.isValid()) {
            m_settling.start();
            // A frame told late brings no event of its own.
            for (const int ms : kChecksMs)
                QTimer::singleShot(ms, this, [this, window] {
                    if (window->isVisible())
                        correct(window);
                });
        } else if (target == m_target && !fellBack(window->size(), target)) {
            return;
        }
        m_target = target;
        if (window->size() != target)
            window->resize(target);
    }

    // The manager answered the first size in either direction: its width or its height is again
    // the outer one, where the frame made the two differ.
    bool fellBack(const QSize& now, const QSize& target) const
    {
        return (now.width() == m_first.width() && m_first.width() != target.width())
            || (now.height() == m_first.height() && m_first.height() != target.height());
    }

    void done(QWidget* window)
    {
        window->removeEventFilter(this);
        deleteLater();
    }
    OuterSize m_outer;
    QSize m_first;   // the outer size, given while the frame was unknown
    QSize m_target;  // that size less the frame last known
    QElapsedTimer m_settling;
};

}  // namespace

QSize clientSizeOf(const QSize& outer, const QMargins& frame)
{
    return QSize(qMax(0, outer.width() - frame.left() - frame.right()),
                 qMax(0, outer.height() - frame.top() - frame.bottom()));
}

QRect outerRectOf(const QPoint& framePos, const QSize& client, const QMargins& frame)
{
    return QRect(framePos, QSize(client.width() + frame.left() + frame.right(),
                                 client.height() + frame.top() + frame.bottom()));
}

void GetFormLayout(QWidget* window)
{
    if (!window || !app().settings || window->windowState().testFlag(Qt::WindowMaximized))
        return;
    QScreen* screen = screenOf(window);
    if (!screen)
        return;
    const QSize screenPx = screen->geometry().size();
    const double screenW = pixelsToTwips(screenPx.width());
    const double screenH = pixelsToTwips(screenPx.height());
    const QString section = sectionOf(window);
    auto toPx = [](double twips) { return twipsToPixels(qRound(twips)); };

    QPoint pos = window->pos();
    if (const auto left = storedTwips(section, QStringLiteral("Left"), QStringLiteral("0")))
        pos.setX(*left < 0 || *left > screenW ? 0 : toPx(*left));
    if (const auto top = storedTwips(section, QStringLiteral("Top"), QStringLiteral("0")))
        pos.setY(*top < 0 || *top > screenH ? 0 : toPx(*top));
    placeFrame(window, pos);
    if (hasFixedBorder(window))
        return;

    // The stored measures are outer ones, border and caption included, as SaveFormLayout writes them.
    OuterSize outer;
    if (const auto width = storedTwips(section, QStringLiteral("Width"), QStringLiteral("7000")))
        if (*width >= 0 && *width <= screenW)
            outer.width = toPx(*width);
    if (const auto height = storedTwips(section, QStringLiteral("Height"), QStringLiteral("5000")))
        if (*height >= 0 && *height <= screenH)
            outer.height = toPx(*height);
    if (!outer.width && !outer.height)
        return;
    if (const std::optional<QMargins> frame = knownFrame(window)) {
        window->resize(outer.client(window->size(), *frame));
        return;
    }
    // Before the window is mapped its frame is unknown (none on X11 until the window manager has
    // framed it): it gets the outer size now and its frame is taken off once it is known.
    window->resize(outer.client(window->size(), {}));
    new FrameCorrection(window, outer);
}

void SaveFormLayout(QWidget* window)
{
    if (QWidget* preview = app().windows.find(WindowNames::frmVisSide))
        preview->close();
    if (!window || !app().settings)
        return;
    QScreen* screen = screenOf(window);
    if (!screen)
        return;
    auto twips = [](int px) { return QString::number(pixelsToTwips(px)); };
    const Qt::WindowStates state = window->windowState();
    const int stateNumber = state.testFlag(Qt::WindowMinimized) ? 1 : state.testFlag(Qt::WindowMaximized) ? 2 : 0;
    const QRect frame = window->frameGeometry();
    const QString section = sectionOf(window);
    SettingsStore& s = *app().settings;
    s.save(section, QStringLiteral("State"), QString::number(stateNumber));
    s.save(section, QStringLiteral("Left"), twips(frame.x()));
    s.save(section, QStringLiteral("Top"), twips(frame.y()));
    s.save(section, QStringLiteral("Width"), twips(frame.width()));
    s.save(section, QStringLiteral("Height"), twips(frame.height()));
}

}  // namespace vyra
