#pragma once
#include "MainWindowFixture.h"

#include "ui/DataGrid.h"

#include <QLabel>
#include <type_traits>

// The list window a menu item opens, as the window's own pointer names it once it is open.
// `window` is that pointer, plain or guarded; read after the command ran.
template <class Pointer>
auto openFromMenu(MainWindowFixture& main, const char* item, const Pointer& window)
{
    main.window->menuItem(QString::fromLatin1(item))->trigger();
    if constexpr (std::is_pointer_v<Pointer>)
        return window;
    else
        return window.data();
}

// The record count a list window shows under its grid.
inline QString recordCount(QWidget* w) { return child<QLabel>(w, "recordCount")->text(); }

// The texts of one column of a grid, by column name, row by row.
inline QStringList listed(const DataGrid* grid, const QString& field)
{
    QStringList texts;
    for (int r = 0; r < grid->recordCount(); ++r)
        texts << grid->text(r, field);
    return texts;
}

// A click on a row's cell in the named column, where the clerk clicks it.
inline void clickCell(DataGrid* grid, int row, const QString& field)
{
    const QModelIndex index = grid->model()->index(row, grid->columnOf(field));
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}
