/*
 * Sets a proxy model on a Qt file dialog. The proxy rewrites the display text of the detail view's
 * date column to yyyy-MM-dd HH:mm and formats file sizes through QLocale, and the date column is
 * then widened to fit.
 */
#include "ui/FileDialogs.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

namespace {

// QFileSystemModel's columns are name, size, type and date modified, numbered from 0.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

class ProgramDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // Other roles, and a source that is not a QFileSystemModel, pass through unchanged.
        if (role != Qt::DisplayRole || !files)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == kDateColumn)
            return files->lastModified(source).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        // "12 bytes" in the system's locale otherwise
        if (index.column() == kSizeColumn && !files->isDir(source))
            return QLocale().formattedDataSize(files->size(source));
        // Directories in the size column and all other columns keep the source's own text.
        return QIdentityProxyModel::data(index, role);
    }
};

}

void showProgramDates(QFileDialog& dialog)
{
    // A native dialog has no child named treeView, so it returns here.
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    // a dialog with a proxy of its own (or this one already) is left as it is
    if (!view || dialog.proxyModel())
        return;
    dialog.setProxyModel(new ProgramDates(&dialog));
    // Sample text in the view's font plus 24 pixels of padding; a column already wider is not
    // shrunk.
    const int wanted = view->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00")) + 24;
    if (view->header()->sectionSize(kDateColumn) < wanted)
        view->header()->resizeSection(kDateColumn, wanted);
}
