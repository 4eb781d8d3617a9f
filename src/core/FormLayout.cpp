#include "core/FormLayout.h"

#include "core/AppState.h"
#include "core/ScreenFit.h"
#include "core/Twips.h"

#include <QGuiApplication>
#include <QEvent>
#include <QMargins>
#include <QScreen>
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

// Takes the frame off a restored outer size as soon as the window's frame is known, once.
class FrameCorrection : public QObject {
public:
    FrameCorrection(QWidget* window, const OuterSize& outer)
        : QObject(window)
        , m_outer(outer)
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
        if (const std::optional<QMargins> frame = knownFrame(window)) {
            done(window);
            window->resize(m_outer.client(window->size(), *frame));
        }
        return false;
    }

private:
    void done(QWidget* window)
    {
        window->removeEventFilter(this);
        deleteLater();
    }
    OuterSize m_outer;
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
