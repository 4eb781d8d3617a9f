#pragma once
// One notice for the whole program that a window or routine changed records of a table, so that
// the other open windows listing them refill at once. Changes made on another workstation are not
// noticed: they show at the next load.

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

namespace vyra {

// Table names as the statements spell them.
namespace ChangedTable {
inline const QString Oppdrag = QStringLiteral("Oppdrag");
inline const QString Leveranse = QStringLiteral("Leveranse");
inline const QString ServiceMateriell = QStringLiteral("ServiceMateriell");
}  // namespace ChangedTable

class ChangeNotice : public QObject {
    Q_OBJECT
public:
    // Records `ids` of `table` were written (0: which is not known). The notice goes out once the
    // program is back in its event loop, once per table however many writes came before, so a
    // listening window never refills in the middle of the writer's own work, nor under a wait for
    // the server.
    void notify(const QString& table, const QList<int>& ids = {0});

signals:
    // `ids` holds each changed ID once, 0 among them when some write named none.
    void changed(const QString& table, const QList<int>& ids);

private:
    void send();

    QHash<QString, QSet<int>> m_pending;
    bool m_scheduled = false;
};

// The program's one notice, made afresh with each AppState.
ChangeNotice& changeNotice();

}  // namespace vyra
