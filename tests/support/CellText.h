#pragma once
#include "ui/DataGrid.h"

#include <QStyle>

// True when the grid shows a cell's text whole: the item delegate elides a text wider than the cell
// less the focus-frame margin on either side.
inline bool cellShowsWhole(DataGrid* grid, int row, const QString& field)
{
    const QModelIndex index = grid->model()->index(row, grid->columnOf(field));
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    return grid->fontMetrics().horizontalAdvance(index.data().toString()) <= grid->columnWidth(index.column()) - 2 * margin;
}

// The first row whose field shows the text; -1 when none does.
inline int rowShowing(DataGrid* grid, const QString& field, const QString& text)
{
    for (int r = 0; r < grid->recordCount(); ++r)
        if (grid->text(r, field) == text)
            return r;
    return -1;
}
