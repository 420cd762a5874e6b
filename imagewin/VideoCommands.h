#pragma once

// How the Video commands, which run on the image-provider controller, record their call and use the
// controller's answer. Their parameters come from the parameter forms like every other command's.

#include <QtGlobal>

struct VideoCommand {
    qint32 code;
    // Script item style: 2, the answer assigned to x; 3, a call without an answer.
    int scriptStyle;
    enum Answer {
        NoAnswer,            // nothing is put into the rows
        IntoRow0,            // the answer is the Value of result row 0
        ElementsIntoRows,    // element i is the Value of result row i
        DisplayTextIntoRow0, // the answer's display text is the Value of result row 0
    } answer;
    // The Set command whose parameter row 0 takes the answer too, or 0.
    qint32 copyTo;
};

// The Video command of a code (1300 to 1317), or nullptr.
const VideoCommand *FindVideoCommand(qint32 code);
