#pragma once
// The one life cycle of a program window: its constructor builds the controls and reads nothing
// from the database; the load step, run once after construction and before the window is shown,
// reads what it shows. The registry runs it for the windows it opens; an opener that builds a
// window itself runs it the same way.

namespace vyra {

class WindowLoad {
public:
    virtual ~WindowLoad() = default;

    // Runs the load step, after letting Tab move on from every multi-line field of the window.
    // False: there is nothing to show (the user has no right to the window, its
    // record is missing, a read failed; the user has been told where the window tells) and the
    // window is to go without being shown.
    bool load();
    // How often the load step ran on this window.
    int loadCount() const { return m_loads; }

protected:
    virtual bool Form_Load() = 0;

private:
    int m_loads = 0;
};

}  // namespace vyra
