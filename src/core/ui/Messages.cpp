#include "core/ui/Messages.h"

#include "core/AppState.h"
#include "core/ScreenFit.h"
#include "core/ui/QtTexts.h"

#include <QApplication>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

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
