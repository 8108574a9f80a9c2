/*
 * A function-local static holds the run's one session.
 */
#include "data/Session.h"

SessionState& session()
{
    static SessionState state;
    return state;
}

void resetSession() { session() = SessionState(); }
