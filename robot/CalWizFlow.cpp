/*
 * Encodes the wizard's page moves as a table of Next moves indexed by page and course, with Back
 * and OnEnter decided by switches and comparisons. Next and Back give None or -1 for a page or
 * course out of range.
 */
#include "robot/CalWizFlow.h"

namespace CalWizFlow {

namespace {

constexpr NextMove kNone{};
constexpr NextMove kRun{NextStep::Run, -1};
constexpr NextMove toPage(int p) {
    return {NextStep::GoToPage, p};
}

// Rows: the current page 0 to 3; columns: the course. Page 4 has no Next.
constexpr NextMove kNext[4][kCourseCount] = {
    {toPage(1), toPage(3), toPage(1)},
    {toPage(2), kNone, toPage(2)},
    {kRun, kNone, toPage(3)},
    {kNone, kRun, kRun},
};

bool inRange(int page, int course) {
    return page >= 0 && page < kPageCount && course >= 0 && course < kCourseCount;
}

} // namespace

NextMove Next(int page, int course) {
    // The table has rows only for pages 0 to 3, so this guard keeps the index inside it; Next(4,
    // 0) gives None.
    if (!inRange(page, course) || page >= kLastPage)
        return kNone;
    return kNext[page][course];
}

int Back(int page, int course) {
    if (!inRange(page, course))
        return -1;
    switch (page) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 3:
        // The robot course came straight from page 0.
        return course == 1 ? 0 : 2;
    default:
        return -1;
    }
}

PageInit OnEnter(int previous, int target) {
    // A move back, or onto the same page, initialises nothing; OnEnter(3, 2) gives None.
    if (target <= previous)
        return PageInit::None;
    if (target == 2)
        return PageInit::ImageCapture;
    if (target == 3)
        return PageInit::PointMapping;
    return PageInit::None;
}

} // namespace CalWizFlow
