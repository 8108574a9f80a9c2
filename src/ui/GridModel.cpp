#include "ui/GridModel.h"

#include "common/AppError.h"
#include "common/MoneySum.h"
#include "data/SqliteStatement.h"
#include "data/TQuery.h"
#include "ui/Messages.h"

#include <QCollator>
#include <QColor>
#include <QHash>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

int compareNumbers(double x, double y) { return x < y ? -1 : (y < x ? 1 : 0); }

int compareValues(const QVariant& a, const QVariant& b)
{
    const int ra = rank(a), rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 1)
        return compareNumbers(a.toDouble(), b.toDouble());
    if (ra == 2)
        return textOrder().compare(a.toString(), b.toString());
    return 0;
}

}


// The texts of a column seen while loading, by their UTF-8 bytes, so that a repeated text is found
// without converting it: open addressing over a table twice the size of what it may hold, with a
// hash much cheaper than QHash's for the short texts of a list.
class TextIndex {
public:
    static constexpr int kLimit = 4096;
    static constexpr qsizetype kLongest = 256;  // longer texts are hardly ever repeated

    static quint32 hash(QByteArrayView text)
    {
        quint32 h = 2166136261u;
        for (const char c : text)
            h = (h ^ uchar(c)) * 16777619u;
        return h;
    }

    bool full() const { return m_count >= kLimit; }

    const quint64* find(QByteArrayView text, quint32 h) const
    {
        if (m_entries.empty())
            return nullptr;
        for (quint32 i = h & kMask;; i = (i + 1) & kMask) {
            const Entry& e = m_entries[i];
            if (!e.used)
                return nullptr;
            // empty texts hold no bytes, and memcmp must not see the null pointer of an empty store
            if (e.hash == h && e.length == quint32(text.size())
                && (text.isEmpty() || std::memcmp(m_bytes.data() + e.offset, text.data(), size_t(text.size())) == 0))
                return &e.slot;
        }
    }

    void insert(QByteArrayView text, quint32 h, quint64 slot)
    {
        if (full() || text.size() > kLongest)
            return;
        if (m_entries.empty())
            m_entries.resize(kMask + 1);
        quint32 i = h & kMask;
        while (m_entries[i].used)
            i = (i + 1) & kMask;
        m_entries[i] = {h, quint32(m_bytes.size()), quint32(text.size()), true, slot};
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        ++m_count;
    }

private:
    static constexpr quint32 kMask = 2 * kLimit - 1;
    struct Entry {
        quint32 hash = 0;
        quint32 offset = 0;
        quint32 length = 0;
        bool used = false;
        quint64 slot = 0;
    };
    std::vector<Entry> m_entries;
    std::vector<char> m_bytes;
    int m_count = 0;
};

// The values of a result, column by column. A cell is a type byte and 8 bytes: an integer, the bits
// of a double, a text's place in its column's buffer (offset and length), or the index of a value of
// any other type. Texts repeated in a column are stored once while the column has few of them.
class GridModel::Rows {
public:
    enum Kind : quint8 { Null, Integer, Real, Text, Other };

    struct Column {
        QVariant null;  // NULL of the column's declared type
        std::vector<quint8> kinds;
        std::vector<quint64> values;
        std::vector<char16_t> texts;
        QVector<QVariant> others;
        QHash<QString, quint64> interned;  // while loading only
        TextIndex read;                    // the same, for texts read from the database
        bool internFull = false;
    };

    explicit Rows(int fields) : columns(size_t(fields)) {}

    // Texts kept once per column while it has at most this many different ones.
    static constexpr int kInternLimit = 4096;
    static constexpr quint64 kMaxTextLength = (quint64(1) << 24) - 1;

    std::vector<Column> columns;
    int count = 0;

    void reserve(int rows)
    {
        for (Column& c : columns) {
            c.kinds.reserve(size_t(rows));
            c.values.reserve(size_t(rows));
        }
    }

    static quint64 textSlot(quint64 offset, quint64 length) { return offset << 24 | length; }

    quint64 storeText(Column& c, const QString& text, bool intern)
    {
        // a column of mostly different texts (bill numbers) is not worth the look-ups
        intern = intern && !c.internFull;
        if (intern) {
            const auto found = c.interned.constFind(text);
            if (found != c.interned.cend())
                return *found;
        }
        const quint64 slot = textSlot(c.texts.size(), quint64(text.size()));
        const auto* utf16 = reinterpret_cast<const char16_t*>(text.constData());
        c.texts.insert(c.texts.end(), utf16, utf16 + text.size());
        if (intern) {
            if (c.interned.size() < kInternLimit)
                c.interned.insert(text, slot);
            else
                c.internFull = true;
        }
        return slot;
    }

    void set(Column& c, size_t at, const QVariant& v, bool intern)
    {
        quint8 kind = Other;
        quint64 slot = 0;
        if (v.isNull()) {
            kind = Null;
        } else {
            switch (v.metaType().id()) {
            case QMetaType::LongLong:
                kind = Integer;
                slot = quint64(v.toLongLong());
                break;
            case QMetaType::Double: {
                kind = Real;
                const double d = v.toDouble();
                std::memcpy(&slot, &d, sizeof d);
                break;
            }
            case QMetaType::QString: {
                const QString text = v.toString();
                if (quint64(text.size()) <= kMaxTextLength) {
                    kind = Text;
                    slot = storeText(c, text, intern);
                }
                break;
            }
            default:
                break;
            }
            if (kind == Other) {
                slot = quint64(c.others.size());
                c.others.append(v);
            }
        }
        if (at == c.kinds.size()) {
            c.kinds.push_back(kind);
            c.values.push_back(slot);
        } else {
            c.kinds[at] = kind;
            c.values[at] = slot;
        }
    }

    // A text as the database holds it (UTF-8): a repeated one is found without converting it, ASCII is
    // widened in place. A text too long for a slot becomes a value of its own (kind Other).
    quint64 readText(Column& c, QByteArrayView utf8, quint8& kind)
    {
        const bool intern = !c.read.full();
        const quint32 hash = intern ? TextIndex::hash(utf8) : 0;
        if (intern)
            if (const quint64* found = c.read.find(utf8, hash))
                return *found;
        const size_t offset = c.texts.size();
        c.texts.resize(offset + size_t(utf8.size()));
        char16_t* out = c.texts.data() + offset;
        qsizetype i = 0;
        for (; i < utf8.size() && uchar(utf8[i]) < 0x80; ++i)
            out[i] = char16_t(uchar(utf8[i]));
        if (i < utf8.size()) {
            c.texts.resize(offset);
            const QString text = QString::fromUtf8(utf8);
            const auto* utf16 = reinterpret_cast<const char16_t*>(text.constData());
            c.texts.insert(c.texts.end(), utf16, utf16 + text.size());
        }
        const quint64 length = c.texts.size() - offset;
        if (length > kMaxTextLength) {
            c.texts.resize(offset);
            kind = Other;
            c.others.append(QString::fromUtf8(utf8));
            return quint64(c.others.size() - 1);
        }
        const quint64 slot = textSlot(offset, length);
        if (intern)
            c.read.insert(utf8, hash, slot);
        return slot;
    }

    // A loaded row's value read straight from the statement, without a QVariant per cell.
    void append(Column& c, const SqliteStatement& st, int field)
    {
        quint8 kind = Null;
        quint64 slot = 0;
        switch (st.storageClass(field)) {
        case SqliteStatement::Integer:
            kind = Integer;
            slot = quint64(st.integer(field));
            break;
        case SqliteStatement::Real: {
            kind = Real;
            const double d = st.real(field);
            std::memcpy(&slot, &d, sizeof d);
            break;
        }
        case SqliteStatement::Text:
            kind = Text;
            slot = readText(c, st.utf8(field), kind);
            break;
        case SqliteStatement::Blob:
            kind = Other;
            slot = quint64(c.others.size());
            c.others.append(st.value(field));
            break;
        default:
            break;
        }
        c.kinds.push_back(kind);
        c.values.push_back(slot);
    }

    // The loading is over: no spare capacity, no look-up tables.
    void finish()
    {
        for (Column& c : columns) {
            c.interned = {};
            c.read = {};
            c.internFull = false;
            c.kinds.shrink_to_fit();
            c.values.shrink_to_fit();
            c.texts.shrink_to_fit();
            c.others.squeeze();
        }
    }

    QStringView text(const Column& c, quint64 slot) const
    {
        return QStringView(c.texts.data() + (slot >> 24), qsizetype(slot & kMaxTextLength));
    }

    static double real(quint64 slot)
    {
        double d;
        std::memcpy(&d, &slot, sizeof d);
        return d;
    }

    QVariant value(int record, int field) const
    {
        const Column& c = columns[size_t(field)];
        const quint64 slot = c.values[size_t(record)];
        switch (c.kinds[size_t(record)]) {
        case Null:
            return c.null;
        case Integer:
            return QVariant(qlonglong(slot));
        case Real:
            return QVariant(real(slot));
        case Text:
            return QVariant(text(c, slot).toString());
        default:
            return c.others[qsizetype(slot)];
        }
    }

    // As compareValues, without making a QVariant of either cell.
    int compare(int field, int a, int b) const
    {
        const Column& c = columns[size_t(field)];
        const quint8 ka = c.kinds[size_t(a)], kb = c.kinds[size_t(b)];
        if (ka == Other || kb == Other)
            return compareValues(value(a, field), value(b, field));
        const auto rankOf = [](quint8 k) { return k == Null ? 0 : k == Text ? 2 : 1; };
        const int ra = rankOf(ka), rb = rankOf(kb);
        if (ra != rb)
            return ra < rb ? -1 : 1;
        if (ra == 0)
            return 0;
        if (ra == 2)
            return textOrder().compare(text(c, c.values[size_t(a)]), text(c, c.values[size_t(b)]));
        return compareNumbers(number(c, a), number(c, b));
    }

    double number(const Column& c, int record) const
    {
        const quint64 slot = c.values[size_t(record)];
        return c.kinds[size_t(record)] == Integer ? double(qint64(slot)) : real(slot);
    }

    // The sum of the field's numbers; text and NULL count as nothing.
    double sum(int field) const
    {
        const Column& c = columns[size_t(field)];
        MoneySum total;
        for (int r = 0; r < count; ++r) {
            switch (c.kinds[size_t(r)]) {
            case Integer:
            case Real:
                total.add(number(c, r));
                break;
            case Other:
                if (isNumber(c.others[qsizetype(c.values[size_t(r)])]))
                    total.add(c.others[qsizetype(c.values[size_t(r)])].toDouble());
                break;
            default:
                break;
            }
        }
        return total.value();
    }

    size_t bytes() const
    {
        size_t n = 0;
        for (const Column& c : columns)
            n += c.kinds.capacity() + c.values.capacity() * 8 + c.texts.capacity() * 2 + size_t(c.others.size()) * 32;
        return n;
    }
};

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

GridModel::~GridModel() = default;

int GridModel::fieldIndex(const QString& field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant GridModel::cell(int record, int field) const
{
    if (!m_rows || record < 0 || record >= m_rows->count || field < 0 || field >= int(m_rows->columns.size()))
        return {};
    return m_rows->value(record, field);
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

void GridModel::releaseRows()
{
    m_rows.reset();
    m_order.clear();
    m_order.squeeze();
}

void GridModel::afterLoad()
{
    m_rows->finish();
    m_order.resize(m_rows->count);
    std::iota(m_order.begin(), m_order.end(), 0);
    m_sortKeys.clear();
    m_open = true;
    mapColumns();
}

void GridModel::setResult(const QStringList& fields, const QVector<QSqlRecord>& rows)
{
    beginResetModel();
    releaseRows();
    m_fields = fields;
    m_rows = std::make_unique<Rows>(int(fields.size()));
    m_rows->reserve(int(rows.size()));
    for (int f = 0; f < fields.size(); ++f) {
        // the driver gives every NULL as a null text: a NULL takes the column's declared type
        m_rows->columns[size_t(f)].null = rows.isEmpty() ? QVariant() : nullOf(rows.first().field(f).metaType());
        for (const QSqlRecord& r : rows)
            m_rows->set(m_rows->columns[size_t(f)], m_rows->columns[size_t(f)].kinds.size(), r.value(f), true);
    }
    m_rows->count = int(rows.size());
    afterLoad();
    endResetModel();
}

void GridModel::setResult(SqliteStatement& statement)
{
    beginResetModel();
    // the old rows go before the new ones come: never both at once
    releaseRows();
    try {
        const int width = statement.columnCount();
        m_fields.clear();
        for (int f = 0; f < width; ++f)
            m_fields << statement.columnName(f);
        m_rows = std::make_unique<Rows>(width);
        bool first = true;
        while (statement.next()) {
            if (first) {
                for (int f = 0; f < width; ++f)
                    m_rows->columns[size_t(f)].null = nullOf(statement.columnType(f));
                first = false;
            }
            for (int f = 0; f < width; ++f)
                m_rows->append(m_rows->columns[size_t(f)], statement, f);
            ++m_rows->count;
        }
    } catch (...) {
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

bool GridModel::setValue(int row, const QString& field, const QVariant& value)
{
    const int record = recordIndex(row);
    const int f = fieldIndex(field);
    if (!m_rows || record < 0 || f < 0)
        return false;
    m_rows->set(m_rows->columns[size_t(f)], size_t(record), value, false);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    return true;
}

double GridModel::sum(const QString& field) const
{
    const int f = fieldIndex(field);
    if (!m_rows || f < 0)
        return 0;
    return m_rows->sum(f);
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
    if (keys.isEmpty() || !m_rows)
        return;
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        for (const auto& [field, order] : keys) {
            // a field the result lacks: every row equal
            const int c = field < 0 ? 0 : m_rows->compare(field, a, b);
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
    const bool tick = !m_checkField.isEmpty() && fieldName(index.column()).compare(m_checkField, Qt::CaseInsensitive) == 0;
    switch (role) {
    case Qt::DisplayRole:
        // a tick shows as its box alone
        return tick ? QVariant() : value(index.row(), index.column());
    case Qt::CheckStateRole:
        return tick ? QVariant(isChecked(index.row()) ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::EditRole:
        return value(index.row(), index.column());
    case TextRole:
        return valueText(value(index.row(), index.column()));
    case FieldNameRole:
        return fieldName(index.column());
    case Qt::TextAlignmentRole:
        if (const Qt::Alignment own = m_columns.value(index.column()).alignment)
            return int(own | Qt::AlignVCenter);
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

void GridModel::setCheckField(const QString& field, std::function<void(int, bool)> store)
{
    m_checkField = field;
    m_storeCheck = std::move(store);
}

bool GridModel::isChecked(int row) const { return value(row, m_checkField).toLongLong() != 0; }

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && !m_checkField.isEmpty()
        && fieldName(index.column()).compare(m_checkField, Qt::CaseInsensitive) == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !(flags(index) & Qt::ItemIsUserCheckable))
        return false;
    const bool ticked = value.toInt() == Qt::Checked;
    bool stored = false;
    Messages::guard([&] {
        if (m_storeCheck)
            m_storeCheck(index.row(), ticked);
        stored = true;
    });
    return stored && setValue(index.row(), m_checkField, qlonglong(ticked ? 1 : 0));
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
