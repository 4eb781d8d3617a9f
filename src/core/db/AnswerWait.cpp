/*
 * Runs driver calls one at a time on a worker thread while the asking thread waits. handOver()
 * waits for the single slot m_call to fall empty, arms the silence watch and publishes the call;
 * work() runs it outside the lock, stores the answer and empties the slot; await() collects the
 * answer. Askers and worker share one mutex and one condition variable, so each wait rechecks its
 * own condition.
 */
#include "core/db/AnswerWait.h"

#include "core/Wait.h"
#include "core/db/Db.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QThread>

namespace vyra {

struct AnswerWait::Call {
    const std::function<bool()>* call = nullptr;
    std::function<bool()> own;  // a begun call's own
    bool watched = false;
    bool started = false;
    bool done = false;
    Answer answer;
    // The asker's event dispatcher while the wait window shows: woken when the answer comes.
    QAbstractEventDispatcher* wake = nullptr;
};

AnswerWait::AnswerWait()
    : m_thread([this] { work(); })
{
}

AnswerWait::~AnswerWait()
{
    // work() checks m_stop before it looks for a call, so a call handed over but not started would
    // be dropped if the stop came first.
    settle();
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void AnswerWait::settle()
{
    // The worker would otherwise wait for the very call it is running, and never wake.
    if (onOwnThread())
        return;
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_call == nullptr; });
}

AnswerWait::Answer AnswerWait::run(const std::function<bool()>& call, int fd, const DbBounds& bounds)
{
    Call c;
    c.call = &call;
    std::unique_lock lock(m_mutex);
    handOver(lock, c, fd, bounds);
    return await(lock, c, bounds);
}

void AnswerWait::begin(std::function<bool()> call, int fd, const DbBounds& bounds)
{
    auto c = std::make_unique<Call>();
    c->own = std::move(call);
    c->call = &c->own;
    std::unique_lock lock(m_mutex);
    handOver(lock, *c, fd, bounds);
    // Moving the pointer leaves the Call at its heap address, so m_call and c->call stay valid.
    m_begun = std::move(c);
}

AnswerWait::Answer AnswerWait::finish(const DbBounds& bounds)
{
    std::unique_lock lock(m_mutex);
    if (!m_begun)
        return {};
    const Answer answer = await(lock, *m_begun, bounds);
    m_begun.reset();
    return answer;
}

void AnswerWait::handOver(std::unique_lock<std::mutex>& lock, Call& c, int fd, const DbBounds& bounds)
{
    m_changed.wait(lock, [&] { return m_call == nullptr; });
    c.watched = fd >= 0 && bounds.silenceMs > 0;
    if (c.watched)
        m_watch.arm(fd, bounds.silenceMs);
    m_call = &c;
    m_changed.notify_all();
}

AnswerWait::Answer AnswerWait::await(std::unique_lock<std::mutex>& lock, Call& c, const DbBounds& bounds)
{
    if (m_changed.wait_for(lock, std::chrono::milliseconds(qMax(0, bounds.answerWindowAfterMs)), [&] { return c.done; }))
        return c.answer;
    // The window only where there are windows, and only on their thread.
    auto* const gui = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (gui && QThread::currentThread() == gui->thread()) {
        c.wake = QAbstractEventDispatcher::instance();
        // The wait's condition locks m_mutex itself, and work() needs it to store the answer;
        // holding it here would deadlock.
        lock.unlock();
        Wait::While(
            QStringLiteral("Venter på databaseserveren ..."),
            [&] {
                std::lock_guard answered(m_mutex);
                return c.done;
            },
            [&] { m_watch.cut(); });
        lock.lock();
    }
    // Needed on every path: c may live on the stack of run(), so it must not go before work() has
    // answered.
    m_changed.wait(lock, [&] { return c.done; });
    return c.answer;
}

void AnswerWait::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stop || (m_call && !m_call->started); });
        if (m_stop)
            return;
        Call* const c = m_call;
        c->started = true;
        lock.unlock();
        const bool ok = (*c->call)();
        // Told the watch at once, under its lock: a cut after this does not happen, and one before
        // it is this call's.
        bool stopped = false;
        const bool silenced = c->watched && m_watch.disarm(&stopped);
        lock.lock();
        c->answer = {ok, silenced, stopped};
        c->done = true;
        m_call = nullptr;
        // Still under the lock, so the asker cannot see done and destroy the Call before this last
        // use of it.
        if (c->wake)
            c->wake->wakeUp();
        m_changed.notify_all();
    }
}

}  // namespace vyra
