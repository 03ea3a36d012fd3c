// What the editor calls itself in :version and --version.
#pragma once

// The name, the version the build gives (QOM_VERSION) and the system.
extern const char16_t *const VERSION_BANNER;
