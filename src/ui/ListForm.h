#pragma once
#include "ui/GridModel.h"
#include "ui/ListWindow.h"
#include "ui/WaitCursor.h"

#include <QWidget>
#include <functional>

class DataGrid;
class QGroupBox;
class QLabel;
class QVBoxLayout;
class TQuery;

// The skeleton of every list window: a filter box on top, its command row, the data grid, the record
// count under it; the first show runs once, guarded; closing closes the grid and the list's statement,
// and "返回" closes the window with its frame. A list window derives from it and builds itself in
// named builder functions, top to bottom:
//
//   TFormxxx::TFormxxx(QWidget* parent) : ListForm(parent, "Formxxx", QStringLiteral("..."))
//   {
//       QGroupBox* filters = buildFilterBox();          // "查询条件"; the window fills it
//       buildConditions(filters);                       // the window's own builder
//       buildRegisterCommands(filters, row, {...});     // or the window's own command row
//       DBGrid1 = buildGrid({{"djh", "单号", 120}, ...});
//       buildRecordCount();
//   }
//   void TFormxxx::firstShow() { fill the filters; query(); }
//   void TFormxxx::query() { checks; const Reading reading(this); Store::prepareList(q, filter); openList(q); }
//
// A dialog that saves tells its list by a signal (`saved`) the list connects to; it never casts its
// owner. The bill list, the query windows and the operator list take the same shape.
class ListForm : public QWidget {
    Q_OBJECT
public:
    DataGrid* grid() const { return m_grid; }

protected:
    ListForm(QWidget* parent, const char* objectName, const QString& title);

    // ---- builders, in the order the window shows them
    // The "查询条件" group box, added at the top; the window lays out its contents.
    QGroupBox* buildFilterBox(const QString& caption = QStringLiteral("查询条件"));
    // The command row of a register's list (查询, 新增, 修改, 删除, 导出Excel, 返回) into a layout.
    void buildRegisterCommands(QWidget* parent, QBoxLayout* into, const ListWindow::RegisterCommands& commands);
    // The grid `DBGrid1` with its columns, taking the room left.
    DataGrid* buildGrid(const QList<GridColumn>& columns);
    // The status bar `sb1` under the grid with the count of the grid's rows.
    QLabel* buildRecordCount();
    QVBoxLayout* body() const { return m_layout; }

    // ---- data
    // Runs the list's statement into the grid (see DataGrid::openQuery); on an error the grid is closed
    // and the error thrown. Closing the window closes the statement.
    void openList(TQuery& statement);
    // Runs a step of a query (its totals, its read); false when another program holds the database:
    // the list stays as it was and the clerk is told it was not read again. A query saves nothing, so
    // the general "nothing was saved" of a refused write would be the wrong advice.
    static bool queryStep(const std::function<void()>& step);
    // The grid shows a result with at least one row: the commands on the current row may run.
    bool hasRows() const;

    // The labels that show the list's figures (its totals): emptied whenever the grid empties for a read.
    void addFigures(const QList<QLabel*>& labels) { m_figures += labels; }
    // A read of the list, for as long as it lives: the wait cursor shows; once the grid's read holds
    // the database, the grid with its footer and the figures are emptied and painted so before any
    // row is read. No old row or total stands under new filters while the rows are read, nor after a
    // failure: one before the list was read empties them too. Only a list whose read the database's
    // lock refused keeps what it showed. Begun by every handler that reads the list, once its checks
    // have passed.
    class Reading {
    public:
        explicit Reading(ListForm* form);
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;

    private:
        ListForm* m_form;
        WaitCursor m_wait;
        int m_loadsTried;
        int m_unwinding;
    };

    // Runs once, at the first show, guarded: an error shows in the error box.
    virtual void firstShow() = 0;

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void emptyFigures();

    QVBoxLayout* m_layout;
    DataGrid* m_grid = nullptr;
    TQuery* m_statement = nullptr;
    QList<QLabel*> m_figures;
    bool m_shown = false;
};
