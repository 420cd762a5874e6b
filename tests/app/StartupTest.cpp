/*
 * Tests the program's start-up. It covers the error box's text built from an automation error, the
 * reading of the command line into the globals g_bLocal, g_strServer and g_strDatabase and the
 * current language, and the automation switch. It also runs Main and GrayloomMain end to end in
 * AppFixture, whose boxes record each message box shown and give the queued answers.
 */
#include "app/Startup.h"
#include "app/ProgramIcon.h"
#include "app/frmMDI.h"
#include "tests/support/AppFixture.h"
#include "tests/support/NotAFile.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

namespace {

// The number is written as unsigned 32-bit hex. For example, -2147467259 gives 0x80004005 and 432
// gives 0x1B0. Only the three listed numbers add a blank line and the hint strings 21000 to 21002;
// number 5 ends right after the description.
TEST(StartupErrorBox, ShowsTheNumberInHexAndAHintForThreeKnownNumbers) {
    // Loads the real string tables for language 1033, so ResStr below reads the same hints
    // StartupErrorText uses.
    InitLocale(1033, QStringLiteral(GRAYLOOM_SOURCE_DIR "/resources/LangRes.txt"));
    EXPECT_EQ(StartupErrorText(AutomationError(5, QStringLiteral("D"))), QStringLiteral("ERROR 0x5\r\nD"));
    EXPECT_EQ(StartupErrorText(AutomationError(-2147467259, QStringLiteral("D"))),
              QStringLiteral("ERROR 0x80004005\r\nD\r\n\r\n") + ResStr(Variant(qint32(21000))));
    EXPECT_EQ(StartupErrorText(AutomationError(-2147217911, QStringLiteral("D"))),
              QStringLiteral("ERROR 0x80040E09\r\nD\r\n\r\n") + ResStr(Variant(qint32(21001))));
    EXPECT_EQ(StartupErrorText(AutomationError(432, QStringLiteral("D"))),
              QStringLiteral("ERROR 0x1B0\r\nD\r\n\r\n") + ResStr(Variant(qint32(21002))));
    // Without this check, a missing hint string would leave both sides of the equalities above
    // without their hint and still pass.
    EXPECT_FALSE(ResStr(Variant(qint32(21002))).isEmpty());
}

class CommandLine : public AppFixture {};

// One command line and the globals and language expected after ReadCommandLine has read it.
struct LineCase {
    const char *line;
    bool local;
    const char *server;
    const char *database;
    bool english;
};

TEST_F(CommandLine, PiecesAreSearchedCaseSensitively) {
    // The rows show that matching is case-sensitive: "/local", "/SERVER=" and "/LANG=EN" set
    // nothing. Only "/lang=en" switches the language to English.
    const LineCase cases[] = {
        {"/Local", true, "", "", false},
        {"Local", true, "", "", false}, // no "/" in front: one token all the same
        {"/Server=10.0.0.5", false, "10.0.0.5", "", false},
        {"/Server=10.0.0.5 /Local", true, "10.0.0.5 ", "", false}, // the blank before "/" stays
        {" Server=10.0.0.5", false, "=10.0.0.5", "", false},       // always the token minus 7 characters
        {"/Server=", false, "", "", false},
        {"/local /SERVER=1.2.3.4", false, "", "", false},
        {"/Database=C:/Local/db.mdb", true, "", "C:", false}, // "/" splits the path; "Local" in it counts
        {"/lang=en", false, "", "", true},
        {"/LANG=EN", false, "", "", false},
        {"//Local//", true, "", "", false},
        {"", false, "", "", false},
    };
    // Tables with a Japanese language, so that the English switch shows.
    QFile tables(file(QStringLiteral("LangRes.txt")));
    // Replaces the fixture's tables with one string per language, enough for InitLocale to know
    // both 1033 and 1041.
    ASSERT_TRUE(tables.open(QIODevice::WriteOnly | QIODevice::Truncate));
    tables.write("[1033]\n0\tEnglish\n[1041]\n0\tJapanese\n");
    tables.close();
    // A Japanese locale makes InitLocale(0) pick 1041, so a later switch to 1033 can only come
    // from "/lang=en".
    qputenv("LC_ALL", "ja_JP.UTF-8");
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.line);
        // Each row starts from cleared globals and Japanese again, so a value left by an earlier
        // row cannot make a later row pass.
        g_bLocal = false;
        g_strServer.clear();
        g_strDatabase.clear();
        InitLocale(0);
        ASSERT_EQ(CurrentLanguage(), 1041);
        ReadCommandLine(QString::fromLatin1(c.line));
        EXPECT_EQ(g_bLocal, c.local);
        EXPECT_EQ(g_strServer, QString::fromLatin1(c.server));
        EXPECT_EQ(g_strDatabase, QString::fromLatin1(c.database));
        EXPECT_EQ(CurrentLanguage(), c.english ? 1033 : 1041);
    }
    // Restores the environment so later tests see the default locale.
    qunsetenv("LC_ALL");
}

// Unlike the command-line switches, "-Embedding" is found in any case and in any position of the
// arguments.
TEST_F(CommandLine, TheAutomationSwitchIsFoundBeforeAnythingElse) {
    EXPECT_TRUE(IsAutomationStart({QStringLiteral("-Embedding")}));
    EXPECT_TRUE(IsAutomationStart({QStringLiteral("/Local"), QStringLiteral("-embedding")}));
    EXPECT_FALSE(IsAutomationStart({QStringLiteral("/Local")}));
}

class Start : public AppFixture {};

TEST_F(Start, ABadScenarioStopsStartUpWithTheErrorBox) {
    QFile f(file(QStringLiteral("bad.json")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\"nonsense\": true}");
    f.close();
    // Start-up reads its scenario from the file this variable names; the JSON here lacks what it
    // expects.
    qputenv("GRAYLOOM_SIM", f.fileName().toUtf8());
    Main({QStringLiteral("/Local")});
    ASSERT_EQ(boxes.shown.size(), 1);
    // 0x80070057 is the number of the automation error raised for the bad scenario. The text also
    // names the file and the unexpected key.
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("ERROR 0x80070057\r\n")));
    EXPECT_TRUE(boxes.shown[0].text.contains(f.fileName()));
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("nonsense")));
    EXPECT_EQ(boxes.shown[0].style, MsgBox::OKOnly | MsgBox::Exclamation);
    EXPECT_EQ(boxes.shown[0].title, QString()); // no title before the frame has loaded
    EXPECT_EQ(g_oEngine, nullptr);
    EXPECT_TRUE(Forms::Loaded().isEmpty()); // the splash went too
}

// The settings, the string tables and the registry store as named pipes: the start goes on as without
// readable files instead of waiting for a writer, and the exit leaves the pipes as they were.
TEST_F(Start, OwnFilesThatAreNoRegularFilesDoNotHoldUpTheStart) {
    // The real tables file is removed first, so a pipe can be made under its name.
    ASSERT_TRUE(QFile::remove(file(QStringLiteral("LangRes.txt"))));
    const NotAFile settings(NotAFileKind::Pipe, file(QStringLiteral("Grayloom.ini")));
    const NotAFile texts(NotAFileKind::Pipe, file(QStringLiteral("LangRes.txt")));
    const NotAFile registry(NotAFileKind::Pipe, file(QStringLiteral("Registry.json")));
    for (const NotAFile *pipe : {&settings, &texts, &registry})
        ASSERT_TRUE(pipe->made()) << pipe->what();
    Main({QStringLiteral("/Local")});
    frmMDI *frame = MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    // With the settings pipe unread, the address stays at its default, the same value the last
    // test finds written out.
    EXPECT_EQ(g_Settings.ZT8IPAddress, QStringLiteral("192.168.0.1"));
    EXPECT_FALSE(SaveSettings(SettingsFilePath())) << "the settings pipe is not written to";
    for (const NotAFile *pipe : {&settings, &texts, &registry}) {
        EXPECT_FALSE(pipe->blocked()) << pipe->what();
        EXPECT_TRUE(pipe->stillThere()) << pipe->what();
    }
}

// An automation start skips the command line, adds only the "ipr" provider and loads no form.
TEST_F(Start, TheAutomationStartAddsOnlyTheLocalProviderAndShowsNoWindow) {
    const QString journal = file(QStringLiteral("journal.txt"));
    qputenv("GRAYLOOM_SIM_JOURNAL", journal.toUtf8());
    Main({QStringLiteral("-Embedding"), QStringLiteral("/Server=10.0.0.1")});
    // The journal variable is read during Main, so it can be dropped right after.
    qunsetenv("GRAYLOOM_SIM_JOURNAL");
    ASSERT_NE(g_oIpr, nullptr);
    EXPECT_EQ(g_oIpr->Name(), QStringLiteral("ipr"));
    EXPECT_FALSE(g_bLocal);
    EXPECT_EQ(g_strServer, QString()); // the command line is not read
    EXPECT_EQ(g_strAppTitle, QString());
    EXPECT_TRUE(Forms::Loaded().isEmpty());
    // The script holds only the empty Sub Main skeleton: adding the provider at start-up is not
    // recorded as a script line.
    EXPECT_EQ(g_oScriptGen->ScriptText(), QStringLiteral("Sub Main\r\n\r\nEnd Sub\r\n"));
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_TRUE(readFile(QStringLiteral("journal.txt"))
                    .contains(QStringLiteral("AddController(\"ipr\", \"ozarProv.Torvane.Vexa\", \"\", "
                                             "\"OCREnabled=True, QREnabled=True\")")));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("Grayloom.ini"))));
}

TEST_F(Start, CancelInTheConnectDialogEndsWithoutSettingsOrSplash) {
    bool sawDialog = false;
    // A zero timer fires once the modal dialog's event loop runs. It rejects the dialog and notes
    // whether it was frmConnect.
    QTimer::singleShot(0, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        sawDialog = modal && modal->objectName() == QLatin1String("frmConnect");
        if (modal)
            QMetaObject::invokeMethod(modal, "reject");
    });
    // No arguments name no mode, so start-up asks for one through the connect dialog.
    Main({});
    EXPECT_TRUE(sawDialog);
    EXPECT_EQ(g_oEngine, nullptr);
    EXPECT_TRUE(Forms::Loaded().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("Grayloom.ini"))));
}

// The program's own entry: start local, load the frame, File > Exit, answer No to the question.
TEST_F(Start, TheEntryRunsTheFrameAndWritesTheSettingsAtExit) {
    // Queues No for the single question asked at exit, resource 1077.
    boxes.answers = {MsgBox::No};
    bool exited = false;
    // Start-up runs events while its splash shows: wait until the frame stands.
    QTimer poll;
    // GrayloomMain blocks in its event loop, so the checks run from this timer. The exited flag
    // makes them run at most once.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        frmMDI *frame = MainFrame();
        if (!frame || !frame->isVisible() || exited)
            return;
        exited = true;
        // The program's own icon, on the frame and on its children.
        frame->mnuViewItem[4]->trigger();
        const QImage own = ProgramIcon().pixmap(16).toImage();
        EXPECT_EQ(frame->windowIcon().pixmap(16).toImage(), own);
        Form *viewer = Forms::Find(QStringLiteral("frmMsgEvent"));
        EXPECT_TRUE(viewer && viewer->frameWidget()->windowIcon().pixmap(16).toImage() == own);
        // File item 6 is Exit; it asks the queued question and ends the event loop.
        frame->mnuFileItem[6]->trigger();
    });
    poll.start(5);
    // Writable char arrays, because the entry takes argv as char**.
    char program[] = "Grayloom";
    char local[] = "/Local";
    char *argv[] = {program, local, nullptr};
    EXPECT_EQ(GrayloomMain(2, argv), 0);
    EXPECT_TRUE(exited);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, ResStr(Variant(qint32(1077))));
    EXPECT_EQ(boxes.shown[0].style, MsgBox::YesNoCancel | MsgBox::Question);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Vexa Tester"));
    // Local=True comes from the "/Local" argument; the file is written only at this exit.
    EXPECT_EQ(
        readFile(QStringLiteral("Grayloom.ini")),
        QStringLiteral(
            "[Connect]\nZT8IPAddress=192.168.0.1\nLocal=True\nDatabase=0\nDatabasePath=\n[Draw]\nThick=1\n"));
    EXPECT_EQ(MainFrame(), nullptr);
}

} // namespace
