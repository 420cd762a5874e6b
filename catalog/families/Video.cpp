// Tab 13, Video: camera control and video-proc-amp properties, frame rate, and the external camera
// (trigger, invoke, refresh, connection). These run on the image-provider controller, not on the file.
#include "catalog/CatalogData.h"
#include "core/modMain.h"

namespace catalog {
namespace {

constexpr CommandEntry kCommands[] = {
    {1300, "GetCtrlMode"},
    {1301, "SetCtrlMode"},
    {1302, "GetRangeCameraCtrl"},
    {1303, "GetCameraCtrl"},
    {1304, "SetCameraCtrl"},
    {1305, "GetRangeVideoProcAmp"},
    {1306, "GetVideoProcAmp"},
    {1307, "SetVideoProcAmp"},
    {1308, "GetCameraFrameRate", false},
    {1309, "SetCameraFrameRate", false},
    {1310, "ExtExecSoftTrigger"},
    {1311, "ExtInvoke"},
    {1312, "ExtRefreshImage"},
    {1313, "ExtConnect"},
    {1314, "ExtDisconnect"},
    {1315, "ExtIsConnected"},
    {1316, "ExtGetConnectOption"},
    {1317, "ExtSetConnectOption"},
};

// ExtInvoke's value types: the shared list without its last entry "(Unkown)", which no variant type
// has. These names are not localised.
constexpr std::span<const char *const> kInvokeValueTypes{kValueTypeNames.data(), kValueTypeNames.size() - 1};

// The Get and Set commands of one property group share their captions, so a Get's results and the
// Set's values read alike.
constexpr ParamRow kParams[] = {
    {1301, 2931, 4, i16(0)},
    {1302, 2933, 7, i16(0), ids(2934, 2940)},
    {1303, 2933, 7, i16(0), ids(2934, 2940)},
    {1304, 2933, 7, i16(0), ids(2934, 2940)},
    {1304, 2946, 4, i16(0)},
    {1304, 2947, 4, i16(2)},
    {1305, 2948, 7, i16(0), ids(2949, 2958)},
    {1306, 2948, 7, i16(0), ids(2949, 2958)},
    {1307, 2948, 7, i16(0), ids(2949, 2958)},
    {1307, 2964, 4, i16(0)},
    {1307, 2947, 4, i16(2)},
    {1309, 20025, 4, i16(0)},
    {1311, 20056, 2, none()},
    {1311, 20057, 7, i16(10), Choices{0, -1, kInvokeValueTypes}},
    {1311, 20058, 2, none()},
    {1317, 20058, 2, none()},
};

constexpr ResultRow kResults[] = {
    {1300, 2930}, {1302, 2941},  {1302, 2942},  {1302, 2943},  {1302, 2944},  {1302, 2945},  {1303, 2946},
    {1303, 2947}, {1305, 2959},  {1305, 2960},  {1305, 2961},  {1305, 2962},  {1305, 2963},  {1306, 2964},
    {1306, 2965}, {1308, 20024}, {1311, 20059}, {1313, 20064}, {1315, 20065}, {1316, 20065},
};

} // namespace

const Family &VideoFamily() {
    static const Family family{13, "Video#2020", kCommands, kParams, kResults};
    return family;
}

} // namespace catalog
