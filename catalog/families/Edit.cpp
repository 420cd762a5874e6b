// Tab 2, Edit: copying, cutting, pasting and reshaping images into destination memories.
#include "catalog/CatalogData.h"

namespace catalog {
namespace {

constexpr CommandEntry kCommands[] = {
    {200, "Copy"},   {201, "Cut"},  {202, "Paste"}, {203, "Rotate"},
    {204, "Resize"}, {205, "Flip"}, {206, "Split"}, {207, "Merge"},
};

constexpr ParamRow kParams[] = {
    {200, 2192, 4, work()},
    {201, 2193, 4, work()},
    // Cut's rectangle rows are recognised by their captions "X", "Y", "W" and "H".
    {201, 2194, 4, i16(0)},
    {201, 2195, 4, i16(0)},
    {201, 2196, 4, i16(0)},
    {201, 2197, 4, i16(0)},
    {202, 2198, 4, work()},
    {202, 2199, 4, work(1)},
    {202, 2200, 4, i16(0)},
    {202, 2201, 4, i16(0)},
    {203, 2202, 4, work()},
    {203, 2203, 6, i16(0)},
    {203, 2204, 6, i16(0)},
    {203, 2205, 6, i16(0)},
    {203, 2206, 4, i16(9)},
    {204, 2207, 4, work()},
    {204, 2208, 4, i16(320)},
    {204, 2209, 4, i16(240)},
    {204, 2210, 7, i16(1), ids(2211, 2214)},
    {205, 2215, 4, work()},
    {205, 2216, 7, i16(0), ids(2217, 2219)},
    // Split has no plain work image: its three channels go to the work images + 1 to + 3.
    {206, 2220, 4, work(1)},
    {206, 2221, 4, work(2)},
    {206, 2222, 4, work(3)},
    {207, 2223, 4, work()},
    {207, 2224, 4, work(1)},
    {207, 2225, 4, work(2)},
    {207, 2226, 4, work(3)},
};

} // namespace

const Family &EditFamily() {
    static const Family family{2, "Edit#2010", kCommands, kParams, {}};
    return family;
}

} // namespace catalog
