#pragma once
#include "TestEnv.h"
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

// The bills whose tick is stored, by number: "D01 D03".
inline QString storedTicks(const TestEnv& env)
{
    QStringList out;
    for (const QSqlRecord& r : env.rows(QStringLiteral("select djh from d_djb where sfxz <> 0 order by djh")))
        out << r.value(0).toString();
    return out.join(u' ');
}
