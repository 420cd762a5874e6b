/*
 * Checks the log writer clsLogMsg and the script recorder clsScriptGen through their public calls.
 * The log tests fix the clock so every stamp reads 14:03:07. They then check line numbering, the
 * cutting of long or carriage-return messages, error lines, the output pane and the shortened
 * array text of Variant2Log. The recorder tests start, pause and stop recording, build statement
 * items from style numbers 0 to 6, join items that share a line with blanks, and turn nested
 * arrays into Array(...) literals.
 */
#include "core/clsLogMsg.h"
#include "core/clsScriptGen.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

class Log : public ::testing::Test {
protected:
    // The clock is replaced before any line is written, so each expected string can be exact.
    // gtest builds a new fixture for each test, so numbering starts again at 1 in every test.
    Log() {
        log.setClock([] { return QTime(14, 3, 7); });
    }
    clsLogMsg log;
};

// Each line reads "[n] hh:mm:ss message" and ends in CR LF. An empty message still takes number 2
// and keeps the blank before the line end.
TEST_F(Log, LinesAreNumberedAndTimeStamped) {
    EXPECT_EQ(log.WriteLogMsg(QStringLiteral("first")), QStringLiteral("[1] 14:03:07 first\r\n"));
    EXPECT_EQ(log.WriteLogMsg(QString()), QStringLiteral("[2] 14:03:07 \r\n"));
}

struct CutCase {
    QString message;
    QString logged;
};

// The first 256 characters are kept whole, and anything longer is cut to 256 followed by "...". A
// carriage return ends the message there and adds "...", even at position 0, while a lone line
// feed is kept as it is.
TEST_F(Log, LongMessagesAndCarriageReturnsAreCut) {
    const QString a256(256, QLatin1Char('a'));
    const CutCase cases[] = {
        {a256, a256},
        {a256 + QLatin1Char('b'), a256 + QStringLiteral("...")},
        {QStringLiteral("abc\r\ndef"), QStringLiteral("abc...")},
        {QStringLiteral("\rstart"), QStringLiteral("...")},
        {QStringLiteral("line\nfeed"), QStringLiteral("line\nfeed")},
        // A carriage return past the 256th character is cut away with the rest.
        {a256 + QStringLiteral("\rx"), a256 + QStringLiteral("...")},
    };
    for (const CutCase &c : cases) {
        const QString line = log.WriteLogMsg(c.message);
        // This strips the "[n] 14:03:07 " prefix. indexOf finds the "07 " of the stamp, which
        // comes before the message, and +3 skips it, so "[3] 14:03:07 abc..." leaves "abc...".
        const QString body = line.mid(line.indexOf(QStringLiteral("07 ")) + 3);
        EXPECT_EQ(body, c.logged + QStringLiteral("\r\n"));
    }
}

// While m_bEnable is false, both writers return an empty string and the counter does not move.
// That is why the next enabled line is [2] rather than [3].
TEST_F(Log, LinesWrittenWhileOffTakeNoNumber) {
    log.WriteLogMsg(QStringLiteral("one"));
    log.m_bEnable = false;
    EXPECT_EQ(log.WriteLogMsg(QStringLiteral("x")), QString());
    EXPECT_EQ(log.WriteErrorLogMsg(AutomationError(5, QStringLiteral("D"))), QString());
    log.m_bEnable = true;
    EXPECT_TRUE(log.WriteLogMsg(QStringLiteral("two")).startsWith(QStringLiteral("[2] ")));
}

struct ErrorCase {
    qint32 number;
    QString description;
    QString message;
};

TEST_F(Log, ErrorLinesShowEightHexDigits) {
    const ErrorCase cases[] = {
        {5, QStringLiteral("D"), QStringLiteral("Failed. (0x00000005: D)")},
        {0, QString(), QStringLiteral("Failed. (0x00000000: )")},
        {-2147467259, QStringLiteral("Unspecified"), QStringLiteral("Failed. (0x80004005: Unspecified)")},
        {0x1B0, QStringLiteral("x"), QStringLiteral("Failed. (0x000001B0: x)")},
        // The cut rules apply, so a description with a carriage return loses the closing bracket.
        {1, QStringLiteral("two\rlines"), QStringLiteral("Failed. (0x00000001: two...")},
    };
    // section(' ', 2) drops the "[n]" and the time and keeps everything from "Failed." on. The
    // number is printed as the eight hex digits of its 32-bit pattern, so -2147467259 shows as
    // 0x80004005 and 0x1B0 is padded to 000001B0.
    for (const ErrorCase &c : cases)
        EXPECT_EQ(log.WriteErrorLogMsg(AutomationError(c.number, c.description)).section(QLatin1Char(' '), 2),
                  c.message + QStringLiteral("\r\n"));
}

// With no argument, WriteErrorLogMsg reports the exception currently being handled. It therefore
// has to be called inside the catch block, where it sees number 9 and its text.
TEST_F(Log, TheErrorBeingHandledIsTheOneLogged) {
    try {
        throw AutomationError(9, QStringLiteral("Subscript out of range"));
    } catch (...) {
        EXPECT_TRUE(log.WriteErrorLogMsg().endsWith(
            QStringLiteral("Failed. (0x00000009: Subscript out of range)\r\n")));
    }
}

TEST_F(Log, ThePaneGetsEachLineAndShowsTheNewest) {
    QPlainTextEdit pane;
    log.WriteLogMsg(QStringLiteral("before the pane"));
    log.OutputTextBox(&pane);
    log.WriteLogMsg(QStringLiteral("a"));
    log.WriteLogMsg(QStringLiteral("b"));
    EXPECT_EQ(pane.toPlainText(), QStringLiteral("[2] 14:03:07 a\n[3] 14:03:07 b\n"));
    // characterCount includes the document's closing paragraph separator, so the count minus 1 is
    // the end of the text. The check shows the cursor is left after the newest line.
    EXPECT_EQ(pane.textCursor().position(), pane.document()->characterCount() - 1);
    // Emptying the pane does not restart the numbering.
    pane.clear();
    EXPECT_TRUE(log.WriteLogMsg(QStringLiteral("c")).startsWith(QStringLiteral("[4] ")));
}

// Builds a Variant holding a VT_I4 array of n elements whose values run from 0 to n-1. It supplies
// the 300-element arrays used by the nested and no-mutation cases.
Variant longs(int n, int lower = 0) {
    VariantArray a(VT_I4, n, lower);
    for (int i = 0; i < n; ++i)
        a.set(i, Variant(qint32(i)));
    return Variant(a);
}

// Of 1000 doubles only indices 0 through 256 are shown. Splitting on commas therefore gives the
// type number plus 257 values, ending at 256.5.
TEST_F(Log, Variant2LogShowsTheFirst257ElementsAndRefusesDeepVariantArrays) {
    QList<Variant> reals;
    for (int i = 0; i < 1000; ++i)
        reals.append(Variant(double(i) + 0.5));
    const QString text = log.Variant2Log(Variant(VariantArray::fromList(VT_R8, reals)));
    EXPECT_TRUE(text.startsWith(QStringLiteral("8197,0.5,1.5,")));
    EXPECT_EQ(text.split(QLatin1Char(',')).size(), 1 + 257);
    EXPECT_TRUE(text.endsWith(QStringLiteral(",256.5")));

    const Variant inner = Variant(VariantArray::fromList(VT_VARIANT, {Variant(qint32(1))}));
    EXPECT_EQ(log.Variant2Log(Variant(VariantArray::fromList(VT_VARIANT, {inner}))),
              QStringLiteral("8204,???"));
    EXPECT_EQ(log.Variant2Log(Variant(VariantArray(VT_I4, {ArrayBound{0, 2}, ArrayBound{0, 2}}))),
              QStringLiteral("8195,???"));

    // A typed array inside is shrunk; one level down only.
    const Variant outer = Variant(VariantArray::fromList(VT_VARIANT, {Variant("x"), longs(300)}));
    // The inner 300-element array is cut to its first 257 values, 0 through 256. So "255,256}"
    // closes it and the value 257 never appears.
    const QString nested = log.Variant2Log(outer);
    EXPECT_TRUE(nested.contains(QStringLiteral("255,256}")));
    EXPECT_FALSE(nested.contains(QStringLiteral("257")));

    // A scalar shows its type number, a comma and its value. An Empty variant shows type 0 alone,
    // with no comma.
    EXPECT_EQ(log.Variant2Log(Variant(qint32(5))), QStringLiteral("3,5"));
    EXPECT_EQ(log.Variant2Log(Variant()), QStringLiteral("0"));
}

// An array without elements has nothing to show, whether it has no bounds yet or the bounds 0 to -1:
// only its type is shown, also when it is an element one level down (then the outer array's type).
TEST_F(Log, Variant2LogOfAnArrayWithoutElementsIsItsTypeAndQuestionMarks) {
    // unallocated gives an array with no bounds at all, so uBound throws. Variant2Log must handle
    // this case without letting the AutomationError escape.
    const VariantArray undimensioned = VariantArray::unallocated(VT_UI1);
    EXPECT_THROW(undimensioned.uBound(), AutomationError);
    struct Case {
        Variant value;
        const char *text;
    };
    const Case cases[] = {
        {Variant(undimensioned), "8209,???"},
        {Variant(VariantArray::fromList(VT_VARIANT, {Variant(undimensioned)})), "8204,???"},
        {Variant::fromBytes(QByteArray()), "8209,???"},
        {Variant(VariantArray(VT_I2, 0)), "8194,???"},
        {Variant(VariantArray(VT_I4, 0)), "8195,???"},
        {Variant(VariantArray(VT_R4, 0)), "8196,???"},
        {Variant(VariantArray(VT_R8, 0)), "8197,???"},
        {Variant(VariantArray(VT_BSTR, 0)), "8200,???"},
        {Variant(VariantArray(VT_BOOL, 0)), "8203,???"},
        {Variant(VariantArray(VT_VARIANT, 0)), "8204,???"},
        {Variant(VariantArray(VT_I4, {ArrayBound{5, 0}})), "8195,???"}, // a lower bound other than 0
        {Variant(VariantArray::fromList(VT_VARIANT, {Variant(qint32(1)), Variant(VariantArray(VT_R8, 0))})),
         "8204,???"},
        {Variant(VariantArray(VT_I4, 1)), "8195,0"}, // one element is shown
    };
    for (const Case &c : cases)
        EXPECT_EQ(log.Variant2Log(c.value), QLatin1String(c.text)) << c.text;
}

// Variant2Log shortens a copy, so the caller's 300-element array still holds 300 after the call.
TEST_F(Log, Variant2LogNeverChangesTheCallersValue) {
    const Variant value = longs(300);
    log.Variant2Log(value);
    EXPECT_EQ(value.array().size(), 300);
}

// --- Script recorder ---------------------------------------------------------------------------------

struct StyleCase {
    qint32 style;
    QString arg;
    QString item;
};

// The style number picks a template for item C, argument arg and result R. 0 assigns; 1 and 2
// index with arg, and 1 without arg drops the parentheses. 3 and 6 put arg after the item, but
// only 3 keeps the blank when arg is empty. 4 and 5 wrap the item in Dat.ToVar.
TEST(ScriptGen, ItemStylesBuildTheirTexts) {
    const StyleCase cases[] = {
        {0, QStringLiteral("Array(1)"), QStringLiteral("C = Array(1)")},
        {1, QStringLiteral("1"), QStringLiteral("R = C(1)")},
        {1, QString(), QStringLiteral("R = C")},
        {2, QStringLiteral("\"ipr\""), QStringLiteral("R = C(\"ipr\")")},
        {3, QString(), QStringLiteral("C ")},
        {3, QStringLiteral("\"x\""), QStringLiteral("C \"x\"")},
        {4, QString(), QStringLiteral("R = Dat.ToVar(C)")},
        {5, QStringLiteral("2"), QStringLiteral("R = Dat.ToVar(C(2))")},
        {6, QString(), QStringLiteral("C")},
        {6, QStringLiteral("A"), QStringLiteral("C A")},
    };
    for (const StyleCase &c : cases) {
        // A fresh generator for each case means ScriptText holds only that one item between the
        // Sub Main header and End Sub.
        clsScriptGen gen;
        gen.RecStart();
        // The final true closes the line, so the item gets its tab indent and trailing CR LF.
        ASSERT_TRUE(gen.WriteScript(QStringLiteral("C"), c.style, c.arg, QStringLiteral("R"), true));
        EXPECT_EQ(gen.ScriptText(),
                  QStringLiteral("Sub Main\r\n\r\n\t") + c.item + QStringLiteral("\r\nEnd Sub\r\n"));
    }
}

// WriteScript returns false for any style outside 0 to 6. It also returns false whenever recording
// is paused or stopped; RecMode reports 2 when paused and 0 when stopped.
TEST(ScriptGen, RefusesStylesOutOfRangeAndWritesOnlyWhileRecording) {
    clsScriptGen gen;
    EXPECT_FALSE(gen.WriteScript(QStringLiteral("C"), 0, QString(), QString(), true)); // stopped
    gen.RecStart();
    EXPECT_FALSE(gen.WriteScript(QStringLiteral("C"), 7, QString(), QString(), true));
    EXPECT_FALSE(gen.WriteScript(QStringLiteral("C"), -1, QString(), QString(), true));
    EXPECT_TRUE(gen.WriteScript(QStringLiteral("a"), 6, QString(), QString(), true));
    gen.RecPause();
    EXPECT_EQ(gen.RecMode(), 2);
    EXPECT_FALSE(gen.WriteScript(QStringLiteral("b"), 6, QString(), QString(), true));
    gen.RecStart(); // resuming keeps the body
    EXPECT_TRUE(gen.WriteScript(QStringLiteral("c"), 6, QString(), QString(), true));
    EXPECT_EQ(gen.ScriptText(), QStringLiteral("Sub Main\r\n\r\n\ta\r\n\tc\r\nEnd Sub\r\n"));
    // Stopping leaves the recorded text readable. Only a RecStart issued from the stopped state
    // resets the body.
    gen.RecStop();
    EXPECT_EQ(gen.RecMode(), 0);
    EXPECT_EQ(gen.ScriptText(), QStringLiteral("Sub Main\r\n\r\n\ta\r\n\tc\r\nEnd Sub\r\n"));
    gen.RecStart(); // from stopped: a new script
    EXPECT_EQ(gen.ScriptText(), QStringLiteral("Sub Main\r\n\r\nEnd Sub\r\n"));
}

// An item written with false leaves the line open, and each later item joins it after one blank.
// Clear empties the text but keeps that open-line state, so the line begins " a" with no tab.
TEST(ScriptGen, ItemsOnOneLineAreJoinedByABlank) {
    clsScriptGen gen;
    gen.RecStart();
    gen.WriteScript(QStringLiteral("If x Then"), 6, QString(), QString(), false);
    gen.Clear(); // in the middle of a line: the next item still continues it
    gen.WriteScript(QStringLiteral("a"), 6, QString(), QString(), false);
    gen.WriteScript(QStringLiteral("b"), 6, QString(), QString(), true);
    EXPECT_EQ(gen.ScriptText(), QStringLiteral("Sub Main\r\n\r\n a b\r\nEnd Sub\r\n"));
}

// Four items written with false, false, false, true form a single statement. Style 6 places the If
// and Else texts as written, and style 2 builds "Set ipr = Ozar.Controllers("ipr")". Only the
// closing true ends the line with CR LF.
TEST(ScriptGen, TheConnectionIsOneStatementOfFourItems) {
    clsScriptGen gen;
    gen.RecStart();
    gen.WriteScript(QStringLiteral("If Ozar.Controllers.IsMember(\"ipr\") Then"), 6, QString(), QString(),
                    false);
    gen.WriteScript(QStringLiteral("Ozar.Controllers"), 2, QStringLiteral("\"ipr\""),
                    QStringLiteral("Set ipr"), false);
    gen.WriteScript(QStringLiteral("Else"), 6, QString(), QString(), false);
    gen.WriteScript(
        QStringLiteral("Ozar.AddController"), 2,
        QStringLiteral("\"ipr\", \"ozarProv.Torvane.Vexa\", \"\", \"OCREnabled=True, QREnabled=True\""),
        QStringLiteral("Set ipr"), true);
    EXPECT_EQ(gen.ScriptText(),
              QStringLiteral("Sub Main\r\n\r\n\tIf Ozar.Controllers.IsMember(\"ipr\") Then Set ipr = "
                             "Ozar.Controllers(\"ipr\") "
                             "Else Set ipr = Ozar.AddController(\"ipr\", \"ozarProv.Torvane.Vexa\", \"\", "
                             "\"OCREnabled=True, QREnabled=True\")\r\nEnd Sub\r\n"));
}

// Variant2Script separates elements with " ,", quotes texts, writes booleans as True and nests
// arrays recursively. For the 2x2 grid the first index varies fastest: (0,0),(1,0),(0,1),(1,1)
// gives 0,1,2,0. A non-array value or a Null element throws AutomationError.
TEST(ScriptGen, ArrayLiterals) {
    clsScriptGen gen;
    auto arr = [](const QList<Variant> &v) { return Variant(VariantArray::fromList(VT_VARIANT, v)); };
    EXPECT_EQ(gen.Variant2Script(
                  arr({Variant(qint32(1)), Variant("a"), arr({Variant(qint32(2)), Variant(qint32(3))})})),
              QStringLiteral("Array(1 ,\"a\" ,Array(2 ,3))"));
    EXPECT_EQ(gen.Variant2Script(arr({})), QStringLiteral("Array()"));
    EXPECT_EQ(gen.Variant2Script(arr({Variant(QString()), Variant(qint32(5))})),
              QStringLiteral("Array(\"\" ,5)"));
    EXPECT_EQ(gen.Variant2Script(arr({Variant(2.5), Variant(true)})), QStringLiteral("Array(2.5 ,True)"));
    // An Empty element (a histogram before CalcHistEx ran, an unset text) is written so it replays.
    EXPECT_EQ(gen.Variant2Script(arr({Variant(), Variant(qint32(255))})),
              QStringLiteral("Array(Empty ,255)"));
    EXPECT_EQ(gen.Variant2Script(arr({arr({Variant()})})), QStringLiteral("Array(Array(Empty))"));
    // A quote inside a text is doubled, so the recorded script still replays.
    EXPECT_EQ(gen.Variant2Script(arr({Variant("say \"hi\"")})), QStringLiteral("Array(\"say \"\"hi\"\"\")"));
    VariantArray grid(VT_I4, {ArrayBound{0, 2}, ArrayBound{0, 2}});
    grid.put({1, 0}, Variant(qint32(1)));
    grid.put({0, 1}, Variant(qint32(2)));
    EXPECT_EQ(gen.Variant2Script(Variant(grid)), QStringLiteral("Array(0 ,1 ,2 ,0)"));
    EXPECT_THROW(gen.Variant2Script(Variant(qint32(1))), AutomationError);
    EXPECT_THROW(gen.Variant2Script(arr({Variant::null()})), AutomationError);
}

// WriteScript does not escape its item text, so quotes that are already doubled stay as written.
// StringLiteral is the helper that wraps a text in quotes and doubles each quote inside it.
TEST(ScriptGen, WriteScriptKeepsItsTextsAsTheyAre) {
    clsScriptGen gen;
    gen.RecStart();
    gen.WriteScript(QStringLiteral("x = \"a\"\"b\""), 6, QString(), QString(), true);
    EXPECT_TRUE(gen.ScriptText().contains(QStringLiteral("\tx = \"a\"\"b\"\r\n")));
    EXPECT_EQ(clsScriptGen::StringLiteral(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

} // namespace
