// The catalogue tables against the rules every family follows, read with the shipped English texts.
#include "catalog/CatalogData.h"
#include "tests/catalog/CatalogTestSupport.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace catalog;

namespace {

// The fixture inherits CatalogTexts, so every test here runs with the English string table already
// loaded by its SetUp.
class CatalogData : public CatalogTexts {};

// Within each family the codes must start at tab × 100 and rise by one with no gaps; tab 5, for
// example, must read 500, 501, 502 and so on.
TEST_F(CatalogData, CodesRunFromTheTabsHundredWithoutGaps) {
    for (const Family &f : Families()) {
        SCOPED_TRACE(f.caption);
        QSet<QString> names;
        // The postfix increment moves the expectation on after each comparison, so one wrong code
        // shows up on that command and the ones that follow it.
        int expected = f.tab * 100;
        for (const CommandEntry &c : f.commands) {
            EXPECT_EQ(c.code, expected++);
            // The name set is rebuilt for each family, so names are checked for uniqueness only
            // within a family.
            EXPECT_FALSE(names.contains(QString::fromLatin1(c.name))) << c.name;
            names.insert(QString::fromLatin1(c.name));
            // The lookup must return the address of this very table entry, not just an equal
            // entry.
            EXPECT_EQ(FindCommand(c.code), &c);
        }
    }
}

TEST_F(CatalogData, RowsBelongToTheirFamilysCommandsAndKeepTogether) {
    for (const Family &f : Families()) {
        SCOPED_TRACE(f.caption);
        // A generic lambda lets the same contiguity check run over parameter rows and result rows,
        // which are different row types.
        auto check = [&](auto rows) {
            // Zero stands for "no run yet"; the first change of code therefore puts 0 into done.
            qint32 previous = 0;
            QSet<qint32> done;
            for (const auto &row : rows) {
                // Inside the lambda, ASSERT returns only from the lambda, so the first unknown
                // code stops that one row set and nothing more.
                ASSERT_NE(FindCommand(row.code), nullptr) << row.code;
                EXPECT_EQ(row.code / 100, f.tab) << row.code;
                if (row.code != previous) {
                    EXPECT_FALSE(done.contains(row.code)) << "rows of " << row.code << " are split";
                    // The run that just closed is recorded, not the new one, so the current run is
                    // never flagged against itself. For rows 600, 600, 601, 600, done holds 600
                    // when the last row arrives, and the split is reported.
                    done.insert(previous);
                    previous = row.code;
                }
            }
        };
        check(f.params);
        check(f.results);
    }
}

// Parameter rows keep their TypeID in 1..9 without 5 or 8; TypeID 7 goes with a choice list and
// TypeID 9 with an editor, each in both directions.
TEST_F(CatalogData, ChoiceAndEditorRowsCarryWhatTheirKindNeeds) {
    for (const Family &f : Families()) {
        for (const ParamRow &row : f.params) {
            SCOPED_TRACE(std::to_string(row.code) + " caption " + std::to_string(row.captionId));
            EXPECT_GE(row.typeId, 1);
            EXPECT_LE(row.typeId, 9);
            EXPECT_NE(row.typeId, 5); // the catalogue has no hexadecimal rows
            EXPECT_NE(row.typeId, 8); // nor editable lists
            EXPECT_EQ(row.typeId == 7, row.choices.any());
            // An editor kind of -1 means no editor, so any kind from 0 upward must coincide with
            // TypeID 9.
            EXPECT_EQ(row.typeId == 9, row.editor.kind >= 0);
            // Localised choices follow their caption without gaps.
            if (row.typeId == 7 && row.choices.literal.empty()) {
                // For example, Text's font row has caption 2407 and must have its choices start at
                // 2408.
                EXPECT_EQ(row.choices.first, row.captionId + 1);
            }
            if (row.editor.kind == 2) {
                // Only slider editors (kind 2) carry a range, and that range must not be empty or
                // reversed.
                EXPECT_LT(row.editor.min, row.editor.max);
            }
        }
    }
}

TEST_F(CatalogData, EveryTextExistsAndCaptionsDifferWithinARowSet) {
    for (const Family &f : Families()) {
        // A family caption has the "Name#id" form, for instance "Draw#2013", and must resolve to
        // some non-empty text.
        EXPECT_FALSE(ResolveCaption(QString::fromLatin1(f.caption)).isEmpty()) << f.caption;
        for (const CommandEntry &c : f.commands) {
            SCOPED_TRACE(c.name);
            // Every command's help text sits at id 3000 + code, so command 500 reads id 3500.
            EXPECT_FALSE(ResStr(Variant(qint32(3000 + c.code))).isEmpty()) << "help text " << 3000 + c.code;
            QSet<QString> params;
            for (const ParamRow &row : f.params) {
                if (row.code != c.code)
                    continue;
                const QString caption =
                    row.numbered ? ResStrFormat(Variant(row.captionId), {Variant(qint32(row.numbered))})
                                 : ResStr(Variant(row.captionId));
                EXPECT_FALSE(caption.isEmpty()) << "caption " << row.captionId;
                // Captions are compared in lower case, so two captions that differ only by case
                // count as a repeat.
                EXPECT_FALSE(params.contains(caption.toLower())) << "caption " << row.captionId << " repeats";
                params.insert(caption.toLower());
                // Walks every id of the row's choice block and requires each one to have a text.
                for (qint32 id = row.choices.first; id <= row.choices.last; ++id)
                    EXPECT_FALSE(ResStr(Variant(id)).isEmpty()) << "choice " << id;
                if (row.value.kind == Default::TextId) {
                    // A TextId default stores a string id in its number, so that id must resolve
                    // as well.
                    EXPECT_FALSE(ResStr(Variant(qint32(row.value.number))).isEmpty());
                }
            }
            // Result captions get a set of their own, so a result may share its caption text with
            // a parameter of the same command.
            QSet<QString> results;
            for (const ResultRow &row : f.results) {
                if (row.code != c.code)
                    continue;
                const QString caption = ResStr(Variant(row.captionId));
                EXPECT_FALSE(caption.isEmpty()) << "result caption " << row.captionId;
                EXPECT_FALSE(results.contains(caption.toLower()))
                    << "result caption " << row.captionId << " repeats";
                results.insert(caption.toLower());
            }
        }
    }
}

} // namespace
