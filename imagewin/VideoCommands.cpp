/*
 * Holds the fixed table of Video commands and finds an entry by code, giving its script style,
 * where the answer goes in the result rows and which Set command also takes it.
 */
#include "imagewin/VideoCommands.h"

namespace {
// Codes 1300 to 1317, each once; an entry with copyTo names the next code, whose own entry records
// no answer.
constexpr VideoCommand kVideo[] = {
    {1300, 2, VideoCommand::IntoRow0, 1301},      {1301, 3, VideoCommand::NoAnswer, 0},
    {1302, 2, VideoCommand::ElementsIntoRows, 0}, {1303, 2, VideoCommand::ElementsIntoRows, 0},
    {1304, 3, VideoCommand::NoAnswer, 0},         {1305, 2, VideoCommand::ElementsIntoRows, 0},
    {1306, 2, VideoCommand::ElementsIntoRows, 0}, {1307, 3, VideoCommand::NoAnswer, 0},
    {1308, 2, VideoCommand::IntoRow0, 1309},      {1309, 3, VideoCommand::NoAnswer, 0},
    {1310, 3, VideoCommand::NoAnswer, 0},         {1311, 3, VideoCommand::DisplayTextIntoRow0, 0},
    {1312, 3, VideoCommand::NoAnswer, 0},         {1313, 2, VideoCommand::IntoRow0, 0},
    {1314, 3, VideoCommand::NoAnswer, 0},         {1315, 2, VideoCommand::IntoRow0, 0},
    {1316, 2, VideoCommand::IntoRow0, 1317},      {1317, 3, VideoCommand::NoAnswer, 0},
};
} // namespace

// Linear scan; any code not in the table gives nullptr.
const VideoCommand *FindVideoCommand(qint32 code) {
    for (const VideoCommand &c : kVideo) {
        if (c.code == code)
            return &c;
    }
    return nullptr;
}
