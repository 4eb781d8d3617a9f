#pragma once
// The technician's open orders as the list at the top of the window shows them. The statement's
// rows are read once and kept as the driver gave them; a value becomes the text the list shows
// only when a view asks for its cell. A grid item for each of a few thousand orders' ten values,
// and a date text for each start, cost more than reading the orders.

#include "core/db/Db.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariant>

namespace vyra {

class OppdragsListe : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit OppdragsListe(QObject* parent = nullptr);

    // Replaces the rows, columns and headings by the statement's; the columns named in dateColumns
    // show as dates. A failed statement leaves the rows as they were and returns its failure.
    DbError fyll(Db& db, const QString& sql, const QVariantList& params, const QStringList& dateColumns);
    // Columns without headings and no rows, for the widths to be set before the first filling.
    void settKolonner(int antall);

    // The cell's text as the list shows it; empty outside the rows.
    QString tekst(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // A cell has its text and nothing else: the roles a view asks for at once, as it draws or
    // measures each cell, cost one look-up instead of one call each.
    void multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    int m_kolonner = 0;
    int m_rader = 0;
    QStringList m_overskrifter;
    QList<bool> m_dato;
    QList<QVariant> m_verdier;  // row after row
};

}  // namespace vyra
