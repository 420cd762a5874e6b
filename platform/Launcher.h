#pragma once

#include "platform/Services.h"

// The system's launcher: programs started with posix_spawn in a session of their own and watched
// with waitpid.
LauncherService &systemLauncher();
