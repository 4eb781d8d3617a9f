#pragma once
// Sessions a connection lost that the server could not end at once (their process stopped, as on a
// frozen host): each is looked for again about once a second, on a connection of the watch's own,
// and what waits for its end runs there once it is gone.

#include "core/db/Db.h"

#include <QList>
#include <QTimer>
#include <functional>
#include <memory>

namespace vyra {

// How often a lost session is looked for, in milliseconds.
inline constexpr int kLostSessionLookMs = 1000;

class LostSessionWatch {
public:
    explicit LostSessionWatch(const DbParams& params);
    ~LostSessionWatch();
    LostSessionWatch(const LostSessionWatch&) = delete;
    LostSessionWatch& operator=(const LostSessionWatch&) = delete;

    // Runs then on the watch's connection once the server's process pid is gone.
    void add(int pid, std::function<void(Db& look)> then);

private:
    void look();

    struct Awaited {
        int pid = 0;
        std::function<void(Db&)> then;
    };
    DbParams m_params;
    QTimer m_timer;
    QList<Awaited> m_waiting;
    std::unique_ptr<Db> m_look;
    bool m_looking = false;
};

}  // namespace vyra
