/*
 * Helpers that look up a command's rows and check a parameter row against a compact token. The
 * lookups derive the family from the code (code / 100 is the tab) and scan that family's tables in
 * table order, returning pointers into the tables rather than copies. expectRow parses a token
 * such as "9:125L<0,255>" with one anchored regular expression. It then compares the type, the
 * default's kind and number, the choice block, the editor and the numbering of the given row
 * against what the token spells.
 */
#include "tests/catalog/CatalogTestSupport.h"

#include <QRegularExpression>

using namespace catalog;

// Only the family of the code's tab is scanned, so a code such as 503 searches FamilyOfTab(5)
// alone; the rows come back in the order that table holds them.
std::vector<const ParamRow *> paramsOf(qint32 code) {
    std::vector<const ParamRow *> rows;
    for (const ParamRow &row : FamilyOfTab(code / 100).params) {
        if (row.code == code)
            rows.push_back(&row);
    }
    return rows;
}

// Same scan as paramsOf over the result table; a command with no result rows yields an empty
// vector.
std::vector<const ResultRow *> resultsOf(qint32 code) {
    std::vector<const ResultRow *> rows;
    for (const ResultRow &row : FamilyOfTab(code / 100).results) {
        if (row.code == code)
            rows.push_back(&row);
    }
    return rows;
}

// Reduces the result rows to their caption ids so that a test can compare them in one go with an
// expected list such as {2442, 2443, 2444, 2445}.
std::vector<qint32> resultIdsOf(qint32 code) {
    std::vector<qint32> ids;
    for (const ResultRow *row : resultsOf(code))
        ids.push_back(row->captionId);
    return ids;
}

// Checks every field the token can express, and also requires the row to be unnumbered, since the
// notation has no numbered form.
void expectRow(const ParamRow &row, const QString &token) {
    // Groups: 1 the TypeID digit, 2 the whole default, 3 the work-image offset, 4 and 5 an integer
    // and its "L", 6 a real, 7 the choice count, 8 and 9 the slider bounds, 10 the colour marker.
    // Being static, it is compiled once for all calls.
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d):(-|w(?:\+(\d))?|(-?\d+)(L?)|(-?\d+\.\d+))(?:\[(\d+)\])?(?:<(-?\d+),(\d+)>)?(\{c\})?$)"));
    const QRegularExpressionMatch m = form.match(token);
    // ASSERT leaves expectRow on a malformed token, so no captured() group below is read from a
    // failed match.
    ASSERT_TRUE(m.hasMatch()) << token.toStdString();
    EXPECT_EQ(row.typeId, m.captured(1).toInt());
    const QString value = m.captured(2);
    if (value == QStringLiteral("-")) {
        EXPECT_EQ(row.value.kind, Default::None);
    } else if (value.startsWith(QLatin1Char('w'))) {
        EXPECT_EQ(row.value.kind, Default::WorkImage);
        // For a plain "w", group 3 is empty and toInt() gives 0, so the row must carry offset 0;
        // "w+2" expects 2.
        EXPECT_EQ(row.value.number, m.captured(3).toInt());
    } else if (!m.captured(6).isEmpty()) {
        EXPECT_EQ(row.value.kind, Default::Real);
        EXPECT_DOUBLE_EQ(row.value.number, m.captured(6).toDouble());
    } else {
        // "125L" expects an Int32 default of 125, while "7" expects an Int16 default of 7.
        EXPECT_EQ(row.value.kind, m.captured(5).isEmpty() ? Default::Int16 : Default::Int32);
        EXPECT_EQ(row.value.number, m.captured(4).toInt());
    }
    if (!m.captured(7).isEmpty()) {
        EXPECT_TRUE(row.choices.literal.empty());
        // "[n]" means a localised block right after the caption: caption c with "[4]" expects
        // choices c+1 through c+4 and no literal names.
        EXPECT_EQ(row.choices.first, row.captionId + 1);
        EXPECT_EQ(row.choices.last, row.captionId + m.captured(7).toInt());
    } else {
        EXPECT_FALSE(row.choices.any());
    }
    if (!m.captured(8).isEmpty()) {
        // "<0,255>" expects the slider editor (kind 2) with min 0 and max 255; the slider is
        // tested before "{c}", so a token never expects both.
        EXPECT_EQ(row.editor.kind, 2);
        EXPECT_EQ(row.editor.min, m.captured(8).toInt());
        EXPECT_EQ(row.editor.max, m.captured(9).toInt());
    } else if (!m.captured(10).isEmpty()) {
        EXPECT_EQ(row.editor.kind, 0);
    } else {
        // Kind -1 is what a row without any editor must hold.
        EXPECT_EQ(row.editor.kind, -1);
    }
    EXPECT_EQ(row.numbered, 0);
}
