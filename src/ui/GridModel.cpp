#include "ui/GridModel.h"

#include "data/TQuery.h"

#include <QCollator>
#include <QSqlField>
#include <QColor>
#include <algorithm>
#include <numeric>

namespace {

bool isNumber(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// NULL first, then numbers, then text.
int rank(const QVariant& v) { return v.isNull() ? 0 : isNumber(v) ? 1 : 2; }

QVariant nullOf(QMetaType declared)
{
    switch (declared.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QVariant(QMetaType::fromType<qlonglong>());
    case QMetaType::Double:
    case QMetaType::Float:
        return QVariant(QMetaType::fromType<double>());
    case QMetaType::QString:
        return QVariant(QMetaType::fromType<QString>());
    default:
        return {};
    }
}

const QCollator& textOrder()
{
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Chinese, QLocale::China));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

int compareValues(const QVariant& a, const QVariant& b)
{
    const int ra = rank(a), rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 1) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (ra == 2)
        return textOrder().compare(a.toString(), b.toString());
    return 0;
}

}

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

int GridModel::fieldIndex(const QString& field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant GridModel::cell(int record, int field) const
{
    if (record < 0 || record >= m_rows.size() || field < 0)
        return {};
    const QVariant v = m_rows[record].value(field);
    // the driver gives every NULL as a null text
    return v.isNull() ? m_nulls.value(field) : v;
}

void GridModel::mapColumns()
{
    if (m_columnsFromResult) {
        m_columns.clear();
        for (const QString& f : m_fields)
            m_columns.append({f, f});
    }
    m_columnField.clear();
    for (const GridColumn& c : m_columns)
        m_columnField.append(fieldIndex(c.field));
}

void GridModel::setResult(const QStringList& fields, const QVector<QSqlRecord>& rows)
{
    beginResetModel();
    m_fields = fields;
    m_rows = rows;
    m_nulls.clear();
    for (int f = 0; f < fields.size(); ++f)
        m_nulls.append(rows.isEmpty() ? QVariant() : nullOf(rows.first().field(f).metaType()));
    m_order.resize(rows.size());
    std::iota(m_order.begin(), m_order.end(), 0);
    m_sortKeys.clear();
    m_open = true;
    mapColumns();
    endResetModel();
}

void GridModel::clear()
{
    beginResetModel();
    m_fields.clear();
    m_nulls.clear();
    m_rows.clear();
    m_order.clear();
    m_sortKeys.clear();
    m_open = false;
    mapColumns();
    endResetModel();
}

void GridModel::setColumns(const QList<GridColumn>& columns)
{
    beginResetModel();
    m_columns = columns;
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

QVariant GridModel::value(int row, int column) const
{
    return cell(recordIndex(row), m_columnField.value(column, -1));
}

double GridModel::sum(const QString& field) const
{
    const int f = fieldIndex(field);
    // long double keeps a long list of amounts exact to the fen before the one rounding to double
    long double total = 0;
    for (int r = 0; r < m_rows.size(); ++r) {
        const QVariant v = cell(r, f);
        if (isNumber(v))
            total += v.toDouble();
    }
    return double(total);
}

void GridModel::setSortKeys(const QList<SortKey>& keys)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QVector<int> records;
    for (const QModelIndex& i : before)
        records.append(recordIndex(i.row()));

    m_sortKeys = keys;
    applySort();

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
    std::iota(m_order.begin(), m_order.end(), 0);
    QVector<std::pair<int, Qt::SortOrder>> keys;
    for (const SortKey& k : m_sortKeys)
        keys.append({fieldIndex(k.field), k.order});
    if (keys.isEmpty())
        return;
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        for (const auto& [field, order] : keys) {
            const int c = compareValues(cell(a, field), cell(b, field));
            if (c != 0)
                return order == Qt::AscendingOrder ? c < 0 : c > 0;
        }
        return false;
    });
}

void GridModel::setRowTextColor(std::function<QColor(int)> color)
{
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
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return value(index.row(), index.column());
    case TextRole:
        return valueText(value(index.row(), index.column()));
    case FieldNameRole:
        return fieldName(index.column());
    case Qt::TextAlignmentRole:
        return isNumber(value(index.row(), index.column())) ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                            : int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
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
