#pragma once
// The program's real message boxes in place of the scripted ones, for tests about what a key does
// in a box: each text is kept as it is shown.

#include "core/AppState.h"
#include "core/ui/Messages.h"

#include <QStringList>

#include <memory>
#include <utility>

namespace vyra::test {

class RealBoxes : public WidgetMessages {
public:
    QStringList texts;
    MsgResult show(const MessageRequest& r) override
    {
        texts << r.text;
        return WidgetMessages::show(r);
    }
};

// Real boxes while it lives; the scripted ones again after.
class RealBoxesInUse {
public:
    RealBoxesInUse() : m_script(std::exchange(app().messages, std::make_unique<RealBoxes>())) {}
    ~RealBoxesInUse() { app().messages = std::move(m_script); }
    RealBoxesInUse(const RealBoxesInUse&) = delete;
    RealBoxesInUse& operator=(const RealBoxesInUse&) = delete;
    RealBoxes& boxes() const { return static_cast<RealBoxes&>(*app().messages); }

private:
    std::unique_ptr<Messages> m_script;
};

}  // namespace vyra::test
