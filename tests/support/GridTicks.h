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

// The rows whose box in the tick column shows ticked, by another field's text, in text order: "D01 D03".
inline QString shownTicks(const DataGrid* grid, const QString& tickField, const QString& field)
{
    QStringList out;
    for (int r = 0; r < grid->recordCount(); ++r)
        if (grid->model()->index(r, grid->columnOf(tickField)).data(Qt::CheckStateRole).toInt() == Qt::Checked)
            out << grid->text(r, field);
    out.sort();
    return out.join(u' ');
}

// The bills whose tick column in the database holds a tick, by number: "D01 D03".
inline QString storedTicks(const TestEnv& env)
{
    QStringList out;
    for (const QSqlRecord& r : env.rows(QStringLiteral("select djh from d_djb where sfxz <> 0 order by djh")))
        out << r.value(0).toString();
    return out.join(u' ');
}
