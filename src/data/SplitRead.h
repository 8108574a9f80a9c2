#pragma once
#include <memory>
#include <vector>

class SqliteStatement;
class TQuery;
struct sqlite3;

// A long ordered query read in consecutive ranges of its leading sort field (TQuery::Split), each
// range on a connection of its own, so that several threads can step the ranges at once: the ranges
// one after the other are the rows of the query in its order.
//
// Every connection reads the same state of the file. The program's connection takes its read lock
// first and keeps it to the end, so no writer can commit meanwhile; a reading connection that cannot
// take its own lock at once is not used. Where that cannot hold, the query is read whole on the
// program's connection, as TQuery::cursor() gives it: inside a transaction (its uncommitted rows are
// seen by that connection alone), in WAL mode (a read lock there holds no writer back), for a query
// without a split, a database without a file, or when a read lock is not to be had at once.
class SplitRead {
public:
    // The parts a long read takes on this machine: 1 where there are not processors to spare.
    static int partsForThisMachine();

    // Prepares and binds the parts; throws DbError as a statement does.
    SplitRead(const TQuery& query, int parts);
    ~SplitRead();
    SplitRead(const SplitRead&) = delete;
    SplitRead& operator=(const SplitRead&) = delete;

    // In the query's order. The first is on the program's connection and is stepped by the calling
    // thread; each other one by one thread of its own at most.
    const std::vector<SqliteStatement*>& parts() const { return m_parts; }
    // The read is over: the statements go (parts() is empty) and every connection's read ends, so
    // that the program's connection is free for its next transaction. Also done on destruction.
    void end();

private:
    bool split(const TQuery& query, int parts);

    sqlite3* m_db = nullptr;
    bool m_reading = false;                       // the read transaction of the program's connection
    std::vector<sqlite3*> m_readers;              // the other connections, each in its read transaction
    std::vector<std::unique_ptr<SqliteStatement>> m_statements;
    std::vector<SqliteStatement*> m_parts;
};
