#pragma once
#include "ui/DataGrid.h"

#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

// Clicks the check box of a tick column in a row, where the clerk clicks it.
inline void clickTick(DataGrid* grid, int row, const QString& field)
{
    const QModelIndex index = grid->model()->index(row, grid->columnOf(field));
    grid->scrollTo(index);
    QStyleOptionViewItem option;
    option.initFrom(grid->viewport());
    option.rect = grid->visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, grid);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box.center());
}
