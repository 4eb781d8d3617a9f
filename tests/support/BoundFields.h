#pragma once
// What a record window's bound fields show and allow, for tests of a window left without a record.

#include "core/BoundRecord.h"
#include "core/db/Db.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlRecord>
#include <QStringList>
#include <QTextEdit>
#include <QWidget>

#include <memory>

namespace vyra::test {

inline QList<QWidget*> boundFields(QWidget* window, const QString& table)
{
    QList<QWidget*> r;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->property(kDataMember).toString() == table)
            r << w;
    return r;
}

// The fields that hold something, each as "name: value".
inline QStringList filledBoundFields(QWidget* window, const QString& table)
{
    QStringList r;
    for (QWidget* w : boundFields(window, table)) {
        if (auto* c = qobject_cast<QCheckBox*>(w)) {
            if (c->checkState() != Qt::Unchecked)
                r << w->objectName() + QStringLiteral(": ticked");
        } else if (!ControlText(w).isEmpty()) {
            r << w->objectName() + QStringLiteral(": ") + ControlText(w);
        }
    }
    return r;
}

// The fields a user can type into or tick.
inline QList<QWidget*> editableBoundFields(QWidget* window, const QString& table)
{
    QList<QWidget*> r;
    for (QWidget* w : boundFields(window, table)) {
        if (!w->isEnabled())
            continue;
        if (auto* e = qobject_cast<QLineEdit*>(w); e && e->isReadOnly())
            continue;
        if (auto* e = qobject_cast<QTextEdit*>(w); e && e->isReadOnly())
            continue;
        if (auto* e = qobject_cast<QPlainTextEdit*>(w); e && e->isReadOnly())
            continue;
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)
            || qobject_cast<QCheckBox*>(w))
            r << w;
    }
    return r;
}

// A second workstation renames a table away (to "Borte"), so that every read of it fails, and
// puts it back at putBack() or at the latest when this goes.
class TableRenamedAway {
public:
    TableRenamedAway(std::unique_ptr<Db> other, const QString& table) : m_other(std::move(other)), m_table(table)
    {
        m_away = m_other && !m_other->exec(QStringLiteral("ALTER TABLE %1 RENAME TO Borte").arg(m_table));
    }
    ~TableRenamedAway() { putBack(); }
    TableRenamedAway(const TableRenamedAway&) = delete;
    TableRenamedAway& operator=(const TableRenamedAway&) = delete;
    bool isAway() const { return m_away; }
    // True once the table is back under its name.
    bool putBack()
    {
        if (m_away)
            m_away = bool(m_other->exec(QStringLiteral("ALTER TABLE Borte RENAME TO %1").arg(m_table)));
        return !m_away;
    }

private:
    std::unique_ptr<Db> m_other;
    QString m_table;
    bool m_away = false;
};

// Every row of a table as text, to show that nothing was written to it.
inline QStringList tableRows(Db& db, const QString& table)
{
    QStringList r;
    DbRows q = db.query(QStringLiteral("select * from %1 order by ID").arg(table));
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i).toString();
        r << row.join(QLatin1Char('|'));
    }
    return r;
}

}  // namespace vyra::test
