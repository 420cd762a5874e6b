/*
 * Drives the main frame frmMDI end to end through FrameFixture. load() brings it up in local or
 * remote mode against the SimWorld in `world`. The tests read back the log, the recorded script,
 * the journal of provider calls, the image tree, the status panels, menus, toolbar and MDI
 * children, plus the boxes, dialogs, started processes and clipboard the fixture captures. Tests
 * that loop over cases make a new world and clear the captured boxes before each load. At the end
 * of each pass they unload the frame and flush deferred deletes, so the next load starts with no
 * frame left over.
 */
#include "app/frmMDI.h"
#include "app/frmScript.h"
#include "app/imgToolBar.h"
#include "imagewin/frmImage.h"
#include "tests/propgrid/GridTestSupport.h"
#include "tests/support/FrameFixture.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <limits>

namespace {

// The connection line the load writes to the log. The journal shows the same call with the same
// arguments under the workspace path.
const QString kConnectionText = QStringLiteral(
    "AddController(\"ipr\", \"ozarProv.Torvane.Vexa\", \"\", \"OCREnabled=True, QREnabled=True\")");
// The first recorded statement is tab-indented and ends with CR LF, like every script line
// compared in these tests. It reuses the controller when it is already a member and adds it
// otherwise.
const QString kFirstStatement = QStringLiteral(
    "\tIf Ozar.Controllers.IsMember(\"ipr\") Then Set ipr = Ozar.Controllers(\"ipr\") Else Set ipr = "
    "Ozar.AddController(\"ipr\", \"ozarProv.Torvane.Vexa\", \"\", \"OCREnabled=True, QREnabled=True\")\r\n");

// An empty subclass, so that every test here runs under the Frame suite with the fixture's setup.
class Frame : public FrameFixture {};

// In a local load the log holds exactly two lines, the numbered connection line and its success.
// Recording starts in RecMode 1, so the script already holds the first statement and is marked
// modified.
TEST_F(Frame, LocalLoadLogsRecordsAndBuildsTheTree) {
    frmMDI *f = load(true);
    ASSERT_TRUE(f->m_bInitialized);
    const QStringList lines = logLines(f);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("[1] ")));
    EXPECT_EQ(body(lines[0]), kConnectionText);
    EXPECT_EQ(body(lines[1]), QStringLiteral("Succeeded."));
    EXPECT_EQ(g_oScriptGen->ScriptText(),
              QStringLiteral("Sub Main\r\n\r\n") + kFirstStatement + QStringLiteral("End Sub\r\n"));
    EXPECT_TRUE(g_bScriptModified);
    EXPECT_EQ(g_oScriptGen->RecMode(), 1);

    // Only one AddController reaches the workspace in local mode, with the options exactly as
    // logged.
    EXPECT_EQ(journal(QStringLiteral("Ozar.Workspaces(0).AddController")),
              QStringList{
                  QStringLiteral("Ozar.Workspaces(0).AddController(\"ipr\", \"ozarProv.Torvane.Vexa\", \"\", "
                                 "\"OCREnabled=True, QREnabled=True\")")});
    // These maxima come from the world's defaults. The same 200 and 100 come back below in the
    // root's text, the category counts and the status panels.
    EXPECT_EQ(f->m_lImgMax, 200);
    EXPECT_EQ(f->m_lImgDbMax, 100);
    EXPECT_EQ(f->defaultId(), 1);
    EXPECT_EQ(g_oIpr->Variables()->Count(), 0);                      // released after the tree was built
    EXPECT_FALSE(g_oIpr->Files()->IsMember(QStringLiteral("temp"))); // removed at the end
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Vexa Tester"));

    // The tree: root, categories and nodes with keys, texts and tags.
    QTreeWidgetItem *root = f->treeImage->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    // Category texts are resource formats filled with a count. The first reads 2 while holding 10
    // nodes, so texts and child counts are checked separately.
    EXPECT_EQ(root->text(0), ResStrFormat(Variant(qint32(1070)), {Variant(qint32(200))}));
    EXPECT_TRUE(root->isExpanded());
    ASSERT_GE(root->childCount(), 4);
    EXPECT_EQ(root->child(0)->text(0), ResStrFormat(Variant(qint32(1071)), {Variant(qint32(2))}));
    EXPECT_EQ(root->child(1)->text(0), ResStrFormat(Variant(qint32(1075)), {Variant(qint32(90))}));
    EXPECT_EQ(root->child(2)->text(0), ResStrFormat(Variant(qint32(1076)), {Variant(qint32(100))}));
    EXPECT_EQ(root->child(0)->childCount(), 10);
    EXPECT_EQ(root->child(1)->childCount(), 90);
    EXPECT_EQ(root->child(2)->childCount(), 100);
    EXPECT_FALSE(root->child(0)->isExpanded());
    // Nodes are found by their key, resource format 1086 filled with the image ID. The ID is also
    // kept in UserRole, and a node with help text reads "ID - help".
    QTreeWidgetItem *five = f->node(ResStrFormat(Variant(qint32(1086)), {Variant(qint32(5))}));
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->parent(), root->child(0));
    EXPECT_EQ(five->text(0), QStringLiteral("5 - Camera 5"));
    EXPECT_EQ(five->data(0, Qt::UserRole).toInt(), 5);
    QTreeWidgetItem *hundredOne = f->node(ResStrFormat(Variant(qint32(1086)), {Variant(qint32(101))}));
    ASSERT_NE(hundredOne, nullptr);
    EXPECT_EQ(hundredOne->text(0), QStringLiteral("101")); // no help text: the ID alone
    EXPECT_EQ(hundredOne->parent(), root->child(2));
    // The default extended camera: element 1 of (0, 2) gives text 1099 and IDs 201, 202.
    ASSERT_EQ(root->childCount(), 4);
    EXPECT_EQ(root->child(3)->text(0), ResStrFormat(Variant(qint32(1099)), {Variant(qint32(2))}));
    EXPECT_EQ(root->child(3)->child(1)->data(0, Qt::UserRole).toInt(), 202);

    // Panel 1 shows the 100 of m_lImgDbMax and panel 2 the 200 of m_lImgMax. In local mode panel 3
    // takes resource 1087 and panel 4 the disconnected picture; remote mode gives 1088 and the
    // connected picture.
    EXPECT_EQ(f->stbrPanel[1]->text(), QStringLiteral("100"));
    EXPECT_EQ(f->stbrPanel[2]->text(), QStringLiteral("200"));
    EXPECT_EQ(f->stbrPanel[3]->text(), ResStr(Variant(qint32(1087))));
    EXPECT_EQ(f->statusPanel4PictureKey(), QStringLiteral("DISCONNECTED"));
    EXPECT_FALSE(f->isViewerVisible());
}

// The third load() argument adds a database file. The limits and the Database path are then
// appended to the option string of the same single AddController call.
TEST_F(Frame, ADatabaseFileGoesIntoTheProvidersOption) {
    load(true, QString(), true);
    EXPECT_EQ(journal(QStringLiteral("Ozar.Workspaces(0).AddController")),
              QStringList{
                  QStringLiteral("Ozar.Workspaces(0).AddController(\"ipr\", \"ozarProv.Torvane.Vexa\", \"\", "
                                 "\"OCREnabled=True, QREnabled=True, ImgMax=200, ImgDBMax=100, "
                                 "Database=/data/vexa.mdb\")")});
}

// Remote mode journals three controllers on the same server. The first goes through a different
// provider name and wraps the real provider and the local options, plus ZT8Edit, a timeout and
// WDT. The other two carry only the server.
TEST_F(Frame, RemoteLoadAddsThreeControllersAndShowsTheAddress) {
    frmMDI *f = load(false, QStringLiteral("10.0.0.5"));
    ASSERT_TRUE(f->m_bInitialized);
    // The log and the script read as in local mode.
    EXPECT_EQ(body(logLines(f).value(0)), kConnectionText);
    EXPECT_EQ(g_oScriptGen->ScriptText(),
              QStringLiteral("Sub Main\r\n\r\n") + kFirstStatement + QStringLiteral("End Sub\r\n"));
    EXPECT_EQ(
        journal(QStringLiteral("Ozar.Workspaces(0).AddController")),
        (QStringList{
            QStringLiteral("Ozar.Workspaces(0).AddController(\"ipr\", \"OzarProv.t-MEX\", \"\", "
                           "\"Server=10.0.0.5, Provider=ozarProv.Torvane.Vexa, Option=(OCREnabled=True, "
                           "QREnabled=True, ZT8Edit), Timeout=10000, WDT=1000\")"),
            QStringLiteral("Ozar.Workspaces(0).AddController(\"ZT8\", \"OzarProv.Torvane.ZT8\", \"\", "
                           "\"Server=10.0.0.5\")"),
            QStringLiteral("Ozar.Workspaces(0).AddController(\"rc\", \"OzarProv.Torvane.ZT8\", \"\", "
                           "\"Server=10.0.0.5\")")}));
    // The ZT8 controller gets one mode variable and rc five wildcard arrays. g_oRobotVars does not
    // follow the adding order: T[*], added first, sits at index 4 and I[*] at index 0.
    EXPECT_EQ(journal(QStringLiteral("ZT8.AddVariable")),
              QStringList{QStringLiteral("ZT8.AddVariable(\"@MODE\", \"\")")});
    EXPECT_EQ(journal(QStringLiteral("rc.AddVariable")),
              (QStringList{QStringLiteral("rc.AddVariable(\"T[*]\", \"\")"),
                           QStringLiteral("rc.AddVariable(\"I[*]\", \"\")"),
                           QStringLiteral("rc.AddVariable(\"F[*]\", \"\")"),
                           QStringLiteral("rc.AddVariable(\"D[*]\", \"\")"),
                           QStringLiteral("rc.AddVariable(\"S[*]\", \"\")")}));
    EXPECT_EQ(g_oRobotVars[4]->Name(), QStringLiteral("T[*]"));
    EXPECT_EQ(g_oRobotVars[0]->Name(), QStringLiteral("I[*]"));
    EXPECT_EQ(g_oModeVar->Name(), QStringLiteral("@MODE"));
    // Only remote mode puts the server address into the title, in brackets.
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Vexa Tester [10.0.0.5]"));
    EXPECT_EQ(f->stbrPanel[3]->text(), ResStr(Variant(qint32(1088))));
    EXPECT_EQ(f->statusPanel4PictureKey(), QStringLiteral("CONNECTED"));
}

// The count is a two-element list. Element 1, here 4, becomes a fourth category of 4 nodes, whose
// IDs carry on after the last image at 200, giving 201 to 204.
TEST_F(Frame, ExtendedCamerasFollowTheLastImage) {
    world->localVexa().setExtCamCount(
        Variant(VariantArray::fromList(VT_VARIANT, {Variant(qint32(0)), Variant(qint32(4))})));
    frmMDI *f = load(true);
    QTreeWidgetItem *root = f->treeImage->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 4);
    QTreeWidgetItem *ext = root->child(3);
    EXPECT_EQ(ext->text(0), ResStrFormat(Variant(qint32(1099)), {Variant(qint32(4))}));
    ASSERT_EQ(ext->childCount(), 4);
    EXPECT_EQ(ext->child(0)->data(0, Qt::UserRole).toInt(), 201);
    EXPECT_EQ(ext->child(3)->data(0, Qt::UserRole).toInt(), 204);
    EXPECT_NE(f->node(ResStrFormat(Variant(qint32(1086)), {Variant(qint32(204))})), nullptr);
}

// Counts whose last index is the top of the range: the walk ends there.
TEST_F(Frame, ExtendedCountsEndingAtTheTopOfTheRangeAreWalkedToTheirEnd) {
    // The lower bound is one below the 32-bit maximum, so the last index equals the maximum. Both
    // elements are 0, so the load must finish with no box and the root keeps its three categories.
    world->localVexa().setExtCamCount(Variant(VariantArray::fromList(
        VT_VARIANT, {Variant(qint32(0)), Variant(qint32(0))}, std::numeric_limits<qint32>::max() - 1)));
    frmMDI *f = load(true);
    EXPECT_TRUE(f->m_bInitialized);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(f->treeImage->topLevelItem(0)->childCount(), 3);
}

// Extended camera images go on counting the tree's IDs with its 16-bit counter. Counts that end at
// 32767 load; one image more, in any camera, stops the load with the overflow box before that camera's
// nodes are built, so even the largest count stops it at once.
TEST_F(Frame, ExtendedCameraIdsStopAtTheTopOfTheTreesCounter) {
    // Each case gives the counts, whether the load reaches m_bInitialized, and the last ID put to
    // the temporary file before success or overflow.
    const struct {
        const char *what;
        QList<qint32> counts;
        bool loads;
        qint32 lastBuilt; // the last image ID the temporary file was set to
    } cases[] = {
        {"ending at 32767", {0, 32567}, true, 32767},
        {"one past", {0, 32568}, false, 200},
        {"the second camera one past", {100, 32468}, false, 300},
        {"the largest count", {std::numeric_limits<qint32>::max()}, false, 200},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case, so counts and journal entries of the last case do not carry
        // over.
        world = std::make_shared<ozarsim::SimWorld>();
        QList<Variant> counts;
        for (const qint32 n : c.counts)
            counts.append(Variant(n));
        world->localVexa().setExtCamCount(Variant(VariantArray::fromList(VT_VARIANT, counts)));
        boxes.shown.clear();
        frmMDI *f = load(true);
        EXPECT_EQ(f->m_bInitialized, c.loads);
        if (c.loads) {
            EXPECT_TRUE(boxes.shown.isEmpty());
            EXPECT_NE(f->node(ResStrFormat(Variant(qint32(1086)), {Variant(qint32(32767))})), nullptr);
        } else {
            ASSERT_EQ(boxes.shown.size(), 1);
            EXPECT_EQ(boxes.shown[0].text, QStringLiteral("ERROR 0x6\r\nOverflow"));
        }
        // The journal keeps every ID put to the temporary file, so its last entry shows how far
        // node building got.
        const QStringList puts = journal(QStringLiteral("ipr/temp.ID = "));
        ASSERT_FALSE(puts.isEmpty());
        EXPECT_EQ(puts.last(), QStringLiteral("ipr/temp.ID = %1").arg(c.lastBuilt));
        // Unload and flush deferred deletes, so this case's frame is gone before the next load.
        Forms::Unload(f, vbFormCode);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A provider that gives no extended count leaves m_vntExtCamCount empty and the tree at three
// categories, with no box.
TEST_F(Frame, AMissingExtendedCameraCountIsNoFailure) {
    world->localVexa().setExtCamCount(std::nullopt);
    frmMDI *f = load(true);
    EXPECT_TRUE(f->m_bInitialized);
    EXPECT_EQ(f->treeImage->topLevelItem(0)->childCount(), 3);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_TRUE(f->m_vntExtCamCount.isEmpty());
}

// Help text is trimmed before use. Whitespace alone then counts as no help, so node 6 shows its ID
// only.
TEST_F(Frame, AHelpTextIsShownTrimmed) {
    world->localVexa().memory(5).help = QStringLiteral("  left camera  ");
    world->localVexa().memory(6).help = QStringLiteral("   ");
    frmMDI *f = load(true);
    EXPECT_EQ(f->node(ResStrFormat(Variant(qint32(1086)), {Variant(qint32(5))}))->text(0),
              QStringLiteral("5 - left camera"));
    EXPECT_EQ(f->node(ResStrFormat(Variant(qint32(1086)), {Variant(qint32(6))}))->text(0),
              QStringLiteral("6"));
}

// One start-up failure: how the world is bent, the start that the box text must have, and the
// server for remote mode.
struct LoadFailure {
    const char *what;
    std::function<void(ozarsim::SimWorld &)> arrange;
    const char *boxStart;
    const char *server = ""; // remote mode to this address; local mode when ""
};

// Any failure before the load finishes leaves m_bInitialized false and shows exactly one OK-only
// exclamation box. g_strAppTitle is cleared before each load, and the box title is expected empty.
TEST_F(Frame, AFailureBeforeTheEndOfTheLoadShowsTheStartUpBox) {
    const LoadFailure cases[] = {
        {"unknown provider",
         [](ozarsim::SimWorld &w) {
             w.injectFault({QStringLiteral("AddController"), QStringLiteral("ipr"), 0x1B0,
                            QStringLiteral("class not registered"), false});
         },
         "ERROR 0x1B0\r\nclass not registered\r\n\r\n"},
        {"image maximum beyond a 16-bit counter",
         [](ozarsim::SimWorld &w) { w.localVexa().setImgMax(40000); }, "ERROR 0x6\r\nOverflow"},
        {"extended counts that are no list",
         [](ozarsim::SimWorld &w) { w.localVexa().setExtCamCount(Variant(qint32(4))); }, "ERROR 0xD\r\n"},
        // Sums of the numbers a remote provider answers that leave the 32-bit range: the load's own
        // arithmetic overflows.
        {"a database count below the range",
         [](ozarsim::SimWorld &w) {
             w.remote(QStringLiteral("10.0.0.5")).vexa->setImgDbMax(std::numeric_limits<qint32>::min());
         },
         "ERROR 0x6\r\nOverflow", "10.0.0.5"},
        {"a memory count above the range",
         [](ozarsim::SimWorld &w) {
             w.remote(QStringLiteral("10.0.0.5")).vexa->setImgMax(1000);
             w.remote(QStringLiteral("10.0.0.5")).vexa->setImgDbMax(-2147483000);
         },
         "ERROR 0x6\r\nOverflow", "10.0.0.5"},
        {"an extended camera whose text number leaves the range",
         [](ozarsim::SimWorld &w) {
             w.localVexa().setExtCamCount(
                 Variant(VariantArray::fromList(VT_VARIANT, {Variant(qint32(0)), Variant(qint32(1))},
                                                std::numeric_limits<qint32>::max() - 1098)));
         },
         "ERROR 0x6\r\nOverflow"},
    };
    for (const LoadFailure &c : cases) {
        SCOPED_TRACE(c.what);
        world = std::make_shared<ozarsim::SimWorld>();
        c.arrange(*world);
        boxes.shown.clear();
        g_strAppTitle.clear();
        // An empty server string picks local mode; any other string loads in remote mode to that
        // address.
        frmMDI *f = *c.server ? load(false, QString::fromLatin1(c.server)) : load(true);
        EXPECT_FALSE(f->m_bInitialized);
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_TRUE(boxes.shown[0].text.startsWith(QString::fromLatin1(c.boxStart)))
            << boxes.shown[0].text.toStdString();
        EXPECT_EQ(boxes.shown[0].title, QString());
        EXPECT_EQ(boxes.shown[0].style, MsgBox::OKOnly | MsgBox::Exclamation);
        Forms::Unload(f, vbFormCode); // as start-up does: no question, no settings
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("Grayloom.ini"))));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Remove fails only after m_bInitialized is set. The frame then stays initialized with its one
// box, and the title keeps no server part.
TEST_F(Frame, AFailureAfterTheLoadedMarkLeavesTheFrameUp) {
    world->injectFault({QStringLiteral("Remove"), QString(), 5, QStringLiteral("cannot remove"), false});
    frmMDI *f = load(true, QStringLiteral("unused"));
    EXPECT_TRUE(f->m_bInitialized);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("ERROR 0x5\r\ncannot remove"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Vexa Tester")); // step 19 did not run
}

// The frame left up by a failing removal of the temporary file still refreshes its commands: the
// timer's own ticks grey what remote mode does not offer and let Copy follow the log's selection.
TEST_F(Frame, AFailureAfterTheLoadedMarkLeavesTheStateRefreshRunning) {
    // Runs once per mode, each with a new world and the same failing Remove, because what the
    // ticks grey depends on the mode.
    for (const bool local : {false, true}) {
        SCOPED_TRACE(local ? "local" : "remote");
        world = std::make_shared<ozarsim::SimWorld>();
        world->injectFault({QStringLiteral("Remove"), QString(), 5, QStringLiteral("cannot remove"), false});
        boxes.shown.clear();
        frmMDI *f = load(local, local ? QString() : QStringLiteral("10.0.0.5"));
        ASSERT_TRUE(f->m_bInitialized);
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_TRUE(f->timReflesh->isActive());
        showActive(f);

        // What remote mode greys is enabled until a tick has run.
        const bool greyed = !local;
        // Every button starts enabled. Button 14 turning off within the wait shows that a tick has
        // run in remote mode; in local mode the wait ends at once.
        EXPECT_TRUE(f->button(14)->isEnabled());
        EXPECT_TRUE(QTest::qWaitFor([&] { return f->button(14)->isEnabled() != greyed; }, 2000));
        EXPECT_EQ(f->mnuFileItem[1]->isEnabled(), local);
        EXPECT_EQ(f->mnuViewItem[3]->isEnabled(), local);
        // Recording runs from the load in both modes, so Start is off either way.
        EXPECT_EQ(f->mnuScriptItem[0]->isEnabled(), false); // recording runs
        EXPECT_EQ(f->mnuScriptItem[2]->isEnabled(), local);

        // Copy follows the log's selection, tick by tick.
        f->txtLog->setFocus();
        f->txtLog->moveCursor(QTextCursor::End);
        // Moving the cursor to the end leaves nothing selected, so a tick disables Copy; selecting
        // all re-enables it. The log is read-only, so Cut stays off.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !f->button(QStringLiteral("Copy"))->isEnabled(); }, 2000));
        f->txtLog->selectAll();
        EXPECT_TRUE(QTest::qWaitFor([&] { return f->button(QStringLiteral("Copy"))->isEnabled(); }, 2000));
        EXPECT_TRUE(f->mnuEditItem[4]->isEnabled());
        EXPECT_FALSE(f->button(QStringLiteral("Cut"))->isEnabled());

        // Answering No to the closing question lets Unload go through, and the unload stops the
        // refresh timer.
        boxes.answers = {MsgBox::No};
        EXPECT_TRUE(Forms::Unload(f, vbFormControlMenu));
        EXPECT_FALSE(f->timReflesh->isActive());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// --- Closing -------------------------------------------------------------------------------------------

TEST_F(Frame, ClosingWhileRecordingAsksAndCancelKeepsItRunning) {
    // Cancel makes Unload return false, keeps the frame loaded and writes no settings file.
    frmMDI *f = load(true);
    boxes.answers = {MsgBox::Cancel};
    EXPECT_FALSE(Forms::Unload(f, vbFormControlMenu));
    EXPECT_EQ(boxes.shown.last().text, ResStr(Variant(qint32(1077))));
    EXPECT_TRUE(Forms::Loaded().contains(f));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("Grayloom.ini"))));

    // Yes runs the script export; its dialog cancelled, the close goes on without a file.
    boxes.answers = {MsgBox::Yes};
    dialogs.answers = {QString()};
    f->ScriptViewer(); // a hidden tool window is unloaded too
    EXPECT_TRUE(Forms::Unload(f, vbFormControlMenu));
    EXPECT_EQ(dialogs.requests.size(), 1);
    EXPECT_TRUE(dialogs.requests[0].save);
    EXPECT_TRUE(Forms::Loaded().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("Grayloom.ini"))));
}

// Stopping recording from the Script menu removes the closing question, so the close shows no box
// and still writes the settings.
TEST_F(Frame, ClosingWithRecordingStoppedAsksNothing) {
    frmMDI *f = load(true);
    f->mnuScriptItem[2]->trigger();
    EXPECT_TRUE(Forms::Unload(f, vbFormControlMenu));
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("Grayloom.ini"))));
}

// Settings are written from g_Settings as set before the load: two sections, keys in a fixed
// order, booleans as True or False. g_bScriptModified is cleared before unloading.
TEST_F(Frame, TheSettingsAreWrittenAsTheyStandAfterARemoteRun) {
    g_Settings = SettingsRec{QStringLiteral("10.0.0.5"), false, 1, QStringLiteral("/d.mdb"), 3};
    frmMDI *f = load(false, QStringLiteral("10.0.0.5"));
    g_bScriptModified = false;
    EXPECT_TRUE(Forms::Unload(f, vbFormCode));
    EXPECT_EQ(readFile(QStringLiteral("Grayloom.ini")),
              QStringLiteral("[Connect]\nZT8IPAddress=10.0.0.5\nLocal=False\nDatabase=1\nDatabasePath=/"
                             "d.mdb\n[Draw]\nThick=3\n"));
}

// GRAYLOOM_APP_DIR sets where the settings go. Pointing it at a folder that does not exist makes
// the write fail, yet Unload succeeds with no box. The variable is set back to the fixture's
// folder right after.
TEST_F(Frame, ASettingsFileThatCannotBeWrittenIsNoFailure) {
    frmMDI *f = load(true);
    g_bScriptModified = false;
    qputenv("GRAYLOOM_APP_DIR", "/nonexistent/folder");
    EXPECT_TRUE(Forms::Unload(f, vbFormCode));
    qputenv("GRAYLOOM_APP_DIR", dir.path().toUtf8());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// --- Commands ------------------------------------------------------------------------------------------

TEST_F(Frame, MenusCarryTheirCaptionsAndSeparators) {
    // Menu arrays count separators as items, so File item 2 and Tool item 8 are separators. Edit
    // item 0 and View item 0 start checked.
    frmMDI *f = load(true);
    EXPECT_EQ(f->mnuFile->title(), ResStr(Variant(qint32(1022))));
    EXPECT_EQ(f->mnuFileItem[6]->text(), ResStr(Variant(qint32(1029))));
    EXPECT_TRUE(f->mnuFileItem[2]->isSeparator());
    EXPECT_TRUE(f->mnuToolItem[8]->isSeparator());
    EXPECT_TRUE(f->mnuEditItem[0]->isChecked());
    EXPECT_TRUE(f->mnuViewItem[0]->isChecked());
    EXPECT_EQ(f->mnuToolItem[7]->text(), QStringLiteral("&Haar Training..."));
    // Buttons 20 and 21 carry each other's tool tip.
    EXPECT_EQ(f->button(20)->toolTip(), ResStr(Variant(qint32(1019))));
    EXPECT_EQ(f->button(21)->toolTip(), ResStr(Variant(qint32(1018))));
    EXPECT_EQ(f->button(QStringLiteral("lut"))->toolTip(), QStringLiteral("LUTEdit"));
    EXPECT_EQ(f->lblID->text(), ResStr(Variant(qint32(1021))));
    EXPECT_EQ(f->txtID->text(), QStringLiteral("0"));
    // The windows of later parts: present and off.
    EXPECT_TRUE(f->mnuViewItem[6]->isEnabled());
    EXPECT_TRUE(f->mnuToolItem[2]->isEnabled());
    EXPECT_TRUE(f->mnuFileItem[3]->isEnabled());
    EXPECT_TRUE(f->mnuFileItem[4]->isEnabled());
    EXPECT_TRUE(f->mnuToolItem[3]->isEnabled());
    EXPECT_TRUE(f->mnuToolItem[0]->isEnabled());
    EXPECT_TRUE(f->mnuToolItem[4]->isEnabled());
    EXPECT_TRUE(f->mnuToolItem[6]->isEnabled());
    EXPECT_TRUE(f->mnuToolItem[7]->isEnabled());
    EXPECT_TRUE(f->button(QStringLiteral("Go"))->isEnabled());
    EXPECT_EQ(f->mnuRotItem.size(), 4);
    EXPECT_EQ(f->mnuGridItem[3]->text(), QStringLiteral("10 pixel"));
}

// RecMode is 1 while recording, 2 after Pause and 0 after Stop, as the right-click test further
// down shows. Start after a pause keeps the script; Start after Stop begins an empty Sub Main.
TEST_F(Frame, RecordingCommandsSetTheirStatesAndTheRecorder) {
    frmMDI *f = load(true);
    // The load started recording.
    EXPECT_FALSE(f->mnuScriptItem[0]->isEnabled());
    EXPECT_TRUE(f->button(QStringLiteral("RecStart"))->isChecked());
    f->tbrMain_ButtonClick(10);
    EXPECT_EQ(g_oScriptGen->RecMode(), 2);
    EXPECT_TRUE(f->mnuScriptItem[0]->isEnabled());
    EXPECT_FALSE(f->mnuScriptItem[1]->isEnabled());
    EXPECT_TRUE(f->button(QStringLiteral("RecPause"))->isChecked());
    EXPECT_FALSE(f->button(QStringLiteral("RecStart"))->isChecked());
    f->mnuScriptItem[0]->trigger(); // after a pause the script goes on
    EXPECT_TRUE(g_oScriptGen->ScriptText().contains(kFirstStatement));
    f->mnuScriptItem[0]->trigger(); // Start, Start: nothing changes
    EXPECT_TRUE(g_oScriptGen->ScriptText().contains(kFirstStatement));
    f->mnuScriptItem[2]->trigger();
    EXPECT_FALSE(f->mnuScriptItem[1]->isEnabled());
    EXPECT_FALSE(f->mnuScriptItem[2]->isEnabled());
    EXPECT_FALSE(f->button(QStringLiteral("RecStart"))->isChecked());
    f->mnuScriptItem[0]->trigger(); // after a stop a new script begins
    EXPECT_EQ(g_oScriptGen->ScriptText(), QStringLiteral("Sub Main\r\n\r\nEnd Sub\r\n"));
}

// Dialog answers are used in order: the log file, the script file, then an empty name that cancels
// the second script export.
TEST_F(Frame, ExportsWriteTheLogAndTheScript) {
    frmMDI *f = load(true);
    dialogs.answers = {file(QStringLiteral("log.txt")), file(QStringLiteral("script.txt")), QString()};
    f->mnuFileItem[0]->trigger();
    EXPECT_EQ(dialogs.requests[0].filter, CommonDialog::qtFilter(ResStr(Variant(qint32(1078)))));
    EXPECT_EQ(dialogs.requests[0].title, ResStr(Variant(qint32(1079))));
    EXPECT_TRUE(dialogs.requests[0].confirmOverwrite);
    // The exported log ends every line with CR LF and holds the whole log up to the success line.
    const QString log = readFile(QStringLiteral("log.txt"));
    EXPECT_TRUE(log.contains(kConnectionText + QStringLiteral("\r\n")));
    EXPECT_TRUE(log.endsWith(QStringLiteral("Succeeded.\r\n")));

    // Exporting the script writes ScriptText exactly and clears the modified mark.
    f->mnuFileItem[1]->trigger();
    EXPECT_EQ(readFile(QStringLiteral("script.txt")), g_oScriptGen->ScriptText());
    EXPECT_FALSE(g_bScriptModified);
    g_bScriptModified = true;
    f->mnuFileItem[1]->trigger(); // cancelled: nothing written, the mark stays
    EXPECT_TRUE(g_bScriptModified);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(Frame, LogCommandsToggleAndClearButNumberingGoesOn) {
    frmMDI *f = load(true);
    // Edit item 0 turns logging off and back on, so the line written below is logged. Clearing
    // empties the box, but the counter goes on after the two load lines, giving [3].
    f->mnuEditItem[0]->trigger();
    EXPECT_FALSE(g_oLogMsg->m_bEnable);
    EXPECT_FALSE(f->mnuEditItem[0]->isChecked());
    f->mnuEditItem[0]->trigger();
    f->mnuEditItem[1]->trigger();
    EXPECT_TRUE(f->txtLog->toPlainText().isEmpty());
    g_oLogMsg->WriteLogMsg(QStringLiteral("next"));
    EXPECT_TRUE(f->txtLog->toPlainText().startsWith(QStringLiteral("[3] ")));
}

TEST_F(Frame, ScriptCommandsCopyClearAndStartTheManager) {
    frmMDI *f = load(true);
    // Script item 4 puts ScriptText on the fixture's clipboard. Item 5 clears the script down to
    // Sub Main and End Sub and sets the modified mark.
    f->mnuScriptItem[4]->trigger();
    EXPECT_EQ(clipboard.content, g_oScriptGen->ScriptText());
    f->mnuViewItem[3]->trigger();
    ASSERT_TRUE(f->isViewerVisible());
    EXPECT_EQ(f->ScriptViewer()->script(), g_oScriptGen->ScriptText());
    f->mnuScriptItem[5]->trigger();
    EXPECT_EQ(f->ScriptViewer()->script(), QStringLiteral("Sub Main\r\n\r\nEnd Sub\r\n"));
    EXPECT_TRUE(g_bScriptModified);

    f->mnuScriptItem[7]->trigger();
    ASSERT_EQ(processes.started.size(), 1);
    // The manager is started from the application folder, which is dir.path() in the fixture.
    EXPECT_EQ(processes.started[0].program, dir.path() + QStringLiteral("/OzarScrMan.exe"));
    // A manager that cannot be started: from the menu a box, from nowhere else.
    processes.succeed = false;
    f->mnuScriptItem[7]->trigger();
    ASSERT_EQ(boxes.shown.size(), 1);
    // The failed start shows error 0x35 in a box titled with the application title, unlike the
    // untitled start-up boxes.
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("ERROR 0x35 : ")));
    EXPECT_EQ(boxes.shown[0].style, MsgBox::OKOnly | MsgBox::Exclamation);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Vexa Tester"));
}

TEST_F(Frame, TheScriptManagerLivesBesideTheProgramsInstallation) {
    // ScriptManagerPath is static. Only the first folder, with its exact case, maps two levels up
    // under Tools; the lower-case spelling and any other folder keep the manager beside the
    // program.
    EXPECT_EQ(frmMDI::ScriptManagerPath(QStringLiteral("/opt/ZidodevoVod/Vexa")),
              QStringLiteral("/opt/Tools/OzarScript/OzarScrMan.exe"));
    EXPECT_EQ(frmMDI::ScriptManagerPath(QStringLiteral("/opt/zidodevovod/vexa")),
              QStringLiteral("/opt/zidodevovod/vexa/OzarScrMan.exe"));
    EXPECT_EQ(frmMDI::ScriptManagerPath(QStringLiteral("/home/u/grayloom")),
              QStringLiteral("/home/u/grayloom/OzarScrMan.exe"));
}

TEST_F(Frame, TheViewerFollowsTheRecordingWhileShownAndHidesWhenClosed) {
    frmMDI *f = load(true);
    f->mnuViewItem[3]->trigger();
    // Items are recorded while the viewer is shown but before posted events are handled. Both must
    // appear after one flush.
    RecordScript(QStringLiteral("x = 1"), 6, QString(), QString(), true);
    RecordScript(QStringLiteral("x = 2"), 6, QString(), QString(), true);
    // The viewer shows the items once the event that recorded them has been handled.
    EXPECT_FALSE(f->ScriptViewer()->script().contains(QStringLiteral("\tx = 1\r\n")));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(f->ScriptViewer()->script().contains(QStringLiteral("\tx = 2\r\n")));
    EXPECT_TRUE(f->ScriptViewer()->script().contains(QStringLiteral("\tx = 1\r\n")));
    f->ScriptViewer()->frameWidget()->close(); // the close box hides it
    EXPECT_FALSE(f->isViewerVisible());
    EXPECT_TRUE(Forms::Loaded().contains(f->ScriptViewer()));
    // Recorded while the viewer is hidden, this item is picked up when the viewer is shown again.
    RecordScript(QStringLiteral("y = 2"), 6, QString(), QString(), true);
    f->mnuViewItem[3]->trigger();
    EXPECT_TRUE(f->ScriptViewer()->script().contains(QStringLiteral("\ty = 2\r\n")));
    // Close All unloads it for good; the next reference loads it again, hidden.
    frmScript *old = f->ScriptViewer();
    f->mnuWindowItem[5]->trigger();
    EXPECT_FALSE(Forms::Loaded().contains(old));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RecordScript(QStringLiteral("z = 3"), 6, QString(), QString(), true);
    EXPECT_FALSE(f->isViewerVisible());
    EXPECT_TRUE(Forms::Loaded().contains(f->ScriptViewer()));
}

TEST_F(Frame, TheShownViewerTakesOnlyTheNewItemsAndAlwaysEqualsTheScript) {
    frmMDI *f = load(true);
    f->mnuViewItem[3]->trigger();
    // Flushes posted events before comparing, since the viewer catches up only when they are
    // handled.
    const auto shownEqualsScript = [&] {
        QCoreApplication::sendPostedEvents();
        return f->ScriptViewer()->script() == g_oScriptGen->ScriptText();
    };
    // Items joined on one line, an unfinished line before "End Sub", then its end.
    RecordScript(QStringLiteral("If a Then"), 6, QString(), QString(), false);
    EXPECT_TRUE(shownEqualsScript());
    RecordScript(QStringLiteral("b"), 0, QStringLiteral("1"), QString(), true);
    EXPECT_TRUE(shownEqualsScript());
    // A mark on a shown block survives appending; a whole new text would drop it.
    f->ScriptViewer()->txtScript->document()->firstBlock().setUserState(42);
    for (int i = 0; i < 50; ++i)
        RecordScript(QStringLiteral("var_T.ID"), 0, QString::number(i), QString(), true);
    EXPECT_TRUE(shownEqualsScript());
    // Appended, not replaced: the blocks shown before are the same blocks.
    EXPECT_EQ(f->ScriptViewer()->txtScript->document()->firstBlock().userState(), 42);
    f->mnuScriptItem[5]->trigger(); // Clear Script
    RecordScript(QStringLiteral("c"), 0, QStringLiteral("2"), QString(), true);
    EXPECT_TRUE(shownEqualsScript());
    // Hidden, it takes nothing; shown again, it is whole.
    f->ScriptViewer()->frameWidget()->close();
    RecordScript(QStringLiteral("d"), 0, QStringLiteral("3"), QString(), true);
    f->mnuViewItem[3]->trigger();
    RecordScript(QStringLiteral("e"), 0, QStringLiteral("4"), QString(), true);
    EXPECT_TRUE(shownEqualsScript());
}

// The remote controller's mode variable decides: 0 refuses with resource 21003 in an untitled
// exclamation box. Once g_bLocal is set, the check allows even with mode 0.
TEST_F(Frame, TheModeCheckAsksTheControllerInRemoteModeOnly) {
    load(false, QStringLiteral("10.0.0.7"));
    EXPECT_TRUE(RemoteModeAllows());
    world->remote(QStringLiteral("10.0.0.7")).mode = 0;
    EXPECT_FALSE(RemoteModeAllows());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, ResStr(Variant(qint32(21003))));
    EXPECT_EQ(boxes.shown[0].style, MsgBox::OKOnly | MsgBox::Exclamation);
    EXPECT_EQ(boxes.shown[0].title, QString());
    g_bLocal = true;
    EXPECT_TRUE(RemoteModeAllows());
    // A failing read: from the toolbar silent, and the caller sees the failure otherwise.
    g_bLocal = false;
    world->injectFault({QStringLiteral("Value"), QStringLiteral("@MODE"), 5, QStringLiteral("gone"), true});
    // A failing read of the mode variable throws AutomationError to direct callers. Toolbar button
    // 13 absorbs it and adds no box.
    EXPECT_THROW(RemoteModeAllows(), AutomationError);
    EXPECT_NO_THROW(MainFrame()->tbrMain_ButtonClick(13));
    EXPECT_EQ(boxes.shown.size(), 1);
}

TEST_F(Frame, CameraSettingsAndTheTableEditorOpenModallyFromMenuAndToolbar) {
    frmMDI *f = load(true);
    // Each case opens the form from either the menu or the toolbar. Both routes must show the same
    // modal form.
    const struct {
        const char *form;
        std::function<void()> open;
    } cases[] = {
        {"frmCameraSetting", [f] { f->mnuToolItem[0]->trigger(); }},
        {"frmCameraSetting", [f] { f->tbrMain_ButtonClick(13); }},
        {"frmLUTEditor", [f] { f->mnuToolItem[4]->trigger(); }},
        {"frmLUTEditor", [f] { f->tbrMain_ButtonClick(16); }},
    };
    for (const auto &c : cases) {
        QString shown;
        // whenModal runs the callback on the modal form once it is up; closing it here lets the
        // open call return. Closing also unloads the form.
        whenModal([&shown](QWidget *modal) {
            shown = modal->objectName();
            modal->close();
        });
        c.open();
        EXPECT_EQ(shown, QString::fromLatin1(c.form));
        // Closing unloaded it.
        EXPECT_EQ(Forms::Find(QString::fromLatin1(c.form)), nullptr) << c.form;
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(Frame, InRemoteModeCameraSettingsAndTheTableEditorAskTheModeFirst) {
    // A refresh in remote mode leaves these four commands enabled. With mode 0 each request shows
    // the refusal box and loads no form.
    frmMDI *f = load(false, QStringLiteral("10.0.0.7"));
    f->RefreshMenuBar();
    f->RefreshTlbar();
    for (int item : {0, 4})
        EXPECT_TRUE(f->mnuToolItem[item]->isEnabled()) << item;
    for (int number : {13, 16})
        EXPECT_TRUE(f->button(number)->isEnabled()) << number;
    world->remote(QStringLiteral("10.0.0.7")).mode = 0;
    f->mnuToolItem_Click(0);
    f->tbrMain_ButtonClick(13);
    f->mnuToolItem_Click(4);
    f->tbrMain_ButtonClick(16);
    ASSERT_EQ(boxes.shown.size(), 4);
    for (const auto &box : boxes.shown)
        EXPECT_EQ(box.text, ResStr(Variant(qint32(21003))));
    for (const char *name : {"frmCameraSettingZT8", "frmCameraSetting", "frmLUTEditor"})
        EXPECT_EQ(Forms::Find(QString::fromLatin1(name)), nullptr) << name;

    // With the mode set, Camera Settings shows the USB camera tool, a window of its own, and a second
    // request brings back the same one.
    world->remote(QStringLiteral("10.0.0.7")).mode = 1;
    f->mnuToolItem_Click(0);
    Form *tool = Forms::Find(QStringLiteral("frmCameraSettingZT8"));
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->formWidget()->isWindow());
    EXPECT_TRUE(tool->formWidget()->isVisible());
    EXPECT_FALSE(tool->formWidget()->isModal());
    tool->formWidget()->hide();
    f->tbrMain_ButtonClick(13);
    EXPECT_EQ(Forms::Find(QStringLiteral("frmCameraSettingZT8")), tool);
    EXPECT_TRUE(tool->formWidget()->isVisible());
    EXPECT_EQ(Forms::Find(QStringLiteral("frmCameraSetting")), nullptr);
}

TEST_F(Frame, TheTrainingFrontEndsOpenApplicationModalWithoutWaiting) {
    frmMDI *f = load(true);
    // These forms are shown application-modal without blocking, so each open call returns and the
    // test hides the form before the next case.
    const struct {
        const char *form;
        std::function<void()> open;
    } cases[] = {
        {"frmCreateSamples", [f] { f->mnuToolItem[6]->trigger(); }},
        {"frmHaarTraining", [f] { f->tbrMain_ButtonClick(18); }},
        {"frmCreateSamples", [f] { f->tbrMain_ButtonClick(17); }},
        {"frmHaarTraining", [f] { f->mnuToolItem[7]->trigger(); }},
    };
    QList<Form *> first;
    for (const auto &c : cases) {
        c.open(); // returns at once
        Form *form = Forms::Find(QString::fromLatin1(c.form));
        ASSERT_NE(form, nullptr) << c.form;
        EXPECT_TRUE(form->formWidget()->isVisible());
        EXPECT_EQ(form->formWidget()->windowModality(), Qt::ApplicationModal);
        form->formWidget()->hide();
        first.append(form);
    }
    // Each is loaded once.
    EXPECT_EQ(first[2], first[0]);
    EXPECT_EQ(first[3], first[1]);
}

TEST_F(Frame, ViewItemsShowAndHideThePanes) {
    frmMDI *f = load(true);
    // View item 0 hides only the tree. Item 1 hides the whole pane frame, so the MDI area starts
    // at x 0 until the item is triggered again.
    f->mnuViewItem[0]->trigger();
    EXPECT_FALSE(f->mnuViewItem[0]->isChecked());
    EXPECT_FALSE(f->treeImage->isVisible());
    EXPECT_TRUE(f->txtLog->isVisible());
    f->mnuViewItem[1]->trigger();
    EXPECT_FALSE(f->picFrame->isVisible());
    EXPECT_EQ(f->mdiArea->x(), 0); // the child area takes the whole width
    f->mnuViewItem[1]->trigger();
    EXPECT_TRUE(f->txtLog->isVisible());
    EXPECT_GT(f->mdiArea->x(), 0);
}

TEST_F(Frame, WindowCommandsArrangeTheChildren) {
    // Toolbar button 20 tiles in horizontal strips, giving equal widths at different tops. Button
    // 21 tiles in columns, giving equal tops at different lefts.
    frmMDI *f = load(true);
    f->resize(900, 700);
    f->mnuViewItem[3]->trigger();
    auto *second = f->mdiArea->addSubWindow(new QWidget);
    second->show();
    f->tbrMain_ButtonClick(20); // horizontal strips
    const QRect a = f->ScriptViewer()->frameWidget()->geometry();
    const QRect b = second->geometry();
    EXPECT_EQ(a.width(), b.width());
    EXPECT_NE(a.top(), b.top());
    f->tbrMain_ButtonClick(21); // vertical columns
    EXPECT_EQ(f->ScriptViewer()->frameWidget()->geometry().top(), second->geometry().top());
    EXPECT_NE(f->ScriptViewer()->frameWidget()->geometry().left(), second->geometry().left());
    delete second;
}

// The Window menu as a user opens it from the menu bar: the entries after its own items.
QList<QAction *> openWindowMenu(frmMDI *f) {
    // Clicks the menu's title in the bar, as a user would. The entries are the actions that are
    // neither the menu's fixed items nor separators.
    QMenuBar *bar = f->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(f->mnuWindow->menuAction()).center());
    EXPECT_TRUE(f->mnuWindow->isVisible());
    QList<QAction *> entries;
    for (QAction *a : f->mnuWindow->actions()) {
        if (!f->mnuWindowItem.contains(a) && !a->isSeparator())
            entries.append(a);
    }
    return entries;
}

// Appends " *" to a checked entry, the active child, so whole lists compare as plain strings.
QStringList entryTexts(const QList<QAction *> &entries) {
    QStringList texts;
    for (const QAction *a : entries)
        texts.append(a->text() + (a->isChecked() ? QStringLiteral(" *") : QString()));
    return texts;
}

TEST_F(Frame, TheWindowMenuListsTheOpenChildrenAndActivatesTheChosenOne) {
    frmMDI *f = load(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    f->mnuViewItem[3]->trigger(); // the script viewer
    f->mnuViewItem[4]->trigger(); // the event viewer, active now
    auto *viewer = qobject_cast<QMdiSubWindow *>(f->ScriptViewer()->frameWidget());
    auto *events = qobject_cast<QMdiSubWindow *>(Forms::Find(QStringLiteral("frmMsgEvent"))->frameWidget());
    ASSERT_TRUE(viewer && events);
    // Entries carry an ampersand number in the area's child order, and the active child is the
    // checked one.
    const QString one = QStringLiteral("&1 ") + viewer->windowTitle();
    const QString two = QStringLiteral("&2 ") + events->windowTitle();

    QList<QAction *> entries = openWindowMenu(f);
    EXPECT_EQ(entryTexts(entries), (QStringList{one, two + QStringLiteral(" *")}));
    // Choosing the first from the open menu activates it.
    QTest::mouseClick(f->mnuWindow, Qt::LeftButton, {},
                      f->mnuWindow->actionGeometry(entries.value(0)).center());
    EXPECT_FALSE(f->mnuWindow->isVisible());
    EXPECT_EQ(f->mdiArea->activeSubWindow(), viewer);
    entries = openWindowMenu(f);
    EXPECT_EQ(entryTexts(entries), (QStringList{one + QStringLiteral(" *"), two}));
    f->mnuWindow->hide();

    // A closed window leaves the list, a hidden one too; with none open the list is gone.
    Forms::Unload(Forms::Find(QStringLiteral("frmMsgEvent")), vbFormControlMenu);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(entryTexts(openWindowMenu(f)), QStringList{one + QStringLiteral(" *")});
    f->mnuWindow->hide();
    viewer->close();
    // With no child open the list is empty, and the menu holds only its fixed items, with no
    // separator left over.
    EXPECT_EQ(openWindowMenu(f), QList<QAction *>());
    EXPECT_EQ(f->mnuWindow->actions().size(), f->mnuWindowItem.size()); // no separator left over
    f->mnuWindow->hide();
}

// The image windows of the frame, opened as a user does, by ID box and Enter.
QList<QMdiSubWindow *> openImageWindows(frmMDI *f, const QList<int> &ids) {
    // Typing each ID into the box and pressing Return opens one image window. Only sub-windows
    // that hold an frmImage are returned.
    for (int id : ids) {
        f->txtID->setText(QString::number(id));
        QTest::keyClick(f->txtID, Qt::Key_Return);
    }
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *sub : f->mdiArea->subWindowList()) {
        if (qobject_cast<frmImage *>(sub->widget()))
            windows.append(sub);
    }
    return windows;
}

// Every command that shows a modeless child of the frame brings it to the front and makes it the active
// child, also when it is already shown behind an image window.
TEST_F(Frame, ShowingAModelessChildBringsItToTheFront) {
    // Each command is a function from the frame to its action, so the action is looked up on the
    // frame loaded in this test.
    struct Command {
        const char *what;
        QAction *(*action)(frmMDI *);
        const char *form;
    };
    const Command commands[] = {
        {"View > Script Viewer", [](frmMDI *f) { return f->mnuViewItem[3]; }, "frmScript"},
        {"View > Event Viewer", [](frmMDI *f) { return f->mnuViewItem[4]; }, "frmMsgEvent"},
        {"View > Main Screen", [](frmMDI *f) { return f->mnuViewItem[6]; }, "frmScreen"},
        {"Tool > Triangulation", [](frmMDI *f) { return f->mnuToolItem[2]; }, "frmTriangulation"},
        {"Tool > Addon", [](frmMDI *f) { return f->mnuToolItem[9]; }, "frmAddons"},
    };
    frmMDI *f = load(true);
    showActive(f);
    QMdiSubWindow *image = openImageWindows(f, {21}).value(0);
    ASSERT_NE(image, nullptr);
    for (const Command &c : commands) {
        SCOPED_TRACE(c.what);
        c.action(f)->trigger();
        Form *form = Forms::Find(QString::fromLatin1(c.form));
        ASSERT_NE(form, nullptr);
        auto *sub = qobject_cast<QMdiSubWindow *>(form->frameWidget());
        ASSERT_NE(sub, nullptr);
        ASSERT_TRUE(sub->isVisible());

        // The image window is moved over it and becomes the active child.
        image->move(sub->pos());
        f->mdiArea->setActiveSubWindow(image);
        ASSERT_EQ(f->mdiArea->subWindowList(QMdiArea::StackingOrder).last(), image);

        // Something recorded meanwhile shows in the viewer's text.
        RecordScript(QStringLiteral("x = 1"), 6, QString(), QString(), true);
        c.action(f)->trigger();
        EXPECT_EQ(f->mdiArea->activeSubWindow(), sub);
        EXPECT_EQ(f->mdiArea->subWindowList(QMdiArea::StackingOrder).last(), sub);
        if (QLatin1String(c.form) == QLatin1String("frmScript")) {
            EXPECT_EQ(f->ScriptViewer()->script(), g_oScriptGen->ScriptText());
        }
    }
}

// The size of an image window and the places of its controls, one text to compare whole.
QString layoutOf(QMdiSubWindow *sub) {
    // Joins the window size, the effect button's caption and each direct child's name and geometry
    // into one string, so two windows compare in a single assertion.
    auto *w = qobject_cast<frmImage *>(sub->widget());
    QString text = QStringLiteral("%1x%2 %3").arg(sub->width()).arg(sub->height()).arg(w->cmdEffect->text());
    for (const QWidget *child : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const QRect r = child->geometry();
        text += QStringLiteral(" | %1 %2,%3 %4x%5")
                    .arg(child->objectName())
                    .arg(r.x())
                    .arg(r.y())
                    .arg(r.width())
                    .arg(r.height());
    }
    return text;
}

// Minimised, an image window is the area's small title bar, like any other child; restored, it has its
// size, place and layout back, expanded or collapsed, and collapsing and expanding go on as in a window
// never minimised.
TEST_F(Frame, AnImageWindowMinimisesToATitleBarAndIsRestoredAsItWas) {
    // The twin takes the same clicks but is never minimised. Its Form_Resize after each restore
    // gives the layout the restored window must match.
    frmMDI *f = load(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    const QList<QMdiSubWindow *> windows = openImageWindows(f, {21, 22});
    ASSERT_EQ(windows.size(), 2);
    QMdiSubWindow *sub = windows[0];
    QMdiSubWindow *twin = windows[1]; // the same steps without minimising
    sub->move(30, 20);
    auto effect = [](QMdiSubWindow *w) { qobject_cast<frmImage *>(w->widget())->cmdEffect->click(); };
    const struct {
        const char *state;
        bool click; // cmdEffect first
    } steps[] = {{"expanded", false}, {"collapsed", true}, {"expanded again", true}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.state);
        if (step.click) {
            effect(sub);
            effect(twin);
        }
        const QPoint place = sub->pos();
        ASSERT_EQ(layoutOf(sub), layoutOf(twin));
        sub->showMinimized();
        EXPECT_TRUE(sub->isMinimized());
        EXPECT_EQ(sub->height(), sub->minimumSizeHint().height()); // the title bar alone
        EXPECT_LT(sub->height(), 60);
        sub->showNormal();
        EXPECT_FALSE(sub->isMinimized());
        EXPECT_EQ(sub->pos(), place);
        // The restore is a resize back to the size the window had, laid out as any such resize.
        qobject_cast<frmImage *>(twin->widget())->Form_Resize();
        EXPECT_EQ(layoutOf(sub), layoutOf(twin));
    }
}

// Arrange Icons lines up every minimised child, image windows and a fixed tool alike, side by side
// along the bottom and wholly inside the area; a child that is not minimised stays. Cascade and tiling
// leave minimised children as they are.
TEST_F(Frame, ArrangeIconsLinesUpTheMinimisedChildrenAlongTheBottom) {
    // Two image windows and the Triangulation tool are minimised; the script viewer is shown but
    // left normal, to check that it does not move.
    frmMDI *f = load(true);
    f->resize(900, 700);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    QList<QMdiSubWindow *> minimised = openImageWindows(f, {1, 2});
    f->mnuToolItem[2]->trigger(); // Triangulation
    minimised.append(
        qobject_cast<QMdiSubWindow *>(Forms::Find(QStringLiteral("frmTriangulation"))->frameWidget()));
    f->mnuViewItem[3]->trigger();
    ASSERT_EQ(minimised.size(), 3);
    ASSERT_TRUE(minimised[2]);
    // All minimised first, then dragged about by the user, so that no place is left from the area's own
    // lining up.
    for (QMdiSubWindow *sub : minimised)
        sub->showMinimized();
    const int bottom = f->mdiArea->viewport()->height();
    for (int i = 0; i < 3; ++i) // partly below the area, gaps between them
        minimised[i]->move(200 + 250 * i, bottom - 10);
    QWidget *viewer = f->ScriptViewer()->frameWidget();
    const QRect viewerBefore = viewer->geometry();
    QList<QSize> bars;
    for (QMdiSubWindow *sub : minimised)
        bars.append(sub->size());

    f->mnuWindowItem[3]->trigger();
    const QRect area = f->mdiArea->viewport()->rect();
    std::sort(minimised.begin(), minimised.end(),
              [](const QMdiSubWindow *a, const QMdiSubWindow *b) { return a->x() < b->x(); });
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(minimised[i]->isMinimized()) << i;
        EXPECT_EQ(minimised[i]->geometry().bottom(), area.bottom()) << i;
        EXPECT_TRUE(area.contains(minimised[i]->geometry())) << i;
        // Side by side from the left edge, none over another.
        EXPECT_EQ(minimised[i]->x(), i == 0 ? 0 : minimised[i - 1]->geometry().right() + 1) << i;
    }
    EXPECT_EQ(viewer->geometry(), viewerBefore); // a window not minimised stays

    // In an area too narrow for all three, the one that does not fit starts a row above the others.
    f->resize(f->width() - area.width() + bars[0].width() * 5 / 2, f->height());
    f->mnuWindowItem[3]->trigger();
    const QRect narrow = f->mdiArea->viewport()->rect();
    EXPECT_EQ(minimised[0]->geometry().bottomLeft(), narrow.bottomLeft());
    EXPECT_EQ(minimised[1]->geometry().bottomLeft(), minimised[0]->geometry().bottomRight() + QPoint(1, 0));
    EXPECT_EQ(minimised[2]->geometry().bottomLeft(), minimised[0]->geometry().topLeft() - QPoint(0, 1));

    // Cascading and both tilings keep minimised children minimised, at their bar sizes and inside
    // the area.
    for (const int button : {22, 20, 21}) { // cascade, horizontal and vertical tiling
        SCOPED_TRACE(button);
        f->tbrMain_ButtonClick(button);
        for (QMdiSubWindow *sub : minimised) {
            EXPECT_TRUE(sub->isMinimized());
            EXPECT_TRUE(bars.contains(sub->size()));
            EXPECT_TRUE(area.contains(sub->geometry()));
        }
    }
}

// The viewer's right click gives the frame's Script menu, and an item chosen there works.
TEST_F(Frame, ARightClickIntoTheViewerGivesTheScriptMenuWhoseItemsWork) {
    frmMDI *f = load(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    f->mnuViewItem[3]->trigger();
    frmScript *viewer = f->ScriptViewer();
    g_oEditTarget = f->txtLog;
    // The right click makes the viewer's text g_oEditTarget and pops up the frame's own Script
    // menu. Clicking Stop in it sets RecMode to 0 and switches the item states.
    QTest::mousePress(viewer->txtScript->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(g_oEditTarget.data(), viewer->txtScript);
    ASSERT_TRUE(f->mnuScript->isVisible());
    EXPECT_FALSE(f->mnuScriptItem[0]->isEnabled()); // recording runs since the load
    QTest::mouseClick(f->mnuScript, Qt::LeftButton, {},
                      f->mnuScript->actionGeometry(f->mnuScriptItem[2]).center()); // Stop Recording
    EXPECT_FALSE(f->mnuScript->isVisible());
    EXPECT_EQ(g_oScriptGen->RecMode(), 0);
    EXPECT_TRUE(f->mnuScriptItem[0]->isEnabled());
    EXPECT_FALSE(f->mnuScriptItem[1]->isEnabled());
    EXPECT_FALSE(f->mnuScriptItem[2]->isEnabled());
}

// --- State refresh -------------------------------------------------------------------------------------

TEST_F(Frame, EditStatesFollowTheFocusedTextBox) {
    frmMDI *f = load(true);
    // The window must be active for the focus to count. timReflesh_Timer is called directly, so
    // each check follows one refresh.
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    f->txtID->setFocus();
    f->txtID->setText(QStringLiteral("12"));
    f->txtID->setSelection(0, 1);
    f->timReflesh_Timer();
    EXPECT_EQ(g_oEditTarget.data(), f->txtID);
    EXPECT_TRUE(f->button(QStringLiteral("Cut"))->isEnabled());
    EXPECT_TRUE(f->mnuEditItem[4]->isEnabled());
    f->txtID->deselect();
    f->timReflesh_Timer();
    EXPECT_FALSE(f->button(QStringLiteral("Cut"))->isEnabled());
    EXPECT_FALSE(f->mnuEditItem[4]->isEnabled());
    EXPECT_TRUE(f->button(QStringLiteral("Paste"))->isEnabled());

    // The tree is no text box, so the edit target becomes null and Cut, Copy and Paste all go off.
    f->treeImage->setFocus();
    f->timReflesh_Timer();
    EXPECT_EQ(g_oEditTarget.data(), nullptr);
    for (const char *key : {"Cut", "Copy", "Paste"})
        EXPECT_FALSE(f->button(QString::fromLatin1(key))->isEnabled()) << key;

    // The log is locked: Copy with a selection, never Cut or Paste.
    f->txtLog->setFocus();
    f->txtLog->selectAll();
    f->timReflesh_Timer();
    EXPECT_TRUE(f->button(QStringLiteral("Copy"))->isEnabled());
    EXPECT_FALSE(f->button(QStringLiteral("Cut"))->isEnabled());
    EXPECT_FALSE(f->mnuEditItem[5]->isEnabled());
}

TEST_F(Frame, RemoteModeGreysWhatItDoesNotOffer) {
    // One refresh disables every button and menu item that remote mode does not offer. Greying
    // does not stop recording, and the log export stays on.
    frmMDI *f = load(false, QStringLiteral("10.0.0.5"));
    f->timReflesh_Timer();
    for (int number : {9, 10, 11, 14, 17, 18})
        EXPECT_FALSE(f->button(number)->isEnabled()) << number;
    EXPECT_FALSE(f->mnuFileItem[1]->isEnabled());
    EXPECT_FALSE(f->mnuViewItem[3]->isEnabled());
    for (int i : {0, 1, 2, 4, 5, 7})
        EXPECT_FALSE(f->mnuScriptItem[i]->isEnabled()) << i;
    EXPECT_TRUE(f->mnuFileItem[0]->isEnabled()); // the log export stays
    // Recording, started by the load, runs on.
    EXPECT_EQ(g_oScriptGen->RecMode(), 1);
}

TEST_F(Frame, ARightClickIntoTheLogGivesTheEditMenu) {
    frmMDI *f = load(true);
    // On an emptied log the right click gives the Edit menu with items 3 to 5 off, while item 0,
    // the logging toggle, stays on.
    f->txtLog->clear();
    QTest::mousePress(f->txtLog->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(g_oEditTarget.data(), f->txtLog);
    EXPECT_TRUE(f->mnuEdit->isVisible());
    EXPECT_FALSE(f->mnuEditItem[3]->isEnabled());
    EXPECT_FALSE(f->mnuEditItem[4]->isEnabled()); // nothing selected in an empty log
    EXPECT_FALSE(f->mnuEditItem[5]->isEnabled());
    EXPECT_TRUE(f->mnuEditItem[0]->isEnabled());
    f->mnuEdit->hide();
}

TEST_F(Frame, TheToolbarPicturesAreDrawn) {
    // Each listed button has an icon. The picture list holds every key named here, including the
    // two status keys that panel 4 shows.
    frmMDI *f = load(true);
    for (const char *key : {"Go", "Cut", "RecStart", "casc"})
        EXPECT_FALSE(f->button(QString::fromLatin1(key))->icon().isNull()) << key;
    for (const char *key : {"APP", "CAMERA", "DATABASE", "MEMORY", "IMAGE", "CONNECTED", "DISCONNECTED"})
        EXPECT_TRUE(imgToolBar::HasPicture(QString::fromLatin1(key))) << key;
}

} // namespace
