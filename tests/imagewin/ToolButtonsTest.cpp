#include "tests/imagewin/ImageWindowFixture.h"

using namespace imagewin_test;
