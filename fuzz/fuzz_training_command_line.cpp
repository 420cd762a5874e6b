// The training programs' command lines: split into arguments as the programs are started, they give back
// each switch and each field's value whole. Input: the fields' values separated by NULs.

#include "FuzzSupport.h"

#include "tools/TrainingCommandLine.h"

#include <QProcess>
#include <QStringList>

namespace {

// members points at QString fields of one struct. Field i gets values[i]; QStringList::value gives
// an empty string past the end, so fields beyond the values supplied are empty.
template<typename Fields, size_t N>
void fill(Fields &fields, QString Fields::*const (&members)[N], const QStringList &values) {
    for (size_t i = 0; i < N; ++i)
        fields.*members[i] = values.value(qsizetype(i));
}

// The words a field adds: nothing when it is empty.
void expect(QStringList &words, const char *option, const QString &value) {
    // An empty field adds neither its switch nor a value to the expected words.
    if (value.isEmpty())
        return;
    words << QString::fromLatin1(option) << value;
}

// Each word goes in angle brackets so that empty words and spaces show in a failure message: {"a",
// "", "b c"} gives "<a> <> <b c>".
QString shown(const QStringList &words) {
    return QLatin1Char('<') + words.join(QStringLiteral("> <")) + QLatin1Char('>');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // With no NUL in the input there is one value, the whole text. "a\0\0b" gives "a", "" and "b".
    // The first byte serves both as flag bits and as part of the first value.
    const QStringList values = fuzz::textOf(data, size).split(QChar(0));
    const bool firstFlag = size > 0 && (data[0] & 1);
    const bool secondFlag = size > 0 && (data[0] & 2);

    for (const QString &value : values) {
        // A quoted value placed between two plain words must split back to exactly those three
        // words. An empty value must add no word at all, which leaves only "x" and "y".
        const QStringList words =
            QProcess::splitCommand(QStringLiteral("x ") + quoteCommandValue(value) + QStringLiteral(" y"));
        const QStringList want = value.isEmpty()
                                     ? QStringList{QStringLiteral("x"), QStringLiteral("y")}
                                     : QStringList{QStringLiteral("x"), value, QStringLiteral("y")};
        FUZZ_CHECK(words == want, shown(words));
    }

    CreateSamplesFields samples;
    // The order of this table sets which value goes to which field: values[0] is info and
    // values[12] is h. It is static, so it is built once.
    static QString CreateSamplesFields::*const kSamples[] = {
        &CreateSamplesFields::info,      &CreateSamplesFields::img,       &CreateSamplesFields::bg,
        &CreateSamplesFields::vec,       &CreateSamplesFields::num,       &CreateSamplesFields::maxIDev,
        &CreateSamplesFields::bgColor,   &CreateSamplesFields::bgThresh,  &CreateSamplesFields::maxXAngle,
        &CreateSamplesFields::maxYAngle, &CreateSamplesFields::maxZAngle, &CreateSamplesFields::w,
        &CreateSamplesFields::h};
    fill(samples, kSamples, values);
    samples.inv = firstFlag;
    samples.randInv = secondFlag;
    QStringList want{QStringLiteral("CreateSamples.exe")};
    expect(want, "-info", samples.info);
    expect(want, "-img", samples.img);
    expect(want, "-bg", samples.bg);
    expect(want, "-vec", samples.vec);
    expect(want, "-num", samples.num);
    expect(want, "-maxidev", samples.maxIDev);
    expect(want, "-bgcolor", samples.bgColor);
    expect(want, "-bgthresh", samples.bgThresh);
    expect(want, "-maxxangle", samples.maxXAngle);
    expect(want, "-maxyangle", samples.maxYAngle);
    expect(want, "-maxzangle", samples.maxZAngle);
    expect(want, "-w", samples.w);
    expect(want, "-h", samples.h);
    // The two flags follow all field switches, in the order -inv and then -randinv.
    if (samples.inv)
        want << QStringLiteral("-inv");
    if (samples.randInv)
        want << QStringLiteral("-randinv");
    // QProcess::splitCommand splits the built line as the program's arguments. The result must
    // match the expected words exactly, with nothing lost, merged or reordered.
    const QStringList samplesWords = QProcess::splitCommand(BuildCreateSamplesCmdLine(samples));
    FUZZ_CHECK(samplesWords == want, shown(samplesWords) + QStringLiteral(" / ") + shown(want));

    HaarTrainingFields haar;
    static QString HaarTrainingFields::*const kHaar[] = {&HaarTrainingFields::dataDir,
                                                         &HaarTrainingFields::bg,
                                                         &HaarTrainingFields::vec,
                                                         &HaarTrainingFields::nPos,
                                                         &HaarTrainingFields::nNeg,
                                                         &HaarTrainingFields::nStages,
                                                         &HaarTrainingFields::nSplits,
                                                         &HaarTrainingFields::mem,
                                                         &HaarTrainingFields::minHitRate,
                                                         &HaarTrainingFields::maxFalseAlarm,
                                                         &HaarTrainingFields::weightTrimming,
                                                         &HaarTrainingFields::w,
                                                         &HaarTrainingFields::h,
                                                         &HaarTrainingFields::mode};
    fill(haar, kHaar, values);
    // sym reads the same bit as inv above, so one input tests both builders with that flag set.
    haar.sym = firstFlag;
    want = QStringList{QStringLiteral("HaarTraining.exe")};
    expect(want, "-data", haar.dataDir);
    expect(want, "-bg", haar.bg);
    expect(want, "-vec", haar.vec);
    expect(want, "-npos", haar.nPos);
    expect(want, "-nneg", haar.nNeg);
    expect(want, "-nstages", haar.nStages);
    expect(want, "-nsplits", haar.nSplits);
    expect(want, "-mem", haar.mem);
    expect(want, "-minhitrate", haar.minHitRate);
    expect(want, "-maxfalsealarm", haar.maxFalseAlarm);
    expect(want, "-weighttrimming", haar.weightTrimming);
    expect(want, "-w", haar.w);
    expect(want, "-h", haar.h);
    // Unlike the other fields, -sym or -nonsym and then -mode are always expected. Only the mode's
    // value is left out when it is empty.
    want << (haar.sym ? QStringLiteral("-sym") : QStringLiteral("-nonsym")) << QStringLiteral("-mode");
    if (!haar.mode.isEmpty())
        want << haar.mode;
    const QStringList haarWords = QProcess::splitCommand(BuildHaarTrainingCmdLine(haar));
    FUZZ_CHECK(haarWords == want, shown(haarWords) + QStringLiteral(" / ") + shown(want));
    return 0;
}
