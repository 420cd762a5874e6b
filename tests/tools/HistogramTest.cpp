#include "tests/support/FrameFixture.h"
