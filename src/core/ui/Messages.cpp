#include "core/ui/Messages.h"

#include "core/AppState.h"
#include "core/FirstPress.h"
#include "core/ScreenFit.h"
#include "core/ui/QtTexts.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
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

// The width the box takes, as it sizes itself when shown: the width its lines ask, and past half
// the screen (at most 500 px) wrapped to that or to the least its words need, at most the screen
// less 480 px (the whole screen's width where that is 1024 px or less) where a word is longer.
int boxWidth(QMessageBox& box, QLabel* label, int screenWidth)
{
    QLayout* layout = box.layout();
    const int soft = std::min(screenWidth / 2, 500);
    const int hard = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
    label->setWordWrap(false);
    layout->activate();
    int width = layout->totalMinimumSize().width();
    if (width > soft) {
        label->setWordWrap(true);
        layout->activate();
        width = std::min(std::max(soft, layout->totalMinimumSize().width()), hard);
    }
    return width;
}

int boxHeight(QMessageBox& box, int width)
{
    QLayout* layout = box.layout();
    layout->activate();
    return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalMinimumSize().height();
}

// A box taller than the screen would put its buttons out of reach, below the screen's edge, and one
// as wide as the screen (a word too long to wrap) its frame's side: its text then scrolls, in an area
// the screen has room for beside and above the buttons, every line of it still there to read.
void fitToScreen(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!grid || !label || grid->indexOf(label) < 0)
        return;
    const QRect available = screenRoom(&box);
    // The window manager's title bar and frame come on top of the box.
    const QMargins frame = frameMargins(&box);
    const int room = available.height() - frame.top() - frame.bottom();
    const int roomBeside = available.width() - frame.left() - frame.right();
    const int width = boxWidth(box, label, available.width());
    if (width <= roomBeside && boxHeight(box, width) <= room)
        return;
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
    grid->removeWidget(label);
    auto* area = new QScrollArea(&box);
    area->setObjectName(QStringLiteral("vyraMeldingsflate"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    label->setWordWrap(true);
    area->setWidget(label);
    grid->addWidget(area, row, column, rows, columns);
    // As wide as the box wraps a long text, a pixel more so that the box keeps the lines wrapped,
    // the scroll bar beside them, within the screen; a word longer than that scrolls sideways.
    // Then as tall as the text, at most the room less the rest of the box.
    const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    const int soft = std::min(available.width() / 2, 500);
    area->setFixedHeight(100);
    area->setMinimumWidth(100);
    grid->activate();
    const int around = grid->totalMinimumSize().width() - 100;
    const int wide = std::min(std::max(soft + 1 - around, width - around + bar), roomBeside - around);
    area->setMinimumWidth(wide);
    grid->activate();
    const int lines = wide - bar;
    const int text = label->heightForWidth(lines) + (label->minimumSizeHint().width() > lines ? bar : 0);
    const int most = 100 + room - grid->totalMinimumSize().height();
    area->setFixedHeight(std::max(label->fontMetrics().lineSpacing() * 3, std::min(text, most)));
}

}  // namespace

MsgResult WidgetMessages::show(const MessageRequest& r)
{
    // A key held down as the box shows does not answer it.
    keysActWhereFirstPressed();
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
    fitToScreen(box);
    // Nor does a key pressed before it stood: that press was meant for the window under it.
    onlyKeysPressedWhileItStands(&box);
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
    keysActWhereFirstPressed();
    onlyKeysPressedWhileItStands(&dialog);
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
