#include "ui/GridLoading.h"

#include "data/SqliteStatement.h"

#include <QSqlField>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

using GridStorage::Rows;

namespace GridLoading {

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
    void store(Rows& rows, int f) const
    {
        static const QVariant none;
        Rows::Column& c = rows.columns[size_t(f)];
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
    BatchStore(Rows& rows, int width, int parts)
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

    Rows& m_rows;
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

Loaded fromRecords(const QStringList& fields, const QVector<QSqlRecord>& records)
{
    Loaded loaded;
    loaded.fields = fields;
    loaded.rows = std::make_unique<Rows>(int(fields.size()));
    Rows& rows = *loaded.rows;
    rows.reserve(int(records.size()));
    for (int f = 0; f < fields.size(); ++f) {
        Rows::Column& column = rows.columns[size_t(f)];
        // the driver gives every NULL as a null text: a NULL takes the column's declared type
        column.null = records.isEmpty() ? QVariant() : GridStorage::nullOf(records.first().field(f).metaType());
        for (const QSqlRecord& r : records)
            rows.set(column, column.cells.size(), r.value(f), true);
    }
    rows.count = int(records.size());
    rows.finish();
    return loaded;
}

Loaded read(const std::vector<SqliteStatement*>& parts)
{
    Loaded loaded;
    const int width = parts.front()->columnCount();
    for (int f = 0; f < width; ++f)
        loaded.fields << parts.front()->columnName(f);
    loaded.rows = std::make_unique<Rows>(width);
    Rows& rows = *loaded.rows;
    // a column's type as the first row of the result gives it
    std::vector<QVector<QMetaType>> types(parts.size());
    {
        // ended before the rows go, also on an error
        BatchStore store(rows, width, int(parts.size()));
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
            loaded.resultOrder = store.order();
    }
    for (const QVector<QMetaType>& first : types) {
        if (first.isEmpty())
            continue;
        for (int f = 0; f < width; ++f)
            rows.columns[size_t(f)].null = GridStorage::nullOf(first[f]);
        break;
    }
    rows.finish();
    return loaded;
}

}
