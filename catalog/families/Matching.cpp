// Tab 9, Matching: template and shape matching, Haar detection and CamShift tracking. CamShift is
// built like the others but no command list offers it.
#include "catalog/CatalogData.h"

namespace catalog {
namespace {

constexpr CommandEntry kCommands[] = {
    {900, "MatchTemplate"}, {901, "MatchTemplate2"}, {902, "MatchShapesEx"},
    {903, "MatchShapes2"},  {904, "HaarDetect"},     {905, "CamShift", false},
};

constexpr ParamRow kParams[] = {
    {900, 2638, 4, work()},
    {900, 2639, 7, i16(4), ids(2640, 2645)},
    {900, 2646, 4, i16(1)},
    {901, 2648, 4, work()},
    {901, 2649, 7, i16(3), ids(2650, 2655)},
    {901, 2656, 6, real(0.8)},
    {901, 2657, 6, i16(0)},
    {901, 2658, 6, i16(360)},
    {901, 2659, 6, i16(1)},
    {901, 2660, 4, i16(3)},
    {901, 2661, 4, i16(1)},
    {901, 2662, 4, i16(0)},
    {902, 2664, 4, work()},
    {902, 2665, 7, i16(2), ids(2666, 2668)},
    {903, 2670, 4, work()},
    {903, 2671, 7, i16(2), ids(2672, 2674)},
    {903, 2675, 6, real(0.5)},
    {903, 2676, 6, real(0.2)},
    {903, 2677, 4, i16(1)},
    {904, 2679, 9, emptyText(), {}, ceXmlFile},
    {904, 2680, 6, real(1.1)},
    {904, 2681, 4, i16(3)},
    // The tracking window as left, top, width and height, then the stop criteria.
    {905, 2683, 4, i16(0)},
    {905, 2684, 4, i16(0)},
    {905, 2685, 4, i16(10)},
    {905, 2686, 4, i16(10)},
    {905, 2687, 4, i16(10)},
    {905, 2688, 6, i16(1)},
};

constexpr ResultRow kResults[] = {
    {900, 2647}, {901, 2663}, {902, 2669}, {903, 2678}, {904, 2682}, {905, 2689},
    {905, 2690}, {905, 2691}, {905, 2692}, {905, 2693}, {905, 2694}, {905, 2695},
    {905, 2696}, {905, 2697}, {905, 2698}, {905, 2699}, {905, 2700},
};

} // namespace

const Family &MatchingFamily() {
    static const Family family{9, "Matching#2017", kCommands, kParams, kResults};
    return family;
}

} // namespace catalog
