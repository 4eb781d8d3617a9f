#pragma once
// A second workstation's change made between two statements of this one, through the statement
// watch: the window has made its check, and the change lands before the statement that writes.

#include "core/db/StatementWatch.h"

#include <QString>
#include <functional>

namespace vyra::test {

// Runs `change` once, just before the first statement for which `at` says yes, and `undo` (when
// given) just before the statement after that one. The change's own statements, on another
// connection, are not shown to `at`. The watch ends when this goes.
class ChangeBetweenStatements {
public:
    ChangeBetweenStatements(std::function<bool(const QString& sql)> at, std::function<void()> change,
                            std::function<void()> undo = {})
        : m_at(std::move(at)), m_change(std::move(change)), m_undo(std::move(undo))
    {
        watchStatements([this](const QString& sql, const QVariantList&) {
            if (m_busy || m_undone)
                return;
            m_busy = true;
            if (m_done) {
                if (m_undo)
                    m_undo();
                m_undone = true;
            } else if (m_at(sql)) {
                m_change();
                m_done = true;
            }
            m_busy = false;
        });
    }
    ~ChangeBetweenStatements() { watchStatements({}); }
    ChangeBetweenStatements(const ChangeBetweenStatements&) = delete;
    ChangeBetweenStatements& operator=(const ChangeBetweenStatements&) = delete;
    bool done() const { return m_done; }

    // The first statement after one that holds `text`.
    static std::function<bool(const QString&)> after(const QString& text)
    {
        return [text, seen = false](const QString& sql) mutable {
            if (seen)
                return true;
            seen = sql.contains(text);
            return false;
        };
    }
    // The first statement that holds `text`.
    static std::function<bool(const QString&)> at(const QString& text)
    {
        return [text](const QString& sql) { return sql.contains(text); };
    }

private:
    std::function<bool(const QString&)> m_at;
    std::function<void()> m_change;
    std::function<void()> m_undo;
    bool m_busy = false;
    bool m_done = false;
    bool m_undone = false;
};

}  // namespace vyra::test
