#pragma once
#include "data/TQuery.h"
#include "ui/GridModel.h"

#include <QTableView>
#include <QVector>
#include <functional>
#include <utility>

class FooterBar;
class IndicatorHeader;
class TitleHeader;

// The grid of every list of the program: a read-only table over all rows of a query.
//
//   grid->setColumns({{"hh", "户号", 80}, {"hm", "户名", 120}, {"iid", "", 0, false}});
//   grid->openQuery(q);                     // runs q's statement into the grid; or grid->openSql(sql, params)
//   grid->currentText("hh");                // the current row's field
//   grid->refresh();                        // runs the same statement again
//
// Every load puts the current row on the first record and shows the statement's order. Clicking a
// column title sorts the loaded rows by that column (again: the other way round); Ctrl+click adds
// the column as a further sort key. The statement object's own position does not follow the grid:
// read the current row through the grid. Ctrl+F opens the find dialog. The indicator column at the left marks the current row and,
// with ShowSerialNo, numbers the rows. Values are read through the model (GridModel), typed; the
// field name of a column is fieldName(column) or headerData(column, Qt::Horizontal,
// GridModel::FieldNameRole).
class DataGrid : public QTableView {
    Q_OBJECT
    Q_PROPERTY(bool ShowSerialNo READ ShowSerialNo WRITE setShowSerialNo)
public:
    using Params = QVector<std::pair<QString, QVariant>>;

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    GridModel* gridModel() const { return m_model; }

    // --- Data
    // Runs a statement object's statement and reads its rows straight into the grid; the object keeps
    // only its text and parameters (no second copy of the rows). refresh() runs it again. The statement
    // object must outlive the grid. On an error the grid is closed and DbError is thrown; when the
    // database's lock refuses the read, the grid keeps the rows it showed (and its current row).
    void openQuery(TQuery& query);
    // Shows the rows an opened statement object holds now (a closed one closes the grid), copied;
    // refresh() then opens that statement again. The statement object must outlive the grid.
    void showQuery(TQuery& query);
    // Runs a statement of the grid's own and shows its rows. Throws DbError.
    void openSql(const QString& sql, const Params& params = {});
    // Runs the last statement again and shows its rows; on an error the grid is closed (kept, when
    // the lock refused the read, as openQuery) and the error is thrown (DbError). A grid that never
    // showed a statement stays as it is.
    void refresh();
    // The loads of statements begun so far, refused or failed ones too.
    int loadsTried() const { return m_loadsTried; }
    // No rows and no record count, as a closed data set.
    void closeData();
    bool isDataOpen() const { return m_model->isOpen(); }
    int recordCount() const { return m_model->rowCount(); }

    // --- Columns, by field name (case-insensitive)
    void setColumns(const QList<GridColumn>& columns);
    void setFieldTitle(const QString& field, const QString& title);
    void setFieldWidth(const QString& field, int width);
    void setFieldVisible(const QString& field, bool visible);
    QString fieldName(int column) const { return m_model->fieldName(column); }
    int columnOf(const QString& field) const { return m_model->columnOf(field); }

    // --- Rows (in the order shown)
    int currentRow() const;  // -1 when there is none
    void setCurrentRow(int row);
    // Any field of the result, shown in a column or not: typed, or as the grid shows it.
    QVariant value(int row, const QString& field) const { return m_model->value(row, field); }
    QString text(int row, const QString& field) const;
    QVariant currentValue(const QString& field) const { return value(currentRow(), field); }
    QString currentText(const QString& field) const { return text(currentRow(), field); }
    // Moves to the first row whose field begins with the text, without regard to case. Returns
    // false, and leaves the current row where it is, when no row matches.
    bool Locate(const QString& field, const QString& prefix);

    // --- Options
    bool ShowSerialNo() const { return m_showSerialNo; }
    void setShowSerialNo(bool on);
    // Enter and Shift+Enter move to the next or previous cell as Tab does (onto the next row
    // after the last column).
    void setEnterMovesLikeTab(bool on) { m_enterMovesLikeTab = on; }
    // The wheel turned over the grid while it has the focus moves the current row by one a notch.
    void setWheelMovesRow(bool on) { m_wheelMovesRow = on; }
    // A window's own text colour per row (an invalid colour keeps the default).
    void setRowTextColor(std::function<QColor(int row)> color) { m_model->setRowTextColor(std::move(color)); }
    // The field's column as ticks the user clicks, the grid's own, kept by the rows' `key` across
    // reloads (GridModel::setCheckField).
    void setCheckField(const QString& field, const QString& key) { m_model->setCheckField(field, key); }

    // --- Footer row under the columns; shown while any footer is set.
    void setFooterText(const QString& field, const QString& text);
    void setFooterSum(const QString& field);  // the sum of the field over all loaded rows
    void clearFooter();
    // What the footer shows under a field: empty while the grid is closed.
    QString footerText(const QString& field) const;
    bool hasFooter() const { return !m_footerTexts.isEmpty() || !m_footerSums.isEmpty(); }
    // Sums stand at the right of their cell, texts at the left.
    Qt::Alignment footerAlignment(const QString& field) const;

    // --- Sorting of the loaded rows; an empty list shows them in the statement's order.
    void setSortKeys(const QList<GridModel::SortKey>& keys);
    const QList<GridModel::SortKey>& sortKeys() const { return m_model->sortKeys(); }

    // --- Find
    enum class Match { AnyPart, WholeField, FromStart };
    enum class Direction { Down, Up, All };
    struct FindOptions {
        QString text;
        QString field;  // empty: every visible column
        Match match = Match::AnyPart;
        bool caseSensitive = false;
        Direction direction = Direction::Down;
    };
    // Moves to the next cell after the current one that matches; false when there is none.
    bool findNext(const FindOptions& options);
    void showFindDialog();

    // --- The indicator column
    int indicatorWidth() const;
    // The number written beside a row: empty unless ShowSerialNo is on and the row exists.
    QString rowNumberText(int row) const;

signals:
    void currentRowChanged(int row);
    // A load holds the database and has emptied the grid; its rows are read next.
    void emptiedForLoad();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void updateGeometries() override;
    void changeEvent(QEvent* event) override;
    void keyboardSearch(const QString& search) override;

private:
    void afterReset();
    void load();
    void empty();
    void applyColumnLayout();
    void updateIndicatorWidth();
    void titleClicked(int column, Qt::KeyboardModifiers modifiers);
    void moveLikeTab(bool forward);
    QList<int> visibleColumns() const;  // in the order shown
    bool cellMatches(int row, int column, const FindOptions& options) const;

    GridModel* m_model;
    IndicatorHeader* m_indicator;
    TitleHeader* m_titles;
    FooterBar* m_footer;
    TQuery* m_query = nullptr;
    bool m_queryHoldsRows = false;  // given by showQuery: refresh() opens it again
    TQuery m_ownQuery;
    QList<std::pair<QString, QString>> m_footerTexts;  // field, text
    QStringList m_footerSums;
    FindOptions m_lastFind;
    bool m_showSerialNo = false;
    bool m_enterMovesLikeTab = false;
    bool m_wheelMovesRow = false;
    bool m_inGeometry = false;
    bool m_loading = false;
    int m_wheelRest = 0;
    int m_loadsTried = 0;
    int m_lastColumn = 0;

    friend class FooterBar;
    friend class GridFindDialog;
};
