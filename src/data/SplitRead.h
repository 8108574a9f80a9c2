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
// first, in the constructor, and keeps it to the end, so no writer can commit meanwhile; a reading
// connection that cannot take its own lock at once is not used. Where that cannot hold, the query is
// read whole on the program's connection, as TQuery::cursor() gives it, still under that lock: for a
// query without a split, or when a reader's lock is not to be had at once. Inside a transaction (its
// uncommitted rows are seen by that connection alone), in WAL mode (a read lock there holds no writer
// back) and for a database without a file, no lock is taken beforehand and the query is read whole.
class SplitRead {
public:
    // The parts a long read takes on this machine: 1 where there are not processors to spare.
    static int partsForThisMachine();

    // Takes the read lock, prepares and binds the parts; throws DbError as a statement does, so a
    // database another program holds is known before anything is read, and so is a file replaced
    // under the program (Tdbhouse::checkFileAtPath), which no connection of the read then holds.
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
    // Begins the read transaction of the program's connection and takes its read lock (throws DbError
    // when another program holds the database through the busy wait); the database file, or null
    // where the connection takes no lock of its own (see above).
    const char* lock();
    bool split(const TQuery& query, int parts, const char* file);
    void closeReaders();

    sqlite3* m_db = nullptr;
    bool m_reading = false;                       // the read transaction of the program's connection
    std::vector<sqlite3*> m_readers;              // the other connections, each in its read transaction
    std::vector<std::unique_ptr<SqliteStatement>> m_statements;
    std::vector<SqliteStatement*> m_parts;
};
