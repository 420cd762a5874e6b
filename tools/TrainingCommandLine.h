#pragma once

#include <QString>

// The command lines of the two training programs, composed from a snapshot of the front-ends' fields.
// The texts are later split into words by QProcess::splitCommand, never by a shell.

// A field's value as one word of such a command line: a value holding white space or '"' is wrapped
// in '"', each '"' inside written as three, so the splitter gives the value back whole; any other
// value stands as it is.
QString quoteCommandValue(const QString &value);

// The fields of the sample-creation front-end, with the values it starts with.
struct CreateSamplesFields {
    QString info;
    QString img;
    QString bg;
    QString vec;
    QString num = QStringLiteral("1000");
    QString maxIDev = QStringLiteral("40");
    QString bgColor = QStringLiteral("0");
    QString bgThresh = QStringLiteral("80");
    QString maxXAngle = QStringLiteral("1.1");
    QString maxYAngle = QStringLiteral("1.1");
    QString maxZAngle = QStringLiteral("0.5");
    QString w = QStringLiteral("24");
    QString h = QStringLiteral("24");
    bool inv = false;
    bool randInv = false;
};

// The fields of the Haar-training front-end, with the values it starts with.
struct HaarTrainingFields {
    QString dataDir;
    QString bg;
    QString vec;
    QString nPos = QStringLiteral("2000");
    QString nNeg = QStringLiteral("2000");
    QString nStages = QStringLiteral("14");
    QString nSplits = QStringLiteral("1");
    QString mem = QStringLiteral("200");
    QString minHitRate = QStringLiteral("0.995");
    QString maxFalseAlarm = QStringLiteral("0.5");
    QString weightTrimming = QStringLiteral("0.95");
    QString w = QStringLiteral("24");
    QString h = QStringLiteral("24");
    bool sym = true;
    QString mode = QStringLiteral("BASIC");
};

// "CreateSamples.exe", then each filled field as its switch and its value in a fixed order, then
// " -inv " and " -randinv " for the ticked boxes.
QString BuildCreateSamplesCmdLine(const CreateSamplesFields &fields);
// "HaarTraining.exe", then each filled field as its switch and its value in a fixed order, then
// " -sym " or " -nonsym ", and " -mode " with the chosen mode.
QString BuildHaarTrainingCmdLine(const HaarTrainingFields &fields);
