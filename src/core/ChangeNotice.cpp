#include "core/ChangeNotice.h"

#include "core/AppState.h"
#include "core/Wait.h"

#include <algorithm>
#include <utility>

namespace vyra {

void ChangeNotice::notify(const QString& table, const QList<int>& ids)
{
    QSet<int>& pending = m_pending[table];
    for (int id : ids)
        pending.insert(id);
    if (m_scheduled)
        return;
    m_scheduled = true;
    // Never while a statement waits for its answer: a listener reads on the same connection.
    Wait::later(this, [this] { send(); });
}

void ChangeNotice::send()
{
    m_scheduled = false;
    const QHash<QString, QSet<int>> pending = std::exchange(m_pending, {});
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        QList<int> ids(it.value().cbegin(), it.value().cend());
        std::sort(ids.begin(), ids.end());
        emit changed(it.key(), ids);
    }
}

ChangeNotice& changeNotice()
{
    return app().subsystemState<ChangeNotice>();
}

}  // namespace vyra
