#pragma once
// The print preview's state that printouts share: one printed flag per page of the last previewed
// document (index 0 unused), and the rows a report hands the preview for the CSV export (a query on
// the main connection, or a grid's model).

#include "core/AppState.h"
#include "core/db/Db.h"

#include <QAbstractItemModel>
#include <QList>
#include <QPointer>
#include <QSqlQuery>
#include <optional>

namespace vyra {

struct PreviewState {
    QList<bool> PagePrinted;
    std::optional<QSqlQuery> ExportRecordset;
    QPointer<QAbstractItemModel> ExportDaoRecordset;
};

PreviewState& previewState();

}  // namespace vyra
