// The calibration wizard's frame: the page flow of the three courses, what entering a page resets, the
// window itself, opening and closing on the journal with and without a robot controller, the close
// question for every way of closing, the modal opening from the frame, and the failures of opening,
// closing and changing page. The wizard writes no log line and no script item on any of these paths.
#include "platform/ozar/sim/ImageProvider.h"
#include "robot/CalWizFlow.h"
#include "robot/frmCalWiz.h"
#include "tests/support/FrameFixture.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>

namespace {

const QString kServer = QStringLiteral("192.0.2.9");

QString text(qint32 id) {
    return ResStr(Variant(id));
}

Variant arrayOf(const QList<Variant> &values) {
    return Variant(VariantArray::fromList(VT_VARIANT, values));
}

// --- The page flow as rules -----------------------------------------------------------------------------

using CalWizFlow::NextStep;
using CalWizFlow::PageInit;

TEST(CalWizFlowRules, NextAndBackForEveryPageAndCourse) {
    struct Case {
        int page;
        int course;
        NextStep step;
        int nextPage;
        int back;
    };
    const Case cases[] = {
        {0, 0, NextStep::GoToPage, 1, -1},
        {0, 1, NextStep::GoToPage, 3, -1},
        {0, 2, NextStep::GoToPage, 1, -1},
        {1, 0, NextStep::GoToPage, 2, 0},
        {1, 1, NextStep::None, -1, 0},
        {1, 2, NextStep::GoToPage, 2, 0},
        {2, 0, NextStep::Run, -1, 1},
        {2, 1, NextStep::None, -1, 1},
        {2, 2, NextStep::GoToPage, 3, 1},
        // The robot course came to page 3 straight from page 0, and goes back there.
        {3, 0, NextStep::None, -1, 2},
        {3, 1, NextStep::Run, -1, 0},
        {3, 2, NextStep::Run, -1, 2},
        {4, 0, NextStep::None, -1, -1},
        {4, 1, NextStep::None, -1, -1},
        {4, 2, NextStep::None, -1, -1},
        // Out of range: nothing.
        {-1, 0, NextStep::None, -1, -1},
        {5, 0, NextStep::None, -1, -1},
        {0, 3, NextStep::None, -1, -1},
        {3, -1, NextStep::None, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << ", course " << c.course);
        const CalWizFlow::NextMove move = CalWizFlow::Next(c.page, c.course);
        EXPECT_EQ(move.step, c.step);
        if (c.step == NextStep::GoToPage) {
            EXPECT_EQ(move.page, c.nextPage);
        }
        EXPECT_EQ(CalWizFlow::Back(c.page, c.course), c.back);
    }
}

TEST(CalWizFlowRules, OnlyAForwardMoveIntoPageTwoOrThreeResetsIt) {
    struct Case {
        int previous;
        int target;
        PageInit init;
    };
    const Case cases[] = {
        {1, 2, PageInit::ImageCapture}, {0, 3, PageInit::PointMapping}, {2, 3, PageInit::PointMapping},
        {3, 2, PageInit::None},         {2, 1, PageInit::None},         {3, 0, PageInit::None},
        {0, 1, PageInit::None},         {3, 4, PageInit::None},         {2, 4, PageInit::None},
        {2, 2, PageInit::None},         {3, 3, PageInit::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.previous << " -> " << c.target);
        EXPECT_EQ(CalWizFlow::OnEnter(c.previous, c.target), c.init);
    }
}

// --- The window -----------------------------------------------------------------------------------------

class CalWiz : public FrameFixture {
protected:
    void TearDown() override {
        // Nothing of the wizard's reaches the log or the recorded script.
        if (frame) {
            EXPECT_EQ(logLines(frame).mid(logMark), QStringList());
        }
        if (g_oScriptGen) {
            EXPECT_EQ(g_oScriptGen->ScriptText(), scriptMark);
        }
        FrameFixture::TearDown();
    }
    // A frame in local mode, or in remote mode with the robot controller "rc".
    void loadFrame(bool local = true) {
        frame = load(local, local ? QString() : kServer);
        mark();
    }
    // "ipr" alone, as the automation start adds it, with no frame.
    void startWithoutFrame() {
        startServices();
        g_oIpr = g_oEngine->Workspaces()
                     ->Item(Variant(qint32(0)))
                     ->AddController(QStringLiteral("ipr"), QStringLiteral("ozarProv.Torvane.Vexa"),
                                     QString(), QString());
        mark();
    }
    void mark() {
        logMark = frame ? int(logLines(frame).size()) : 0;
        scriptMark = g_oScriptGen ? g_oScriptGen->ScriptText() : QString();
        world->clearJournal();
    }
    frmCalWiz *open() {
        w = &frmCalWiz::Instance(frame);
        return w;
    }
    // Lets the windows unloaded so far go.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // The image provider behind "ipr": this computer's, or the remote controller's.
    ozarsim::ImageProvider &vexa() { return g_bLocal ? world->localVexa() : *world->remote(kServer).vexa; }
    // Both calibrations answer at once, so a run reaches the last page.
    void cannedCalibrations() {
        vexa().setCannedResult(QStringLiteral("CalibrateCamera"), Variant(qint32(0)));
        vexa().setCannedResult(QStringLiteral("CalibrateRobot"), Variant(qint32(0)));
    }
    // A capture always finds its chessboard.
    void cannedBoard() {
        vexa().setCannedResult(QStringLiteral("FindChessboardCorners"),
                               arrayOf({Variant(qint32(1)), Variant(VariantArray(VT_VARIANT, 0))}));
    }
    void chooseCourse(int course) {
        w->optCourse[size_t(course)]->click();
        ASSERT_EQ(w->m_lCourse, course);
    }
    // The robot course's run, to the last page.
    void toLastPage() {
        cannedCalibrations();
        chooseCourse(1);
        w->cmdNext_Click();
        w->cmdNext_Click();
        ASSERT_EQ(w->currentPage(), 4);
    }
    bool onlyCurrentPageEnabled() const {
        for (int i = 0; i < 5; ++i) {
            if (w->picSheet[size_t(i)]->isEnabled() != (i == w->currentPage()))
                return false;
        }
        return true;
    }
    QStringList boxTexts() const {
        QStringList out;
        for (const FakeMessageBox::Shown &box : boxes.shown)
            out.append(box.text);
        return out;
    }
    bool hasImgFile() const { return g_oIpr->Files()->IsMember(QStringLiteral("Img")); }

    QPointer<frmMDI> frame;
    frmCalWiz *w = nullptr;
    int logMark = 0;
    QString scriptMark;
};

TEST_F(CalWiz, IsAFixedFivePageDialogWithLocalisedTextsThatFit) {
    loadFrame();
    frame->setGeometry(60, 40, 1000, 760);
    open();
    EXPECT_EQ(w->windowTitle(), text(8000));
    EXPECT_EQ(w->size(), QSize(496, 450));
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_FALSE(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
    // Pages change only through the buttons: no tab row anywhere.
    EXPECT_EQ(w->stbWizard->count(), 5);
    EXPECT_TRUE(w->findChildren<QTabBar *>().isEmpty());
    EXPECT_EQ(w->currentPage(), 0);
    EXPECT_TRUE(onlyCurrentPageEnabled());

    const qint32 headings[5] = {8052, 8043, 8031, 8021, 8002};
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        QLabel *heading = w->lblCal[size_t(n)];
        EXPECT_EQ(heading->text(), text(headings[n]));
        EXPECT_TRUE(heading->font().bold());
        EXPECT_DOUBLE_EQ(heading->font().pointSizeF(), 14.25);
        EXPECT_LE(heading->fontMetrics().horizontalAdvance(heading->text()), heading->width());
    }
    const qint32 buttons[4][3] = {
        {8046, 8047, 8045}, {8041, 8042, 8040}, {8023, 8024, 8022}, {8004, 8005, 8003}};
    QList<QPushButton *> all{w->cmdOK};
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(w->cmdBack[size_t(n)]->text(), text(buttons[n][0]));
        EXPECT_EQ(w->cmdNext[size_t(n)]->text(), text(buttons[n][1]));
        EXPECT_EQ(w->cmdCancel[size_t(n)]->text(), text(buttons[n][2]));
        all << w->cmdBack[size_t(n)] << w->cmdNext[size_t(n)] << w->cmdCancel[size_t(n)];
    }
    EXPECT_EQ(w->cmdOK->text(), text(8001));
    EXPECT_FALSE(w->cmdBack[0]->isEnabled());
    for (QPushButton *b : all) {
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()) + 8, b->width()) << b->text().toStdString();
        EXPECT_LE(b->geometry().bottom(), 450);
    }

    // "&&" shows one ampersand.
    EXPECT_EQ(w->optCourse[0]->text(), QStringLiteral("Camera"));
    EXPECT_EQ(w->optCourse[1]->text(), QStringLiteral("Robot"));
    EXPECT_EQ(w->optCourse[2]->text(), QStringLiteral("Camera attached on a cell && Robot"));
    EXPECT_TRUE(w->optCourse[0]->isChecked());
    for (QRadioButton *option : w->optCourse)
        EXPECT_LE(option->fontMetrics().horizontalAdvance(option->text()) + 24, option->width());

    // Centred on its owner.
    frame->show();
    w->show();
    // Qt allows for the window frame by a guess of a few pixels.
    const QPoint offset = w->geometry().center() - frame->geometry().center();
    EXPECT_LE(std::abs(offset.x()), 12);
    EXPECT_LE(std::abs(offset.y()), 12);
    w->UnloadWithoutQuestion();
}

// Next and Back through each course by the handlers, with only the current page enabled on the way; a run
// that succeeds ends on the last page.
TEST_F(CalWiz, EachCourseWalksItsPagesForwardAndBack) {
    struct Case {
        int course;
        QList<int> forward; // pages reached by Next before the run
        QList<int> back;    // pages reached by Back from there
    };
    const Case cases[] = {
        {0, {1, 2}, {1, 0}},
        {1, {3}, {0}},
        {2, {1, 2, 3}, {2, 1, 0}},
    };
    loadFrame();
    cannedCalibrations();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.course);
        open();
        chooseCourse(c.course);
        for (int round = 0; round < 2; ++round) {
            QList<int> pages;
            for (int i = 0; i < c.forward.size(); ++i) {
                w->cmdNext_Click();
                pages.append(w->currentPage());
                EXPECT_TRUE(onlyCurrentPageEnabled());
            }
            EXPECT_EQ(pages, c.forward);
            if (round == 1)
                break;
            pages.clear();
            for (int i = 0; i < c.back.size(); ++i) {
                w->cmdBack_Click();
                pages.append(w->currentPage());
                EXPECT_TRUE(onlyCurrentPageEnabled());
            }
            EXPECT_EQ(pages, c.back);
            w->cmdBack_Click(); // nothing before page 0
            EXPECT_EQ(w->currentPage(), 0);
        }
        w->cmdNext_Click();
        EXPECT_EQ(w->currentPage(), 4);
        EXPECT_TRUE(onlyCurrentPageEnabled());
        EXPECT_TRUE(boxes.shown.isEmpty());
        w->cmdOK->click();
        EXPECT_EQ(frmCalWiz::Loaded(), nullptr);
        flushDeletes();
    }
}

// Entering page 2 or 3 forward starts it afresh; a step back leaves every page as it was.
TEST_F(CalWiz, ForwardMovesResetAPageAndBackwardMovesKeepIt) {
    loadFrame();
    cannedBoard();
    open();
    const auto captures = [this] { return w->lstCALView->count(); };
    const auto pairRows = [this] { return w->flgPoints->rowCount(); };

    chooseCourse(2);
    w->cmdNext_Click();
    w->cmdNext_Click();
    ASSERT_EQ(w->currentPage(), 2);
    w->cmdAddImage_Click();
    ASSERT_EQ(captures(), 1);
    w->cmdNext_Click();
    ASSERT_EQ(w->currentPage(), 3);
    const int emptyRows = pairRows();
    w->txtWorldX->setText(QStringLiteral("5"));
    w->cmdAddRobot_Click();
    ASSERT_EQ(pairRows(), emptyRows + 1);

    w->cmdBack_Click(); // 3 -> 2 keeps the captures
    EXPECT_EQ(w->currentPage(), 2);
    EXPECT_EQ(captures(), 1);
    EXPECT_EQ(pairRows(), emptyRows + 1); // and the pairs, until page 3 is entered forward
    w->cmdNext_Click();                   // 2 -> 3 resets the pairs
    EXPECT_EQ(pairRows(), emptyRows);
    EXPECT_EQ(w->txtWorldX->text(), QStringLiteral("0"));

    w->cmdBack_Click();
    w->cmdBack_Click(); // 2 -> 1
    EXPECT_EQ(captures(), 1);
    w->cmdNext_Click(); // 1 -> 2 resets the captures
    EXPECT_EQ(w->currentPage(), 2);
    EXPECT_EQ(captures(), 0);
    EXPECT_TRUE(w->m_colImages.isEmpty());

    // The robot course: pairs survive the step back to page 0, and go when page 3 is entered again.
    w->cmdBack_Click();
    w->cmdBack_Click();
    chooseCourse(1);
    w->cmdNext_Click();
    ASSERT_EQ(w->currentPage(), 3);
    w->cmdAddRobot_Click();
    w->cmdBack_Click();
    EXPECT_EQ(w->currentPage(), 0);
    EXPECT_EQ(pairRows(), emptyRows + 1);
    w->cmdNext_Click();
    EXPECT_EQ(pairRows(), emptyRows);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// --- Opening and closing ------------------------------------------------------------------------------

// The load adds "Img" (and with a robot controller "RCRobot" and its position) in this order; the unload
// removes "Img" by its position and clears the robots. The preview runs from load to unload.
TEST_F(CalWiz, LoadAndUnloadOnTheJournalWithAndWithoutARobotController) {
    struct Case {
        bool local;
        QStringList load;
        QStringList unload;
    };
    const Case cases[] = {
        {true,
         {QStringLiteral("ipr.AddFile(\"Img\", \"ID=1\")")},
         {QStringLiteral("ipr.Files()"), QStringLiteral("ipr/Img.Index()"),
          QStringLiteral("ipr.Files.Remove(0)")}},
        {false,
         {QStringLiteral("ipr.AddFile(\"Img\", \"ID=1\")"), QStringLiteral("rc.AddRobot(\"RCRobot\", \"\")"),
          QStringLiteral("rc/RCRobot.AddVariable(\"@CURRENT_POSITION\", \"\")")},
         {QStringLiteral("ipr.Files()"), QStringLiteral("ipr/Img.Index()"),
          QStringLiteral("ipr.Files.Remove(0)"), QStringLiteral("rc.Robots()"),
          QStringLiteral("rc.Robots.Clear()")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.local ? "local" : "remote");
        loadFrame(c.local);
        open();
        EXPECT_EQ(world->journalTexts(), c.load);
        EXPECT_EQ(w->m_oCurPos != nullptr, !c.local);
        EXPECT_EQ(w->m_oImgFile->ID(), 1);
        EXPECT_EQ(w->ImgSlotCount(), frame->ImgMax());
        EXPECT_TRUE(w->timRefresh->isActive());
        EXPECT_EQ(w->timRefresh->interval(), 50);

        world->clearJournal();
        QTimer *preview = w->timRefresh;
        w->UnloadWithoutQuestion();
        EXPECT_EQ(world->journalTexts(), c.unload);
        EXPECT_FALSE(preview->isActive());
        EXPECT_EQ(frmCalWiz::Loaded(), nullptr);
        EXPECT_FALSE(hasImgFile());
        if (!c.local) {
            EXPECT_EQ(g_oRobotCtrl->Robots()->Count(), 0);
        }
        EXPECT_TRUE(boxes.shown.isEmpty());
        flushDeletes();
        g_bScriptModified = false;
        Forms::Unload(frame, vbFormCode);
        flushDeletes();
        ResetModuleState();
    }
}

// Each opening starts from the design values, with a new "Img".
TEST_F(CalWiz, AReloadStartsOnPageZeroWithTheDesignValues) {
    loadFrame(false);
    open();
    chooseCourse(2);
    w->cmdNext_Click();
    w->txtCameraID->setText(QStringLiteral("3"));
    w->txtSaveID->setText(QStringLiteral("200"));
    w->cmdCancel[1]->click(); // the question is answered Yes
    ASSERT_EQ(frmCalWiz::Loaded(), nullptr);
    flushDeletes();

    world->clearJournal();
    open();
    EXPECT_EQ(world->journal().size(), 3); // Img, RCRobot, @CURRENT_POSITION again
    EXPECT_EQ(w->currentPage(), 0);
    EXPECT_EQ(w->m_lCourse, 0);
    EXPECT_TRUE(w->optCourse[0]->isChecked());
    EXPECT_EQ(w->txtCameraID->text(), QStringLiteral("1"));
    EXPECT_EQ(w->txtSaveID->text(), QStringLiteral("101"));
    EXPECT_TRUE(w->m_colImages.isEmpty());
    EXPECT_TRUE(onlyCurrentPageEnabled());
}

// With no frame (an automation start) the slot count comes from "@Img_Max", which the unload removes.
TEST_F(CalWiz, WithoutAFrameTheSlotCountIsReadFromTheProvider) {
    startWithoutFrame();
    world->localVexa().setImgMax(150);
    open();
    EXPECT_EQ(world->journalTexts(), (QStringList{QStringLiteral("ipr.AddFile(\"Img\", \"ID=1\")"),
                                                  QStringLiteral("ipr.AddVariable(\"@Img_Max\", \"\")"),
                                                  QStringLiteral("ipr/@Img_Max.Value()")}));
    EXPECT_EQ(w->ImgSlotCount(), 150);
    EXPECT_EQ(w->m_oCurPos, nullptr);
    world->clearJournal();
    w->UnloadWithoutQuestion();
    const QStringList unload = world->journalTexts();
    ASSERT_FALSE(unload.isEmpty());
    EXPECT_TRUE(unload.last().startsWith(QStringLiteral("ipr.Variables.Remove(")))
        << unload.join('\n').toStdString();
    EXPECT_FALSE(g_oIpr->Variables()->IsMember(QStringLiteral("@Img_Max")));
    EXPECT_FALSE(hasImgFile());
}

// A load that fails takes out what it added, asks nothing, and the frame's menu shows the failure.
TEST_F(CalWiz, AFailingLoadLeavesNothingAndShowsTheMenuFailure) {
    struct Case {
        const char *member;
        const char *name;
    };
    const Case cases[] = {
        {"AddFile", "Img"},
        {"AddRobot", "RCRobot"},
        {"AddVariable", "@CURRENT_POSITION"},
    };
    loadFrame(false);
    // Should the load go through after all, the wizard is closed so the test does not wait.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (frmCalWiz *open = frmCalWiz::Loaded(); open && open->isVisible())
            open->UnloadWithoutQuestion();
    });
    guard.start(5);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.member);
        boxes.shown.clear();
        world->injectFault({QString::fromLatin1(c.member), QString::fromLatin1(c.name), 0x4D2,
                            QStringLiteral("the stand-in refuses"), false});
        frame->mnuToolItem[3]->trigger();
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("ERROR 0x4D2 : the stand-in refuses")});
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown[0].style, MsgBox::OKOnly | MsgBox::Exclamation);
        EXPECT_EQ(boxes.shown[0].title, g_strAppTitle);
        EXPECT_EQ(frmCalWiz::Loaded(), nullptr);
        EXPECT_FALSE(hasImgFile());
        EXPECT_EQ(g_oRobotCtrl->Robots()->Count(), 0);
        flushDeletes();
    }

    // Without a frame the failure passes to the caller.
    g_bScriptModified = false;
    Forms::Unload(frame, vbFormCode);
    flushDeletes();
    ResetModuleState();
    startWithoutFrame();
    world->injectFault(
        {QStringLiteral("AddVariable"), QStringLiteral("@Img_Max"), 0x4D2, QStringLiteral("no"), false});
    EXPECT_THROW(frmCalWiz::Instance(), AutomationError);
    EXPECT_EQ(frmCalWiz::Loaded(), nullptr);
    EXPECT_FALSE(hasImgFile());
    EXPECT_FALSE(g_oIpr->Variables()->IsMember(QStringLiteral("@Img_Max")));
}

// An unload whose provider calls fail still finishes: the preview stops first, every step runs, and one
// box shows the first failure.
TEST_F(CalWiz, AFailingUnloadStillFinishesWithOneBox) {
    loadFrame(false);
    open();
    world->injectFault(
        {QStringLiteral("Remove"), QString(), 0x46, QStringLiteral("the file is busy"), false});
    world->injectFault(
        {QStringLiteral("Clear"), QString(), 0x47, QStringLiteral("the robot is busy"), false});
    bool previewRanDuringBox = true;
    boxes.whileShown = [&] { previewRanDuringBox = w->timRefresh->isActive(); };
    world->clearJournal();
    w->UnloadWithoutQuestion();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("ERROR 0x46 : the file is busy")});
    EXPECT_EQ(boxes.shown.value(0).style, MsgBox::OKOnly);
    EXPECT_FALSE(previewRanDuringBox);
    EXPECT_TRUE(world->journalTexts().contains(QStringLiteral("rc.Robots.Clear()")));
    EXPECT_EQ(frmCalWiz::Loaded(), nullptr);
    EXPECT_EQ(w->m_oImgFile, nullptr);
    EXPECT_EQ(w->m_oCurPos, nullptr);
    boxes.whileShown = nullptr;
}

// --- The close question -------------------------------------------------------------------------------

struct CloseWay {
    const char *name;
    std::function<void(frmCalWiz *)> close;
};

const CloseWay kUserAndCodeCloses[] = {
    {"close box", [](frmCalWiz *w) { w->close(); }},
    {"Cancel", [](frmCalWiz *w) { w->cmdCancel[size_t(w->currentPage())]->click(); }},
    {"Esc", [](frmCalWiz *w) { QTest::keyClick(w, Qt::Key_Escape); }},
    {"code", [](frmCalWiz *w) { Forms::Unload(w, vbFormCode); }},
    {"frame closing", [](frmCalWiz *w) { Forms::Unload(w, vbFormMDIForm); }},
};

// Before the last page every close by the user or by code asks 8053; No keeps the wizard as it was.
TEST_F(CalWiz, EveryCloseBeforeTheLastPageAsksAndNoKeepsEverything) {
    loadFrame(false);
    for (const CloseWay &way : kUserAndCodeCloses) {
        SCOPED_TRACE(way.name);
        boxes.shown.clear();
        open();
        w->show();
        chooseCourse(2);
        w->cmdNext_Click();
        w->txtCameraID->setText(QStringLiteral("4"));
        world->clearJournal();

        boxes.answers = {MsgBox::No};
        way.close(w);
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown[0].text, text(8053));
        EXPECT_EQ(boxes.shown[0].style, MsgBox::YesNo);
        EXPECT_EQ(boxes.shown[0].title, g_strAppTitle);
        EXPECT_EQ(frmCalWiz::Loaded(), w);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->currentPage(), 1);
        EXPECT_EQ(w->m_lCourse, 2);
        EXPECT_EQ(w->txtCameraID->text(), QStringLiteral("4"));
        EXPECT_TRUE(w->timRefresh->isActive());
        EXPECT_TRUE(hasImgFile());
        EXPECT_EQ(g_oRobotCtrl->Robots()->Count(), 1);

        boxes.answers = {MsgBox::Yes};
        way.close(w);
        EXPECT_EQ(boxes.shown.size(), 2);
        EXPECT_EQ(frmCalWiz::Loaded(), nullptr);
        EXPECT_FALSE(w->isVisible());
        EXPECT_FALSE(hasImgFile());
        flushDeletes();
    }
    // The session's end asks nothing.
    boxes.shown.clear();
    open();
    w->cmdNext_Click();
    w->UnloadWithoutQuestion();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(frmCalWiz::Loaded(), nullptr);
}

TEST_F(CalWiz, OnTheLastPageEveryCloseGoesUnasked) {
    loadFrame(false);
    CloseWay ways[std::size(kUserAndCodeCloses)];
    std::copy(std::begin(kUserAndCodeCloses), std::end(kUserAndCodeCloses), ways);
    ways[1] = {"Close", [](frmCalWiz *wizard) { wizard->cmdOK->click(); }};
    for (const CloseWay &way : ways) {
        SCOPED_TRACE(way.name);
        open();
        w->show();
        toLastPage();
        boxes.shown.clear();
        boxes.answers = {MsgBox::No};
        way.close(w);
        EXPECT_TRUE(boxes.shown.isEmpty());
        EXPECT_EQ(frmCalWiz::Loaded(), nullptr);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(g_oRobotCtrl->Robots()->Count(), 0);
        boxes.answers.clear();
        flushDeletes();
    }
}

// The frame's exit asks the wizard again on every pass until it goes.
TEST_F(CalWiz, TheFramesExitAsksUntilTheWizardAgrees) {
    loadFrame(false);
    open();
    g_bScriptModified = false;
    boxes.answers = {MsgBox::No, MsgBox::No, MsgBox::Yes};
    frame->close();
    EXPECT_EQ(boxTexts(), (QStringList{text(8053), text(8053), text(8053)}));
    EXPECT_EQ(frmCalWiz::Loaded(), nullptr);
    EXPECT_FALSE(hasImgFile());
}

// --- Opening from the frame -----------------------------------------------------------------------------

// Tool item 3 and button 15 show the wizard modal and return once it has been closed.
TEST_F(CalWiz, TheMenuAndTheToolbarOpenItModalUntilItIsClosed) {
    loadFrame();
    QAction *const openers[] = {frame->mnuToolItem[3], frame->button(15)};
    for (QAction *opener : openers) {
        SCOPED_TRACE(opener->text().toStdString());
        ASSERT_TRUE(opener->isEnabled());
        boxes.shown.clear();
        bool seenModal = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            frmCalWiz *open = frmCalWiz::Loaded();
            if (!open || !open->isVisible() || seenModal)
                return;
            seenModal = open->isModal() && open->parentWidget() == frame;
            open->cmdCancel[0]->click();
        });
        poll.start(5);
        opener->trigger();
        EXPECT_TRUE(seenModal);
        EXPECT_EQ(boxTexts(), QStringList{text(8053)});
        EXPECT_EQ(frmCalWiz::Loaded(), nullptr);
        EXPECT_FALSE(hasImgFile());
        flushDeletes();
    }
}

// --- Changing page ----------------------------------------------------------------------------------------

// A page that cannot be entered shows the failure, and the wizard stays where it was.
TEST_F(CalWiz, AFailureWhileChangingPageShowsTheBoxAndStays) {
    loadFrame();
    open();
    w->cmdNext_Click();
    ASSERT_EQ(w->currentPage(), 1);
    world->injectFault(
        {QStringLiteral("ID="), QStringLiteral("Img"), 0x1A4, QStringLiteral("no such memory"), false});
    w->cmdNext_Click();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("ERROR 0x1A4 : no such memory")});
    EXPECT_EQ(boxes.shown.value(0).style, MsgBox::OKOnly);
    EXPECT_EQ(boxes.shown.value(0).title, g_strAppTitle);
    EXPECT_EQ(w->currentPage(), 1);
    EXPECT_TRUE(onlyCurrentPageEnabled());
    EXPECT_EQ(frmCalWiz::Loaded(), w);

    // Once the provider agrees the move goes through.
    w->cmdNext_Click();
    EXPECT_EQ(w->currentPage(), 2);
    EXPECT_TRUE(onlyCurrentPageEnabled());
}

} // namespace
