// Tab 7, Blob: blobs found by a threshold, filtered and measured by their index, and matched against a
// template image.
#include "catalog/CatalogData.h"

namespace catalog {
namespace {

constexpr CommandEntry kCommands[] = {
    {700, "FindBlobs"},   {701, "BlobsFilter"},       {702, "BlobResult"},      {703, "BlobResults"},
    {704, "BlobEllipse"}, {705, "BlobMatchTemplate"}, {706, "BlobMatchShapes"},
};

constexpr ParamRow kParams[] = {
    {700, 2461, 4, i16(0)},
    {700, 2462, 9, i32(125), {}, ceSlider(-1, 255)},
    {700, 2463, 3, boolean(true)},
    // A later addition: its caption lies outside the family's block of texts.
    {700, 20066, 4, i32(100)},
    {701, 2465, 7, i16(0), ids(2466, 2467)},
    {701, 2468, 7, i16(0), ids(2469, 2504)},
    {701, 2505, 7, i16(0), ids(2506, 2513)},
    {701, 2514, 6, i16(0)},
    {701, 2515, 6, i16(0)},
    {702, 2517, 4, i16(0)},
    {702, 2518, 7, i16(0), ids(2519, 2554)},
    {702, 2555, 4, i16(0)},
    {702, 2556, 4, i16(0)},
    {703, 2558, 4, i16(0)},
    {704, 2576, 4, i16(0)},
    {705, 2582, 4, work()},
    {705, 2583, 7, i16(3), ids(2584, 2589)},
    {705, 2590, 6, real(0.8)},
    {705, 2591, 4, i16(0)},
    {705, 2592, 4, i16(360)},
    {705, 2593, 4, i16(1)},
    {705, 2594, 4, i16(3)},
    {705, 2595, 4, i16(1)},
    {705, 2596, 4, i16(0)},
    {706, 2598, 4, work()},
    {706, 2599, 7, i16(2), ids(2600, 2602)},
    {706, 2603, 6, real(0.5)},
    {706, 2604, 6, real(0.2)},
    {706, 2605, 4, i16(1)},
};

// The two match commands show this single row only until their first result, which the window lays
// out as a list of its own.
constexpr ResultRow kResults[] = {
    {700, 2464}, {701, 2516}, {702, 2557}, {703, 2559}, {703, 2560}, {703, 2561}, {703, 2562},
    {703, 2563}, {703, 2564}, {703, 2565}, {703, 2566}, {703, 2567}, {703, 2568}, {703, 2569},
    {703, 2570}, {703, 2571}, {703, 2572}, {703, 2573}, {703, 2574}, {703, 2575}, {704, 2577},
    {704, 2578}, {704, 2579}, {704, 2580}, {704, 2581}, {705, 2597}, {706, 2606},
};

} // namespace

const Family &BlobFamily() {
    static const Family family{7, "Blob#2015", kCommands, kParams, kResults};
    return family;
}

} // namespace catalog
