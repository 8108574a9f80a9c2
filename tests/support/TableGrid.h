#pragma once
#include <QStandardItemModel>
#include <QTableView>
#include <memory>

// A grid over a model with the given titles and rows (values as the model gives them for editing),
// for tests of what is made from a grid.
inline std::unique_ptr<QTableView> makeGrid(const QStringList& titles, const QList<QVariantList>& rows)
{
    auto grid = std::make_unique<QTableView>();
    auto* model = new QStandardItemModel(int(rows.size()), int(titles.size()), grid.get());
    model->setHorizontalHeaderLabels(titles);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < titles.size(); ++c)
            model->setData(model->index(r, c), rows[r][c], Qt::EditRole);
    grid->setModel(model);
    return grid;
}
