// Tab 4, Mask: pixel-wise combinations of the image with a second image, and look-up tables.
#include "catalog/CatalogData.h"

namespace catalog {
namespace {

constexpr CommandEntry kCommands[] = {
    {400, "AND"},   {401, "OR"},    {402, "XOR"}, {403, "ADD"}, {404, "SUB"},
    {405, "MAXEx"}, {406, "MINEx"}, {407, "ABS"}, {408, "NOT"}, {409, "LUT"},
};

constexpr ParamRow kParams[] = {
    {400, 2326, 4, work()},
    {400, 2327, 4, i16(1)},
    {401, 2328, 4, work()},
    {401, 2329, 4, i16(1)},
    {402, 2330, 4, work()},
    {402, 2331, 4, i16(1)},
    {403, 2332, 4, work()},
    {403, 2333, 4, i16(1)},
    {404, 2334, 4, work()},
    {404, 2335, 4, i16(1)},
    {405, 2336, 4, work()},
    {405, 2337, 4, i16(1)},
    {406, 2338, 4, work()},
    {406, 2339, 4, i16(1)},
    {407, 2340, 4, work()},
    {407, 2341, 4, i16(1)},
    {408, 2342, 4, work()},
    // LUT's captions lie outside the family's block of ids.
    {409, 2975, 4, work()},
    {409, 2976, 4, i16(1)},
};

} // namespace

const Family &MaskFamily() {
    static const Family family{4, "Mask#2012", kCommands, kParams, {}};
    return family;
}

} // namespace catalog
