#pragma once

struct sqlite3;

// SQL's sum() on the program's connection, formed by the money rule (MoneySum): the sums of the fee
// queries, their rows and their totals alike, are the exact decimal sums of the amounts they add,
// without the noise of adding doubles one by one. Otherwise as SQLite's own: NULL for no value,
// a whole number when every value is one.
// Returns SQLite's result code: anything but SQLITE_OK leaves the built-in sum in place.
int installMoneySum(sqlite3* db);
