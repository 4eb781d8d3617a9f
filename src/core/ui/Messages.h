#pragma once
// The program's message boxes and input boxes. Windows never call QMessageBox directly, so tests can
// answer from a script and read back every text the user would have seen.

#include <QString>
#include <optional>

class QWidget;

namespace vyra {

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgIcon { None, Information, Warning, Critical, Question };
enum class MsgResult { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

struct MessageRequest {
    QString text;
    QString caption;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    // The button that Enter presses; when unset, the first one.
    std::optional<MsgResult> defaultButton;
};

class Messages {
public:
    virtual ~Messages() = default;
    virtual MsgResult show(const MessageRequest& request) = 0;
    // Asks for one line of text; *ok is false when the user cancelled.
    virtual QString input(const QString& prompt, const QString& caption, const QString& defaultText, bool* ok) = 0;
};

class WidgetMessages : public Messages {
public:
    MsgResult show(const MessageRequest& request) override;
    QString input(const QString& prompt, const QString& caption, const QString& defaultText, bool* ok) override;
};

// The program's title, the caption of its message boxes.
QString programTitle();

// Shorthands over AppState's messages seam, with the program title as caption.
MsgResult msgBox(const QString& text, MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None,
                 std::optional<MsgResult> defaultButton = std::nullopt, const QString& caption = {});
QString inputBox(const QString& prompt, const QString& caption = {}, const QString& defaultText = {},
                 bool* ok = nullptr);

}  // namespace vyra
