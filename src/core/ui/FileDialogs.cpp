#include "core/ui/FileDialogs.h"

#include "core/BoundRecord.h"
#include "core/Twips.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

namespace vyra {

namespace {

// Sizes and dates in the program's Norwegian, as its own lists write them, not in the machine's
// locale ("998 byte", "16.12.2026 10:36:42" rather than "998 bytes", "16 Dec 2026 10:36:42").
class NorskeFilverdier : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* filer = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !filer || (index.column() != 1 && index.column() != 3))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex kilde = mapToSource(index);
        if (index.column() == 3)
            return RegionalDateText(filer->lastModified(kilde));
        return filer->isDir(kilde) ? QString() : QLocale().formattedDataSize(filer->size(kilde), 1, QLocale::DataSizeTraditionalFormat);
    }
};

// Qt's own dialog, which speaks the program's bokmål (core/ui/QtTexts.h), wide enough for its
// columns; the detail view's columns other than the name take the width of their values.
QString vis(QFileDialog& d)
{
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setProxyModel(new NorskeFilverdier(&d));
    d.setViewMode(QFileDialog::Detail);
    d.setFont(windowFont());
    d.resize(twipRect(0, 0, 10500, 6300).size());
    if (auto* liste = d.findChild<QTreeView*>())
        for (int c = 1; c <= 3; ++c)
            liste->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    return d.selectedFiles().constFirst();
}

}  // namespace

QString WidgetFileDialogs::openFile(const QString& caption, const QString& dir, const QString& filter)
{
    QFileDialog d(QApplication::activeWindow(), caption, dir, filter);
    d.setFileMode(QFileDialog::ExistingFile);
    return vis(d);
}

QString WidgetFileDialogs::saveFile(const QString& caption, const QString& dir, const QString& filter)
{
    QFileDialog d(QApplication::activeWindow(), caption, dir, filter);
    d.setAcceptMode(QFileDialog::AcceptSave);
    return vis(d);
}

QString WidgetFileDialogs::folder(const QString& caption, const QString& dir)
{
    QFileDialog d(QApplication::activeWindow(), caption, dir);
    d.setFileMode(QFileDialog::Directory);
    d.setOption(QFileDialog::ShowDirsOnly);
    return vis(d);
}

}  // namespace vyra
