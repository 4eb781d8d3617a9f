#include "core/ui/Messages.h"

#include "core/AppState.h"
#include "core/ScreenFit.h"
#include "core/ui/QtTexts.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QSpacerItem>

#include <algorithm>

namespace vyra {

QString programTitle()
{
    return QStringLiteral("VYRA");
}

namespace {

QMessageBox::StandardButton toStandard(MsgResult r)
{
    switch (r) {
    case MsgResult::Ok: return QMessageBox::Ok;
    case MsgResult::Cancel: return QMessageBox::Cancel;
    case MsgResult::Yes: return QMessageBox::Yes;
    case MsgResult::No: return QMessageBox::No;
    case MsgResult::Retry: return QMessageBox::Retry;
    case MsgResult::Abort: return QMessageBox::Abort;
    case MsgResult::Ignore: return QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

// A box sizes itself by its text; its caption may be the wider, and the title bar would cut it.
// The boxes take their size from their layouts when shown, so the room goes into the layout.
void roomForTitle(QDialog& box)
{
    auto* room = new QSpacerItem(titleRoom(&box), 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(room, grid->rowCount(), 0, 1, grid->columnCount());
    else if (box.layout())
        box.layout()->addItem(room);
    else
        delete room;
}

// The height the box takes for its text, as it sizes itself when shown: as wide as its layout
// asks, within the screen, and as tall as that width needs.
int boxHeight(QMessageBox& box, int screenWidth)
{
    QLayout* layout = box.layout();
    layout->activate();
    const int width = std::min(layout->totalSizeHint().width(), screenWidth);
    return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalMinimumSize().height();
}

// A box taller than the screen would put its buttons out of reach, below the screen's edge: its
// text keeps as many of its first lines as fit, and says how many are left out.
void fitToScreen(QMessageBox& box, const QString& text)
{
    const QWidget* parent = box.parentWidget();
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen || !box.layout())
        return;
    const QRect available = screen->availableGeometry();
    // The window manager's title bar and frame come on top of the box.
    const int frame = box.style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4 * box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth)
                      + 16;
    const int room = available.height() - frame;
    if (boxHeight(box, available.width()) <= room)
        return;
    const QStringList lines = text.split(QLatin1Char('\n'));
    const auto cut = [&](qsizetype kept) {
        return QStringList(lines.mid(0, kept)).join(QLatin1Char('\n'))
               + QStringLiteral("\n…\n(%1 linjer til er ikke vist)").arg(lines.size() - kept);
    };
    // The most lines that fit, found by halving.
    qsizetype low = 0;
    qsizetype high = lines.size() - 1;
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        box.setText(cut(mid));
        if (boxHeight(box, available.width()) <= room)
            low = mid;
        else
            high = mid - 1;
    }
    box.setText(cut(low));
}

}  // namespace

MsgResult WidgetMessages::show(const MessageRequest& r)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(r.caption.isEmpty() ? programTitle() : r.caption);
    box.setText(r.text);
    box.setTextFormat(Qt::PlainText);
    switch (r.icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    QList<MsgResult> order;
    switch (r.buttons) {
    case MsgButtons::Ok: order = {MsgResult::Ok}; break;
    case MsgButtons::OkCancel: order = {MsgResult::Ok, MsgResult::Cancel}; break;
    case MsgButtons::YesNo: order = {MsgResult::Yes, MsgResult::No}; break;
    case MsgButtons::YesNoCancel: order = {MsgResult::Yes, MsgResult::No, MsgResult::Cancel}; break;
    case MsgButtons::RetryCancel: order = {MsgResult::Retry, MsgResult::Cancel}; break;
    case MsgButtons::AbortRetryIgnore: order = {MsgResult::Abort, MsgResult::Retry, MsgResult::Ignore}; break;
    }
    QMessageBox::StandardButtons buttons;
    for (MsgResult b : order)
        buttons |= toStandard(b);
    box.setStandardButtons(buttons);
    useNorwegianButtons(box);
    box.setDefaultButton(toStandard(r.defaultButton.value_or(order.first())));
    roomForTitle(box);
    fitToScreen(box, r.text);
    const int clicked = box.exec();
    for (MsgResult b : order)
        if (clicked == toStandard(b))
            return b;
    return order.contains(MsgResult::Cancel) ? MsgResult::Cancel
         : order.contains(MsgResult::No)     ? MsgResult::No
                                             : order.first();
}

QString WidgetMessages::input(const QString& prompt, const QString& caption, const QString& defaultText, bool* ok)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption.isEmpty() ? programTitle() : caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    useNorwegianButtons(dialog);
    roomForTitle(dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    return accepted ? dialog.textValue() : QString();
}

MsgResult msgBox(const QString& text, MsgButtons buttons, MsgIcon icon, std::optional<MsgResult> defaultButton,
                 const QString& caption)
{
    return app().messages->show({text, caption.isEmpty() ? programTitle() : caption, buttons, icon, defaultButton});
}

QString inputBox(const QString& prompt, const QString& caption, const QString& defaultText, bool* ok)
{
    bool dummy = false;
    return app().messages->input(prompt, caption.isEmpty() ? programTitle() : caption, defaultText, ok ? ok : &dummy);
}

}  // namespace vyra
