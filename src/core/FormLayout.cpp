/*
 * Carries a window's place and size between the settings store and the screen, in twips in the
 * store and in pixels on the widget. Reading and writing derive the section from the same window,
 * so its object name must be the same at both times. The restore checks each measure by itself
 * against the window's screen, so one bad value does not spoil the others. The mark for a user-set
 * width lives as a dynamic property on the widget, which lets the restore set it and a later save
 * write it out again.
 */
#include "core/FormLayout.h"

#include "core/AppState.h"
#include "core/ScreenFit.h"
#include "core/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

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

// Empty when the text is no number, which lets the caller keep the window's present measure; a
// missing key instead yields the number in `defaultValue`.
std::optional<double> storedTwips(const QString& section, const QString& key, const QString& defaultValue)
{
    bool ok = false;
    const double v = app().settings->get(section, key, defaultValue).trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

constexpr char kBrukersBredde[] = "vyraBrukersVindusbredde";
const QString kWidthByUser = QStringLiteral("WidthByUser");

}  // namespace

void widthIsUsers(QWidget* window)
{
    window->setProperty(kBrukersBredde, true);
}

bool hasUsersWidth(const QWidget* window)
{
    // A window never marked has no such property, and the invalid variant reads as false.
    return window->property(kBrukersBredde).toBool();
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
    // With a screen 28800 twips wide, a stored 30000 or -15 gives 0, while unreadable text leaves
    // the present x.
    if (const auto left = storedTwips(section, QStringLiteral("Left"), QStringLiteral("0")))
        pos.setX(*left < 0 || *left > screenW ? 0 : toPx(*left));
    if (const auto top = storedTwips(section, QStringLiteral("Top"), QStringLiteral("0")))
        pos.setY(*top < 0 || *top > screenH ? 0 : toPx(*top));
    placeFrame(window, pos);
    if (hasFixedBorder(window))
        return;

    // The stored measures are the window's own, its frame left out: the window comes back as large
    // as it was left whenever and however the window manager frames it.
    QSize size = window->size();
    if (const auto width = storedTwips(section, QStringLiteral("Width"), QStringLiteral("7000")))
        if (*width >= 0 && *width <= screenW) {
            size.setWidth(toPx(*width));
            // The mark counts only beside a stored width: the default 7000 must not pass for the
            // user's choice.
            bool ok = false;
            if (app().settings->contains(section, QStringLiteral("Width"))
                && app().settings->get(section, kWidthByUser, QStringLiteral("0")).trimmed().toInt(&ok) != 0 && ok)
                widthIsUsers(window);
        }
    if (const auto height = storedTwips(section, QStringLiteral("Height"), QStringLiteral("5000")))
        if (*height >= 0 && *height <= screenH)
            size.setHeight(toPx(*height));
    if (size != window->size())
        window->resize(size);
}

void SaveFormLayout(QWidget* window)
{
    // Runs before the checks below, so the preview closes even when nothing can be stored.
    if (QWidget* preview = app().windows.find(WindowNames::frmVisSide))
        preview->close();
    if (!window || !app().settings)
        return;
    QScreen* screen = screenOf(window);
    if (!screen)
        return;
    auto twips = [](int px) { return QString::number(pixelsToTwips(px)); };
    const Qt::WindowStates state = window->windowState();
    // Minimized is tested first, so a window both minimized and maximized is stored as 1.
    const int stateNumber = state.testFlag(Qt::WindowMinimized) ? 1 : state.testFlag(Qt::WindowMaximized) ? 2 : 0;
    // The place is the frame's, where placeFrame puts it back; the size is the window's own.
    const QPoint place = window->frameGeometry().topLeft();
    const QSize size = window->size();
    const QString section = sectionOf(window);
    SettingsStore& s = *app().settings;
    s.save(section, QStringLiteral("State"), QString::number(stateNumber));
    s.save(section, QStringLiteral("Left"), twips(place.x()));
    s.save(section, QStringLiteral("Top"), twips(place.y()));
    s.save(section, QStringLiteral("Width"), twips(size.width()));
    s.save(section, QStringLiteral("Height"), twips(size.height()));
    // Removing the key keeps an earlier run's mark from sticking to a width the program chose.
    if (hasUsersWidth(window))
        s.save(section, kWidthByUser, QStringLiteral("1"));
    else
        s.remove(section, kWidthByUser);
}

}  // namespace vyra
