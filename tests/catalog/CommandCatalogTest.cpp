// The records a window builds from the tables, with the shipped English texts.
#include "catalog/CommandCatalog.h"
#include "platform/AutomationError.h"
#include "tests/catalog/CatalogTestSupport.h"

#include <gtest/gtest.h>

using namespace catalog;

namespace {

constexpr qint32 kWorkImage = 101;

// Each test loads the texts first and then builds a fresh catalogue into commands. That order
// matters because the records copy their texts at build time, as the help and caption comparisons
// below show.
class CommandCatalog : public CatalogTexts {
protected:
    void SetUp() override {
        // The base SetUp loads the locale; skipping it would build the records against an empty
        // string table.
        CatalogTexts::SetUp();
        BuildCommandCatalog(commands, kWorkImage);
    }
    // A missing collection yields an empty list, so it compares equal to the expected captions of
    // a command that has no rows.
    static QStringList captions(const std::shared_ptr<clsPropertyGridItems> &items) {
        QStringList out;
        if (items) {
            for (const auto &item : items->NewEnum())
                out.append(item->Caption());
        }
        return out;
    }
    CommandCollection commands;
};

TEST_F(CommandCatalog, EveryCommandGetsItsRecordInTabOrder) {
    // The build creates 158 records, and their keys must be the codes as decimal strings in the
    // order Families() lists them.
    ASSERT_EQ(commands.Count(), 158);
    QStringList keys;
    for (const Family &f : Families()) {
        for (const CommandEntry &c : f.commands)
            keys.append(QString::number(c.code));
    }
    EXPECT_EQ(commands.Keys(), keys);
    // The records no list offers are there all the same.
    for (qint32 code : {905, 1000, 1001, 1002, 1003, 1004, 1005, 1123, 1214, 1308, 1309})
        EXPECT_TRUE(commands.Contains(code)) << code;
}

// Each record must carry its help text (3000 + code) and its parameter and result captions in
// table order, with numbered captions formatted the same way as in the table test.
TEST_F(CommandCatalog, RecordsHoldTheirTablesRowsWithTheirTexts) {
    for (const Family &f : Families()) {
        for (const CommandEntry &c : f.commands) {
            SCOPED_TRACE(c.name);
            const auto record = commands.Item(c.code);
            EXPECT_EQ(record->CmdHlp, ResStr(Variant(qint32(3000 + c.code))));
            QStringList params, results;
            for (const ParamRow &row : f.params) {
                if (row.code == c.code)
                    params.append(row.numbered
                                      ? ResStrFormat(Variant(row.captionId), {Variant(qint32(row.numbered))})
                                      : ResStr(Variant(row.captionId)));
            }
            for (const ResultRow &row : f.results) {
                if (row.code == c.code)
                    results.append(ResStr(Variant(row.captionId)));
            }
            EXPECT_EQ(captions(record->Params), params);
            EXPECT_EQ(captions(record->Returns), results);
            // A command without rows has no collection at all.
            EXPECT_EQ(record->Params == nullptr, params.isEmpty());
            EXPECT_EQ(record->Returns == nullptr, results.isEmpty());
            if (record->Returns) {
                for (const auto &item : record->Returns->NewEnum())
                    EXPECT_EQ(item->TypeID(), 1) << item->Caption().toStdString();
            }
        }
    }
}

// Row indices here are zero-based positions into the record's Params; each case gives the Variant
// type and the numeric value that the default must have after the build.
TEST_F(CommandCatalog, DefaultsTakeTheirTypesAndTheWorkImage) {
    const struct {
        qint32 code;
        qint32 row;
        int vt;
        double value;
    } cases[] = {
        {103, 0, VT_I4, kWorkImage}, // work image
        {103, 3, VT_I4, 0},          // 32-bit colour on a custom row
        {106, 2, VT_I2, 0},          // a choice keeps its 16-bit position
        {108, 0, VT_R8, 0},          // a real row makes the default real
        {100, 0, VT_I4, 0},          // a whole-number row holds 32 bits
        {501, 4, VT_I4, 45},         // the slider's start
    };
    for (const auto &c : cases) {
        const Variant v = commands.Item(c.code)->Params->Item(Variant(c.row))->Value();
        EXPECT_EQ(v.vt(), c.vt) << c.code << " row " << c.row;
        EXPECT_EQ(v.toR8(), c.value) << c.code << " row " << c.row;
    }
    // A second window with another work image gets its own defaults.
    CommandCollection other;
    BuildCommandCatalog(other, 301);
    EXPECT_EQ(other.Item(103)->Params->Item(Variant(qint32(0)))->Value().toI4(), 301);
    EXPECT_EQ(commands.Item(103)->Params->Item(Variant(qint32(0)))->Value().toI4(), kWorkImage);
}

// A growable list ends its parameters with a single numbered row at firstListRow: its caption is
// formatted with 1, its TypeID is 9, its value is empty, and its first content item holds the
// list's kind.
TEST_F(CommandCatalog, GrowableListsEndInOneEmptyNumberedRow) {
    for (qint32 code : {1003, 1004, 1112, 1123, 1212, 1213}) {
        const GrowableList *list = FindGrowableList(code);
        ASSERT_NE(list, nullptr) << code;
        const auto rows = commands.Item(code)->Params;
        // Count equals firstListRow + 1, so the numbered row is the last row and only one such row
        // exists.
        ASSERT_EQ(rows->Count(), list->firstListRow + 1) << code;
        const auto last = rows->Item(Variant(qint32(list->firstListRow)));
        EXPECT_EQ(last->Caption(), ResStrFormat(Variant(list->captionId), {Variant(qint32(1))})) << code;
        EXPECT_EQ(last->TypeID(), 9) << code;
        EXPECT_TRUE(last->Value().isEmpty()) << code;
        EXPECT_EQ(last->Contents().array().at(0).toI4(), list->kind) << code;
        // Numbered captions differ by number.
        EXPECT_NE(ResStrFormat(Variant(list->captionId), {Variant(qint32(1))}),
                  ResStrFormat(Variant(list->captionId), {Variant(qint32(2))}))
            << code;
    }
    // Record 1214 exists without being a growable list.
    EXPECT_EQ(FindGrowableList(1214), nullptr);
}

// Row 1 of command 1311 offers the table's literal names without passing them through the string
// table.
TEST_F(CommandCatalog, ExtInvokeOffersTheFixedValueTypeNames) {
    const auto row = commands.Item(1311)->Params->Item(Variant(qint32(1)));
    EXPECT_EQ(row->TypeID(), 7);
    QStringList names;
    for (const Variant &v : row->Contents().array().toList())
        names.append(v.toDisplayText());
    // The list is the table's own, not localised.
    QStringList literal;
    int position = 0;
    for (const ParamRow &r : VideoFamily().params) {
        // position++ == 1 picks out the second parameter row of 1311 in table order, which is the
        // row that the record's row 1 is built from.
        if (r.code == 1311 && position++ == 1) {
            for (const char *name : r.choices.literal)
                literal.append(QString::fromLatin1(name));
        }
    }
    EXPECT_EQ(names, literal);
    ASSERT_EQ(names.size(), 21);
    // The default is a position in the list: 10 selects the eleventh name, which must be "BSTR".
    EXPECT_EQ(row->Value().toI4(), 10);
    EXPECT_EQ(names.value(10), QStringLiteral("BSTR"));
    EXPECT_FALSE(names.contains(QStringLiteral("(Unkown)")));
}

// The collection already holds key "502", so the build throws DuplicateKey when it reaches Line2's
// successor, Rectangle, and stops there.
TEST_F(CommandCatalog, AFailingBuilderStopsTheBuildAndKeepsTheEarlierRecords) {
    CommandCollection partial;
    partial.Add(std::make_shared<clsCommandInfo>(), QStringLiteral("502"));
    try {
        BuildCommandCatalog(partial, kWorkImage);
        // This is reached only if the build returns without throwing.
        FAIL() << "a repeated key must stop the build";
    } catch (const AutomationError &e) {
        EXPECT_EQ(e.number(), ErrNo::DuplicateKey);
    }
    // Families built before Draw and Draw's record 501 stay in the collection; 503 and the
    // Contours family (600) are never added.
    EXPECT_TRUE(partial.Contains(400)) << "the families before Draw are built";
    EXPECT_TRUE(partial.Contains(501)) << "Draw's records before the clash stay";
    EXPECT_FALSE(partial.Contains(503));
    EXPECT_FALSE(partial.Contains(600));
    // The record inserted before the build is left alone: it was default-constructed, so its
    // Params is still null.
    EXPECT_EQ(partial.Item(502)->Params, nullptr) << "the record that was there stays";
}

} // namespace
