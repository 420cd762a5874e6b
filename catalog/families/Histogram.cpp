// Tab 8, Histogram: the histogram of the image and the commands that work on it. All but CalcHistEx
// and EqualizeHistEx take the histogram of the last CalcHistEx in place of their read-only first row.
#include "catalog/CatalogData.h"

namespace catalog {
namespace {

constexpr CommandEntry kCommands[] = {
    {800, "CalcHistEx"},      {801, "NormalizeHistEx"},    {802, "ThreshHistEx"},
    {803, "EqualizeHistEx"},  {804, "GetMinMaxHistValue"}, {805, "HistAve"},
    {806, "AutoThreshPTile"}, {807, "AutoThreshMode"},     {808, "AutoThreshDiscrim"},
};

constexpr ParamRow kParams[] = {
    {800, 2607, 4, i16(256)},     {801, 2609, 1, textId(2610)},  {801, 2611, 4, i16(255)},
    {802, 2613, 1, textId(2614)}, {802, 2615, 4, i16(255)},      {803, 2617, 4, work()},
    {804, 2618, 1, textId(2619)}, {805, 2635, 1, textId(2636)},  {806, 2624, 1, textId(2625)},
    {806, 2626, 6, real(0.5)},    {806, 2627, 3, boolean(true)}, {807, 2629, 1, textId(2630)},
    {808, 2632, 1, textId(2633)},
};

constexpr ResultRow kResults[] = {
    {800, 2608}, {801, 2612}, {802, 2616}, {804, 2620}, {804, 2621}, {804, 2622},
    {804, 2623}, {805, 2637}, {806, 2628}, {807, 2631}, {808, 2634},
};

} // namespace

const Family &HistogramFamily() {
    static const Family family{8, "Histogram#2016", kCommands, kParams, kResults};
    return family;
}

} // namespace catalog
