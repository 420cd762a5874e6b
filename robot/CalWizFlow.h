#pragma once

// How the calibration wizard moves between its five pages: which page Next and Back lead to for each
// course, and what entering a page does. Plain rules, so they are tested without a window.

namespace CalWizFlow {

constexpr int kPageCount = 5;
constexpr int kCourseCount = 3;
// Page 4 closes without the close question.
constexpr int kLastPage = 4;

// What Next does on a page.
enum class NextStep {
    None,     // cannot happen: the course changes only on page 0
    GoToPage, // to `page`
    Run,      // runs the calibration, then goes to the last page when it succeeds
};

struct NextMove {
    NextStep step = NextStep::None;
    int page = -1;
};

// Next on a page for a course (0 camera, 1 robot, 2 camera on a cell and robot). Pages or courses
// out of range give None.
NextMove Next(int page, int course);
// The page Back leads to, or -1 where there is no Back (page 0, page 4, out of range).
int Back(int page, int course);

// What a page change initialises: only a forward move into page 2 or 3 resets that page.
enum class PageInit {
    None,
    ImageCapture,
    PointMapping,
};
PageInit OnEnter(int previous, int target);

} // namespace CalWizFlow
