/*
 * Registers the embedded resources exactly once, on the first call, through a function-local
 * static.
 */
#include "common/Resources.h"

#include <QtGlobal>

static void registerEmbedded() { Q_INIT_RESOURCE(embedded); }

void ensureEmbeddedResources()
{
    static const bool done = (registerEmbedded(), true);
    Q_UNUSED(done);
}
