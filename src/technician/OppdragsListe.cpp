#include "technician/OppdragsListe.h"

#include "core/GridFill.h"
#include "core/db/DbTable.h"


namespace vyra {

OppdragsListe::OppdragsListe(QObject* parent) : QAbstractTableModel(parent) {}

DbError OppdragsListe::fyll(Db& db, const QString& sql, const QVariantList& params, const QStringList& dateColumns)
{
    DbError e;
    DbTable svar = readAll(db, sql, params, &e);
    // A list that could not be read is no empty list: the rows shown stay.
    if (e)
        return e;
    beginResetModel();
    m_verdier.clear();
    m_kolonner = int(svar.columns.size());
    m_overskrifter = svar.columns;
    m_dato.clear();
    for (const QString& kolonne : std::as_const(m_overskrifter))
        m_dato << dateColumns.contains(kolonne, Qt::CaseInsensitive);
    m_rader = svar.rows();
    m_verdier = std::move(svar.values);
    endResetModel();
    return e;
}

void OppdragsListe::settKolonner(int antall)
{
    beginResetModel();
    m_kolonner = antall;
    m_rader = 0;
    m_verdier.clear();
    m_overskrifter.clear();
    m_dato = QList<bool>(antall, false);
    endResetModel();
}

QString OppdragsListe::tekst(int row, int column) const
{
    if (row < 0 || row >= m_rader || column < 0 || column >= m_kolonner)
        return {};
    const QVariant& v = m_verdier.at(qsizetype(row) * m_kolonner + column);
    return m_dato.at(column) ? datoTekst(v) : v.toString();
}

int OppdragsListe::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rader;
}

int OppdragsListe::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_kolonner;
}

QVariant OppdragsListe::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return tekst(index.row(), index.column());
}

void OppdragsListe::multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const
{
    // Asked for each cell a list draws or measures: a text the driver gave is handed on as it is.
    // The view hands the same role data from cell to cell: each value goes in whole, as a QVariant,
    // since a text written into the one there before keeps that cell's null flag and draws nothing.
    const int row = index.row();
    const int column = index.column();
    const bool inne = row >= 0 && row < m_rader && column >= 0 && column < m_kolonner;
    const QVariant* verdi = inne ? &m_verdier.at(qsizetype(row) * m_kolonner + column) : nullptr;
    for (QModelRoleData& rolle : roleDataSpan) {
        if (rolle.role() == Qt::DisplayRole || rolle.role() == Qt::EditRole) {
            if (verdi && !m_dato.at(column) && verdi->typeId() == QMetaType::QString)
                rolle.setData(*verdi);
            else
                rolle.setData(QVariant(tekst(row, column)));
        } else if (rolle.data().isValid()) {
            rolle.clearData();
        }
    }
}

QVariant OppdragsListe::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_overskrifter.size())
        return m_overskrifter.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags OppdragsListe::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

}  // namespace vyra
