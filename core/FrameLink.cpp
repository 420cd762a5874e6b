/*
 * Holds the one registered frame; SetFrameLink(nullptr) clears it.
 */
#include "core/FrameLink.h"

namespace {
FrameLink *g_frameLink = nullptr;
}

void SetFrameLink(FrameLink *frame) {
    g_frameLink = frame;
}
FrameLink *Frame() {
    return g_frameLink;
}
