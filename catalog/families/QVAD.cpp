// Tab 10, QVAD: registration of a target image against a master. Only the "2" and "Multi" commands
// are offered; the older six are built all the same. 1002 to 1005 take the result of the last
// QVADRun in place of their read-only row, and 1003 and 1004 end in a growable list of points.
#include "catalog/CatalogData.h"

namespace catalog {
namespace {

constexpr CommandEntry kCommands[] = {
    {1000, "QVADInit", false},
    {1001, "QVADRun", false},
    {1002, "QVADWarpTargetToMaster", false},
    {1003, "QVADTransTargetToMaster", false},
    {1004, "QVADTransMasterToTarget", false},
    {1005, "QVADCompute2DPose", false},
    {1006, "QVADInit2"},
    {1007, "QVADRun2"},
    {1008, "QVADInitMulti"},
    {1009, "QVADRunMulti"},
};

constexpr ParamRow kParams[] = {
    {1000, 20027, 4, i16(0)},
    {1000, 20028, 4, i16(0)},
    {1000, 20029, 4, i16(0)},
    {1000, 20030, 4, i16(100)},
    {1000, 20031, 4, i16(100)},
    {1000, 20032, 6, real(0.025)},
    {1000, 20033, 4, i16(10000)},
    // A fixed image ID, not the window's work image.
    {1002, 2343, 4, i16(101)},
    {1002, 20043, 1, textId(20044)},
    {1003, 20043, 1, textId(20044)},
    {1003, 2983, 9, none(), {}, cePoint, 1},
    {1004, 20043, 1, textId(20044)},
    {1004, 2983, 9, none(), {}, cePoint, 1},
    {1005, 20043, 1, textId(20044)},
    {1005, 20045, 4, i16(0)},
    {1005, 20046, 4, i16(0)},
    {1006, 20060, 4, i16(0)},
    {1006, 20061, 4, i16(-1)},
    {1006, 20062, 4, i16(-1)},
    {1007, 20051, 6, i16(0)},
    {1008, 20060, 4, i16(0)},
    {1008, 20061, 6, i16(0)},
    {1008, 20062, 6, i16(0)},
    {1008, 20067, 4, i16(0)},
    {1009, 20051, 6, i16(0)},
    {1009, 20052, 4, i16(1)},
    {1009, 20068, 6, i16(-1)},
    {1009, 20069, 4, i16(0)},
};

constexpr ResultRow kResults[] = {
    {1001, 20034},      {1001, 20035}, {1001, 20036}, {1001, 20037}, {1001, 20038},
    {1001, 20039},      {1001, 20040}, {1001, 20041}, {1001, 20042}, {1003, 2027, 2028},
    {1004, 2027, 2028}, {1005, 20047}, {1005, 20048}, {1005, 20049}, {1005, 20050},
    {1006, 20063},      {1007, 20053}, {1008, 20063}, {1009, 20053},
};

} // namespace

const Family &QVADFamily() {
    static const Family family{10, "QVAD#20026", kCommands, kParams, kResults};
    return family;
}

} // namespace catalog
