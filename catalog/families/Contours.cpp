// Tab 6, Contours: contours found in an image memory, queried by their index, and drawn back.
#include "catalog/CatalogData.h"

namespace catalog {
namespace {

// Codes 600 to 608 keep every command under tab 6, as FindCommand derives the tab from the
// hundreds; none sets offered to false.
constexpr CommandEntry kCommands[] = {
    {600, "FindContoursEx"}, {601, "CopyContours"},          {602, "ContoursNumber"},
    {603, "BoundingRect"},   {604, "PointPolygonTest"},      {605, "FitEllipse"},
    {606, "ArcLength"},      {607, "CheckContourConvexity"}, {608, "DrawContours"},
};

// BuildFamily picks each command's rows by matching code, so FitEllipse's row after
// PointPolygonTest's rows still lands on 605, in its position here.
constexpr ParamRow kParams[] = {
    {600, 2423, 7, i16(1), ids(2424, 2427)},
    {600, 2428, 7, i16(2), ids(2429, 2434)},
    {601, 2436, 4, work()},
    {601, 2437, 4, i16(0)},
    {602, 2438, 4, i16(100)},
    {602, 2439, 4, i16(100)},
    {603, 2441, 4, i16(0)},
    {604, 2452, 4, i16(0)},
    {604, 2453, 4, i16(0)},
    {604, 2454, 4, i16(0)},
    {604, 2455, 3, boolean(true)},
    {605, 2446, 4, i16(0)},
    {606, 2457, 4, i16(0)},
    {607, 2459, 4, i16(0)},
    {608, 2965, 4, work()},
    {608, 2966, 4, work()},
    {608, 2967, 4, i16(0)},
    // Both colour captions are colour texts themselves ("External Color", "Hole Color").
    {608, 2968, 9, i32(0), {}, ceColor},
    {608, 2969, 9, i32(0), {}, ceColor},
    {608, 2970, 4, i16(0)},
    {608, 2971, 4, i16(1)},
    {608, 2972, 4, i16(0)},
    {608, 2973, 4, i16(0)},
    {608, 2974, 4, i16(0)},
};

// CopyContours and DrawContours have no result rows, so their records keep Returns null.
constexpr ResultRow kResults[] = {
    {600, 2435}, {602, 2440}, {603, 2442}, {603, 2443}, {603, 2444}, {603, 2445}, {604, 2456},
    {605, 2447}, {605, 2448}, {605, 2449}, {605, 2450}, {605, 2451}, {606, 2458}, {607, 2460},
};

} // namespace

// Built on first call; its spans point at the static tables above.
const Family &ContoursFamily() {
    static const Family family{6, "Contours#2014", kCommands, kParams, kResults};
    return family;
}

} // namespace catalog
