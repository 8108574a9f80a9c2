#pragma once
// The storage of a grid's rows: a loaded result held compactly, column by column (Rows over Cells), the
// index of a column's texts while it loads (TextIndex), the one rule for when sharing a column's values
// stops paying (giveUpSharing), and how values compare (numbers by value, text in pinyin order, NULL
// first). Nothing here knows Qt's models, threads or statements being stepped: the loading
// (GridLoading) fills a Rows, the model (GridModel) reads it.

#include "common/MoneySum.h"
#include "data/SqliteStatement.h"
#include "ui/CellValues.h"

#include <QByteArrayView>
#include <QMetaType>
#include <QStringView>
#include <QVariant>
#include <QVector>
#include <algorithm>
#include <cstring>
#include <vector>

namespace GridStorage {

using CellValues::isNumber;
// NULL of a declared type (integer, real or text), so that a NULL amount still reads as a number.
QVariant nullOf(QMetaType declared);
// Numbers by value, text in Chinese (pinyin) order without regard to case; NULL first, then numbers,
// then text.
int compareValues(const QVariant& a, const QVariant& b);
int compareTexts(QStringView a, QStringView b);
inline int compareNumbers(double x, double y) { return x < y ? -1 : (y < x ? 1 : 0); }

// A column keeps each different value (a cell, a text) once, and its rows a place of it, while that pays.
// It holds at most kSharedLimit different values (enough for every day of twenty years: a date column
// is stored once a day, not once a row); and once it holds a quarter of that and they are more than
// half of its rows, it is a column of mostly different values (numbers, keys, bill numbers) that is not
// worth the look-ups. From then on every row keeps its own value.
inline constexpr size_t kSharedLimit = 65536;
inline bool giveUpSharing(size_t different, size_t rows)
{
    return different >= kSharedLimit || (different == kSharedLimit / 4 && different * 2 > rows);
}

// The texts of a column seen while loading, by their UTF-8 bytes, so that a repeated text is found
// without converting it: open addressing over a table at least twice the size of what it holds, grown
// as it fills, with a hash much cheaper than QHash's for the short texts of a list.
class TextIndex {
public:
    static constexpr qsizetype kLongest = 256;  // longer texts are hardly ever repeated

    static quint32 hash(QByteArrayView text)
    {
        quint32 h = 2166136261u;
        for (const char c : text)
            h = (h ^ uchar(c)) * 16777619u;
        return h;
    }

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
        if (text.size() > kLongest)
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
// different cells (flags, names, dates, prices): while sharing pays (giveUpSharing), each is kept once in a
// table and a row keeps only its one- or two-byte place there; past that, every row keeps its own cell. A list of 240,000 bills of 53 columns then takes some tens of megabytes, not 115.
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
        if (giveUpSharing(m_table.size(), size())) {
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
// any other type, kept by Cells. Texts repeated in a column are stored once while sharing pays
// (giveUpSharing).
class Rows {
public:
    enum Kind : quint8 { Null, Integer, Real, Text, Other };

    struct Column {
        QVariant null;  // NULL of the column's declared type
        Cells cells;
        std::vector<char16_t> texts;
        QVector<QVariant> others;
        TextIndex read;           // the texts stored so far, while loading only
        bool readUnique = false;  // the texts were mostly different: no more look-ups
    };

    explicit Rows(int fields) : columns(size_t(fields)) {}

    static constexpr quint64 kMaxTextLength = (quint64(1) << 24) - 1;

    std::vector<Column> columns;
    int count = 0;

    void reserve(int rows)
    {
        for (Column& c : columns)
            c.cells.reserve(size_t(rows));
    }

    static quint64 textSlot(quint64 offset, quint64 length) { return offset << 24 | length; }

    // A value of any type into row `at` (a new row when it is the column's size); `share` looks a text up
    // among the ones stored, as a load does (a value changed after the load is stored on its own).
    void set(Column& c, size_t at, const QVariant& v, bool share)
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
            case QMetaType::QString:
                kind = Text;
                slot = storeText(c, v.toString().toUtf8(), kind, share);
                break;
            default:
                slot = quint64(c.others.size());
                c.others.append(v);
                break;
            }
        }
        c.cells.set(at, {slot, kind});
    }

    // A text in UTF-8 (as the database holds it): a repeated one is found without converting it, ASCII is
    // widened in place. A text too long for a slot becomes a value of its own (kind Other).
    quint64 storeText(Column& c, QByteArrayView utf8, quint8& kind, bool share = true)
    {
        if (share && !c.readUnique && giveUpSharing(size_t(c.read.count()), c.cells.size())) {
            c.read = {};
            c.readUnique = true;
        }
        const bool intern = share && !c.readUnique;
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
            slot = storeText(c, utf8, kind);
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
            c.read = {};
            c.readUnique = false;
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
            return compareTexts(text(c, ca.slot), text(c, cb.slot));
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

}  // namespace GridStorage
