#pragma once

// The schema, the seed and the pictures are compiled into the library; a static library's resources
// must be registered by hand before the first use.
void ensureEmbeddedResources();
