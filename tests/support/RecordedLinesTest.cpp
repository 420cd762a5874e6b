#include "tests/support/RecordedLines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string text(const QStringList &problems) {
    return problems.join(QLatin1Char('\n')).toStdString();
}

// `start` followed by `fill` up to `length` characters.
QString padded(const QString &start, qsizetype length, char fill) {
    return start + QString(length - start.size(), QLatin1Char(fill));
}

// --- Log lines ---------------------------------------------------------------------------------------

// Messages the program writes; each must pass as the 12th line written at 14:03:07.
TEST(CheckLogLines, AcceptsEveryMessageShapeTheProgramWrites) {
    const QString messages[] = {
        QStringLiteral("Succeeded."),
        QStringLiteral("Unknown Type"),
        // The frame's connection and an image window's opening and closing.
        QStringLiteral(
            R"(AddController("ipr", "ozarProv.Torvane.Vexa", "", "OCREnabled=True, QREnabled=True"))"),
        QStringLiteral(R"(AddFile("img_5", "ID=5"))"),
        QStringLiteral(R"(.Files.Remove("img_5"))"),
        // Execute with an array, a single value, a single String (unquoted in the log) and no parameter.
        QStringLiteral(R"(File("img_5").Execute("SetROI", 8204,{3,10},{3,20},{3,100},{3,50}))"),
        QStringLiteral(R"(File("img_5").Execute("Copy", 12))"),
        QStringLiteral(R"(File("img_5").Execute("PutHelp", abc))"),
        QStringLiteral(R"(File("img_5").Execute("GetROI"))"),
        // A single value's text is the user's: quotes and brackets need not balance in it.
        QStringLiteral(R"(File("img_5").Execute("PutHelp", a (b "c))"),
        QStringLiteral(R"(File("img_5").Execute("PutHelp", ))"),
        QStringLiteral(R"(File("img_5").Execute("Trim", 8204,???))"),
        // The Video commands go to the controller.
        QStringLiteral(R"(Controller.Execute("GetCtrlMode"))"),
        QStringLiteral(R"(Controller.Execute("GetCameraCtrl", 8204,{3,12},{3,3}))"),
        // Loading, saving and clearing a picture.
        QStringLiteral(R"(File("img_5").put_Value(8209,???))"),
        QStringLiteral(R"(File("img_5").get_Value())"),
        QStringLiteral(R"(File("img_5").put_Value(0))"),
        // The triangulation tool.
        QStringLiteral(R"(AddCommand("Triangulation"))"),
        QStringLiteral(R"(Command("Triangulation").put_Parameters(8204,{3,1},{3,2},{5,0.5},{11,False}))"),
        QStringLiteral(R"(Command("Triangulation").Execute(0))"),
        QStringLiteral(R"(Command("Triangulation").get_Result())"),
        QStringLiteral(R"(.Commands.Clear())"),
        // Error lines: eight upper-case hex digits, any description, an empty one too.
        QStringLiteral("Failed. (0x00000005: Invalid procedure call or argument)"),
        QStringLiteral("Failed. (0x80004005: Unspecified error)"),
        QStringLiteral("Failed. (0x000001B0: x)"),
        QStringLiteral("Failed. (0x00000000: )"),
        QStringLiteral(R"(Failed. (0x0000000D: Type mismatch: "ab(c" is not a I4 value))"),
    };
    for (const QString &message : messages) {
        SCOPED_TRACE(message.toStdString());
        const QStringList problems = CheckLogLines({QStringLiteral("[12] 14:03:07 ") + message});
        EXPECT_TRUE(problems.isEmpty()) << text(problems);
    }
}

// The log cuts a longer message to 256 characters and "...", and a message before its first carriage
// return, so a cut call is only read up to the cut.
TEST(CheckLogLines, AcceptsTheCutsTheLogMakes) {
    const QString exactly256 =
        padded(QStringLiteral(R"(File("img_5").Execute("PutHelp", )"), 255, 'h') + QLatin1Char(')');
    const QString cutInValue = padded(QStringLiteral(R"(File("img_5").Execute("SetROI", 8204,)"), 256, '7');
    const QString cutInName = padded(QStringLiteral(R"(File("img_5").Execute("A)"), 256, 'b');
    const QString cutInArgument = padded(QStringLiteral(R"(AddFile("img_)"), 256, '5');
    ASSERT_EQ(exactly256.size(), 256);
    ASSERT_EQ(cutInValue.size(), 256);
    ASSERT_EQ(cutInName.size(), 256);
    ASSERT_EQ(cutInArgument.size(), 256);
    const QString messages[] = {
        exactly256,
        cutInValue + QStringLiteral("..."),
        // The cut at 256 falls wherever the 256th character is, also inside a name.
        cutInName + QStringLiteral("..."),
        cutInArgument + QStringLiteral("..."),
        // Before a carriage return in a single value's text, in a logged value, in an error's description.
        QStringLiteral(R"(File("img_5").Execute("PutHelp", first line...)"),
        QStringLiteral(R"(File("img_5").Execute("PutHelp", ...)"),
        QStringLiteral(R"(Command("Triangulation").put_Parameters(8204,{8,a...)"),
        QStringLiteral("Failed. (0x00000001: two..."),
    };
    for (const QString &message : messages) {
        SCOPED_TRACE(message.toStdString());
        const QStringList problems = CheckLogLines({QStringLiteral("[3] 09:15:00 ") + message});
        EXPECT_TRUE(problems.isEmpty()) << text(problems);
    }
}

// A session as the pane holds it: numbers run on by one, the time may pass midnight.
TEST(CheckLogLines, AcceptsASessionWithConsecutiveNumbers) {
    const QStringList lines = {
        QStringLiteral(
            R"([1] 23:59:58 AddController("ipr", "ozarProv.Torvane.Vexa", "", "OCREnabled=True, QREnabled=True"))"),
        QStringLiteral("[2] 23:59:59 Succeeded."),
        QStringLiteral(R"([3] 00:00:00 AddFile("img_5", "ID=5"))"),
        QStringLiteral("[4] 00:00:00 Succeeded."),
        QStringLiteral(R"([5] 00:00:01 File("img_5").Execute("GetROI"))"),
        QStringLiteral("[6] 00:00:01 Failed. (0x80004005: Unspecified error)"),
        QStringLiteral(R"([7] 00:00:02 .Files.Remove("img_5"))"),
        QStringLiteral("[8] 00:00:02 Succeeded."),
        QStringLiteral("[9] 00:00:02 Succeeded."),
        QStringLiteral("[10] 00:00:02 Succeeded."),
    };
    const QStringList problems = CheckLogLines(lines);
    EXPECT_TRUE(problems.isEmpty()) << text(problems);
    // After the pane was emptied the numbers go on from the last line written, not from 1.
    EXPECT_TRUE(CheckLogLines({QStringLiteral("[4711] 12:00:00 Succeeded.")}).isEmpty());
}

struct BadLog {
    const char *fault;
    QStringList lines;
    int badLine;
    const char *why; // a fragment of the problem text
};

// Each bad line must be caught, named by its position and for the fault it shows.
TEST(CheckLogLines, CatchesEachFault) {
    const QString ok = QStringLiteral("[1] 14:03:07 Succeeded.");
    const QString tooLong =
        padded(QStringLiteral(R"(File("img_5").Execute("PutHelp", )"), 256, 'h') + QLatin1Char(')');
    const QString cutAt255 = padded(QStringLiteral(R"(File("img_5").Execute("A)"), 255, 'b');
    const QString cutAt257 = padded(QStringLiteral(R"(File("img_5").Execute("PutHelp", )"), 257, 'h');
    ASSERT_EQ(tooLong.size(), 257);
    ASSERT_EQ(cutAt255.size(), 255);
    ASSERT_EQ(cutAt257.size(), 257);
    const QString at = QStringLiteral("[1] 14:03:07 ");
    const BadLog cases[] = {
        {"a number skipped", {ok, QStringLiteral("[3] 14:03:07 Succeeded.")}, 2, "does not follow 1"},
        {"a number repeated", {ok, ok}, 2, "does not follow 1"},
        {"the first number 0", {QStringLiteral("[0] 14:03:07 Succeeded.")}, 1, "is 0"},
        {"a leading zero", {QStringLiteral("[01] 14:03:07 Succeeded.")}, 1, "leading zero"},
        {"no number", {QStringLiteral("14:03:07 Succeeded.")}, 1, "no line number"},
        {"hour 24", {QStringLiteral("[1] 24:00:00 Succeeded.")}, 1, "time"},
        {"minute 60", {QStringLiteral("[1] 12:60:00 Succeeded.")}, 1, "time"},
        {"second 60", {QStringLiteral("[1] 12:00:60 Succeeded.")}, 1, "time"},
        {"a one-digit hour", {QStringLiteral("[1] 9:15:00 Succeeded.")}, 1, "time"},
        {"two blanks after ']'", {QStringLiteral("[1]  14:03:07 Succeeded.")}, 1, "time"},
        {"no blank after ']'", {QStringLiteral("[1]14:03:07 Succeeded.")}, 1, "blank after ']'"},
        {"two blanks after the time", {QStringLiteral("[1] 14:03:07  Succeeded.")}, 1, "more than one blank"},
        {"an empty message", {at}, 1, "empty"},
        {"lower-case hex", {at + QStringLiteral("Failed. (0x8000400a: Unspecified error)")}, 1, "lower-case"},
        {"7 hex digits", {at + QStringLiteral("Failed. (0x0000005: D)")}, 1, "7 hex digits"},
        {"9 hex digits", {at + QStringLiteral("Failed. (0x000000005: D)")}, 1, "9 hex digits"},
        {"no 0x", {at + QStringLiteral("Failed. (00000005: D)")}, 1, "\"Failed. (0x\""},
        {"an error line without its ')'", {at + QStringLiteral("Failed. (0x00000005: D")}, 1, "end with ')'"},
        {"a message of 257 characters without the cut", {at + tooLong}, 1, "257 characters"},
        {"a cut of 255 where no carriage return can stand",
         {at + cutAt255 + QStringLiteral("...")},
         1,
         "neither the cut at 256"},
        {"a cut of 257", {at + cutAt257 + QStringLiteral("...")}, 1, "257 characters before"},
        {"'...' after a fixed text", {at + QStringLiteral("Succeeded....")}, 1, "neither the cut at 256"},
        {"a carriage return kept", {at + QStringLiteral("Succeeded.\r")}, 1, "CR or LF"},
        {"a line feed kept", {at + QStringLiteral("abc\ndef")}, 1, "CR or LF"},
        {"an unbalanced quote",
         {at + QStringLiteral(R"(AddFile("img_5, "ID=5"))")},
         1,
         "expected ', ' or ')'"},
        {"an unclosed quote", {at + QStringLiteral(R"(.Files.Remove("img_5))")}, 1, "not closed"},
        {"an unclosed call", {at + QStringLiteral(R"(File("img_5").get_Value()")}, 1, "closing parenthesis"},
        {"a command name that is no identifier",
         {at + QStringLiteral(R"(File("img_5").Execute("Set ROI"))")},
         1,
         "quoted identifier"},
        {"a logged value without its type number",
         {at + QStringLiteral(R"(File("img_5").put_Value(abc))")},
         1,
         "type number"},
        {"text after the call",
         {at + QStringLiteral(R"(AddFile("img_5", "ID=5") again)")},
         1,
         "not a known message"},
        {"an unknown text", {at + QStringLiteral("Hello world")}, 1, "not a known message"},
        {"a call without parentheses", {at + QStringLiteral("File.Name")}, 1, "no call with parentheses"},
    };
    for (const BadLog &c : cases) {
        SCOPED_TRACE(c.fault);
        const QStringList problems = CheckLogLines(c.lines);
        ASSERT_EQ(problems.size(), 1) << text(problems);
        EXPECT_TRUE(problems[0].startsWith(QStringLiteral("line %1 ").arg(c.badLine))) << text(problems);
        EXPECT_TRUE(problems[0].contains(QLatin1String(c.why))) << text(problems);
    }
}

// One problem per bad line, and a bad number does not make the lines after it fail as well.
TEST(CheckLogLines, NamesEveryBadLineAndOnlyThose) {
    const QStringList problems = CheckLogLines({
        QStringLiteral("[7] 10:00:00 Succeeded."),
        QStringLiteral("[8] 10:00:61 Succeeded."),
        QStringLiteral("[10] 10:00:02 Succeeded."),
        QStringLiteral("[11] 10:00:03 Failed. (0xABCDEF: x)"),
        QStringLiteral("[12] 10:00:04 Succeeded."),
        QStringLiteral("[x] 10:00:05 Succeeded."),
        QStringLiteral("[14] 10:00:06 Succeeded."),
    });
    ASSERT_EQ(problems.size(), 4) << text(problems);
    EXPECT_TRUE(problems[0].startsWith(QLatin1String("line 2 "))) << text(problems);
    EXPECT_TRUE(problems[1].startsWith(QLatin1String("line 3 "))) << text(problems);
    EXPECT_TRUE(problems[1].contains(QLatin1String("10 does not follow 8"))) << text(problems);
    EXPECT_TRUE(problems[2].startsWith(QLatin1String("line 4 "))) << text(problems);
    EXPECT_TRUE(problems[3].startsWith(QLatin1String("line 6 "))) << text(problems);
}

// --- Script ------------------------------------------------------------------------------------------

QString framed(const QString &body) {
    return QStringLiteral("Sub Main\r\n\r\n") + body + QStringLiteral("End Sub\r\n");
}

// Statement lines the program records (without their tab and CR LF); each must pass alone.
TEST(CheckScriptText, AcceptsEveryStatementTheProgramRecords) {
    const QString lines[] = {
        // The frame's connection: one blank after its "Else".
        QStringLiteral(
            R"(If Ozar.Controllers.IsMember("ipr") Then Set ipr = Ozar.Controllers("ipr") Else Set ipr = )"
            R"(Ozar.AddController("ipr", "ozarProv.Torvane.Vexa", "", "OCREnabled=True, QREnabled=True"))"),
        // An image window's opening: "Else " and the separator make two blanks.
        QStringLiteral(
            R"(If ipr.Files.IsMember("img_5") Then Set img_5 = ipr.Files("img_5") Else  Set img_5 = )"
            R"(ipr.AddFile("img_5", "ID=5"))"),
        QStringLiteral(R"(ipr.Files.Remove "img_5")"),
        // Execute with an array, a single value, a single String and no parameter.
        QStringLiteral("x = Dat.ToVar(img_5.SetROI(Array(10 ,20 ,100 ,50)))"),
        QStringLiteral("x = Dat.ToVar(img_5.Copy(12))"),
        QStringLiteral(R"(x = Dat.ToVar(img_5.PutHelp("abc")))"),
        QStringLiteral("x = Dat.ToVar(img_5.GetROI)"),
        // The Video commands.
        QStringLiteral("x = ipr.GetCtrlMode(12)"),
        QStringLiteral("x = ipr.GetCameraCtrl(Array(12 ,3))"),
        QStringLiteral("ipr.SetCtrlMode Array(12 ,1)"),
        QStringLiteral(R"(ipr.ExtInvoke Array(12 ,"Gain" ,42))"),
        // Literals: inner quotes doubled, nesting, empty arrays and strings, Empty, reals, Booleans.
        QStringLiteral(R"(x = Dat.ToVar(img_5.PutHelp("say ""hi""")))"),
        QStringLiteral(R"(x = Dat.ToVar(img_5.PutHelp("""")))"),
        QStringLiteral(R"(x = Dat.ToVar(img_5.Foo(Array(1 ,"a" ,Array(2 ,3)))))"),
        QStringLiteral(R"(x = Dat.ToVar(img_5.Foo(Array("" ,5))))"),
        QStringLiteral("x = Dat.ToVar(img_5.Foo(Array()))"),
        QStringLiteral("x = Dat.ToVar(img_5.Foo(Array(Array(Array(Array())) ,Array())))"),
        QStringLiteral("x = Dat.ToVar(img_5.Foo(Array(Empty ,255)))"),
        QStringLiteral("x = Dat.ToVar(img_5.Foo(Array(-1.5 ,2.5E-07 ,1E+20 ,0)))"),
        QStringLiteral("x = Dat.ToVar(img_5.Foo(Array(True ,False ,Null)))"),
        QStringLiteral(R"(x = Dat.ToVar(img_5.PutHelp("a, b (c) ,d")))"),
        // The robot connection, its variables and its removal.
        QStringLiteral(
            R"(If Ozar.Controllers.IsMember("rc") Then Set rc = Ozar.Controllers("rc") Else Set rc = )"
            R"(Ozar.AddController("rc", "ozarProv.Torvane.ZT8", "", "Server=192.168.0.1"))"),
        QStringLiteral(
            R"(If rc.Variables.IsMember("I[*]") Then Set var_I = rc.Variables("I[*]") Else  Set var_I = )"
            R"(rc.AddVariable("I[*]"))"),
        QStringLiteral(R"(Ozar.Controllers.Remove "rc")"),
        // Sending results to the robot.
        QStringLiteral("var_I.ID = 11"),
        QStringLiteral("var_I.Value = x(0)"),
        QStringLiteral("var_I.Value = x"),
        QStringLiteral("var_T.Value = Dat.ToVar(x(0))"),
        // The triangulation tool; a call statement without an argument keeps its blank.
        QStringLiteral(
            R"(If ipr.Commands.IsMember("Triangulation") Then Set tri = ipr.Commands("Triangulation") )"
            R"(Else  Set tri = ipr.AddCommand("Triangulation"))"),
        QStringLiteral("tri.Parameters = Array(1 ,2 ,0 ,0 ,0 ,0 ,0 ,0 ,0 ,0)"),
        QStringLiteral("tri.Execute 0"),
        QStringLiteral("x = tri.Result"),
        QStringLiteral("ipr.Commands.Clear "),
    };
    for (const QString &line : lines) {
        SCOPED_TRACE(line.toStdString());
        const QStringList problems =
            CheckScriptText(framed(QLatin1Char('\t') + line + QStringLiteral("\r\n")));
        EXPECT_TRUE(problems.isEmpty()) << text(problems);
    }
}

TEST(CheckScriptText, AcceptsAnEmptyScriptAndOneOfSeveralLines) {
    EXPECT_TRUE(CheckScriptText(QStringLiteral("Sub Main\r\n\r\nEnd Sub\r\n")).isEmpty());
    const QStringList problems = CheckScriptText(framed(QStringLiteral(
        "\tIf ipr.Files.IsMember(\"img_5\") Then Set img_5 = ipr.Files(\"img_5\") Else  Set img_5 = "
        "ipr.AddFile(\"img_5\", \"ID=5\")\r\n"
        "\tx = Dat.ToVar(img_5.GetROI)\r\n"
        "\tipr.Commands.Clear \r\n"
        "\tipr.Files.Remove \"img_5\"\r\n")));
    EXPECT_TRUE(problems.isEmpty()) << text(problems);
}

struct BadItem {
    QString line; // without its tab and CR LF
    const char *why;
};

// Each malformed item must be caught on its own line.
TEST(CheckScriptText, CatchesEachMalformedItem) {
    const BadItem cases[] = {
        // The old writing of an Empty element.
        {QStringLiteral("ipr.SetCtrlMode Array( ,255)"), "blank where a value"},
        {QStringLiteral("ipr.SetCtrlMode Array(1,2)"), "without the blank"},
        {QStringLiteral("ipr.SetCtrlMode Array(1 , 2)"), "blank where a value"},
        {QStringLiteral("ipr.SetCtrlMode Array(1 ,)"), "no value"},
        {QStringLiteral("ipr.SetCtrlMode Array(1 ,2"), "array is not closed"},
        {QStringLiteral(R"(x = Dat.ToVar(img_5.PutHelp("say "hi"")))"), "lone double quote"},
        {QStringLiteral(R"(x = Dat.ToVar(img_5.PutHelp("abc)))"), "string is not closed"},
        {QStringLiteral("x = Dat.ToVar(img_5.GetROI"), "not closed"},
        {QStringLiteral("x = Dat.ToVar(img_5.Copy(1, 2))"), "expected ')'"},
        {QStringLiteral("x = Dat.ToVar(img_5.Copy(12abc))"), "not a number"},
        {QStringLiteral("x = Dat.ToVar(img_5.Copy(1.))"), "no digits after"},
        {QStringLiteral("x = Dat.ToVar(img_5.Foo(2024/01/02 03:04:05))"), "not a number"},
        {QStringLiteral("x = Dat.ToVar(img_5.Foo(Nothing))"), "no literal"},
        {QStringLiteral("x = ipr.GetCtrlMode(12) "), "blank at the line's end"},
        {QStringLiteral("x = ipr.GetCtrlMode(12)  x = ipr.GetCtrlMode(13)"), "expected a name"},
        {QStringLiteral(R"(If ipr.Files.IsMember("img_5") Set img_5 = ipr.Files("img_5"))"), "Then"},
        {QStringLiteral(R"(Else   Set img_5 = ipr.Files("img_5"))"), "expected a name"},
        {QStringLiteral(R"(Remove "img_5")"), "no object"},
        {QStringLiteral("x = GetROI"), "no object"},
        {QStringLiteral("var_I.Value = x("), "index"},
        {QStringLiteral("Hello"), "not a known item shape"},
    };
    for (const BadItem &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const QStringList problems =
            CheckScriptText(framed(QLatin1Char('\t') + c.line + QStringLiteral("\r\n")));
        ASSERT_EQ(problems.size(), 1) << text(problems);
        EXPECT_TRUE(problems[0].startsWith(QLatin1String("script line 3"))) << text(problems);
        EXPECT_TRUE(problems[0].contains(QLatin1String(c.why))) << text(problems);
    }
}

struct BadScript {
    const char *fault;
    QString script;
    const char *why;
};

// The frame, the tabs and the CR LF line ends.
TEST(CheckScriptText, CatchesBrokenLinesAndFrame) {
    const BadScript cases[] = {
        {"a line end without CR", framed(QStringLiteral("\tx = ipr.A(1)\n\tipr.B 2\r\n")), "lone LF"},
        {"a line end without LF", framed(QStringLiteral("\tx = ipr.A(1)\r\tipr.B 2\r\n")), "lone CR"},
        {"two lines run together", framed(QStringLiteral("\tx = ipr.A(1)\tipr.B 2\r\n")),
         "tab inside the line"},
        {"the last line without CR LF", framed(QStringLiteral("\tipr.Files.Remove \"img_5\"")), "no CR LF"},
        {"a line without the tab", framed(QStringLiteral("x = ipr.A(1)\r\n")), "does not start with a tab"},
        {"a line starting with a blank", framed(QStringLiteral(" x = ipr.A(1)\r\n")),
         "does not start with a tab"},
        {"an empty statement line", framed(QStringLiteral("\t\r\n")), "no item"},
        {"no head", QStringLiteral("\tx = ipr.A(1)\r\nEnd Sub\r\n"), "does not start with \"Sub Main\""},
        {"a head without its empty line", QStringLiteral("Sub Main\r\nEnd Sub\r\n"),
         "does not start with \"Sub Main\""},
        {"no tail", QStringLiteral("Sub Main\r\n\r\n\tx = ipr.A(1)\r\n"), "does not end with \"End Sub\""},
    };
    for (const BadScript &c : cases) {
        SCOPED_TRACE(c.fault);
        const QStringList problems = CheckScriptText(c.script);
        ASSERT_EQ(problems.size(), 1) << text(problems);
        EXPECT_TRUE(problems[0].contains(QLatin1String(c.why))) << text(problems);
    }
}

// One problem per bad item, on its own line and item; good items between them stay unmentioned.
TEST(CheckScriptText, NamesEveryBadItemAndOnlyThose) {
    const QStringList problems = CheckScriptText(framed(QStringLiteral(
        "\tx = ipr.GetCtrlMode(12)\r\n"
        "\tipr.SetCtrlMode Array(1,2) ipr.SetCtrlMode Array( ,1) ipr.SetCtrlMode Array(1 ,2)\r\n"
        "\ttri.Execute 0\r\n"
        "\tx = Dat.ToVar(img_5.PutHelp(\"a\"b\"))\r\n")));
    ASSERT_EQ(problems.size(), 3) << text(problems);
    EXPECT_TRUE(problems[0].startsWith(QLatin1String("script line 4, item 1 "))) << text(problems);
    EXPECT_TRUE(problems[1].startsWith(QLatin1String("script line 4, item 2 "))) << text(problems);
    EXPECT_TRUE(problems[1].contains(QLatin1String("blank where a value"))) << text(problems);
    EXPECT_TRUE(problems[2].startsWith(QLatin1String("script line 6, item 1 "))) << text(problems);
}

} // namespace
