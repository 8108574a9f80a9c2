/*
 * Writes a table view's rows to an .xls file. exportList asks for a file name, fetches all rows,
 * caps them at the workbook row limit, and hands a Sheet built from the grid to
 * GridExport::writeWorkbook. The writer's callback pumps the event loop at most about every 10 ms.
 * ListWatch turns a change to the model during the export into an AppError that ends it. On
 * success the grid's current cell moves to the first row, a summary is shown and the folder
 * opened.
 */
#include "ui/ListExport.h"

#include "common/AppError.h"
#include "data/Tdbhouse.h"
#include "ui/GridExport.h"
#include "ui/Messages.h"
#include "ui/Shell.h"
#include "ui/WaitCursor.h"
#include "ui/XlsCells.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QTableView>
#include <algorithm>

namespace {

// The window repaints during a long export; pumping after every cell would make the export itself slow.
constexpr qint64 kPumpIntervalMs = 10;

// Nothing covers no rows, a cancelled dialog, or a grid gone meanwhile; Failed only comes from a
// thrown AppError, and only the statistics wrapper reports it.
enum class Outcome { Nothing, Written, Failed };

QString chooseFileName(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("xlsSaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Excel files (*.xls)"));
    dialog.setDefaultSuffix(QStringLiteral("xls"));
    if (Messages::runModal(&dialog) != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

// The message loop runs during the export; a list that is closed, queried again or re-sorted meanwhile
// would be read half old, half new, or after it is gone.
class ListWatch {
public:
    ListWatch(QAbstractItemModel* model, int records)
    {
        const auto mark = [this] { m_changed = true; };
        // Only top-level rows inserted or removed before the written count matter. With 100 rows
        // written, removing row 150 lets the export go on, while removing row 40 stops it.
        const auto markRows = [this, records](const QModelIndex& parent, int first) {
            if (!parent.isValid() && first < records)
                m_changed = true;
        };
        QObject::connect(model, &QObject::destroyed, &m_context, mark);
        QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, &m_context, mark);
        QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, &m_context, mark);
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeMoved, &m_context, mark);
        QObject::connect(model, &QAbstractItemModel::columnsAboutToBeInserted, &m_context, mark);
        QObject::connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, &m_context, mark);
        QObject::connect(model, &QAbstractItemModel::columnsAboutToBeMoved, &m_context, mark);
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, &m_context, markRows);
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, &m_context, markRows);
    }
    bool changed() const { return m_changed; }

private:
    // Being the receiver of every connection, it drops them when the watch is destroyed, so the
    // lambdas capturing this never run afterwards.
    QObject m_context;
    bool m_changed = false;
};

QString finishedText(int records, int written, const XlsFile::LabelChanges& changes)
{
    QString text = QStringLiteral("数据导出完毕！");
    if (written != records)
        text += QStringLiteral("\nExcel文件最多只能容纳65536行，列表的%1行中只导出了前%2行。").arg(records).arg(written);
    const QString changed = XlsCells::changedCellsText(changes);
    if (!changed.isEmpty())
        text += '\n' + changed;
    return text;
}

Outcome exportList(QTableView* view, GridExport::Layout layout)
{
    if (!view || !view->model())
        return Outcome::Nothing;
    QPointer<QTableView> grid(view);
    // A model with no rows yet but more to fetch is still exported, since fetching happens after
    // the dialog.
    if (view->model()->rowCount() == 0 && !view->model()->canFetchMore({}))
        return Outcome::Nothing;
    // the rows are the grid's as it was read, not read again; a file replaced since is said before a
    // file is asked for (a grid the program's database did not fill has none)
    if (dbhouse && dbhouse->isConnected())
        Tdbhouse::checkFileAtPath(Tdbhouse::sqliteHandle());

    const QString fileName = chooseFileName(view->window());
    // The dialog runs its own loop, so the grid may have been deleted or lost its model meanwhile;
    // the QPointer shows deletion.
    if (fileName.isEmpty() || !grid || !grid->model())
        return Outcome::Nothing;

    QAbstractItemModel* model = grid->model();
    while (model->canFetchMore({}))
        model->fetchMore({});
    const int records = model->rowCount();
    const int written = std::min(records, GridExport::kWorkbookRows);
    const GridExport::Sheet sheet(grid, layout);

    WaitCursor cursor;
    ListWatch watch(model, written);
    XlsFile::LabelChanges changes;
    try {
        QElapsedTimer sincePump;
        changes = GridExport::writeWorkbook(sheet, fileName, written, [&] {
            // The first call pumps at once because the timer is not started yet. The change check
            // follows processEvents, since only events handled there can alter the model. The
            // throw ends writeWorkbook and lands in the catch below.
            if (!sincePump.isValid() || sincePump.hasExpired(kPumpIntervalMs)) {
                QCoreApplication::processEvents();
                sincePump.start();
                if (watch.changed())
                    throw AppError(QStringLiteral("列表在导出过程中发生了变化，文件没有保存，请重新导出。"));
            }
        });
        // ListWatch does not see a new model being set on the grid, hence this comparison.
        if (grid && grid->model() == model) {
            int column = grid->currentIndex().column();
            // With no current column or a hidden one, the first sheet column holding data gives
            // the model column, else 0.
            if (column < 0 || grid->isColumnHidden(column)) {
                column = 0;
                for (int c = 0; c < sheet.columnCount(); ++c)
                    if (sheet.holds(c)) {
                        column = sheet.modelColumn(c);
                        break;
                    }
            }
            grid->setCurrentIndex(model->index(0, column));
        }
    } catch (const AppError& e) {
        // Restored before the message box so the box is not shown under a wait cursor.
        cursor.restore();
        Messages::error(e.text());
        return Outcome::Failed;
    }
    cursor.restore();

    Messages::plain(finishedText(records, written, changes));
    Shell::openFolder(QFileInfo(fileName).absolutePath());
    return Outcome::Written;
}

}

void ExportDataSetToXls(QTableView* grid) { exportList(grid, GridExport::Layout::ListColumns); }

void ExportDataSetToXlsEh(QTableView* grid) { exportList(grid, GridExport::Layout::ListColumns); }

bool ExportGridToExcelOle(QTableView* grid)
{
    // A cancelled or empty export counts as success here.
    return exportList(grid, GridExport::Layout::VisibleColumns) != Outcome::Failed;
}
