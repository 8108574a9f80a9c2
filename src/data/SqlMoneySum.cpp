/*
 * Registers a replacement for SQLite's sum() on a connection. step() adds each non-NULL argument
 * to a per-group Accumulator, both as an exact 64-bit integer and through MoneySum. final() picks
 * the result and frees the accumulator. SQLite's aggregate context holds only a pointer, so the
 * Accumulator lives on the heap from the first non-NULL value until final().
 */
#include "data/SqlMoneySum.h"

#include "common/MoneySum.h"

#include <limits>
#include <sqlite3.h>

namespace {

struct Accumulator {
    MoneySum money;
    sqlite3_int64 whole = 0;
    bool anyValue = false;
    bool anyFraction = false;  // a value that is not a whole number: the result is a REAL
    bool overflow = false;
};

Accumulator* accumulator(sqlite3_context* context, bool create)
{
    auto** slot = static_cast<Accumulator**>(sqlite3_aggregate_context(context, create ? sizeof(Accumulator*) : 0));
    if (!slot)
        return nullptr;
    if (!*slot && create)
        *slot = new Accumulator;
    return *slot;
}

void step(sqlite3_context* context, int, sqlite3_value** argv)
{
    // Text that reads as a number counts as that number; a NULL row returns before any accumulator
    // is made.
    const int type = sqlite3_value_numeric_type(argv[0]);
    if (type == SQLITE_NULL)
        return;
    Accumulator* a = accumulator(context, true);
    if (!a) {
        sqlite3_result_error_nomem(context);
        return;
    }
    a->anyValue = true;
    if (type == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_value_int64(argv[0]);
        // Overflow is only noted here: a later fractional value still yields the MoneySum REAL,
        // and only an all-integer group reports the error.
        if (__builtin_add_overflow(a->whole, v, &a->whole))
            a->overflow = true;
        a->money.add(double(v));
    } else {
        a->anyFraction = true;
        a->money.add(sqlite3_value_double(argv[0]));
    }
}

void final(sqlite3_context* context)
{
    Accumulator* a = accumulator(context, false);
    // With no accumulator every value was NULL or the group was empty, so the result is NULL.
    // Example: 1 and 2 give the integer 3, while 1 and 2.5 give the REAL 3.5.
    if (!a || !a->anyValue) {
        sqlite3_result_null(context);
    } else if (a->anyFraction) {
        sqlite3_result_double(context, a->money.value());
    } else if (a->overflow) {
        sqlite3_result_error(context, "integer overflow", -1);
    } else {
        sqlite3_result_int64(context, a->whole);
    }
    delete a;
}

}

int installMoneySum(sqlite3* db)
{
    return sqlite3_create_function_v2(db, "sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, step, final,
                               nullptr);
}
