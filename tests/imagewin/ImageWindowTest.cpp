// Image windows opened from the frame: opening and closing against the simulated provider, command
// selection, the parameter grid's handlers and the selection coupling.
#include "imagewin/frmImage.h"
#include "propgrid/frmCtrlSliderEdit.h"
#include "propgrid/frmPoints.h"
#include "tests/imagewin/ImageWindowFixture.h"
#include "tests/propgrid/GridTestSupport.h"
#include "tests/support/FrameFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

namespace {

using namespace imagewin_test;

// --- Opening and closing -----------------------------------------------------------------------------------

TEST_F(ImageWindow, GoOpensOneWindowPerIdAndLogsAndRecordsTheOpening) {
    frmMDI *f = loadLocal();
    // The log length is taken before opening, so only the lines written by this opening are
    // compared below.
    const qsizetype before = logLines(f).size();
    frmImage *w = open(f, 5);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("IMG_5"));
    EXPECT_EQ(imageSubWindows(f), 1);
    // Opening logs exactly two lines: the AddFile call with the file name and its ID argument,
    // then the success line.
    EXPECT_EQ(logBodies(f).mid(before),
              (QStringList{QStringLiteral("AddFile(\"img_5\", \"ID=5\")"), QStringLiteral("Succeeded.")}));
    // The generated script takes the file when the provider already has a member of that name and
    // adds it otherwise, so replaying the script does not add it twice.
    EXPECT_TRUE(g_oScriptGen->ScriptText().contains(QStringLiteral(
        "\tIf ipr.Files.IsMember(\"img_5\") Then Set img_5 = ipr.Files(\"img_5\") Else  Set img_5 = "
        "ipr.AddFile(\"img_5\", \"ID=5\")\r\n")));
    // The prefix match finds two AddFile calls in order: the image file first, then the shared
    // screen file with ID -1.
    EXPECT_EQ(journal(QStringLiteral("ipr.AddFile")),
              (QStringList{QStringLiteral("ipr.AddFile(\"img_5\", \"ID=5\")"),
                           QStringLiteral("ipr.AddFile(\"IMGSCREEN\", \"ID=-1\")")}));
    // Loading selects ClearUpdated, so that is the last target command sent to this image's file.
    EXPECT_EQ(lastTargetCommand(5),
              QStringLiteral("ipr/img_5.Execute(\"SetTargetCommand\", \"ClearUpdated\")"));
    EXPECT_EQ(w->m_ImageFile->ID(), 5);
    EXPECT_TRUE(timerRanAtOpen) << "the load starts the refresh";
    // Local mode refreshes every 100 ms; the remote test below expects 200.
    EXPECT_EQ(w->timRefresh->interval(), 100);
    EXPECT_FALSE(w->cmdPutRCValue->isEnabled()) << "no robot is connected";

    // A second window; the shared screen file is taken, not added again.
    QTreeWidgetItem *six = f->node(ResStrFormat(Variant(qint32(1086)), {Variant(qint32(6))}));
    ASSERT_NE(six, nullptr);
    // A double click on the tree node for ID 6 is the second way to open a window; the node is
    // found by its formatted caption.
    f->treeImage->setCurrentItem(six);
    emit f->treeImage->itemDoubleClicked(six, 0);
    ASSERT_EQ(images().size(), 2);
    // The screen file is added only once in all, and both windows hold the same screen object, as
    // the pointer comparison shows.
    EXPECT_EQ(journal(QStringLiteral("ipr.AddFile(\"IMGSCREEN\"")).size(), 1);
    EXPECT_EQ(images()[1]->m_ImageScreen, w->m_ImageScreen);

    // Asking for 5 again brings its window to the top and logs nothing.
    const qsizetype lines = logLines(f).size();
    // enterId types the ID into the box and presses Go; because 5 is already open, its subwindow
    // becomes active and no window, AddFile call or log line is added.
    enterId(f, QStringLiteral("5"));
    EXPECT_EQ(images().size(), 2);
    EXPECT_EQ(f->mdiArea->activeSubWindow(), w->frameWidget());
    EXPECT_EQ(logLines(f).size(), lines);
    EXPECT_EQ(journal(QStringLiteral("ipr.AddFile(\"img_5\"")).size(), 1);
}

// A hand close removes the image file from the provider, logs the removal and appends it to the
// script; the screen file stays because the windows share it.
TEST_F(ImageWindow, ClosingByHandIsLoggedAndRecordedAndByCodeIsSilent) {
    frmMDI *f = loadLocal();
    frmImage *w = open(f, 5);
    ASSERT_NE(w, nullptr);
    const qsizetype before = logLines(f).size();
    w->frameWidget()->close();
    // The closed window is deleted through a deferred delete, so posted DeferredDelete events are
    // flushed before the window list is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(images().isEmpty());
    EXPECT_EQ(logBodies(f).mid(before),
              (QStringList{QStringLiteral(".Files.Remove(\"img_5\")"), QStringLiteral("Succeeded.")}));
    EXPECT_TRUE(
        g_oScriptGen->ScriptText().endsWith(QStringLiteral("\tipr.Files.Remove \"img_5\"\r\nEnd Sub\r\n")));
    // The provider drops img_5 but keeps IMGSCREEN.
    EXPECT_FALSE(g_oIpr->Files()->IsMember(QStringLiteral("img_5")));
    EXPECT_TRUE(g_oIpr->Files()->IsMember(QStringLiteral("IMGSCREEN")));

    // The ID opens again; Close All then removes its file without a word.
    ASSERT_NE(open(f, 5), nullptr);
    const qsizetype lines = logLines(f).size();
    const QString script = g_oScriptGen->ScriptText();
    // Window menu item 5 is Close All here; unloading by code still removes the file but adds no
    // log line and leaves the script text unchanged.
    f->mnuWindowItem_Click(5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(images().isEmpty());
    EXPECT_FALSE(g_oIpr->Files()->IsMember(QStringLiteral("img_5")));
    EXPECT_EQ(logLines(f).size(), lines);
    EXPECT_EQ(g_oScriptGen->ScriptText(), script);
}

// Each case arms a fault on the next Remove of img_5 with code 5. The window still goes away. The
// Remove call is logged only for a hand close, and the single error line shows the code as eight
// hex digits followed by the message.
TEST_F(ImageWindow, ARefusedRemovalStillClosesTheWindowWithOneErrorLine) {
    const QString error = QStringLiteral("Failed. (0x00000005: cannot remove)");
    const struct {
        bool byHand;
        QStringList lines;
    } cases[] = {
        {true, {QStringLiteral(".Files.Remove(\"img_5\")"), error}},
        {false, {error}},
    };
    frmMDI *f = loadLocal();
    for (const auto &c : cases) {
        frmImage *w = open(f, 5);
        ASSERT_NE(w, nullptr);
        const qsizetype before = logLines(f).size();
        world->injectFault(
            {QStringLiteral("Remove"), QStringLiteral("img_5"), 5, QStringLiteral("cannot remove")});
        // Closing the frame widget is the user's path; Forms::Unload with vbFormCode is the path
        // taken by code.
        if (c.byHand)
            w->frameWidget()->close();
        else
            Forms::Unload(w, vbFormCode);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(images().isEmpty()) << c.byHand;
        EXPECT_EQ(imageSubWindows(f), 0) << c.byHand;
        EXPECT_EQ(logBodies(f).mid(before), c.lines) << c.byHand;
        // A refused removal shows no message box.
        EXPECT_TRUE(boxes.shown.isEmpty());
        // The refused file stays on the provider; the next opening of 5 is the provider's business.
        g_oIpr->Files()->Remove(Variant(QStringLiteral("img_5")));
    }
}

// Either AddFile can fail, the screen file's or the image file's. Both cases log the img_5 AddFile
// line and then the failure, and leave no subwindow and no img_5 member behind.
TEST_F(ImageWindow, AFailedOpeningLeavesNoWindowAndNoFileAndTheIdOpensAgain) {
    const struct {
        const char *name; // the file whose AddFile fails
    } cases[] = {{"IMGSCREEN"}, {"img_5"}};
    frmMDI *f = loadLocal();
    for (const auto &c : cases) {
        const qsizetype before = logLines(f).size();
        // The fault code is passed as a signed 32-bit value and comes back in the failure line as
        // eight hex digits.
        world->injectFault({QStringLiteral("AddFile"), QString::fromLatin1(c.name), qint32(0x80070057),
                            QStringLiteral("refused")});
        enterId(f, QStringLiteral("5"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(images().isEmpty()) << c.name;
        EXPECT_EQ(imageSubWindows(f), 0) << c.name;
        EXPECT_FALSE(g_oIpr->Files()->IsMember(QStringLiteral("img_5"))) << c.name;
        const QStringList lines = logBodies(f).mid(before);
        ASSERT_EQ(lines.size(), 2) << c.name;
        EXPECT_EQ(lines[0], QStringLiteral("AddFile(\"img_5\", \"ID=5\")"));
        EXPECT_EQ(lines[1], QStringLiteral("Failed. (0x80070057: refused)"));
        EXPECT_TRUE(boxes.shown.isEmpty());

        // After a failed opening the ID still opens normally; it is unloaded by code so the next
        // case starts clean.
        frmImage *w = open(f, 5);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("IMG_5"));
        Forms::Unload(w, vbFormCode);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ImageWindow, GoReadsTheIdBoxAndIgnoresWhatNamesNoImage) {
    frmMDI *f = loadLocal();
    // Each case pairs typed text with the expected ID. Empty text, letters, a negative, 999 and
    // 1e12 open nothing and log nothing. 0 opens the frame's default ID. Halves round to the even
    // neighbour, so 2.5 gives 2 and 3.5 gives 4. Surrounding spaces are ignored.
    const struct {
        const char *typed;
        qint32 opens; // 0: nothing opens
    } cases[] = {
        {"", 0},    {"abc", 0}, {"-3", 0},  {"999", 0}, {"1e12", 0}, {"0", f->defaultId()},
        {"2.5", 2}, {"3.5", 4}, {" 7 ", 7},
    };
    for (const auto &c : cases) {
        const qsizetype before = logLines(f).size();
        enterId(f, QString::fromLatin1(c.typed));
        const QList<frmImage *> opened = images();
        if (c.opens == 0) {
            EXPECT_TRUE(opened.isEmpty()) << c.typed;
            EXPECT_EQ(logLines(f).size(), before) << c.typed;
        } else {
            ASSERT_EQ(opened.size(), 1) << c.typed;
            EXPECT_EQ(opened[0]->m_lID, c.opens) << c.typed;
        }
        EXPECT_TRUE(boxes.shown.isEmpty()) << c.typed;
        // Close All after every case, so each case starts with no image windows.
        f->mnuWindowItem_Click(5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The tree's root and its first two children carry no image ID, so double-clicking them opens
// nothing and writes no log line.
TEST_F(ImageWindow, NodesWithoutAnImageIdOpenNothing) {
    frmMDI *f = loadLocal();
    const qsizetype before = logLines(f).size();
    QTreeWidgetItem *root = f->treeImage->topLevelItem(0);
    for (QTreeWidgetItem *node : {root, root->child(0), root->child(1)}) {
        f->treeImage->setCurrentItem(node);
        emit f->treeImage->itemDoubleClicked(node, 0);
    }
    EXPECT_TRUE(images().isEmpty());
    EXPECT_EQ(logLines(f).size(), before);
}

TEST_F(ImageWindow, TheKindOfImageDecidesLoadCaptureAndTheVideoTab) {
    // The extended camera count is set before loadLocal, so the frame has it when it loads.
    world->localVexa().setExtCamCount(
        Variant(VariantArray::fromList(VT_VARIANT, {Variant(qint32(0)), Variant(qint32(2))})));
    frmMDI *f = loadLocal();
    // Each case gives an ID, whether Load and Capture are enabled and how many tabs remain; IDs 10
    // and 11 mark where cameras end and database images begin.
    const struct {
        qint32 id;
        bool load, capture;
        int tabs;
    } cases[] = {
        {1, false, false, 13},  // camera
        {50, true, false, 12},  // database
        {150, true, true, 12},  // memory
        {201, false, true, 13}, // extended camera
        {10, false, false, 13}, // the last camera
        {11, true, false, 12},  // the first database image
    };
    for (const auto &c : cases) {
        frmImage *w = open(f, c.id);
        ASSERT_NE(w, nullptr) << c.id;
        EXPECT_EQ(w->cmdLoadImage->isEnabled(), c.load) << c.id;
        EXPECT_EQ(w->cmdCapture->isEnabled(), c.capture) << c.id;
        EXPECT_EQ(w->tabExecute->count(), c.tabs) << c.id;
        // With 13 tabs the last caption is resource text 2020; with 12 it is 2019.
        EXPECT_EQ(w->tabExecute->tabText(c.tabs - 1), text(c.tabs == 13 ? 2020 : 2019)) << c.id;
        // The tabs keep their numbers: the last one left is Misc or Video.
        w->tabExecute->setCurrentIndex(c.tabs - 1);
        // Selecting the last index, c.tabs - 1, gives tab number c.tabs. The chosen command's code
        // divided by 100 is that same number, e.g. a code in the 1200s on tab 12.
        EXPECT_EQ(w->selectedTab(), c.tabs) << c.id;
        EXPECT_EQ(w->m_lCmdCode / 100, c.tabs) << c.id;
        // The work image ID is 101 for every kind of image.
        EXPECT_EQ(w->workImageId(), 101) << c.id;
        Forms::Unload(w, vbFormCode);
    }
}

TEST_F(ImageWindow, RemoteModeRefreshesSlowerAndOffersTheRobotButton) {
    // A remote load with a robot controller doubles the refresh interval to 200 ms and enables the
    // robot value button, which stays disabled locally.
    frmMDI *f = load(false, QStringLiteral("10.0.0.5"));
    ASSERT_TRUE(f->m_bInitialized);
    ASSERT_NE(g_oRobotCtrl, nullptr);
    frmImage *w = open(f, 5);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->timRefresh->interval(), 200);
    EXPECT_TRUE(w->cmdPutRCValue->isEnabled());
}

TEST_F(ImageWindow, SetHelpStringRewritesTheNodeText) {
    frmMDI *f = loadLocal();
    QTreeWidgetItem *three = f->node(ResStrFormat(Variant(qint32(1086)), {Variant(qint32(3))}));
    ASSERT_NE(three, nullptr);
    // SetHelpString trims the text at both ends, keeps inner spaces and joins it to the ID with "
    // - ". A blank text leaves the bare ID, and an ID with no node throws AutomationError.
    f->SetHelpString(3, QStringLiteral("  left   camera "));
    EXPECT_EQ(three->text(0), QStringLiteral("3 - left   camera"));
    f->SetHelpString(3, QStringLiteral("   "));
    EXPECT_EQ(three->text(0), QStringLiteral("3"));
    EXPECT_THROW(f->SetHelpString(9999, QStringLiteral("x")), AutomationError);
}

// --- Command selection -------------------------------------------------------------------------------------

TEST_F(ImageWindow, ANewWindowShowsClearUpdatedAloneOnTheGeneralTab) {
    frmMDI *f = loadLocal();
    frmImage *w = open(f, 5);
    ASSERT_NE(w, nullptr);
    // A fresh window is on tab 1 with code 114, ClearUpdated, and both grids are empty.
    EXPECT_EQ(w->selectedTab(), 1);
    EXPECT_EQ(w->m_lCmdCode, 114);
    QComboBox *list = w->cmbExeCmd[1];
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names.append(list->itemText(i));
    // The tab 1 list is sorted by name, but the codes follow another order: index 14, SetROI,
    // carries code 100.
    EXPECT_EQ(names, (QStringList{"ClearUpdated", "Distance", "GetColor", "GetROI", "ImageSize",
                                  "InnerProduct", "IsColor", "IsEmpty", "IsUpdated", "OuterProduct",
                                  "PutColor", "PutHelp", "ResetROI", "SearchPoint", "SetROI", "Trim"}));
    EXPECT_EQ(list->itemData(14).toInt(), 100);
    // Only the current tab's list is visible.
    for (int tab = 1; tab <= 13; ++tab)
        EXPECT_EQ(w->cmbExeCmd[size_t(tab)]->isVisibleTo(w), tab == 1) << tab;
    EXPECT_EQ(w->upgParameter->GridControl()->rows(), 0);
    EXPECT_EQ(w->upgResult->GridControl()->rows(), 0);
    // The tooltip is resource text 3000 plus the command code, here 3000 + 114 = 3114.
    EXPECT_EQ(list->toolTip(), text(3114));
    EXPECT_FALSE(w->chkDrawResult->isEnabled());
    EXPECT_FALSE(w->chkDrawResult->isChecked());
    EXPECT_TRUE(w->cmdCopyParam->isEnabled());
    EXPECT_EQ(w->upgParameter->HelpFrameSize(), 0);
    EXPECT_EQ(w->upgResult->NameColumSize(), 1700);
    // Assigning the codes sent nothing: the one selection of the load is ClearUpdated's.
    EXPECT_EQ(journal(QStringLiteral("ipr/img_5.Execute(\"SetTargetCommand\"")).size(), 1);
}

// Each case lists the resource IDs of the parameter and result captions for one tab 1 code; an
// empty list means that grid has no rows.
TEST_F(ImageWindow, EachGeneralCommandShowsItsOwnRows) {
    const struct {
        qint32 code;
        QList<qint32> params, results;
    } cases[] = {
        {100, {2130, 2131, 2132, 2133}, {}},
        {101, {}, {2134, 2135, 2136, 2137}},
        {102, {}, {}},
        {103, {2138, 2139, 2140, 2141}, {}},
        {104, {2142, 2143}, {2144}},
        {105, {}, {2145, 2146}},
        {106, {2147, 2148, 2149, 2154, 2155}, {2159, 2160}},
        {107, {2161, 2162}, {2165, 2166, 2167, 2168}},
        {108, {2169, 2170, 2171, 2172, 2173, 2174}, {2175}},
        {109, {2176, 2177, 2178, 2179, 2180, 2181}, {2182}},
        {110, {2183, 2184, 2185, 2186, 2187, 2188}, {2189, 2190, 2191}},
        {111, {}, {2991}},
        {112, {}, {2991}},
        {113, {}, {2991}},
        {114, {}, {}},
        {115, {2992}, {}},
    };
    frmMDI *f = loadLocal();
    frmImage *w = open(f, 5);
    ASSERT_NE(w, nullptr);
    for (const auto &c : cases) {
        // chooseCommand selects by code. Each step checks the captions, the row counts, the
        // 3000-plus-code tooltip, and that SetTargetCommand was sent with the list's current text.
        w->chooseCommand(c.code);
        ASSERT_EQ(w->m_lCmdCode, c.code);
        QStringList params, results;
        for (qint32 id : c.params)
            params.append(text(id));
        for (qint32 id : c.results)
            results.append(text(id));
        EXPECT_EQ(captions(w->upgParameter->Items()), params) << c.code;
        EXPECT_EQ(captions(w->upgResult->Items()), results) << c.code;
        EXPECT_EQ(w->upgParameter->GridControl()->rows(), params.size()) << c.code;
        EXPECT_EQ(w->upgResult->GridControl()->rows(), results.size()) << c.code;
        EXPECT_EQ(w->cmbExeCmd[1]->toolTip(), text(3000 + c.code)) << c.code;
        EXPECT_EQ(lastTargetCommand(5), QStringLiteral("ipr/img_5.Execute(\"SetTargetCommand\", \"%1\")")
                                            .arg(w->cmbExeCmd[1]->currentText()));
        // The grid shows the record's own rows, not a copy.
        if (const auto own = w->commands().Item(QString::number(c.code))->Params) {
            // Pointer equality means an edit in the grid changes the command record itself.
            EXPECT_EQ(w->upgParameter->Items(), own) << c.code;
        }
    }

    // A sample of values and texts.
    w->chooseCommand(103);
    // Command 103's first parameter starts as the 4-byte integer 101. Its row 3 has type ID 9, the
    // same type ID these tests give rows added with a kind array.
    EXPECT_EQ(w->upgParameter->Items()->Item(Variant(qint32(0)))->Value().vt(), VT_I4);
    EXPECT_EQ(w->upgParameter->Items()->Item(Variant(qint32(0)))->Value().toI4(), 101);
    EXPECT_EQ(w->upgParameter->Items()->Item(Variant(qint32(3)))->TypeID(), 9);
    w->chooseCommand(106);
    // Command 106 shows five cells, two of them resource texts, and row 2's contents are a
    // four-element array.
    EXPECT_EQ(texts(w->upgParameter), (QStringList{"0", "0", text(2150), "255", text(2156)}));
    EXPECT_EQ(w->upgParameter->Items()->Item(Variant(qint32(2)))->Contents().array().size(), 4);
    w->chooseCommand(108);
    // Row 5 of command 108 holds a double.
    EXPECT_EQ(w->upgParameter->Items()->Item(Variant(qint32(5)))->Value().vt(), VT_R8);
    w->chooseCommand(115);
    // An empty value shows as an empty cell.
    EXPECT_TRUE(w->upgParameter->Items()->Item(Variant(qint32(0)))->Value().isEmpty());
    EXPECT_EQ(texts(w->upgParameter), QStringList{QString()});
}

// Walks every entry of all thirteen lists and checks the row counts and tooltip against the
// command record; a missing Params or Returns collection counts as zero rows.
TEST_F(ImageWindow, EveryOfferedCommandOfEveryTabCanBeSelected) {
    frmMDI *f = loadLocal();
    frmImage *w = open(f, 5); // a camera image offers all thirteen tabs
    ASSERT_NE(w, nullptr);
    int selected = 0;
    for (int tab = 1; tab <= 13; ++tab) {
        // The tab is made current first, so each list is driven while it is the visible one.
        w->tabExecute->setCurrentIndex(tab - 1);
        QComboBox *list = w->cmbExeCmd[size_t(tab)];
        for (int i = 0; i < list->count(); ++i) {
            list->setCurrentIndex(i);
            const qint32 code = list->itemData(i).toInt();
            ASSERT_EQ(w->m_lCmdCode, code) << list->itemText(i).toStdString();
            const auto record = w->commands().Item(code);
            EXPECT_EQ(w->upgParameter->GridControl()->rows(), record->Params ? record->Params->Count() : 0)
                << code;
            EXPECT_EQ(w->upgResult->GridControl()->rows(), record->Returns ? record->Returns->Count() : 0)
                << code;
            EXPECT_EQ(list->toolTip(), record->CmdHlp) << code;
            ++selected;
        }
    }
    // The test expects 147 offered entries across the thirteen lists.
    EXPECT_EQ(selected, 158 - 11);
}

TEST_F(ImageWindow, DrawingAndCopyingFollowTheSelectedCommand) {
    frmMDI *f = loadLocal();
    frmImage *w = open(f, 5);
    ASSERT_NE(w, nullptr);
    // Command 101 enables Draw result, checks it, and shows four result rows.
    w->chooseCommand(101);
    EXPECT_TRUE(w->chkDrawResult->isEnabled());
    EXPECT_TRUE(w->chkDrawResult->isChecked());
    EXPECT_EQ(w->upgResult->GridControl()->rows(), 4);

    // The user's choice lasts only until the next selection.
    w->chooseCommand(107);
    // The user unchecks the box for 107; command 104 then disables it.
    w->chkDrawResult->setChecked(false);
    w->chooseCommand(104);
    EXPECT_FALSE(w->chkDrawResult->isEnabled());
    w->chooseCommand(107);
    // Going back to 107 checks the box again, because every selection resets it.
    EXPECT_TRUE(w->chkDrawResult->isChecked());

    // Drawing results resets the refresh stamp so the picture is redrawn.
    w->m_dateLastModify = 42;
    w->chooseCommand(101);
    EXPECT_EQ(w->m_dateLastModify, 0);

    // Copy Param is disabled for 805 and enabled again for 800.
    w->chooseCommand(805);
    EXPECT_FALSE(w->cmdCopyParam->isEnabled());
    w->chooseCommand(800);
    EXPECT_TRUE(w->cmdCopyParam->isEnabled());
}

TEST_F(ImageWindow, EachTabKeepsItsOwnCommand) {
    frmMDI *f = loadLocal();
    frmImage *w = open(f, 5);
    ASSERT_NE(w, nullptr);
    // Tab 3 (index 2) shows its first entry; returning to tab 1 restores 104, so each tab
    // remembers its own selection.
    w->chooseCommand(104);
    w->tabExecute->setCurrentIndex(2);
    EXPECT_EQ(w->m_lCmdCode, w->cmbExeCmd[3]->itemData(0).toInt());
    EXPECT_TRUE(w->cmbExeCmd[3]->isVisibleTo(w));
    EXPECT_FALSE(w->cmbExeCmd[1]->isVisibleTo(w));
    w->tabExecute->setCurrentIndex(0);
    EXPECT_EQ(w->m_lCmdCode, 104);

    // Index 10 is tab 11, so the code lies between 1100 and 1122, and SetTargetCommand carries
    // that list's text.
    w->tabExecute->setCurrentIndex(10);
    EXPECT_GE(w->m_lCmdCode, 1100);
    EXPECT_LE(w->m_lCmdCode, 1122);
    EXPECT_EQ(lastTargetCommand(5), QStringLiteral("ipr/img_5.Execute(\"SetTargetCommand\", \"%1\")")
                                        .arg(w->cmbExeCmd[11]->currentText()));

    // Picking the selected entry again refills the grids and keeps the typed values.
    w->chooseCommand(104);
    // setValues writes 12 and 34 into rows 0 and 1. Reselecting 104 keeps them, since the grid
    // shows the record's own rows.
    setValues(w, {0, 1}, {12, 34});
    w->chooseCommand(104);
    EXPECT_EQ(texts(w->upgParameter), (QStringList{"12", "34"}));

    // While execution repeats, the command cannot change.
    w->EnableCommandSelect(false);
    // EnableCommandSelect(false) disables the tab bar and the lists together; true enables them
    // again.
    EXPECT_FALSE(w->tabExecute->isEnabled());
    EXPECT_FALSE(w->cmbExeCmd[1]->isEnabled());
    w->EnableCommandSelect(true);
    EXPECT_TRUE(w->cmbExeCmd[1]->isEnabled());
}

TEST_F(ImageWindow, ARefusedSetTargetCommandIsIgnored) {
    frmMDI *f = loadLocal();
    frmImage *w = open(f, 5);
    ASSERT_NE(w, nullptr);
    const qsizetype before = logLines(f).size();
    // The fault makes the next SetTargetCommand fail. The selection still moves to 100 with its
    // four rows, Copy stays enabled and nothing is logged.
    world->injectFault(
        {QStringLiteral("Execute"), QStringLiteral("SetTargetCommand"), 5, QStringLiteral("no"), true});
    w->chooseCommand(100);
    EXPECT_EQ(w->m_lCmdCode, 100);
    EXPECT_EQ(w->upgParameter->GridControl()->rows(), 4);
    EXPECT_TRUE(w->cmdCopyParam->isEnabled());
    EXPECT_EQ(logLines(f).size(), before);
}

// --- The parameter grid's handlers -------------------------------------------------------------------------

TEST_F(ImageWindow, SetRoiRowsMoveTheSelectionAsTheyAreDrawn) {
    frmMDI *f = loadLocal();
    frmImage *w = open(f, 5);
    ASSERT_NE(w, nullptr);
    w->chooseCommand(100);
    ASSERT_EQ(captions(w->upgParameter->Items()), (QStringList{"X", "Y", "W", "H"}));
    // Once the grid is refreshed, SetROI's rows X, Y, W and H become the selection. The far corner
    // is X + W - 1 and Y + H - 1, so 10, 20, 100, 50 gives 10, 20, 109, 69.
    setValues(w, {0, 1, 2, 3}, {10, 20, 100, 50});
    w->upgParameter->Refresh();
    EXPECT_EQ(selection(w), (QList<qint32>{10, 20, 109, 69}));
    // The cells still show the typed values, not the corners.
    EXPECT_EQ(texts(w->upgParameter), (QStringList{"10", "20", "100", "50"}));

    // Cut's rows 1 to 4 read the same captions and do the same.
    w->chooseCommand(201);
    // Cut reads rows 1 to 4: 5 + 7 - 1 = 11 and 6 + 8 - 1 = 13.
    setValues(w, {1, 2, 3, 4}, {5, 6, 7, 8});
    w->upgParameter->Refresh();
    EXPECT_EQ(selection(w), (QList<qint32>{5, 6, 11, 13}));
}

TEST_F(ImageWindow, ColourRowsShowTheirComponents) {
    frmMDI *f = loadLocal();
    frmImage *w = open(f, 5);
    ASSERT_NE(w, nullptr);
    // The low byte of the colour is red, the next green, the third blue. Each shows as hex inside
    // RGB(r,g,b) and is stored in the row's Tag as three numbers, so 0x102030 gives red 0x30,
    // green 0x20 and blue 0x10.
    const struct {
        qint32 colour;
        const char *shown;
        QList<qint32> tag;
    } cases[] = {
        {255, "RGB(FF,0,0)", {255, 0, 0}},
        {65280, "RGB(0,FF,0)", {0, 255, 0}},
        {255 * 65536, "RGB(0,0,FF)", {0, 0, 255}},
        {0, "RGB(0,0,0)", {0, 0, 0}},
        {0x102030, "RGB(30,20,10)", {0x30, 0x20, 0x10}},
    };
    w->chooseCommand(103);
    // Row 3 of command 103 is the colour row.
    const auto row = w->upgParameter->Items()->Item(Variant(qint32(3)));
    for (const auto &c : cases) {
        // Refresh rebuilds both the cell text and the tag from the new value.
        row->setValue(Variant(c.colour));
        w->upgParameter->Refresh();
        EXPECT_EQ(cell(w->upgParameter, 3), QString::fromLatin1(c.shown));
        QList<qint32> tag;
        for (const Variant &v : row->Tag().array().toList())
            tag.append(v.toI4());
        EXPECT_EQ(tag, c.tag) << c.shown;
    }
    EXPECT_EQ(cell(w->upgParameter, 1), QStringLiteral("0")) << "other rows keep their text";

    // Colour rows of the Draw tab and of DrawXYAxes; the same caption elsewhere is no colour row.
    for (qint32 code : {502, 1111}) {
        // For 502 and 1111, exactly one row reads as a colour, counted by its RGB( prefix.
        w->chooseCommand(code);
        int colourRows = 0;
        for (int r = 0; r < w->upgParameter->GridControl()->rows(); ++r)
            colourRows += cell(w->upgParameter, r).startsWith(QLatin1String("RGB(")) ? 1 : 0;
        EXPECT_EQ(colourRows, 1) << code;
    }
}

TEST_F(ImageWindow, PointRowsReadAsCoordinates) {
    frmMDI *f = loadLocal();
    frmImage *w = open(f, 5);
    ASSERT_NE(w, nullptr);

    // Command 1112's row 1 holds an array of triples. Each shows as a parenthesised list, joined
    // by commas, and doubles print without trailing zeros, so 1.0 shows as 1.
    w->chooseCommand(1112);
    const QString row0 = cell(w->upgParameter, 0);
    auto rows = w->upgParameter->Items();
    rows->Item(Variant(qint32(1)))
        ->setValue(arrayOf({arrayOf({Variant(1.0), Variant(2.0), Variant(3.5)}),
                            arrayOf({Variant(4.0), Variant(-5.0), Variant(6.0)})}));
    w->upgParameter->Refresh();
    EXPECT_EQ(cell(w->upgParameter, 0), row0) << "the fixed row keeps its text";
    EXPECT_EQ(cell(w->upgParameter, 1), QStringLiteral("(1, 2, 3.5), (4, -5, 6)"));

    // Command 1212's row 0 holds point pairs and shows them in the same style.
    w->chooseCommand(1212);
    w->upgParameter->Items()->Item(Variant(qint32(0)))->setValue(arrayOf({point(1, 2), point(3, 4.25)}));
    w->upgParameter->Refresh();
    EXPECT_EQ(cell(w->upgParameter, 0), QStringLiteral("(1, 2), (3, 4.25)"));
}

TEST_F(ImageWindow, AGrowableListKeepsItsPointsNumberedWithOneEmptyRowAtTheEnd) {
    frmMDI *f = loadLocal();
    frmImage *w = open(f, 5);
    ASSERT_NE(w, nullptr);
    // Command 1213 starts with five rows; the first four are fixed, and their values are saved to
    // compare afterwards.
    w->chooseCommand(1213);
    auto rows = w->upgParameter->Items();
    ASSERT_EQ(rows->Count(), 5);
    const QList<Variant> fixed = {
        rows->Item(Variant(qint32(0)))->Value(), rows->Item(Variant(qint32(1)))->Value(),
        rows->Item(Variant(qint32(2)))->Value(), rows->Item(Variant(qint32(3)))->Value()};
    // numbered builds the caption from format 2983 and a point number, the captions the list rows
    // get after renumbering.
    const auto numbered = [](qint32 n) { return ResStrFormat(Variant(qint32(2983)), {Variant(n)}); };
    const Variant kind = arrayOf({Variant(qint32(6))});
    // Row 4 gets a point. Three kind 6 rows are then appended: one with no value, one with a
    // point, one with no value.
    rows->Item(Variant(qint32(4)))->setValue(point(1, 2));
    w->upgParameter->AddItem(QStringLiteral("deleted"), 9, std::nullopt, QString(), kind);
    w->upgParameter->AddItem(QStringLiteral("third"), 9, point(3.5, 4), QString(), kind);
    w->upgParameter->AddItem(QStringLiteral("last"), 9, std::nullopt, QString(), kind);
    // Committing row 6 rebuilds the list: the valueless middle row is dropped, the points are
    // numbered 1 and 2, and one empty row ends the list, giving 4 fixed + 3 = 7 rows.
    commit(w, 6);

    rows = w->upgParameter->Items();
    ASSERT_EQ(rows->Count(), 7);
    EXPECT_EQ(captions(rows).mid(4), (QStringList{numbered(1), numbered(2), numbered(3)}));
    EXPECT_EQ(texts(w->upgParameter).mid(4), (QStringList{"(1, 2)", "(3.5, 4)", ""}));
    // The fixed rows keep their values through the rebuild.
    for (qint32 i = 0; i < 4; ++i)
        EXPECT_TRUE(rows->Item(Variant(i))->Value() == fixed[i]) << i;
    // The trailing empty row keeps kind 6 in its contents.
    EXPECT_EQ(rows->Item(Variant(qint32(6)))->Contents().array().at(0).toI4(), 6);

    // FindHomography starts with one empty row; a point set in the editor gets a new empty row after it.
    w->chooseCommand(1212);
    ASSERT_EQ(w->upgParameter->Items()->Count(), 1);
    EXPECT_EQ(w->upgParameter->Items()->Item(Variant(qint32(0)))->Caption(),
              ResStrFormat(Variant(qint32(2920)), {Variant(qint32(1))}));
    // whenModal runs its handler once the point editor is shown. It types the first before value
    // and the second after value, then presses Set, giving points (1, 0) and (0, 2.5).
    whenModal([](QWidget *) {
        frmPoints &d = frmPoints::Instance();
        d.txtBeforePoint[0]->setText(QStringLiteral("1"));
        d.txtAfterPoint[1]->setText(QStringLiteral("2.5"));
        QTest::mouseClick(d.cmdSet, Qt::LeftButton);
    });
    // Setting a point on the only row adds a second row, numbered 2 with the same caption format.
    openRow(w, 0);
    rows = w->upgParameter->Items();
    ASSERT_EQ(rows->Count(), 2);
    EXPECT_EQ(captions(rows), (QStringList{ResStrFormat(Variant(qint32(2920)), {Variant(qint32(1))}),
                                           ResStrFormat(Variant(qint32(2920)), {Variant(qint32(2))})}));
    EXPECT_EQ(texts(w->upgParameter), (QStringList{"(1, 0), (0, 2.5)", ""}));

    // Cancel writes the value back and the list is rebuilt as it was.
    whenModal([](QWidget *) { QTest::mouseClick(frmPoints::Instance().cmdCancel, Qt::LeftButton); });
    // Cancel writes the row's value back and rebuilds the list, which still shows the same points
    // and one empty row.
    openRow(w, 0);
    EXPECT_EQ(texts(w->upgParameter), (QStringList{"(1, 0), (0, 2.5)", ""}));
}

// Each custom row kind opens the point editor on one of four panels; the index of the visible
// picFrame is recorded before Cancel.
TEST_F(ImageWindow, CustomRowsOpenTheEditorOfTheirKind) {
    frmMDI *f = loadLocal();
    frmImage *w = open(f, 5);
    ASSERT_NE(w, nullptr);
    const struct {
        qint32 code;
        int mode; // the point editor's panel
    } cases[] = {{1112, 0}, {1212, 1}, {1123, 2}, {1213, 3}};
    for (const auto &c : cases) {
        // Command 1123 is shown through showRecord because no list offers it.
        if (c.code == 1123)
            showRecord(w, c.code); // no list offers it
        else
            w->chooseCommand(c.code);
        // The last parameter row is the one opened in each case.
        const int r = w->upgParameter->Items()->Count() - 1;
        int shown = -1;
        whenModal([&](QWidget *) {
            frmPoints &d = frmPoints::Instance();
            for (int i = 0; i < 4; ++i) {
                if (d.picFrame[i]->isVisible())
                    shown = i;
            }
            QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
        });
        openRow(w, r);
        EXPECT_EQ(shown, c.mode) << c.code;
    }

    // The slider hangs under the row with the row's range and value.
    w->chooseCommand(501);
    int sliderRow = -1;
    for (const auto &item : w->upgParameter->Items()->NewEnum()) {
        // The slider row is the type 9 row whose kind array starts with 2.
        if (item->TypeID() == 9 && item->Contents().array().at(0).toI4() == 2)
            sliderRow = item->Index();
    }
    ASSERT_GE(sliderRow, 0);
    int minimum = -1, maximum = -1, value = -1;
    // The popup's slider spans 0 to 360 and starts at 45; Escape closes it.
    whenModal([&](QWidget *popup) {
        auto *slider = popup->findChild<QSlider *>();
        ASSERT_NE(slider, nullptr);
        minimum = slider->minimum();
        maximum = slider->maximum();
        value = slider->value();
        QTest::keyClick(slider, Qt::Key_Escape);
    });
    openRow(w, sliderRow);
    EXPECT_EQ((QList<int>{minimum, maximum, value}), (QList<int>{0, 360, 45}));
}

TEST_F(ImageWindow, TheDialogEditorsAndTheirCancel) {
    // FakeColorDialog returns its answers in order; nullopt stands for Cancel.
    FakeColorDialog colours;
    frmMDI *f = loadLocal();
    frmImage *w = open(f, 5);
    ASSERT_NE(w, nullptr);
    const qsizetype lines = logLines(f).size();

    // A Draw command's colour row picked as pure green.
    w->chooseCommand(502);
    int colourRow = -1;
    for (int r = 0; r < w->upgParameter->GridControl()->rows(); ++r) {
        if (cell(w->upgParameter, r).startsWith(QLatin1String("RGB(")))
            colourRow = r;
    }
    ASSERT_GE(colourRow, 0);
    colours.answers = {QColor(0, 255, 0), std::nullopt};
    openRow(w, colourRow);
    const auto row = w->upgParameter->Items()->Item(Variant(qint32(colourRow)));
    // Pure green is 65280, shown as RGB(0,FF,0), with 255 as the tag's second component.
    EXPECT_EQ(row->Value().toI4(), 65280);
    EXPECT_EQ(cell(w->upgParameter, colourRow), QStringLiteral("RGB(0,FF,0)"));
    EXPECT_EQ(row->Tag().array().at(1).toI4(), 255);
    // EventRecorder captures grid events from here on, so the cancelled second open can be checked
    // for a Commit.
    EventRecorder events(w->upgParameter);
    openRow(w, colourRow);
    // The second dialog call starts from the row's current colour.
    EXPECT_EQ(colours.initials.value(1), QColor(0, 255, 0));
    EXPECT_EQ(row->Value().toI4(), 65280);
    EXPECT_EQ(events.only({"Commit"}), QStringList());

    // HaarDetect's cascade file.
    w->chooseCommand(904);
    // The file dialog answers a path, then an empty string, which acts as Cancel.
    dialogs.answers = {QStringLiteral("/data/faces.xml"), QString()};
    openRow(w, 0);
    ASSERT_EQ(dialogs.requests.size(), 1);
    // The filter offers only .xml files.
    EXPECT_EQ(dialogs.requests[0].filter, QStringLiteral("XML file(*.xml) (*.xml)"));
    EXPECT_EQ(cell(w->upgParameter, 0), QStringLiteral("/data/faces.xml"));
    // The empty answer leaves the chosen path in place.
    openRow(w, 0);
    EXPECT_EQ(cell(w->upgParameter, 0), QStringLiteral("/data/faces.xml"));
    EXPECT_EQ(logLines(f).size(), lines) << "Cancel is silent";
}

TEST_F(ImageWindow, AnUnknownKindDoesNothingAndABrokenRowIsLogged) {
    frmMDI *f = loadLocal();
    frmImage *w = open(f, 5);
    ASSERT_NE(w, nullptr);
    // Command 115 has one row of its own, so the added rows are 1 and 2.
    w->chooseCommand(115);
    w->upgParameter->AddItem(QStringLiteral("odd"), 9, Variant(qint32(3)), QString(),
                             arrayOf({Variant(qint32(7))}));
    w->upgParameter->AddItem(QStringLiteral("broken"), 9, Variant(qint32(3)), QString(),
                             arrayOf({Variant(QStringLiteral("colour"))}));
    const qsizetype lines = logLines(f).size();
    EventRecorder events(w->upgParameter);
    // Row 1's kind 7 opens no editor and logs nothing. Row 2's kind is a string, which logs one
    // failure line with code 0x0000000D and no Commit. Both cells still read 3.
    openRow(w, 1);
    EXPECT_EQ(logLines(f).size(), lines);
    openRow(w, 2);
    EXPECT_EQ(events.only({"Commit"}), QStringList());
    ASSERT_EQ(logLines(f).size(), lines + 1);
    EXPECT_TRUE(body(logLines(f).last()).startsWith(QStringLiteral("Failed. (0x0000000D: ")));
    EXPECT_EQ(texts(w->upgParameter).mid(1), (QStringList{"3", "3"}));
}

// --- Selection and parameters ------------------------------------------------------------------------------

TEST_F(ImageWindow, ParametersSetTheSelectionRelativeToTheRegionWhereTheCommandSaysSo) {
    frmMDI *f = loadLocal();
    frmImage *w = open(f, 5);
    ASSERT_NE(w, nullptr);
    const QRect region(40, 30, 200, 200);
    // Each case writes parameters, commits them, and checks the shape and corners, first with no
    // region and then with the region at 40, 30. Commands 100 and 201 ignore the region; 502, 500,
    // 104, 103 and 202 add its origin, e.g. 502's 200, 150 becomes 240, 180.
    const struct {
        qint32 code;
        QList<qint32> positions, values;
        qint32 shape;
        QList<qint32> plain, underRegion; // the selection without and with the region
    } cases[] = {
        {100, {0, 1, 2, 3}, {10, 20, 100, 50}, 2, {10, 20, 109, 69}, {10, 20, 109, 69}},
        {201, {1, 2, 3, 4}, {10, 20, 100, 50}, 2, {10, 20, 109, 69}, {10, 20, 109, 69}},
        {502, {1, 2, 3, 4}, {200, 150, 100, 50}, 2, {200, 150, 100, 50}, {240, 180, 140, 80}},
        {500, {1, 2, 3, 4}, {1, 2, 3, 4}, 1, {1, 2, 3, 4}, {41, 32, 43, 34}},
        {104, {0, 1}, {10, 5}, 0, {10, 5, 10, 5}, {50, 35, 50, 35}},
        {103, {1, 2}, {10, 5}, 0, {10, 5, 10, 5}, {50, 35, 50, 35}},
        {202, {2, 3}, {7, 8}, 0, {7, 8, 7, 8}, {47, 38, 47, 38}},
        {100, {0, 1, 2, 3}, {10, 20, 0, 1}, 2, {10, 20, 9, 20}, {10, 20, 9, 20}}, // width 0
    };
    for (bool withRegion : {false, true}) {
        // The region is set on the simulated provider's memory for image 5; an empty QRect means
        // no region.
        world->localVexa().memory(5).roi = withRegion ? region : QRect();
        for (const auto &c : cases) {
            w->chooseCommand(c.code);
            setValues(w, c.positions, c.values);
            commit(w, c.positions.first());
            // A single point fills both corners, e.g. 10, 5 gives 10, 5, 10, 5. In the width 0
            // case, 10 + 0 - 1 = 9 puts the far corner left of the start.
            EXPECT_EQ(w->m_lSelShape, c.shape) << c.code;
            EXPECT_EQ(selection(w), withRegion ? c.underRegion : c.plain)
                << c.code << " region " << withRegion;
        }
    }

    // A command without coordinates leaves the selection alone.
    const QList<qint32> before = selection(w);
    const qint32 shape = w->m_lSelShape;
    // Command 105 has no coordinate rows, so ParametersToSelection leaves both the selection and
    // the shape unchanged.
    w->chooseCommand(105);
    w->ParametersToSelection();
    EXPECT_EQ(selection(w), before);
    EXPECT_EQ(w->m_lSelShape, shape);
}

TEST_F(ImageWindow, ASelectionWrittenToTheParametersReadsBackTheSame) {
    frmMDI *f = loadLocal();
    frmImage *w = open(f, 5);
    ASSERT_NE(w, nullptr);
    // The drag runs from 200, 150 back to 100, 50 under the region at 40, 30. SetROI and Cut write
    // the normalized top left and an inclusive size, 200 - 100 + 1 = 101. Command 502 keeps the
    // drag order minus the region (200 - 40 = 160, 100 - 40 = 60). Command 104 writes the start
    // point minus the region.
    world->localVexa().memory(5).roi = QRect(40, 30, 300, 300);
    const struct {
        qint32 code;
        QList<qint32> positions, written, corners; // corners after writing
    } cases[] = {
        {100, {0, 1, 2, 3}, {100, 50, 101, 101}, {100, 50, 200, 150}},
        {201, {1, 2, 3, 4}, {100, 50, 101, 101}, {100, 50, 200, 150}},
        {502, {1, 2, 3, 4}, {160, 120, 60, 20}, {200, 150, 100, 50}},
        {104, {0, 1}, {160, 120}, {200, 150, 100, 50}},
    };
    for (const auto &c : cases) {
        w->chooseCommand(c.code);
        // A drag from right to left and bottom to top.
        w->m_lSelStartX = 200;
        w->m_lSelStartY = 150;
        w->m_lSelEndX = 100;
        w->m_lSelEndY = 50;
        w->SelectionToParameters();
        EXPECT_EQ(values(w, c.positions), c.written) << c.code;
        // After writing, the corners are normalized for 100 and 201 and left as dragged for 502
        // and 104.
        EXPECT_EQ(selection(w), c.corners) << c.code;
        EXPECT_EQ(cell(w->upgParameter, c.positions.first()), QString::number(c.written.first())) << c.code;
        // Command 104 holds one point, so reading it back would collapse the selection onto that
        // point; the round trip is checked only for the others.
        if (c.code != 104) {
            w->ParametersToSelection();
            EXPECT_EQ(selection(w), c.corners) << c.code << " read back";
        }
    }
}

TEST_F(ImageWindow, CamShiftsRectangleIsRelativeToTheRegionBothWays) {
    // No list offers CamShift; its record is shown as a selection would show it.
    frmMDI *f = loadLocal();
    frmImage *w = open(f, 5);
    ASSERT_NE(w, nullptr);
    showRecord(w, 905);
    world->localVexa().memory(5).roi = QRect(40, 30, 300, 300);
    w->m_lSelStartX = 200;
    w->m_lSelStartY = 150;
    w->m_lSelEndX = 100;
    w->m_lSelEndY = 50;
    // CamShift normalizes and subtracts the region: 100 - 40 = 60, 50 - 30 = 20, size 101 by 101.
    w->SelectionToParameters();
    EXPECT_EQ(values(w, {0, 1, 2, 3}), (QList<qint32>{60, 20, 101, 101}));
    EXPECT_EQ(selection(w), (QList<qint32>{100, 50, 200, 150}));
    w->m_lSelStartX = w->m_lSelStartY = w->m_lSelEndX = w->m_lSelEndY = 0;
    // Reading back adds the region again: 60 + 40 = 100, and the far corner is 100 + 101 - 1 =
    // 200.
    w->ParametersToSelection();
    EXPECT_EQ(selection(w), (QList<qint32>{100, 50, 200, 150}));
    EXPECT_EQ(w->m_lSelShape, 2);

    world->localVexa().memory(5).roi = QRect();
    w->ParametersToSelection();
    // With no region the same values give 60, 20 and 60 + 101 - 1 = 160, 20 + 101 - 1 = 120.
    EXPECT_EQ(selection(w), (QList<qint32>{60, 20, 160, 120}));
}

// --- The frame's edit commands -----------------------------------------------------------------------------

TEST_F(ImageWindow, TheGridsOpenTextEditorIsTheFramesEditTarget) {
    frmMDI *f = loadLocal();
    frmImage *w = open(f, 5);
    ASSERT_NE(w, nullptr);
    w->chooseCommand(100);
    // The row's open text editor becomes g_oEditTarget on the frame's next timer tick, which
    // enables edit items 4 and 5.
    openRow(w, 0);
    auto *editor = qobject_cast<QLineEdit *>(w->upgParameter->CurrentEditControl());
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    editor->selectAll();
    // The timer handler is called directly rather than waited for.
    f->timReflesh_Timer();
    EXPECT_EQ(g_oEditTarget.data(), editor);
    EXPECT_TRUE(f->mnuEditItem[4]->isEnabled());
    EXPECT_TRUE(f->mnuEditItem[5]->isEnabled());

    clipboard.content = QStringLiteral("77");
    // Item 5 pastes the fake clipboard text into the editor.
    f->mnuEditItem[5]->trigger();
    EXPECT_EQ(editor->text(), QStringLiteral("77"));
}

} // namespace
