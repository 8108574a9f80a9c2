#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QSet>
#include <QSqlRecord>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

class SplitRead;
class SqliteStatement;
namespace GridStorage {
class Rows;
}

// One column of a grid: the result field it shows, its title, its width in pixels (0: as wide as its
// title needs) and whether it is shown.
struct GridColumn {
    QString field{};
    QString title{};
    int width = 0;
    bool visible = true;
    // Horizontal alignment of the cells; none: numbers right, text left.
    Qt::Alignment alignment{};
};

// A read-only table over rows that are all loaded at once (a statement object's result). The rows are
// read by GridLoading and held by GridStorage; this is the Qt model over them.
//
// Rows are held compactly, column by column, as GridStorage describes (when a column's values are
// shared and when it gives that up is written there alone). No record object per row: a list of 240,000
// bills of 53 columns costs some 40 megabytes. A reload frees the old rows before it reads the new ones,
// and closing gives the memory back.
//
// Values come typed in Qt::DisplayRole and Qt::EditRole as the database gives them: INTEGER as
// qlonglong, REAL as double, TEXT as QString (dates as stored). NULL is a null QVariant of the
// column's type, so that a NULL amount still reads as a number (0): the declared type, or for an
// expression the type the driver gives for its first row.
// TextRole gives the text the grid shows (numbers in their shortest form, NULL empty), and
// headerData(column, Qt::Horizontal, FieldNameRole) the field name of a column.
//
// The columns are the ones set with setColumns(), in that order; without any, every field of the
// result in its order, titled with the field name (changing one of those columns fixes the set).
// Fields that no column shows can still be read with value(). Rows are in the sort order the grid
// asked for, otherwise in the result's order.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { FieldNameRole = Qt::UserRole + 1, TextRole };

    struct SortKey {
        QString field;
        Qt::SortOrder order = Qt::AscendingOrder;
        bool operator==(const SortKey&) const = default;
    };

    explicit GridModel(QObject* parent = nullptr);
    ~GridModel() override;

    // Shows a fetched result (copied into the compact rows); the sort order is dropped.
    void setResult(const QStringList& fields, const QVector<QSqlRecord>& rows);
    // Reads every row of a prepared statement (before its first row) into the grid; the rows held
    // before are freed first. The sort order is dropped. On an error while reading, the model is
    // closed and DbError is thrown. A long result is stored on worker threads, in batches, while the
    // statement steps on (the statement itself stays on the calling thread).
    void setResult(SqliteStatement& statement);
    // The same for the parts of a split read, each stepped on a thread of its own (the first on the
    // calling thread); the rows are the parts' one after the other. The read is ended (its read
    // locks given back) before the model tells its views of the new rows.
    void setResult(SplitRead& read);
    // No result at all (a closed data set), as opposed to an empty one.
    void clear();
    bool isOpen() const { return m_open; }

    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return m_columns; }
    // Column index of a field (case-insensitive); -1 when no column shows it.
    int columnOf(const QString& field) const;
    QString fieldName(int column) const;
    // Width and visibility are the view's to apply; the model keeps them across reloads.
    void setColumnTitle(int column, const QString& title);
    void setColumnWidth(int column, int width);
    void setColumnVisible(int column, bool visible);

    // Any field of the result by name (case-insensitive), shown or not; invalid for an unknown field.
    QVariant value(int row, const QString& field) const;
    QVariant value(int row, int column) const;
    // Changes one value of a loaded row (a field of the result, shown or not); false for an unknown
    // field or row. The database is not touched.
    bool setValue(int row, const QString& field, const QVariant& value);
    // The stored record a row shows, whatever the sort; -1 for no row.
    int recordIndex(int row) const { return m_order.value(row, -1); }
    bool hasField(const QString& field) const { return fieldIndex(field) >= 0; }
    // Every field of the result, shown or not, in its order.
    const QStringList& fieldNames() const { return m_fields; }

    // Sum of a field's numbers over all rows by the money rule (MoneySum); text and NULL count as nothing.
    double sum(const QString& field) const;

    // Stable sort by several fields: numbers by value, text in Chinese (pinyin) order without regard
    // to case, NULL first. An empty list restores the result's order.
    void setSortKeys(const QList<SortKey>& keys);
    const QList<SortKey>& sortKeys() const { return m_sortKeys; }

    // A window's own colouring of rows (text colour; an invalid colour keeps the default).
    void setRowTextColor(std::function<QColor(int row)> color);

    // A tick column: the column of `field` shows a check box the user clicks. The ticks are the
    // grid's own, not the field's stored value, and are held by each row's integer `key` field: a
    // reload keeps the ticks of the keys it loads again and drops the others. The edit role (what
    // an export writes) and the sort read the tick as 1 or 0.
    void setCheckField(const QString& field, const QString& key);
    bool isChecked(int row) const;
    // The keys of the ticked rows, in no order.
    const QSet<qint64>& checkedKeys() const { return m_checked; }
    // Unticks the rows of these keys.
    void uncheck(const QSet<qint64>& keys);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    int fieldIndex(const QString& field) const;
    QVariant cell(int record, int field) const;
    void mapColumns();
    void load(const std::vector<SqliteStatement*>& parts, const std::function<void()>& readDone);
    void applySort();
    void inResultOrder();
    void releaseRows();
    void afterLoad();
    bool recordChecked(int record) const;

    QStringList m_fields;
    std::unique_ptr<GridStorage::Rows> m_rows;  // the values, column by column
    QVector<int> m_order;           // shown row -> record
    QVector<int> m_resultOrder;     // the records in the result's order, when they are stored otherwise
    QList<GridColumn> m_columns;
    bool m_columnsFromResult = true;
    QVector<int> m_columnField;     // column -> field index, -1 when the result lacks it
    QList<SortKey> m_sortKeys;
    std::function<QColor(int)> m_rowTextColor;
    QString m_checkField;
    QString m_checkKey;
    int m_checkKeyField = -1;
    QSet<qint64> m_checked;
    bool m_open = false;
};
