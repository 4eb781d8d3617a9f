#pragma once
// The hourglass over the whole program while a block of work runs. It is taken away on every way
// out of the block (early returns and exceptions too), so no window leaves the cursor behind.
// Without a GUI application (a routine run from a test without a screen) it does nothing.

namespace vyra {

class WaitCursor {
public:
    // `repaint` lets pending events run once, so the hourglass shows before the thread is kept.
    explicit WaitCursor(bool repaint = false);
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    // Takes the hourglass away early, before a question or message in the middle of the block.
    void restore();
    // Shows it again after restore().
    void resume();

private:
    bool m_set = false;
};

}  // namespace vyra
