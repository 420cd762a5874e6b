// Tab 1, General: regions of interest, colours, points and vectors, image state.
#include "catalog/CatalogData.h"

namespace catalog {
namespace {

// Sixteen commands, codes 100 to 115, all offered; GetROI (101) and Trim (107) are also in the
// drawable list.
constexpr CommandEntry kCommands[] = {
    {100, "SetROI"},   {101, "GetROI"},       {102, "ResetROI"},     {103, "PutColor"},
    {104, "GetColor"}, {105, "ImageSize"},    {106, "SearchPoint"},  {107, "Trim"},
    {108, "Distance"}, {109, "InnerProduct"}, {110, "OuterProduct"}, {111, "IsColor"},
    {112, "IsEmpty"},  {113, "IsUpdated"},    {114, "ClearUpdated"}, {115, "PutHelp"},
};

// GetROI, ResetROI, ImageSize, IsColor, IsEmpty, IsUpdated and ClearUpdated have no parameter
// rows, so their Params stay null; PutHelp's single row has type 2 and no default, so it starts
// empty.
constexpr ParamRow kParams[] = {
    {100, 2130, 4, i16(0)},
    {100, 2131, 4, i16(0)},
    {100, 2132, 4, i16(0)},
    {100, 2133, 4, i16(0)},
    {103, 2138, 4, work()},
    {103, 2139, 4, i16(0)},
    {103, 2140, 4, i16(0)},
    {103, 2141, 9, i32(0), {}, ceColor},
    {104, 2142, 4, i16(0)},
    {104, 2143, 4, i16(0)},
    {106, 2147, 4, i16(0)},
    {106, 2148, 4, i16(0)},
    {106, 2149, 7, i16(0), ids(2150, 2153)},
    {106, 2154, 4, i16(255)},
    {106, 2155, 7, i16(0), ids(2156, 2158)},
    {107, 2161, 4, i16(128)},
    {107, 2162, 7, i16(0), ids(2163, 2164)},
    {108, 2169, 6, i16(0)},
    {108, 2170, 6, i16(0)},
    {108, 2171, 6, i16(0)},
    {108, 2172, 6, i16(0)},
    {108, 2173, 6, i16(0)},
    {108, 2174, 6, i16(0)},
    {109, 2176, 6, i16(0)},
    {109, 2177, 6, i16(0)},
    {109, 2178, 6, i16(0)},
    {109, 2179, 6, i16(0)},
    {109, 2180, 6, i16(0)},
    {109, 2181, 6, i16(0)},
    {110, 2183, 6, i16(0)},
    {110, 2184, 6, i16(0)},
    {110, 2185, 6, i16(0)},
    {110, 2186, 6, i16(0)},
    {110, 2187, 6, i16(0)},
    {110, 2188, 6, i16(0)},
    {115, 2992, 2, none()},
};

// IsColor, IsEmpty and IsUpdated share caption 2991 for their one result; ResetROI and
// ClearUpdated have neither parameter nor result rows.
constexpr ResultRow kResults[] = {
    {101, 2134}, {101, 2135}, {101, 2136}, {101, 2137}, {104, 2144}, {105, 2145}, {105, 2146},
    {106, 2159}, {106, 2160}, {107, 2165}, {107, 2166}, {107, 2167}, {107, 2168}, {108, 2175},
    {109, 2182}, {110, 2189}, {110, 2190}, {110, 2191}, {111, 2991}, {112, 2991}, {113, 2991},
};

} // namespace

// Families() lists this family first, so FamilyOfTab(1) returns it, matching its tab field of 1.
const Family &GeneralFamily() {
    static const Family family{1, "General#2009", kCommands, kParams, kResults};
    return family;
}

} // namespace catalog
