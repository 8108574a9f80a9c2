#include "ui/GridModel.h"

#include "common/AppError.h"
#include "common/MoneySum.h"
#include "data/SplitRead.h"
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
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <numeric>
#include <thread>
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
// without converting it: open addressing over a table at least twice the size of what it holds, grown
// as it fills, with a hash much cheaper than QHash's for the short texts of a list.
class TextIndex {
public:
    // enough for every day of twenty years: a date column is stored once a day, not once a row
    static constexpr int kLimit = 65536;
    static constexpr qsizetype kLongest = 256;  // longer texts are hardly ever repeated

    static quint32 hash(QByteArrayView text)
    {
        quint32 h = 2166136261u;
        for (const char c : text)
            h = (h ^ uchar(c)) * 16777619u;
        return h;
    }

    bool full() const { return m_count >= kLimit; }
    int count() const { return m_count; }

    const quint64* find(QByteArrayView text, quint32 h) const
    {
        if (m_entries.empty())
            return nullptr;
        const quint32 mask = quint32(m_entries.size() - 1);
        for (quint32 i = h & mask;; i = (i + 1) & mask) {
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
        if (size_t(m_count + 1) * 2 > m_entries.size())
            grow();
        place({h, quint32(m_bytes.size()), quint32(text.size()), true, slot});
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        ++m_count;
    }

private:
    struct Entry {
        quint32 hash = 0;
        quint32 offset = 0;
        quint32 length = 0;
        bool used = false;
        quint64 slot = 0;
    };
    void place(const Entry& e)
    {
        const quint32 mask = quint32(m_entries.size() - 1);
        quint32 i = e.hash & mask;
        while (m_entries[i].used)
            i = (i + 1) & mask;
        m_entries[i] = e;
    }
    void grow()
    {
        std::vector<Entry> old(std::max<size_t>(64, m_entries.size() * 2));
        old.swap(m_entries);
        for (const Entry& e : old)
            if (e.used)
                place(e);
    }
    std::vector<Entry> m_entries;
    std::vector<char> m_bytes;
    int m_count = 0;
};

// The cells of one column, each a type byte and 8 bytes (see Rows). Most columns of a list hold few
// different cells (flags, names, dates, prices): while a column has at most 65,536 of them, each is kept
// once in a table and a row keeps only its one- or two-byte place there; past that, every row keeps its
// own cell. A list of 240,000 bills of 53 columns then takes some tens of megabytes, not 115.
class Cells {
public:
    struct Cell {
        quint64 slot = 0;
        quint8 kind = 0;
        bool operator==(const Cell&) const = default;
    };

    size_t size() const { return m_mode == Mode::Byte ? m_bytes.size() : m_mode == Mode::Short ? m_shorts.size() : m_kinds.size(); }

    Cell at(size_t row) const
    {
        switch (m_mode) {
        case Mode::Byte:
            return m_table[m_bytes[row]];
        case Mode::Short:
            return m_table[m_shorts[row]];
        default:
            return {m_values[row], m_kinds[row]};
        }
    }

    void push(const Cell& c)
    {
        if (m_mode != Mode::Direct) {
            const qint64 code = codeOf(c);
            if (code >= 0) {
                if (m_mode == Mode::Byte)
                    m_bytes.push_back(quint8(code));
                else
                    m_shorts.push_back(quint16(code));
                return;
            }
        }
        m_kinds.push_back(c.kind);
        m_values.push_back(c.slot);
    }

    void set(size_t row, const Cell& c)
    {
        if (row == size()) {
            push(c);
            return;
        }
        if (m_mode != Mode::Direct) {
            const qint64 code = codeOf(c);
            if (code >= 0) {
                if (m_mode == Mode::Byte)
                    m_bytes[row] = quint8(code);
                else
                    m_shorts[row] = quint16(code);
                return;
            }
        }
        m_kinds[row] = c.kind;
        m_values[row] = c.slot;
    }

    void reserve(size_t rows)
    {
        m_bytes.reserve(rows);
    }

    // The loading is over: no look-up table, no spare capacity.
    void finish()
    {
        m_index = {};
        m_finished = true;
        m_bytes.shrink_to_fit();
        m_shorts.shrink_to_fit();
        m_kinds.shrink_to_fit();
        m_values.shrink_to_fit();
        m_table.shrink_to_fit();
    }

    size_t bytes() const
    {
        return m_bytes.capacity() + m_shorts.capacity() * 2 + m_kinds.capacity() + m_values.capacity() * 8
               + m_table.capacity() * sizeof(Cell) + m_index.capacity() * 4;
    }

private:
    enum class Mode { Byte, Short, Direct };
    static constexpr size_t kMostCells = 65536;

    static quint32 hash(const Cell& c)
    {
        quint64 h = (c.slot ^ (quint64(c.kind) << 56)) * 0x9E3779B97F4A7C15ull;
        return quint32(h >> 32);
    }

    // The place of the cell in the table, added when new; -1 once the column has gone past the table's
    // size, when every row then keeps its own cell.
    qint64 codeOf(const Cell& c)
    {
        // a column often repeats the row before (empty notes, flags, zero amounts)
        if (m_lastCode >= 0 && m_lastCell == c)
            return m_lastCode;
        m_lastCode = lookUp(c);
        m_lastCell = c;
        return m_lastCode;
    }

    qint64 lookUp(const Cell& c)
    {
        if (m_finished) {
            // a value changed after the load: the table is looked through
            for (size_t i = 0; i < m_table.size(); ++i)
                if (m_table[i] == c)
                    return qint64(i);
        } else if (!m_index.empty()) {
            const quint32 mask = quint32(m_index.size() - 1);
            for (quint32 i = hash(c) & mask; m_index[i]; i = (i + 1) & mask)
                if (m_table[m_index[i] - 1] == c)
                    return m_index[i] - 1;
        }
        // a column of mostly different values (numbers, keys) is not worth the look-ups
        if (m_table.size() == kMostCells || (m_table.size() == kMostCells / 4 && m_table.size() * 2 > size())) {
            toDirect();
            return -1;
        }
        if (m_table.size() == 256 && m_mode == Mode::Byte)
            toShort();
        m_table.push_back(c);
        if (!m_finished) {
            if (m_table.size() * 2 > m_index.size())
                rehash(std::max<size_t>(64, m_index.size() * 2));
            else
                index(quint32(m_table.size()));
        }
        return qint64(m_table.size() - 1);
    }

    void index(quint32 code)
    {
        const quint32 mask = quint32(m_index.size() - 1);
        quint32 i = hash(m_table[code - 1]) & mask;
        while (m_index[i])
            i = (i + 1) & mask;
        m_index[i] = code;
    }

    void rehash(size_t capacity)
    {
        m_index.assign(capacity, 0);
        for (quint32 code = 1; code <= quint32(m_table.size()); ++code)
            index(code);
    }

    void toShort()
    {
        m_shorts.assign(m_bytes.begin(), m_bytes.end());
        m_bytes = {};
        m_mode = Mode::Short;
    }

    void toDirect()
    {
        const size_t rows = size();
        m_kinds.reserve(rows);
        m_values.reserve(rows);
        for (size_t r = 0; r < rows; ++r) {
            const Cell c = at(r);
            m_kinds.push_back(c.kind);
            m_values.push_back(c.slot);
        }
        m_bytes = {};
        m_shorts = {};
        m_table = {};
        m_index = {};
        m_lastCode = -1;
        m_mode = Mode::Direct;
    }

    Mode m_mode = Mode::Byte;
    std::vector<quint8> m_bytes;
    std::vector<quint16> m_shorts;
    std::vector<quint8> m_kinds;
    std::vector<quint64> m_values;
    std::vector<Cell> m_table;
    std::vector<quint32> m_index;  // place in the table + 1, 0 for none; while loading only
    bool m_finished = false;
    Cell m_lastCell;
    qint64 m_lastCode = -1;
};

// The values of a result, column by column. A cell is a type byte and 8 bytes: an integer, the bits
// of a double, a text's place in its column's buffer (offset and length), or the index of a value of
// any other type, kept by Cells. Texts repeated in a column are stored once while the column has up to
// 65,536 of them.
class GridModel::Rows {
public:
    enum Kind : quint8 { Null, Integer, Real, Text, Other };

    struct Column {
        QVariant null;  // NULL of the column's declared type
        Cells cells;
        std::vector<char16_t> texts;
        QVector<QVariant> others;
        QHash<QString, quint64> interned;  // while loading only
        TextIndex read;                    // the same, for texts read from the database
        bool internFull = false;
        bool readUnique = false;           // the texts read were mostly different: no more look-ups
    };

    explicit Rows(int fields) : columns(size_t(fields)) {}

    // Texts kept once per column while it has at most this many different ones.
    static constexpr int kInternLimit = 4096;
    static constexpr quint64 kMaxTextLength = (quint64(1) << 24) - 1;

    std::vector<Column> columns;
    int count = 0;

    void reserve(int rows)
    {
        for (Column& c : columns)
            c.cells.reserve(size_t(rows));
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
        c.cells.set(at, {slot, kind});
    }

    // A text as the database holds it (UTF-8): a repeated one is found without converting it, ASCII is
    // widened in place. A text too long for a slot becomes a value of its own (kind Other).
    quint64 readText(Column& c, QByteArrayView utf8, quint8& kind)
    {
        // a column of mostly different texts (bill numbers) is not worth the look-ups
        if (!c.readUnique && c.read.count() == TextIndex::kLimit / 4 && size_t(c.read.count()) * 2 > c.cells.size()) {
            c.read = {};
            c.readUnique = true;
        }
        const bool intern = !c.readUnique && !c.read.full();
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

    // A value read from the statement (see ReadBatch), stored without a QVariant per cell.
    void append(Column& c, SqliteStatement::StorageClass storage, quint64 bits, QByteArrayView utf8,
                const QVariant& other)
    {
        quint8 kind = Null;
        quint64 slot = 0;
        switch (storage) {
        case SqliteStatement::Integer:
            kind = Integer;
            slot = bits;
            break;
        case SqliteStatement::Real:
            kind = Real;
            slot = bits;
            break;
        case SqliteStatement::Text:
            kind = Text;
            slot = readText(c, utf8, kind);
            break;
        case SqliteStatement::Blob:
            kind = Other;
            slot = quint64(c.others.size());
            c.others.append(other);
            break;
        default:
            break;
        }
        c.cells.push({slot, kind});
    }

    // The loading is over: no spare capacity, no look-up tables.
    void finish()
    {
        for (Column& c : columns) {
            c.interned = {};
            c.read = {};
            c.readUnique = false;
            c.internFull = false;
            c.cells.finish();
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
        const Cells::Cell cell = c.cells.at(size_t(record));
        const quint64 slot = cell.slot;
        switch (cell.kind) {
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
        const Cells::Cell ca = c.cells.at(size_t(a)), cb = c.cells.at(size_t(b));
        const quint8 ka = ca.kind, kb = cb.kind;
        if (ka == Other || kb == Other)
            return compareValues(value(a, field), value(b, field));
        const auto rankOf = [](quint8 k) { return k == Null ? 0 : k == Text ? 2 : 1; };
        const int ra = rankOf(ka), rb = rankOf(kb);
        if (ra != rb)
            return ra < rb ? -1 : 1;
        if (ra == 0)
            return 0;
        if (ra == 2)
            return textOrder().compare(text(c, ca.slot), text(c, cb.slot));
        return compareNumbers(number(ca), number(cb));
    }

    static double number(const Cells::Cell& cell)
    {
        return cell.kind == Integer ? double(qint64(cell.slot)) : real(cell.slot);
    }

    // The sum of the field's numbers; text and NULL count as nothing.
    double sum(int field) const
    {
        const Column& c = columns[size_t(field)];
        MoneySum total;
        for (int r = 0; r < count; ++r) {
            const Cells::Cell cell = c.cells.at(size_t(r));
            switch (cell.kind) {
            case Integer:
            case Real:
                total.add(number(cell));
                break;
            case Other:
                if (isNumber(c.others[qsizetype(cell.slot)]))
                    total.add(c.others[qsizetype(cell.slot)].toDouble());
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
            n += c.cells.bytes() + c.texts.capacity() * 2 + size_t(c.others.size()) * 32;
        return n;
    }
};

namespace {

// Rows of a statement copied out of SQLite's buffers (valid only until the next step), column by
// column, so that other threads can store them while the statement steps on.
class ReadBatch {
public:
    static constexpr int kRows = 1024;

    explicit ReadBatch(int width) : m_width(width), m_storage(size_t(width) * kRows), m_bits(size_t(width) * kRows) {}

    int rows() const { return m_rows; }
    // long texts hand a batch over early: its text offsets stay small
    bool full() const { return m_rows == kRows || m_bytes.size() > (size_t(16) << 20); }
    void clear()
    {
        m_rows = 0;
        m_bytes.clear();
        m_others.clear();
    }

    void add(const SqliteStatement& st)
    {
        for (int f = 0; f < m_width; ++f) {
            const size_t at = size_t(f) * kRows + size_t(m_rows);
            const SqliteStatement::Stored v = st.stored(f);
            m_storage[at] = quint8(v.storage);
            switch (v.storage) {
            case SqliteStatement::Integer:
                m_bits[at] = quint64(v.integer);
                break;
            case SqliteStatement::Real:
                std::memcpy(&m_bits[at], &v.real, sizeof v.real);
                break;
            case SqliteStatement::Text:
                m_bits[at] = quint64(m_bytes.size()) << 32 | quint64(v.utf8.size());
                m_bytes.insert(m_bytes.end(), v.utf8.begin(), v.utf8.end());
                break;
            case SqliteStatement::Blob:
                m_bits[at] = quint64(m_others.size());
                m_others.append(st.value(f));
                break;
            default:
                break;
            }
        }
        ++m_rows;
    }

    // The batch's values of one field into its column, in row order.
    void store(GridModel::Rows& rows, int f) const
    {
        static const QVariant none;
        GridModel::Rows::Column& c = rows.columns[size_t(f)];
        const size_t first = size_t(f) * kRows;
        for (size_t at = first; at < first + size_t(m_rows); ++at) {
            const auto storage = SqliteStatement::StorageClass(m_storage[at]);
            const quint64 bits = m_bits[at];
            if (storage == SqliteStatement::Text)
                rows.append(c, storage, 0, QByteArrayView(m_bytes.data() + (bits >> 32), qsizetype(bits & 0xffffffffu)),
                            none);
            else
                rows.append(c, storage, bits, {}, storage == SqliteStatement::Blob ? m_others[qsizetype(bits)] : none);
        }
    }

private:
    int m_width;
    int m_rows = 0;
    std::vector<quint8> m_storage;  // [field * kRows + row]
    std::vector<quint64> m_bits;    // an integer, a double's bits, a text's offset and length, a blob's index
    std::vector<char> m_bytes;      // the texts' UTF-8
    QVector<QVariant> m_others;
};

// Stores read batches on worker threads while their readers read the next ones: each column of a batch
// by one worker, one batch after the other, so the rows of a reader come out in its order and its
// columns as a store by that reader alone would make them. The storing of a long list (its texts and
// repeated cells looked up) then costs about no time beside the stepping. A result of one batch is
// stored by its reader, without threads.
//
// Several readers (the parts of a split read) hand their batches over as they fill them; each batch
// takes the next records of the store, and order() puts the records back in the parts' order.
class BatchStore {
public:
    BatchStore(GridModel::Rows& rows, int width, int parts)
        : m_rows(rows), m_width(width), m_stored(width), m_stretches(size_t(parts))
    {
    }
    ~BatchStore() { stop(); }

    // A reader's filled batch (of `part`) goes to the workers once they are done with the one before;
    // the reader gets an empty batch back. The last batch of a reader, when no worker has been needed
    // yet, is stored by the reader itself. False when the read has failed meanwhile: the batch is
    // dropped and the reader is to stop.
    bool handOver(ReadBatch& batch, int part, bool last)
    {
        if (batch.rows() == 0)
            return !failed();
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_busy == 0; });
        if (m_failure) {
            batch.clear();
            return false;
        }
        m_stretches[size_t(part)].push_back({m_rows.count, batch.rows()});
        m_rows.count += batch.rows();
        if (last && m_workers.empty()) {
            for (int f = 0; f < m_width; ++f)
                batch.store(m_rows, f);
            batch.clear();
            return true;
        }
        if (m_workers.empty())
            start();
        std::swap(batch, m_stored);
        m_nextField = 0;
        m_busy = int(m_workers.size());
        ++m_generation;
        lock.unlock();
        m_ready.notify_all();
        batch.clear();
        return true;
    }

    // A reader's failure: the other readers stop at their next row or hand-over, and finish() throws
    // the first failure.
    void fail(std::exception_ptr failure)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_failure)
            m_failure = std::move(failure);
        m_failed = true;
    }
    bool failed() const { return m_failed.load(std::memory_order_relaxed); }

    // Every row handed over is stored when it returns (the readers are done); a failure is thrown here.
    void finish()
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_busy == 0; });
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

    // The records in the result's order: the parts one after the other, each in its own order.
    QVector<int> order() const
    {
        QVector<int> records;
        records.reserve(m_rows.count);
        for (const auto& stretches : m_stretches)
            for (const auto& [first, rows] : stretches)
                for (int r = first; r < first + rows; ++r)
                    records.append(r);
        return records;
    }

private:
    void start()
    {
        const int workers = std::clamp(int(std::thread::hardware_concurrency()) - 1, 1, 3);
        for (int i = 0; i < workers; ++i)
            m_workers.emplace_back([this] { work(); });
    }

    // Also on an error of a reader: a batch under way is finished, then every worker ends.
    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_ready.notify_all();
        for (std::thread& t : m_workers)
            t.join();
        m_workers.clear();
    }

    void work()
    {
        quint64 seen = 0;
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [&] { return m_stopping || m_generation != seen; });
                if (m_generation == seen)
                    return;
                seen = m_generation;
            }
            std::exception_ptr failure;
            try {
                for (int f = m_nextField++; f < m_width; f = m_nextField++)
                    m_stored.store(m_rows, f);
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure)
                fail(failure);
            const std::lock_guard lock(m_mutex);
            if (--m_busy == 0)
                m_done.notify_all();
        }
    }

    GridModel::Rows& m_rows;
    const int m_width;
    ReadBatch m_stored;  // the workers' while m_busy > 0
    std::vector<std::vector<std::pair<int, int>>> m_stretches;  // a part's batches: first record, rows
    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_done;
    std::atomic<int> m_nextField = 0;
    quint64 m_generation = 0;
    int m_busy = 0;
    bool m_stopping = false;
    std::atomic<bool> m_failed = false;
    std::exception_ptr m_failure;
};

}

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
    m_resultOrder.clear();
    m_resultOrder.squeeze();
}

void GridModel::inResultOrder()
{
    if (m_resultOrder.isEmpty()) {
        m_order.resize(m_rows ? m_rows->count : 0);
        std::iota(m_order.begin(), m_order.end(), 0);
    } else {
        m_order = m_resultOrder;
    }
}

void GridModel::afterLoad()
{
    m_rows->finish();
    inResultOrder();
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
            m_rows->set(m_rows->columns[size_t(f)], m_rows->columns[size_t(f)].cells.size(), r.value(f), true);
    }
    m_rows->count = int(rows.size());
    afterLoad();
    endResetModel();
}

void GridModel::setResult(SqliteStatement& statement) { load({&statement}, [] {}); }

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
    try {
        const int width = parts.front()->columnCount();
        m_fields.clear();
        for (int f = 0; f < width; ++f)
            m_fields << parts.front()->columnName(f);
        m_rows = std::make_unique<Rows>(width);
        // a column's type as the first row of the result gives it
        std::vector<QVector<QMetaType>> types(parts.size());
        {
            // ended before the rows go, also on an error
            BatchStore store(*m_rows, width, int(parts.size()));
            const auto readPart = [&](size_t part) {
                try {
                    SqliteStatement& statement = *parts[part];
                    ReadBatch batch(width);
                    while (!store.failed() && statement.next()) {
                        if (types[part].isEmpty())
                            for (int f = 0; f < width; ++f)
                                types[part].append(statement.columnType(f));
                        batch.add(statement);
                        if (batch.full() && !store.handOver(batch, int(part), false))
                            return;
                    }
                    store.handOver(batch, int(part), true);
                } catch (...) {
                    store.fail(std::current_exception());
                }
            };
            std::vector<std::thread> readers;
            try {
                for (size_t part = 1; part < parts.size(); ++part)
                    readers.emplace_back(readPart, part);
            } catch (...) {
                store.fail(std::current_exception());
            }
            // the first part is on the program's connection: read on this thread
            readPart(0);
            for (std::thread& t : readers)
                t.join();
            store.finish();
            if (parts.size() > 1)
                m_resultOrder = store.order();
        }
        for (const QVector<QMetaType>& first : types) {
            if (first.isEmpty())
                continue;
            for (int f = 0; f < width; ++f)
                m_rows->columns[size_t(f)].null = nullOf(first[f]);
            break;
        }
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
    inResultOrder();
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
        if (const Qt::Alignment own = m_columns.at(index.column()).alignment)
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
