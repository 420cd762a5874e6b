/*
 * Composes the two training programs' command lines from snapshots of their fields. Each builder
 * starts with the program name and runs its switch table through appendFilled. It then adds the
 * switches whose form depends on a Boolean or a fixed choice. A table entry pairs a switch text
 * with a member pointer, so the order of an array is the order of the switches on the line. Every
 * field value goes through quoteCommandValue before it is appended.
 */
#include "tools/TrainingCommandLine.h"

#include <cstddef>

namespace {

// A text field and the switch that goes before its value; every switch begins and ends with a blank.
template<typename Fields>
struct FieldSwitch {
    const char *literal;
    // Member pointer that appendFilled reads with .*, so one template serves both field structs.
    QString Fields::*value;
};

// The order of the entries is the order of the switches on the line; " -w " and " -h " come last,
// before the check-box switches.
const FieldSwitch<CreateSamplesFields> kCreateSamplesSwitches[] = {
    {" -info ", &CreateSamplesFields::info},
    {" -img ", &CreateSamplesFields::img},
    {" -bg ", &CreateSamplesFields::bg},
    {" -vec ", &CreateSamplesFields::vec},
    {" -num ", &CreateSamplesFields::num},
    {" -maxidev ", &CreateSamplesFields::maxIDev},
    {" -bgcolor ", &CreateSamplesFields::bgColor},
    {" -bgthresh ", &CreateSamplesFields::bgThresh},
    {" -maxxangle ", &CreateSamplesFields::maxXAngle},
    {" -maxyangle ", &CreateSamplesFields::maxYAngle},
    {" -maxzangle ", &CreateSamplesFields::maxZAngle},
    {" -w ", &CreateSamplesFields::w},
    {" -h ", &CreateSamplesFields::h},
};

const FieldSwitch<HaarTrainingFields> kHaarTrainingSwitches[] = {
    {" -data ", &HaarTrainingFields::dataDir},
    {" -bg ", &HaarTrainingFields::bg},
    {" -vec ", &HaarTrainingFields::vec},
    {" -npos ", &HaarTrainingFields::nPos},
    {" -nneg ", &HaarTrainingFields::nNeg},
    {" -nstages ", &HaarTrainingFields::nStages},
    {" -nsplits ", &HaarTrainingFields::nSplits},
    {" -mem ", &HaarTrainingFields::mem},
    {" -minhitrate ", &HaarTrainingFields::minHitRate},
    {" -maxfalsealarm ", &HaarTrainingFields::maxFalseAlarm},
    {" -weighttrimming ", &HaarTrainingFields::weightTrimming},
    {" -w ", &HaarTrainingFields::w},
    {" -h ", &HaarTrainingFields::h},
};

// An empty field leaves its switch out altogether.
template<typename Fields, std::size_t N>
void appendFilled(QString &line, const Fields &fields, const FieldSwitch<Fields> (&switches)[N]) {
    for (const FieldSwitch<Fields> &s : switches) {
        const QString &value = fields.*(s.value);
        if (value.isEmpty())
            continue;
        // The switch text ends with a blank, so the value follows it directly: num "1000" gives "
        // -num 1000", and the next switch brings its own leading blank.
        line += QLatin1String(s.literal);
        line += quoteCommandValue(value);
    }
}

} // namespace

QString quoteCommandValue(const QString &value) {
    bool needsQuotes = false;
    for (const QChar c : value) {
        // White space or a quote would change how the splitter cuts the word, and one such
        // character is enough to decide.
        if (c.isSpace() || c == QLatin1Char('"')) {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes)
        return value;
    // Three quotes in a row are one literal quote to the splitter, inside or outside a quoted part.
    QString quoted = value;
    // Example: a"b becomes a"""b and is then wrapped, giving "a"""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString BuildCreateSamplesCmdLine(const CreateSamplesFields &fields) {
    QString line = QStringLiteral("CreateSamples.exe");
    appendFilled(line, fields, kCreateSamplesSwitches);
    if (fields.inv)
        line += QStringLiteral(" -inv ");
    if (fields.randInv)
        line += QStringLiteral(" -randinv ");
    return line;
}

QString BuildHaarTrainingCmdLine(const HaarTrainingFields &fields) {
    QString line = QStringLiteral("HaarTraining.exe");
    appendFilled(line, fields, kHaarTrainingSwitches);
    // Exactly one of the two symmetry switches is written on every line.
    line += fields.sym ? QStringLiteral(" -sym ") : QStringLiteral(" -nonsym ");
    // Mode is not skipped when empty: an empty value needs no quotes, so the line then ends with "
    // -mode ".
    line += QStringLiteral(" -mode ") + quoteCommandValue(fields.mode);
    return line;
}
