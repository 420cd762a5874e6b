// The shipped English string table: every text the shell asks for exists, and the texts that code
// fills or reads have the form it needs.
#include "platform/StringTableLibrary.h"

#include <gtest/gtest.h>

namespace {

// Loads the shipped string file before each test and stops the test at once if the file cannot be
// read, so no check runs against an empty table.
class LangRes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(lib.load(QStringLiteral(GRAYLOOM_SOURCE_DIR "/resources/LangRes.txt")));
    }
    QString text(int id) const {
        // Texts are kept in blocks of 16 under language 1033. Id 1070 gives block 1070 / 16 + 1 =
        // 67 and entry 1070 % 16 = 14. A missing block gives an empty string, so the isEmpty
        // checks treat an absent text as a failure.
        const auto block = lib.block(1033, id / 16 + 1);
        return block ? block->at(id % 16) : QString();
    }
    StringTableLibrary lib;
};

TEST_F(LangRes, EveryLineOfTheFileIsRead) {
    EXPECT_EQ(lib.skippedLines(), 0);
}

TEST_F(LangRes, TheReservedTextsArePresent) {
    EXPECT_FALSE(text(0).isEmpty());
    for (int id : {1, 2, 3, 4})
        EXPECT_FALSE(text(id).isEmpty()) << id;
    bool ok = false;
    // Text 5 must parse entirely as an integer. Any other characters leave ok false.
    text(5).toInt(&ok);
    EXPECT_TRUE(ok) << "text 5 is the character set number";
}

TEST_F(LangRes, TheShellsTextsExist) {
    // Each pair is an inclusive first and last id, and a single text is written as {n, n}. The
    // pairs need not be in order.
    const QList<int> ranges[] = {
        {1001, 1071},   {1075, 1080},   {1082, 1084},   {1086, 1093},   {1096, 1096},   {1098, 1107},
        {5002, 5003},   {5005, 5005},   {6000, 6001},   {6003, 6007},   {15000, 15000}, {16000, 16000},
        {19000, 19005}, {21000, 21003}, {22000, 22013}, {13000, 13015}, {17000, 17070}, {1097, 1097},
        {7000, 7011},   {18000, 18003}, {9000, 9022},   {10000, 10021}};
    for (const auto &range : ranges) {
        for (int id = range[0]; id <= range[1]; ++id)
            EXPECT_FALSE(text(id).isEmpty()) << id;
    }
}

TEST_F(LangRes, TextsThatCodeFillsHoldTheirPlaceholders) {
    const struct {
        int id;
        QStringList placeholders;
    } cases[] = {
        {1070, {"%1%"}}, {1071, {"%1%"}}, {1075, {"%1%"}},
        {1076, {"%1%"}}, {1086, {"%1%"}}, {6006, {"%1%", "%2%", "%3%"}},
        {6007, {"%1%"}},
    };
    for (const auto &c : cases) {
        for (const QString &p : c.placeholders)
            EXPECT_TRUE(text(c.id).contains(p)) << c.id << " lacks " << p.toStdString();
    }
    // Each text from 1098 through 1107 is filled with one value and must hold "%1%".
    for (int id = 1098; id <= 1107; ++id)
        EXPECT_TRUE(text(id).contains(QStringLiteral("%1%"))) << id;
}

TEST_F(LangRes, EachTriangulationSetHasUniqueCaptions) {
    // A caption is also its item's key in the set.
    const QList<QList<int>> sets = {
        {17010, 17011, 17012, 17013, 17014, 17015, 17016, 17017, 17018, 17019},
        {17022, 17023, 17024, 17025, 17027, 17028, 17029, 17030},
        {17033, 17034, 17035, 17036, 17037, 17038, 17041, 17045, 17046, 17047, 17048},
        {17051, 17052, 17053, 17054, 17055, 17062, 17063, 17064, 17065, 17066, 17067, 17068}};
    for (const QList<int> &set : sets) {
        QStringList captions;
        for (int id : set) {
            // The check runs before the append, so a repeated caption is reported at its second
            // id. Two empty texts also count as a repeat.
            EXPECT_FALSE(captions.contains(text(id))) << id;
            captions.append(text(id));
        }
    }
}

TEST_F(LangRes, MenuSeparatorsReadADash) {
    for (int id : {1025, 1028, 1033, 1040, 1042, 1046, 1049, 1056, 1059, 1066})
        EXPECT_EQ(text(id), QStringLiteral("-")) << id;
}

TEST_F(LangRes, NoTextLooksLikeADesignCaption) {
    // A text ending in "#" and digits would be resolved again by a window's localisation.
    for (const quint16 language : lib.languages()) {
        // Blocks 1 to 4096 cover every id from 0 to 65535, because 4096 * 16 = 65536.
        for (int block = 1; block <= 4096; ++block) {
            const auto entries = lib.block(language, block);
            if (!entries)
                continue;
            for (const QString &t : *entries) {
                // Only the part after the last '#' is tested. "Item #3" and "Size # 2.5" both
                // parse as numbers and fail, while a text with no '#' leaves isNumber false.
                const qsizetype hash = t.lastIndexOf(QLatin1Char('#'));
                bool isNumber = false;
                if (hash >= 0)
                    t.mid(hash + 1).trimmed().toDouble(&isNumber);
                EXPECT_FALSE(isNumber) << t.toStdString();
            }
        }
    }
}

} // namespace
