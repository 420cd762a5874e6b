// Tab 12, Misc.: features and corners, moments, Hough lines and circles, Fourier transforms, optical
// flow, rotated boxes, code and text reading, homographies and rotation matrices.
#include "catalog/CatalogData.h"

namespace catalog {
namespace {

constexpr CommandEntry kCommands[] = {
    {1200, "GoodFeaturesToTrackEx"},
    {1201, "FindCornerSubPixEx"},
    {1202, "MomentsEx"},
    {1203, "MeasureInfo"},
    {1204, "HoughLines"},
    {1205, "HoughCircles"},
    {1206, "DFTEx"},
    {1207, "IDFT"},
    {1208, "OpticalFlowEx"},
    {1209, "BoxPoints"},
    {1210, "QRDecode"},
    {1211, "OCRead"},
    {1212, "FindHomography"},
    {1213, "OpticalFlowPyrEx"},
    {1214, "CalcRatationMatrix", false},
};

constexpr ParamRow kParams[] = {
    {1200, 2848, 4, i16(100)},
    {1200, 2849, 6, real(0.001)},
    {1200, 2850, 4, i16(50)},
    {1200, 2851, 4, i16(3)},

    // Row 0 only explains that the last GoodFeaturesToTrackEx result is sent in its place.
    {1201, 2853, 1, textId(2854)},
    {1201, 2855, 4, i16(5)},
    {1201, 2856, 4, i16(5)},
    {1201, 2857, 4, i16(-1)},
    {1201, 2858, 4, i16(-1)},
    {1201, 2859, 4, i16(1)},
    {1201, 2860, 4, i16(10)},
    {1201, 2861, 4, i16(1)},

    {1202, 2863, 4, i16(-1)},

    // Sent in its place: the first group of moments of the last MomentsEx result.
    {1203, 2867, 1, textId(2868)},

    {1204, 2872, 7, i16(0), ids(2873, 2875)},
    {1204, 2876, 6, i16(1)},
    {1204, 2877, 6, i16(1)},
    {1204, 2878, 4, i16(100)},
    {1204, 2879, 6, i16(0)},
    {1204, 2880, 6, i16(0)},

    {1205, 2882, 6, i16(5)},
    {1205, 2883, 6, i16(10)},
    {1205, 2884, 6, i16(100)},
    {1205, 2885, 6, i16(100)},
    {1205, 2886, 4, i16(0)},
    {1205, 2887, 4, i16(0)},

    {1206, 2889, 4, work()},
    {1206, 2890, 4, work(1)},
    {1206, 2891, 4, work(2)},

    {1207, 2892, 4, work()},
    {1207, 2893, 4, work(1)},
    {1207, 2894, 4, work(2)},

    {1208, 2895, 4, work()},
    {1208, 2896, 4, i16(5)},
    {1208, 2897, 4, i16(5)},

    {1209, 2899, 4, i16(0)},
    {1209, 2900, 4, i16(0)},
    {1209, 2901, 4, i16(10)},
    {1209, 2902, 4, i16(10)},
    {1209, 2903, 4, i16(0)},

    {1210, 2909, 7, i16(0), ids(2910, 2916)},

    // Growable point lists start with their one empty, numbered row.
    {1212, 2920, 9, none(), {}, cePointPair, 1},

    {1213, 2979, 4, work()},
    {1213, 2980, 4, i16(10)},
    {1213, 2981, 4, i16(10)},
    {1213, 2982, 4, i16(4)},
    {1213, 2983, 9, none(), {}, cePoint, 1},

    // A fixed list of four points, not grown by the grid.
    {1214, 2985, 4, i16(0)},
    {1214, 2986, 9, pointZeros(), {}, cePoint, 1},
    {1214, 2986, 9, pointZeros(), {}, cePoint, 2},
    {1214, 2986, 9, pointZeros(), {}, cePoint, 3},
    {1214, 2986, 9, pointZeros(), {}, cePoint, 4},
};

constexpr ResultRow kResults[] = {
    {1200, 2027}, {1201, 2027}, {1202, 2864}, {1202, 2865}, {1202, 2866}, {1203, 2869}, {1203, 2870},
    {1203, 2871}, {1204, 2881}, {1205, 2888}, {1208, 2898}, {1209, 2027}, {1209, 2905}, {1209, 2906},
    {1209, 2907}, {1209, 2908}, {1210, 2917}, {1210, 2918}, {1211, 2919}, {1212, 2921}, {1212, 2922},
    {1212, 2923}, {1212, 2924}, {1212, 2925}, {1212, 2926}, {1212, 2927}, {1212, 2928}, {1212, 2929},
    {1213, 2984}, {1214, 2987}, {1214, 2988}, {1214, 2989},
};

} // namespace

const Family &MiscFamily() {
    static const Family family{12, "Misc.#2019", kCommands, kParams, kResults};
    return family;
}

} // namespace catalog
