// The model of a grid: the columns it shows and their titles, display and alignment, the sort order,
// sums, ticks and row colours, over rows the loading (GridLoading) fills and the storage (GridStorage)
// holds.
#include "ui/GridModel.h"

#include "data/SplitRead.h"
#include "data/SqliteStatement.h"
#include "ui/GridLoading.h"
#include "ui/GridStorage.h"

#include <QColor>
#include <algorithm>
#include <numeric>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

using GridStorage::isNumber;

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

GridModel::~GridModel() = default;

// Linear, case-insensitive scan of the result's fields. With duplicate names, such as two "id"
// fields from a join, the first one wins.
int GridModel::fieldIndex(const QString& field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Bounds are checked against the stored rows, so callers may pass the -1 of recordIndex or
// fieldIndex unchecked and get an invalid QVariant back.
QVariant GridModel::cell(int record, int field) const
{
    if (!m_rows || record < 0 || record >= m_rows->count || field < 0 || field >= int(m_rows->columns.size()))
        return {};
    return m_rows->value(record, field);
}

// Rebuilds the column-to-field map and the tick key's field. It must run after every change of
// m_fields or m_columns, because value(row, column) reads only m_columnField.
void GridModel::mapColumns()
{
    // A set taken from the result is recreated from the current fields, one column per field,
    // titled with the field's name.
    if (m_columnsFromResult) {
        m_columns.clear();
        for (const QString& f : m_fields)
            m_columns.append({f, f});
    }
    m_columnField.clear();
    for (const GridColumn& c : m_columns)
        m_columnField.append(fieldIndex(c.field));
    m_checkKeyField = m_checkKey.isEmpty() ? -1 : fieldIndex(m_checkKey);
}

// squeeze gives the capacity back too; otherwise the order vectors of a large list would keep
// their memory after the rows are gone.
void GridModel::releaseRows()
{
    m_rows.reset();
    m_order.clear();
    m_order.squeeze();
    m_resultOrder.clear();
    m_resultOrder.squeeze();
}

// With records stored in the result's order, the order is the identity: three records give {0, 1,
// 2}. Without rows it is empty, and rowCount is 0.
void GridModel::inResultOrder()
{
    if (m_resultOrder.isEmpty()) {
        m_order.resize(m_rows ? m_rows->count : 0);
        std::iota(m_order.begin(), m_order.end(), 0);
    } else {
        m_order = m_resultOrder;
    }
}

// The new records are not the ones the old sort ordered, so the shown order starts from the
// result's order again and the sort keys are dropped.
void GridModel::afterLoad()
{
    inResultOrder();
    m_sortKeys.clear();
    m_open = true;
    // Must precede the tick filter, which reads the key field index computed for the new fields.
    mapColumns();
    // a tick outlives a reload only on a row that is loaded again
    if (!m_checked.isEmpty()) {
        QSet<qint64> kept;
        // Without rows or without the key field the loop never runs, so every tick is dropped.
        // Ticks {5, 9} with reloaded keys 5 and 7 keep {5}.
        for (int record = 0; m_rows && m_checkKeyField >= 0 && record < m_rows->count; ++record) {
            const QVariant key = cell(record, m_checkKeyField);
            if (!key.isNull() && m_checked.contains(key.toLongLong()))
                kept.insert(key.toLongLong());
        }
        m_checked = kept;
    }
}

void GridModel::setResult(const QStringList& fields, const QVector<QSqlRecord>& rows)
{
    // The reset begins before the old rows are freed, so no view reads freed storage.
    beginResetModel();
    releaseRows();
    GridLoading::Loaded loaded = GridLoading::fromRecords(fields, rows);
    m_fields = std::move(loaded.fields);
    m_rows = std::move(loaded.rows);
    afterLoad();
    endResetModel();
}

// A single statement has nothing to end, so the completion callback does nothing.
void GridModel::setResult(SqliteStatement& statement) { load({&statement}, [] {}); }

// end() runs through the callback on success and on failure alike, once the threads are done, so
// the read locks are given back before views hear of the reset.
void GridModel::setResult(SplitRead& read) { load(read.parts(), [&read] { read.end(); }); }

void GridModel::load(const std::vector<SqliteStatement*>& parts, const std::function<void()>& readDone)
{
    // a read already ended has no statement left
    if (parts.empty()) {
        clear();
        return;
    }
    beginResetModel();
    // the old rows go before the new ones come: never both at once
    releaseRows();
    // Emptied first, so a throw from read leaves no field names of the old result.
    m_fields.clear();
    try {
        GridLoading::Loaded loaded = GridLoading::read(parts);
        m_fields = std::move(loaded.fields);
        m_rows = std::move(loaded.rows);
        m_resultOrder = std::move(loaded.resultOrder);
        readDone();
    } catch (...) {
        readDone();
        releaseRows();
        m_fields.clear();
        m_sortKeys.clear();
        m_open = false;
        mapColumns();
        endResetModel();
        throw;
    }
    afterLoad();
    endResetModel();
}

void GridModel::clear()
{
    beginResetModel();
    // Measured before the release, since the size is only known while the rows exist.
    const size_t freed = m_rows ? m_rows->bytes() : 0;
    m_fields.clear();
    releaseRows();
    m_sortKeys.clear();
    m_open = false;
    mapColumns();
    endResetModel();
#if defined(__GLIBC__)
    // freed heap pages stay with the process until asked for; a closed list should not keep them
    if (freed > (size_t(4) << 20))
        malloc_trim(0);
#else
    Q_UNUSED(freed);
#endif
}

void GridModel::setColumns(const QList<GridColumn>& columns)
{
    beginResetModel();
    m_columns = columns;
    // An empty list goes back to columns taken from the result, which mapColumns rebuilds at once
    // from the current fields.
    m_columnsFromResult = columns.isEmpty();
    mapColumns();
    endResetModel();
}

int GridModel::columnOf(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString GridModel::fieldName(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column].field : QString();
}

void GridModel::setColumnTitle(int column, const QString& title)
{
    if (column < 0 || column >= m_columns.size())
        return;
    // From here on a reload keeps this set instead of rebuilding it from the fields.
    m_columnsFromResult = false;
    m_columns[column].title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void GridModel::setColumnWidth(int column, int width)
{
    // a width alone does not fix a set taken from the result
    if (column >= 0 && column < m_columns.size())
        m_columns[column].width = width;
}

// Visibility changes send no signal; the view applies it itself.
void GridModel::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columnsFromResult = false;
    m_columns[column].visible = visible;
}

QVariant GridModel::value(int row, const QString& field) const
{
    return cell(recordIndex(row), fieldIndex(field));
}

// A column out of range maps to -1 and gives an invalid value.
QVariant GridModel::value(int row, int column) const
{
    return cell(recordIndex(row), m_columnField.value(column, -1));
}

bool GridModel::setValue(int row, const QString& field, const QVariant& value)
{
    const int record = recordIndex(row);
    const int f = fieldIndex(field);
    if (!m_rows || record < 0 || f < 0)
        return false;
    // share is false, so a text is stored on its own instead of being looked up among the loaded
    // texts.
    m_rows->set(m_rows->columns[size_t(f)], size_t(record), value, false);
    // The whole shown row is repainted, since any column could show the field. The sort is not
    // applied again, so the row keeps its place.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    return true;
}

double GridModel::sum(const QString& field) const
{
    const int f = fieldIndex(field);
    // An unknown field gives 0, the same as a field holding only text or NULL.
    if (!m_rows || f < 0)
        return 0;
    return m_rows->sum(f);
}

void GridModel::setSortKeys(const QList<SortKey>& keys)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Selection and current-cell indexes are remembered by record, so they follow their records
    // through the sort.
    const QModelIndexList before = persistentIndexList();
    QVector<int> records;
    for (const QModelIndex& i : before)
        records.append(recordIndex(i.row()));

    m_sortKeys = keys;
    applySort();

    // The inverse of m_order: if record 7 ends up first, rowOf[7] is 0, and an index that was on
    // record 7 moves to row 0.
    QVector<int> rowOf(m_order.size());
    for (int r = 0; r < m_order.size(); ++r)
        rowOf[m_order[r]] = r;
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i)
        after.append(records[i] < 0 ? QModelIndex() : index(rowOf[records[i]], before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void GridModel::applySort()
{
    // Each sort starts from the result's order. Ties keep that order under the stable sort, and
    // with no keys the result's order is what stays.
    inResultOrder();
    // the tick column sorts by the ticks shown, not by the field's stored value
    constexpr int kTick = -2;
    // Field names are resolved once here, not in every comparison; -2 marks the tick and -1 a
    // missing field.
    QVector<std::pair<int, Qt::SortOrder>> keys;
    for (const SortKey& k : m_sortKeys)
        keys.append({!m_checkField.isEmpty() && k.field.compare(m_checkField, Qt::CaseInsensitive) == 0
                         ? kTick
                         : fieldIndex(k.field),
                     k.order});
    if (keys.isEmpty() || !m_rows)
        return;
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        for (const auto& [field, order] : keys) {
            // a field the result lacks: every row equal
            const int c = field == kTick ? int(recordChecked(a)) - int(recordChecked(b))
                          : field < 0    ? 0
                                         : m_rows->compare(field, a, b);
            if (c != 0)
                return order == Qt::AscendingOrder ? c < 0 : c > 0;
        }
        // Equal on every key: false keeps the earlier row first.
        return false;
    });
}

void GridModel::setRowTextColor(std::function<QColor(int)> color)
{
    // The function receives the shown row, not the record; only the foreground role is repainted.
    m_rowTextColor = std::move(color);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
}

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_order.size()); }

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const bool tick = !m_checkField.isEmpty() && fieldName(index.column()).compare(m_checkField, Qt::CaseInsensitive) == 0;
    // A tick is given as the integer 1 or 0, so the edit and text roles read it as a number.
    const auto shown = [&] {
        return tick ? QVariant(qlonglong(isChecked(index.row()) ? 1 : 0)) : value(index.row(), index.column());
    };
    switch (role) {
    case Qt::DisplayRole:
        // a tick shows as its box alone
        return tick ? QVariant() : shown();
    case Qt::CheckStateRole:
        return tick ? QVariant(isChecked(index.row()) ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::EditRole:
        return shown();
    case TextRole:
        return valueText(shown());
    case FieldNameRole:
        return fieldName(index.column());
    case Qt::TextAlignmentRole:
        // A column's own horizontal alignment is kept and centred vertically.
        if (const Qt::Alignment own = m_columns.at(index.column()).alignment)
            return int(own | Qt::AlignVCenter);
        return isNumber(shown()) ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // Called for every painted cell; an invalid colour leaves the view's default.
        if (m_rowTextColor) {
            const QColor c = m_rowTextColor(index.row());
            if (c.isValid())
                return c;
        }
        return {};
    default:
        return {};
    }
}

// All ticks are dropped. The key field is looked up in the current fields, and every later load
// looks it up again through mapColumns.
void GridModel::setCheckField(const QString& field, const QString& key)
{
    m_checkField = field;
    m_checkKey = key;
    m_checkKeyField = fieldIndex(key);
    m_checked.clear();
}

bool GridModel::recordChecked(int record) const
{
    // A NULL key is never ticked, and without a key field nothing is.
    if (m_checked.isEmpty() || m_checkKeyField < 0)
        return false;
    const QVariant key = cell(record, m_checkKeyField);
    return !key.isNull() && m_checked.contains(key.toLongLong());
}

bool GridModel::isChecked(int row) const { return recordChecked(recordIndex(row)); }

// The whole tick column is repainted rather than finding the rows of those keys; nothing is
// repainted when no column shows the tick field.
void GridModel::uncheck(const QSet<qint64>& keys)
{
    m_checked.subtract(keys);
    const int column = columnOf(m_checkField);
    if (column >= 0 && rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only the tick column's cells are checkable; no other cell gains a flag here.
    if (index.isValid() && !m_checkField.isEmpty()
        && fieldName(index.column()).compare(m_checkField, Qt::CaseInsensitive) == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only check-state changes on the tick column are taken; every other edit is refused.
    if (role != Qt::CheckStateRole || !(flags(index) & Qt::ItemIsUserCheckable))
        return false;
    const QVariant key = cell(recordIndex(index.row()), m_checkKeyField);
    // A row with a NULL key cannot be ticked.
    if (key.isNull())
        return false;
    // Only Qt::Checked ticks; Qt::PartiallyChecked and Qt::Unchecked both untick.
    if (value.toInt() == Qt::Checked)
        m_checked.insert(key.toLongLong());
    else
        m_checked.remove(key.toLongLong());
    emit dataChanged(index, index);
    return true;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= m_columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_columns[section].title;
    case FieldNameRole:
        return m_columns[section].field;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}
