#include "core/db/LostSessionWatch.h"

#include <QScopeGuard>

namespace vyra {

namespace {

// A look the user did not ask for never shows him the wait window: a server silent this long is
// looked at again at the next round.
constexpr int kLookSilenceMs = 5000;

}  // namespace

LostSessionWatch::LostSessionWatch(const DbParams& params)
    : m_params(params)
{
    m_timer.setInterval(kLostSessionLookMs);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { look(); });
}

LostSessionWatch::~LostSessionWatch() = default;

void LostSessionWatch::add(int pid, std::function<void(Db& look)> then)
{
    m_waiting.append({pid, std::move(then)});
    m_timer.start();
}

void LostSessionWatch::look()
{
    if (m_looking)
        return;
    m_looking = true;
    const auto done = qScopeGuard([this] { m_looking = false; });
    if (!m_look) {
        DbError e;
        m_look = Db::open(m_params, e);
        if (!m_look)
            return;
        DbBounds bounds = m_look->bounds();
        bounds.silenceMs = kLookSilenceMs;
        bounds.answerWindowAfterMs = 2 * kLookSilenceMs;
        m_look->setBounds(bounds);
    }
    for (qsizetype i = 0; i < m_waiting.size();) {
        DbError e;
        const DbValue running =
            m_look->scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ?"), {m_waiting[i].pid}, &e);
        // Not known: looked for again at the next round, on a connection opened again if need be.
        if (e)
            return;
        if (running.toInt() != 0) {
            ++i;
            continue;
        }
        const Awaited a = m_waiting.takeAt(i);
        a.then(*m_look);
    }
    if (m_waiting.isEmpty()) {
        m_timer.stop();
        m_look.reset();
    }
}

}  // namespace vyra
