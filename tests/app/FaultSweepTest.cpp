// The fault sweep: every engine member the program calls on a user's path is made to fail once, right
// there, and the program must answer as its rules say (an error line, a box, or nothing) and go on: the
// frame still answers, windows close, IDs open again.
//
// JournalCoverage compares the members of the sweep's table with those that the worlds of the whole
// suite were called with (left by AppFixture in GRAYLOOM_JOURNAL_MEMBERS). It runs as the CTest test
// journal_coverage, after every other test program.
#include "app/Startup.h"
#include "app/frmAddons.h"
#include "app/frmMsgEvent.h"
#include "imagewin/PictureBox.h"
#include "imagewin/frmImage.h"
#include "robot/frmCalWiz.h"
#include "robot/frmRobotConn.h"
#include "robot/frmTriangulation.h"
#include "tests/imagewin/ImageWindowFixture.h"
#include "tools/CameraSettingTransfer.h"
#include "tools/frmCameraSetting.h"
#include "tools/frmCameraSettingZT8.h"
#include "tools/frmCapture.h"
#include "tools/frmHistogram.h"
#include "tools/frmLUTEditor.h"
#include "tools/frmScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDirIterator>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace {

using namespace imagewin_test;
using ozarsim::FaultRule;

// The one failure the sweep injects, with a number that start-up gives no hint for.
constexpr qint32 kNumber = qint32(0x8004C0DE);
const QString kDescription = QStringLiteral("swept");

// A failure a row arranges before the swept one; what it shows is not the swept failure's outcome.
const QString kArranged = QStringLiteral("arranged");

QString hexNumber() {
    return QString::number(quint32(kNumber), 16).toUpper();
}

// What the user sees of the failure.
enum class Outcome {
    ErrorLine,  // one error line in the log, no box
    CommandBox, // "ERROR 0x<hex> : <description>", the application's title; no error line
    ToolBox,    // "<description> : <hex>", the default title
    StartupBox, // "ERROR 0x<hex>", CR LF, the description
    Silence,    // neither
};

class FaultSweep;

struct SweepRow {
    const char *member; // as the coverage list counts it: "AddFile", "Value=", "Files.Remove"
    const char *name;   // the object, or the first argument, the fault is limited to; "" for any
    const char *path;   // the user's path that calls it
    Outcome outcome;
    // Brings the program to the point before the path (may be empty).
    std::function<void(FaultSweep &)> arrange;
    // The user's action that calls the member.
    std::function<void(FaultSweep &)> act;
    // What shows that the path ended as it should and the program goes on (may be empty).
    std::function<void(FaultSweep &)> goesOn;
    // The act injects the fault itself (FaultSweep::inject), at its point inside a modal window or
    // through a scenario file; in the latter case the outcome alone shows that it struck.
    bool actInjects = false;
};

std::ostream &operator<<(std::ostream &os, const SweepRow &row) {
    return os << row.member << " [" << row.name << "] on " << row.path;
}

// The fault rule of a row: a collection's member is limited to that collection.
FaultRule ruleOf(const SweepRow &row) {
    const QString member = QString::fromLatin1(row.member);
    if (member.contains(QLatin1Char('.')))
        return FaultRule{member.section(QLatin1Char('.'), 1), member.section(QLatin1Char('.'), 0, 0), kNumber,
                         kDescription, false};
    return FaultRule{member, QString::fromLatin1(row.name), kNumber, kDescription, false};
}

// Whether a call is one the rule matches, as the stand-in matches it.
bool matches(const FaultRule &rule, const ozarsim::JournalEntry &call) {
    QString member = rule.member;
    const bool putOnly = member.endsWith(QLatin1Char('='));
    if (putOnly)
        member.chop(1);
    if (member.compare(call.member, Qt::CaseInsensitive) != 0 || (putOnly && !call.put))
        return false;
    if (rule.name.isEmpty())
        return true;
    QString object = call.object.section(QLatin1Char('/'), -1);
    const QString owner = call.object.section(QLatin1Char('.'), -1);
    if (JournalMemberKey(call).contains(QLatin1Char('.')))
        object = owner;
    const QString argument =
        !call.args.isEmpty() && call.args.first().vt() == VT_BSTR ? call.args.first().rawString() : QString();
    return rule.name.compare(object, Qt::CaseInsensitive) == 0 ||
           rule.name.compare(argument, Qt::CaseInsensitive) == 0;
}

class FaultSweep : public ImageWindow, public ::testing::WithParamInterface<SweepRow> {
public:
    // The fixtures' own helpers, for the rows.
    using AppFixture::boxes;
    using AppFixture::dialogs;
    using AppFixture::file;
    using AppFixture::world;
    using FrameFixture::journal;
    using FrameFixture::load;
    using FrameFixture::logLines;
    using ImageWindow::frame;
    using ImageWindow::images;
    using ImageWindow::logMark;
    using ImageWindow::open;

    // --- What rows use ---------------------------------------------------------------------------------
    // A local frame, shown and active.
    frmMDI *startLocal() {
        frame = loadLocal();
        return frame;
    }
    frmMDI *startRemote() {
        frame = load(false, QStringLiteral("10.0.0.7"));
        showActive(frame);
        return frame;
    }
    // The window of an ID, opened through Go on the frame.
    frmImage *openImage(qint32 id = 5) {
        image = open(frame, id);
        return image;
    }
    // A local frame with image 5 open on a command.
    frmImage *imageOn(qint32 code, qint32 id = 5) {
        startLocal();
        openImage(id);
        if (image)
            image->chooseCommand(code);
        return image;
    }
    // One tick of the window's refresh timer that reloads the picture.
    void reloadTick() {
        image->m_dateLastModify = 0;
        image->timRefresh_Timer();
    }
    // Makes the row's member fail on its next call; the journal starts here.
    void inject() {
        world->clearJournal();
        world->injectFault(ruleOf(GetParam()));
    }
    bool pictureShown() const { return image && !image->picImage->picture().isNull(); }
    void setParameters(const QList<qint32> &values) {
        for (qsizetype i = 0; i < values.size(); ++i)
            image->upgParameter->Items()->Item(Variant(qint32(i)))->setValue(Variant(values[i]));
    }
    QStringList lines() const { return frame ? logBodies(frame).mid(logMark) : QStringList(); }

    frmImage *image = nullptr;
    FakeScreenCopy screen;
    // The fault struck an engine of the program's own making, not the fixture's world.
    bool struckElsewhere = false;

protected:
    void TearDown() override {
        image = nullptr;
        ImageWindow::TearDown();
    }

    // The frame answers: every image window still open closes by hand, and IDs open again.
    void frameGoesOn() {
        if (!frame || !frame->m_bInitialized || !Forms::Loaded().contains(frame))
            return;
        for (frmImage *w : images())
            w->frameWidget()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(images().isEmpty()) << "an image window did not close";
        for (const qint32 id : {5, 7}) {
            frmImage *w = open(frame, id);
            ASSERT_NE(w, nullptr) << "ID " << id << " does not open again";
            EXPECT_EQ(w->windowTitle(), QStringLiteral("IMG_%1").arg(id));
        }
        EXPECT_EQ(lines().filter(QStringLiteral("Failed. (")), QStringList()) << "the frame fails on";
    }

    void checkOutcome(Outcome outcome, qsizetype boxMark) {
        const QString errorLine = QStringLiteral("Failed. (0x%1: %2)")
                                      .arg(hexNumber().rightJustified(8, QLatin1Char('0')), kDescription);
        QStringList failed;
        for (const QString &line : lines().filter(QStringLiteral("Failed. ("))) {
            if (!line.contains(kArranged))
                failed.append(line);
        }
        QStringList shown;
        for (qsizetype i = boxMark; i < boxes.shown.size(); ++i) {
            if (!boxes.shown[i].text.contains(kArranged))
                shown.append(boxes.shown[i].text);
        }
        switch (outcome) {
        case Outcome::ErrorLine:
            EXPECT_EQ(failed, QStringList{errorLine})
                << "log: " << lines().join(QStringLiteral(" | ")).toStdString();
            EXPECT_EQ(shown, QStringList());
            break;
        case Outcome::Silence:
            EXPECT_EQ(failed, QStringList());
            EXPECT_EQ(shown, QStringList());
            break;
        case Outcome::CommandBox:
        case Outcome::ToolBox:
        case Outcome::StartupBox: {
            EXPECT_EQ(failed, QStringList());
            const QString text = outcome == Outcome::CommandBox
                                     ? QStringLiteral("ERROR 0x%1 : %2").arg(hexNumber(), kDescription)
                                 : outcome == Outcome::ToolBox
                                     ? QStringLiteral("%1 : %2").arg(kDescription, hexNumber())
                                     : QStringLiteral("ERROR 0x%1\r\n%2").arg(hexNumber(), kDescription);
            EXPECT_EQ(shown, QStringList{text});
            for (qsizetype i = boxMark; i < boxes.shown.size(); ++i) {
                if (boxes.shown[i].text != text)
                    continue;
                const QString title = outcome == Outcome::CommandBox ? g_strAppTitle : QString();
                EXPECT_EQ(boxes.shown[i].title, title);
            }
            break;
        }
        }
    }

    void sweep(const SweepRow &row) {
        if (row.arrange)
            row.arrange(*this);
        ASSERT_FALSE(HasFatalFailure());
        logMark = frame ? logLines(frame).size() : 0;
        const qsizetype boxMark = boxes.shown.size();
        const FaultRule rule = ruleOf(row);
        if (!row.actInjects)
            inject();
        row.act(*this);
        ASSERT_FALSE(HasFatalFailure());
        if (!struckElsewhere) {
            bool struck = false;
            for (const ozarsim::JournalEntry &call : world->journal())
                struck = struck || matches(rule, call);
            EXPECT_TRUE(struck) << "the path did not call the member";
        }
        checkOutcome(row.outcome, boxMark);
        world->clearFaults();
        if (row.goesOn)
            row.goesOn(*this);
        ASSERT_FALSE(HasFatalFailure());
        logMark = frame ? logLines(frame).size() : 0;
        frameGoesOn();
    }
};

// --- The table ---------------------------------------------------------------------------------------------

// The frame's load as start-up runs it.
void loadLocalFrame(FaultSweep &s) {
    s.frame = s.load(true);
}
void loadRemoteFrame(FaultSweep &s) {
    s.frame = s.load(false, QStringLiteral("10.0.0.7"));
}
void startLocalFrame(FaultSweep &s) {
    s.startLocal();
}
void startRemoteFrame(FaultSweep &s) {
    s.startRemote();
}
// The program's own start-up, on an engine that a scenario file makes fail as it is created.
void startWithFailingEngine(FaultSweep &s) {
    QFile scenario(s.file(QStringLiteral("failing.json")));
    ASSERT_TRUE(scenario.open(QIODevice::WriteOnly));
    scenario.write(
        QStringLiteral("{\"failures\": [{\"member\": \"Create\", \"number\": %1, \"description\": \"%2\"}]}")
            .arg(kNumber)
            .arg(kDescription)
            .toUtf8());
    scenario.close();
    qputenv("GRAYLOOM_SIM", scenario.fileName().toUtf8());
    Main({QStringLiteral("/Local")});
    s.struckElsewhere = true;
}
// Start-up ended: no engine, no window, no settings.
void programEnds(FaultSweep &s) {
    EXPECT_EQ(g_oEngine, nullptr);
    EXPECT_TRUE(Forms::Loaded().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(s.file(QStringLiteral("Grayloom.ini"))));
}
// The load stopped: the frame is not shown, and start-up unloads it without a question or settings.
void startUpEnds(FaultSweep &s) {
    ASSERT_NE(s.frame, nullptr);
    EXPECT_FALSE(s.frame->m_bInitialized);
    Forms::Unload(s.frame, vbFormCode);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    s.frame = nullptr;
    EXPECT_TRUE(Forms::Loaded().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(s.file(QStringLiteral("Grayloom.ini"))));
}
// The load ran past its loaded mark: the frame stays up.
void frameStaysUp(FaultSweep &s) {
    ASSERT_NE(s.frame, nullptr);
    EXPECT_TRUE(s.frame->m_bInitialized);
    s.frame->show();
}
void frameIsUp(FaultSweep &s) {
    ASSERT_NE(s.frame, nullptr);
    EXPECT_TRUE(s.frame->m_bInitialized);
    showActive(s.frame);
}
void openFive(FaultSweep &s) {
    s.openImage(5);
}
// A Go on image 5 that ends without a window.
void goFive(FaultSweep &s) {
    s.frame->txtID->setText(QStringLiteral("5"));
    QTest::keyClick(s.frame->txtID, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
void noWindowNoFile(FaultSweep &s) {
    for (frmImage *w : s.images())
        EXPECT_NE(w->m_lID, 5);
    EXPECT_FALSE(g_oIpr->Files()->IsMember(QStringLiteral("img_5")));
}
void windowOpen(FaultSweep &s) {
    ASSERT_NE(s.image, nullptr);
    EXPECT_TRUE(s.images().contains(s.image));
}
// The execution failed: the label reads the failure in red.
void executionFailed(FaultSweep &s) {
    EXPECT_EQ(s.image->lblResult->text(), text(2128));
    EXPECT_EQ(s.image->lblResult->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_FALSE(s.lines().contains(QStringLiteral("Succeeded.")));
    // The next execution runs.
    s.image->cmdExec->click();
    EXPECT_EQ(s.lines().value(s.lines().size() - 1), QStringLiteral("Succeeded."));
}
void execute(FaultSweep &s) {
    s.image->cmdExec->click();
}
// Image 5 on SetROI with its picture shown, the selection's parameters written as the user draws.
void pictureOnSetRoi(FaultSweep &s) {
    s.imageOn(100);
    s.reloadTick();
    ASSERT_TRUE(s.pictureShown());
}
// GetROI drawn on the picture: a region set, then read back with result drawing on.
void roiDrawn(FaultSweep &s) {
    s.imageOn(100);
    s.setParameters({40, 30, 100, 80});
    s.image->cmdExec->click();
    s.image->chooseCommand(101);
    s.image->cmdExec->click();
    ASSERT_TRUE(s.image->chkDrawResult->isChecked());
}
// The refresh shows the plain picture, and the next reload shows it again.
void pictureGoesOn(FaultSweep &s) {
    EXPECT_TRUE(s.pictureShown());
    s.reloadTick();
    EXPECT_TRUE(s.pictureShown());
}
void reload(FaultSweep &s) {
    s.reloadTick();
}
void tick(FaultSweep &s) {
    s.image->timRefresh_Timer();
}
// A failed tick that showed nothing: the next reload shows the picture.
void pictureComesBack(FaultSweep &s) {
    s.reloadTick();
    EXPECT_TRUE(s.pictureShown());
}

// --- The frame's tools ---

template<typename T>
T *loaded(const char *name) {
    return dynamic_cast<T *>(Forms::Find(QString::fromLatin1(name)));
}
// Runs `inside` on the modal window that `open` shows; `inside` closes it.
template<typename T>
void inModal(const std::function<void()> &open, const std::function<void(T *)> &inside) {
    whenModal([inside](QWidget *modal) {
        T *window = qobject_cast<T *>(modal);
        ASSERT_NE(window, nullptr);
        inside(window);
    });
    open();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
// Opens a modal tool whose load fails, so that it shows nothing; should it show all the same, it is
// closed, so that the sweep never waits.
void openFailing(const std::function<void()> &open) {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            ADD_FAILURE() << modal->objectName().toStdString() << " opened after all";
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->done(QDialog::Rejected);
            else
                modal->close();
        }
    });
    guard.start(0);
    open();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The robot connection dialog, as File > Connect shows it, confirmed with its shown settings.
void connectRobot(FaultSweep &s, bool staysOpen) {
    inModal<frmRobotConn>([&s] { s.frame->mnuFileItem[3]->trigger(); },
                          [staysOpen](frmRobotConn *d) {
                              d->cmdOK->click();
                              EXPECT_EQ(d->isVisible(), staysOpen);
                              if (d->isVisible())
                                  d->cmdCancel->click();
                          });
}
bool robotConnected() {
    if (!g_oRobotCtrl)
        return false;
    for (const auto &v : g_oRobotVars) {
        if (!v)
            return false;
    }
    return true;
}
void robotConnectsAgain(FaultSweep &s) {
    connectRobot(s, false);
    EXPECT_TRUE(robotConnected());
}

// A remote frame with image 5's Trim executed, ready for the send to the robot that start-up connected.
void trimExecutedRemote(FaultSweep &s) {
    s.startRemote();
    s.openImage(5);
    ASSERT_NE(s.image, nullptr);
    s.image->chooseCommand(107);
    s.image->cmdExec->click();
    ASSERT_TRUE(s.image->cmdPutRCValue->isEnabled());
    frmRobotConn::Instance().txtIDMin->setText(QStringLiteral("11"));
    frmRobotConn::Instance().txtIDMax->setText(QStringLiteral("20"));
}
void sendToRobot(FaultSweep &s) {
    s.image->cmdPutRCValue->click();
}

// The send ended at the first element; the next one writes.
void robotSendsAgain(FaultSweep &s) {
    ozarsim::RobotState &robot = s.world->remote(QStringLiteral("10.0.0.7")).robot;
    EXPECT_TRUE(robot.writes.isEmpty());
    s.image->cmdPutRCValue->click();
    EXPECT_FALSE(robot.writes.isEmpty());
}

frmMsgEvent *openEventViewer(FaultSweep &s) {
    s.frame->mnuViewItem[4]->trigger();
    return loaded<frmMsgEvent>("frmMsgEvent");
}
// The next View > Event viewer shows a viewer that receives the events.
void eventViewerOpensAgain(FaultSweep &s) {
    frmMsgEvent *viewer = openEventViewer(s);
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(s.world->localVexa().eventEnabled());
}

frmAddons *addons() {
    return loaded<frmAddons>("frmAddons");
}
// The add-on manager, ready to load the echo add-on as "test".
void addonChosen(FaultSweep &s) {
    s.startLocal();
    s.frame->mnuToolItem[9]->trigger();
    ASSERT_NE(addons(), nullptr);
    addons()->optType[1]->click();
    addons()->txtTarget->setText(QStringLiteral("Grayloom.Echo"));
    addons()->txtCommand->setText(QStringLiteral("Hello"));
}
void addonLoaded(FaultSweep &s) {
    addonChosen(s);
    addons()->cmdLoad->click();
    ASSERT_EQ(addons()->lstAddons->topLevelItemCount(), 1);
}
void unloadAddon(FaultSweep &) {
    addons()->cmdUnload->click();
}
void addonUnloadsAgain(FaultSweep &) {
    EXPECT_EQ(addons()->lstAddons->topLevelItemCount(), 1);
    addons()->cmdUnload->click();
    EXPECT_EQ(addons()->lstAddons->topLevelItemCount(), 0);
}

void aboutShown(FaultSweep &s) {
    inModal<QDialog>([&s] { s.frame->mnuHelpItem[0]->trigger(); },
                     [](QDialog *about) {
                         EXPECT_EQ(about->objectName(), QStringLiteral("frmAbout"));
                         about->findChild<QPushButton *>()->click();
                     });
}

void cameraSettings(FaultSweep &s, void (frmCameraSetting::*click)()) {
    inModal<frmCameraSetting>([&s] { s.frame->mnuToolItem[0]->trigger(); },
                              [click](frmCameraSetting *d) {
                                  (d->*click)();
                                  EXPECT_TRUE(d->isVisible());
                                  d->CancelButton_Click();
                              });
}

frmLUTEditor *lutEditor() {
    return loaded<frmLUTEditor>("frmLUTEditor");
}
void inLutEditor(FaultSweep &s, const std::function<void(frmLUTEditor *)> &inside) {
    inModal<frmLUTEditor>([&s] { s.frame->mnuToolItem[4]->trigger(); }, inside);
}
void lutOpensAgain(FaultSweep &s) {
    EXPECT_EQ(lutEditor(), nullptr);
    inLutEditor(s, [](frmLUTEditor *e) {
        EXPECT_EQ(e->cmbLUTID->currentText(), QStringLiteral("1"));
        e->cmdClose_Click();
    });
    EXPECT_EQ(lutEditor(), nullptr);
}
void lutClosed(FaultSweep &s) {
    inLutEditor(s, [](frmLUTEditor *e) { e->cmdClose_Click(); });
}
// The refused removal left the file; it goes before the editor opens again.
void lutClosedAllTheSame(FaultSweep &s) {
    EXPECT_EQ(lutEditor(), nullptr);
    g_oIpr->Files()->Remove(Variant(QStringLiteral("LUTEdit")));
    lutOpensAgain(s);
}

// The main-screen view showing image 5, as its "*" box routes it.
void screenShowsFive(FaultSweep &s) {
    s.imageOn(107);
    s.image->chkToMain->click();
    ASSERT_NE(loaded<frmScreen>("frmScreen"), nullptr);
}
void screenTick(FaultSweep &s) {
    s.frame->MainScreen()->timRefresh_Timer();
}
void screenGoesOn(FaultSweep &s) {
    frmScreen *screen = s.frame->MainScreen();
    screen->timRefresh_Timer();
    EXPECT_EQ(screen->m_lDisplayID, 5);
}
void clickToMain(FaultSweep &s) {
    s.image->chkToMain->click();
}
void routedAgain(FaultSweep &s) {
    if (s.image->chkToMain->isChecked())
        s.image->chkToMain->click();
    s.image->chkToMain->click();
    EXPECT_TRUE(s.image->chkToMain->isChecked());
    EXPECT_EQ(s.frame->MainScreen()->m_lDisplayID, 5);
}

void captureOn120(FaultSweep &s) {
    s.imageOn(107, 120);
}
void captureClicked(FaultSweep &s) {
    s.image->cmdCapture->click();
}
void captureServes120(FaultSweep &s) {
    s.image->cmdCapture->click();
    EXPECT_EQ(frmCapture::Instance().ImageID(), 120);
    frmCapture::Instance().timRefresh->stop();
}

frmCalWiz *calWiz() {
    return frmCalWiz::Loaded();
}
// The wizard from Tool > Calibration.
void openCalWizByMenu(FaultSweep &s) {
    openFailing([&s] { s.frame->mnuToolItem[3]->trigger(); });
}
// Nothing of the wizard is left, and it opens again.
void calWizOpensAgain(FaultSweep &s) {
    EXPECT_EQ(calWiz(), nullptr);
    EXPECT_FALSE(g_oIpr->Files()->IsMember(QStringLiteral("Img")));
    frmCalWiz &w = frmCalWiz::Instance(s.frame);
    EXPECT_TRUE(g_oIpr->Files()->IsMember(QStringLiteral("Img")));
    w.UnloadWithoutQuestion();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
// What a refused removal left on the provider goes first: a new opening adds it anew.
void calWizLeftoversRemoved(FaultSweep &s) {
    g_oRobotCtrl->Robots()->Clear();
    calWizOpensAgain(s);
}
frmCalWiz &calWizOpen(FaultSweep &s) {
    frmCalWiz &w = frmCalWiz::Instance(s.frame);
    w.timRefresh->stop();
    w.show();
    return w;
}
void calWizOnRemote(FaultSweep &s) {
    s.startRemote();
    calWizOpen(s);
}
// A local frame with the wizard on its chessboard page (camera course).
void calWizOnCapturePage(FaultSweep &s) {
    s.startLocal();
    frmCalWiz &w = calWizOpen(s);
    w.optCourse_Click(0);
    w.cmdNext_Click();
    w.cmdNext_Click();
    ASSERT_EQ(w.currentPage(), 2);
}
void calWizClosed(FaultSweep &) {
    calWiz()->UnloadWithoutQuestion();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

frmTriangulation *triangulation() {
    return loaded<frmTriangulation>("frmTriangulation");
}
void openTriangulation(FaultSweep &s) {
    s.frame->mnuToolItem[2]->trigger();
}
void triangulationOpen(FaultSweep &s) {
    s.startLocal();
    openTriangulation(s);
    ASSERT_NE(triangulation(), nullptr);
}
void triangulationExecuted(FaultSweep &) {
    triangulation()->cmdExec->click();
}
void triangulationExecutes(FaultSweep &s) {
    s.logMark = s.logLines(s.frame).size();
    triangulation()->cmdExec->click();
    EXPECT_EQ(s.lines().value(s.lines().size() - 1), QStringLiteral("Succeeded."));
}
void triangulationClosedByHand(FaultSweep &) {
    triangulation()->frameWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
// The commands a refused clearing left go first: a new opening adds them anew.
void triangulationLeftoversRemoved(FaultSweep &s) {
    g_oIpr->Commands()->Clear();
    s.logMark = s.logLines(s.frame).size();
    openTriangulation(s);
    ASSERT_NE(triangulation(), nullptr);
    EXPECT_TRUE(triangulation()->fraExec->isEnabled());
    EXPECT_EQ(s.lines().filter(QStringLiteral("Failed. (")), QStringList());
}
void triangulationOpensAgain(FaultSweep &s) {
    if (triangulation())
        triangulationClosedByHand(s);
    EXPECT_EQ(triangulation(), nullptr);
    openTriangulation(s);
    ASSERT_NE(triangulation(), nullptr);
    EXPECT_TRUE(triangulation()->fraExec->isEnabled());
}

frmCameraSettingZT8 *zt8Tool() {
    return loaded<frmCameraSettingZT8>("frmCameraSettingZT8");
}
void openZt8(FaultSweep &s) {
    s.frame->mnuToolItem[0]->trigger();
}
void zt8Open(FaultSweep &s) {
    s.startRemote();
    openZt8(s);
    ASSERT_NE(zt8Tool(), nullptr);
}
void zt8Connect(FaultSweep &) {
    zt8Tool()->cmdConnect->click();
}
bool zt8Connected() {
    frmCameraSettingZT8 *tool = zt8Tool();
    return tool && !tool->cmdConnect->isEnabled() && tool->cmdDisconnect->isEnabled();
}
// A failed connection is undone; the next one goes through.
void zt8ConnectsAgain(FaultSweep &) {
    ASSERT_NE(zt8Tool(), nullptr);
    EXPECT_FALSE(zt8Connected());
    zt8Tool()->cmdConnect->click();
    EXPECT_TRUE(zt8Connected());
    zt8Tool()->timerCameraCtrl->stop();
}
// Connected to camera 1, with the settings program beside the executable.
void zt8ConnectedWithProgram(FaultSweep &s) {
    zt8Open(s);
    zt8Tool()->cmdConnect->click();
    ASSERT_TRUE(zt8Connected());
    zt8Tool()->timerCameraCtrl->stop();
    QFile program(s.file(QString::fromLatin1(kCameraSettingProgram)));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("End\r\n");
}
void zt8Sends(FaultSweep &) {
    zt8Tool()->cmdSendParam->click();
}
void zt8SendsAgain(FaultSweep &s) {
    EXPECT_TRUE(zt8Tool()->cmdSendParam->isEnabled());
    const qsizetype before = s.boxes.shown.size();
    zt8Tool()->cmdSendParam->click();
    EXPECT_EQ(s.boxes.shown.size(), before);
    EXPECT_TRUE(zt8Connected());
}

const std::vector<SweepRow> &Rows() {
    static const std::vector<SweepRow> rows = {
        // --- Frame start-up, local and remote: the start-up box; before the loaded mark the program
        // ends, after it the frame stays up.
        {"Create", "", "program start-up", Outcome::StartupBox, {}, startWithFailingEngine, programEnds, true},
        {"Workspaces", "", "local start-up", Outcome::StartupBox, {}, loadLocalFrame, startUpEnds},
        {"Workspaces.Item", "", "local start-up", Outcome::StartupBox, {}, loadLocalFrame, startUpEnds},
        {"AddController", "ipr", "local start-up", Outcome::StartupBox, {}, loadLocalFrame, startUpEnds},
        {"AddVariable", "@Img_Max", "local start-up", Outcome::StartupBox, {}, loadLocalFrame, startUpEnds},
        {"Value", "@Cam_Count", "local start-up", Outcome::StartupBox, {}, loadLocalFrame, startUpEnds},
        {"AddFile", "temp", "local start-up", Outcome::StartupBox, {}, loadLocalFrame, startUpEnds},
        {"ID", "temp", "local start-up", Outcome::StartupBox, {}, loadLocalFrame, startUpEnds},
        {"ID=", "temp", "local start-up", Outcome::StartupBox, {}, loadLocalFrame, startUpEnds},
        {"Help", "temp", "local start-up", Outcome::StartupBox, {}, loadLocalFrame, startUpEnds},
        {"AddVariable", "@Ext_Cam_Count", "local start-up", Outcome::Silence, {}, loadLocalFrame, frameIsUp},
        {"Value", "@Ext_Cam_Count", "local start-up", Outcome::Silence, {}, loadLocalFrame, frameIsUp},
        {"Variables", "ipr", "local start-up", Outcome::StartupBox, {}, loadLocalFrame, startUpEnds},
        {"Variables.Clear", "", "local start-up", Outcome::StartupBox, {}, loadLocalFrame, startUpEnds},
        {"Files", "ipr", "local start-up", Outcome::StartupBox, {}, loadLocalFrame, frameStaysUp},
        {"Index", "temp", "local start-up", Outcome::StartupBox, {}, loadLocalFrame, frameStaysUp},
        {"Files.Remove", "", "local start-up", Outcome::StartupBox, {}, loadLocalFrame, frameStaysUp},
        {"AddController", "ipr", "remote start-up", Outcome::StartupBox, {}, loadRemoteFrame, startUpEnds},
        {"AddController", "rc", "remote start-up", Outcome::StartupBox, {}, loadRemoteFrame, startUpEnds},
        {"AddController", "ZT8", "remote start-up", Outcome::StartupBox, {}, loadRemoteFrame, startUpEnds},
        {"AddVariable", "@MODE", "remote start-up", Outcome::StartupBox, {}, loadRemoteFrame, startUpEnds},
        {"AddVariable", "T[*]", "remote start-up", Outcome::StartupBox, {}, loadRemoteFrame, startUpEnds},

        // --- Opening an image window from the tree: one error line, no window, no file left; the ID
        // opens again.
        {"AddFile", "img_5", "image window opening", Outcome::ErrorLine, startLocalFrame, goFive,
         noWindowNoFile},
        {"Files", "ipr", "image window opening", Outcome::ErrorLine, startLocalFrame, goFive, noWindowNoFile},
        {"Files.IsMember", "", "image window opening", Outcome::ErrorLine, startLocalFrame, goFive,
         noWindowNoFile},
        {"Files.Item", "", "image window opening", Outcome::ErrorLine,
         [](FaultSweep &s) {
             s.startLocal();
             s.openImage(6); // adds the shared screen file, which the next window takes
         },
         goFive, noWindowNoFile},
        {"AddFile", "IMGSCREEN", "image window opening", Outcome::ErrorLine, startLocalFrame, goFive,
         noWindowNoFile},
        {"Name", "img_5", "image window opening", Outcome::ErrorLine, startLocalFrame, goFive,
         noWindowNoFile},
        {"Execute", "SetTargetCommand", "image window opening", Outcome::Silence, startLocalFrame, openFive,
         windowOpen},

        // --- Closing it: the window closes all the same, with one error line.
        {"Files.Remove", "", "image window closed by hand", Outcome::ErrorLine,
         [](FaultSweep &s) {
             s.startLocal();
             s.openImage(5);
         },
         [](FaultSweep &s) {
             s.image->frameWidget()->close();
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         },
         [](FaultSweep &s) {
             EXPECT_TRUE(s.images().isEmpty());
             // The refused file stayed on the provider; it goes before the ID opens again.
             g_oIpr->Files()->Remove(Variant(QStringLiteral("img_5")));
         }},
        {"Files.Remove", "", "image window closed by Close All", Outcome::ErrorLine,
         [](FaultSweep &s) {
             s.startLocal();
             s.openImage(5);
         },
         [](FaultSweep &s) {
             s.frame->mnuWindowItem[5]->trigger();
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         },
         [](FaultSweep &s) {
             EXPECT_TRUE(s.images().isEmpty());
             g_oIpr->Files()->Remove(Variant(QStringLiteral("img_5")));
         }},
        {"Files.Remove", "", "image window closed at the program's end", Outcome::ErrorLine,
         [](FaultSweep &s) {
             s.startLocal();
             s.openImage(5);
             g_bScriptModified = false; // no question about the script
         },
         [](FaultSweep &s) { EXPECT_TRUE(Forms::Unload(s.frame, vbFormControlMenu)); },
         [](FaultSweep &s) {
             // The end goes on: every window unloaded, the settings written.
             EXPECT_TRUE(Forms::Loaded().isEmpty());
             EXPECT_TRUE(QFileInfo::exists(s.file(QStringLiteral("Grayloom.ini"))));
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             s.frame = nullptr;
         }},

        // --- Command selection: the provider's target passes silently.
        {"Execute", "SetTargetCommand", "command selection", Outcome::Silence,
         [](FaultSweep &s) { s.imageOn(100); }, [](FaultSweep &s) { s.image->chooseCommand(107); },
         [](FaultSweep &s) { EXPECT_EQ(s.image->m_lCmdCode, 107); }},

        // --- The selection: the parameters it writes and the fit to an object pass silently.
        {"Execute", "GetROI", "selection by mouse", Outcome::Silence, pictureOnSetRoi,
         [](FaultSweep &s) { QTest::mouseClick(s.image->picImage, Qt::LeftButton, {}, QPoint(30, 40)); },
         [](FaultSweep &s) {
             QTest::mouseClick(s.image->picImage, Qt::LeftButton, {}, QPoint(30, 40));
             EXPECT_EQ(s.image->upgParameter->Items()->Item(Variant(qint32(0)))->Value().toI4(), 30);
         }},
        {"Execute", "CalcHistEx", "fit selection to object", Outcome::Silence,
         [](FaultSweep &s) {
             pictureOnSetRoi(s);
             s.setParameters({20, 20, 80, 60});
             s.image->ParametersToSelection();
         },
         [](FaultSweep &s) { QTest::keyClick(s.image->picImage, Qt::Key_Return, Qt::ShiftModifier); },
         [](FaultSweep &s) {
             EXPECT_EQ(s.world->localVexa().memory(5).roi, QRect()) << "the region is put back";
             EXPECT_EQ(s.image->m_lSelStartX, 20);
         }},

        // --- Execution: one error line, the label red; the next execution runs.
        {"Execute", "Trim", "Execute", Outcome::ErrorLine, [](FaultSweep &s) { s.imageOn(107); }, execute,
         executionFailed},
        {"Execute", "GetROI", "Execute, the region kept with the result", Outcome::ErrorLine,
         [](FaultSweep &s) { s.imageOn(107); }, execute, executionFailed},
        {"Execute", "GetLastResult", "Execute", Outcome::ErrorLine, [](FaultSweep &s) { s.imageOn(107); },
         execute, executionFailed},
        {"Help", "img_5", "Execute, the PutHelp result layout", Outcome::ErrorLine,
         [](FaultSweep &s) { s.imageOn(115); }, execute, executionFailed},
        {"Execute", "GetCtrlMode", "Execute of a Video command on the controller", Outcome::ErrorLine,
         [](FaultSweep &s) { s.imageOn(1300, 3); }, execute, executionFailed},
        {"Execute", "CalcHistEx", "Execute with the histogram window open", Outcome::ErrorLine,
         [](FaultSweep &s) {
             s.imageOn(800);
             s.image->cmdHist->click();
             ASSERT_NE(s.image->m_frmHistogram, nullptr);
         },
         execute, executionFailed},
        {"Value", "@MODE", "Execute in remote mode", Outcome::ErrorLine,
         [](FaultSweep &s) {
             s.startRemote();
             s.openImage(5);
             s.image->chooseCommand(107);
         },
         execute, executionFailed},

        // --- The picture refresh: silent; the next reload shows the picture.
        {"LastModified", "img_5", "picture refresh", Outcome::Silence, [](FaultSweep &s) { s.imageOn(107); },
         reload, pictureComesBack},
        {"Execute", "IsEmpty", "picture refresh", Outcome::Silence, [](FaultSweep &s) { s.imageOn(107); },
         reload, pictureComesBack},
        {"Value", "img_5", "picture refresh", Outcome::Silence, [](FaultSweep &s) { s.imageOn(107); },
         reload, pictureComesBack},
        {"Execute", "GetLastResult", "result pick-up", Outcome::Silence, roiDrawn, tick, nullptr},

        // --- The overlay drawn by the refresh: silent; the plain picture is shown.
        {"ID", "img_5", "result overlay", Outcome::Silence, roiDrawn, reload,
         pictureGoesOn},
        {"ID=", "img_5", "result overlay", Outcome::Silence, roiDrawn, reload,
         pictureGoesOn},
        {"Execute", "IsColor", "result overlay", Outcome::Silence, roiDrawn,
         reload, pictureGoesOn},
        {"Execute", "Merge", "result overlay", Outcome::Silence, roiDrawn,
         reload, pictureGoesOn},
        {"Execute", "SetROI", "result overlay", Outcome::Silence, roiDrawn,
         reload, pictureGoesOn},

        // --- The image window's tools: an error line each.
        {"Value", "img_5", "Save Image", Outcome::ErrorLine, [](FaultSweep &s) { s.imageOn(107); },
         [](FaultSweep &s) {
             s.dialogs.answers = {s.file(QStringLiteral("saved.bmp"))};
             s.image->cmdSaveImage->click();
         },
         [](FaultSweep &s) { EXPECT_FALSE(QFileInfo::exists(s.file(QStringLiteral("saved.bmp")))); }},
        {"Value=", "img_120", "Load Image", Outcome::ErrorLine,
         [](FaultSweep &s) {
             s.imageOn(107, 120);
             QFile f(s.file(QStringLiteral("load.bmp")));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(64, 'x'));
         },
         [](FaultSweep &s) {
             s.dialogs.answers = {s.file(QStringLiteral("load.bmp"))};
             s.image->cmdLoadImage->click();
         },
         nullptr},
        {"Value=",
         "img_5",
         "Clear Image",
         Outcome::ErrorLine,
         [](FaultSweep &s) { s.imageOn(107); },
         [](FaultSweep &s) { s.image->cmdClearImage->click(); },
         {}},

        // --- The robot connection: its box, the dialog stays open, nothing stays connected; the next
        // OK connects.
        {"AddController", "rc", "robot connection", Outcome::CommandBox, startLocalFrame,
         [](FaultSweep &s) { connectRobot(s, true); }, robotConnectsAgain},
        {"AddVariable", "I[*]", "robot connection", Outcome::CommandBox, startLocalFrame,
         [](FaultSweep &s) { connectRobot(s, true); }, robotConnectsAgain},
        {"Value", "I[*]", "robot connection, the test read", Outcome::CommandBox, startLocalFrame,
         [](FaultSweep &s) { connectRobot(s, true); }, robotConnectsAgain},
        {"Controllers", "", "robot connection made anew", Outcome::CommandBox,
         [](FaultSweep &s) {
             s.startLocal();
             connectRobot(s, false);
         },
         [](FaultSweep &s) {
             inModal<frmRobotConn>([&s] { s.frame->mnuFileItem[3]->trigger(); },
                                   [](frmRobotConn *d) {
                                       d->optRCType[1]->click(); // another kind: a new connection
                                       d->cmdOK->click();
                                       EXPECT_TRUE(d->isVisible());
                                       d->cmdCancel->click();
                                   });
         },
         [](FaultSweep &s) {
             EXPECT_FALSE(robotConnected());
             robotConnectsAgain(s);
         }},
        {"Controllers.Remove", "", "File > Disconnect", Outcome::CommandBox,
         [](FaultSweep &s) {
             s.startLocal();
             connectRobot(s, false);
         },
         [](FaultSweep &s) { s.frame->mnuFileItem[4]->trigger(); },
         [](FaultSweep &s) {
             EXPECT_TRUE(robotConnected());
             s.frame->mnuFileItem[4]->trigger();
             EXPECT_FALSE(robotConnected());
         }},

        // --- Sending a result to the robot: one error line, the send ends.
        {"ID=", "I[*]", "send to robot", Outcome::ErrorLine, trimExecutedRemote, sendToRobot, robotSendsAgain},
        {"Value=", "I[*]", "send to robot", Outcome::ErrorLine, trimExecutedRemote, sendToRobot, robotSendsAgain},

        // --- The event viewer: the menu's box; it opens again.
        {"AddVariable", "@EVENT_ENABLED", "event viewer opening", Outcome::CommandBox, startLocalFrame,
         [](FaultSweep &s) { openEventViewer(s); }, eventViewerOpensAgain},
        {"Value=", "@EVENT_ENABLED", "event viewer opening", Outcome::CommandBox, startLocalFrame,
         [](FaultSweep &s) { openEventViewer(s); }, eventViewerOpensAgain},

        {"Value=", "@EVENT_ENABLED", "event viewer closed by hand", Outcome::Silence,
         [](FaultSweep &s) {
             s.startLocal();
             ASSERT_NE(openEventViewer(s), nullptr);
         },
         [](FaultSweep &) {
             loaded<frmMsgEvent>("frmMsgEvent")->frameWidget()->close();
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         },
         [](FaultSweep &s) {
             EXPECT_EQ(loaded<frmMsgEvent>("frmMsgEvent"), nullptr);
             eventViewerOpensAgain(s);
         }},
        {"Value=", "@EVENT_ENABLED", "event viewer closed by Close All", Outcome::Silence,
         [](FaultSweep &s) {
             s.startLocal();
             ASSERT_NE(openEventViewer(s), nullptr);
         },
         [](FaultSweep &s) {
             s.frame->mnuWindowItem[5]->trigger();
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         },
         [](FaultSweep &s) {
             EXPECT_EQ(loaded<frmMsgEvent>("frmMsgEvent"), nullptr);
             eventViewerOpensAgain(s);
         }},

        // --- The add-on manager: its box each time.
        {"AddExtension", "test", "add-on manager, Load", Outcome::CommandBox, addonChosen,
         [](FaultSweep &) { addons()->cmdLoad->click(); },
         [](FaultSweep &) {
             EXPECT_EQ(addons()->lstAddons->topLevelItemCount(), 0);
             addons()->cmdLoad->click();
             EXPECT_EQ(addons()->lstAddons->topLevelItemCount(), 1);
         }},
        {"Execute", "test", "add-on manager, Execute", Outcome::CommandBox, addonLoaded,
         [](FaultSweep &) { addons()->cmdExecute->click(); },
         [](FaultSweep &) {
             EXPECT_EQ(addons()->txtResult->text(), QString());
             addons()->cmdExecute->click();
             EXPECT_TRUE(addons()->txtResult->text().startsWith(QStringLiteral("{8,Hello}")));
         }},
        {"Extensions", "ipr", "add-on manager, Unload", Outcome::CommandBox, addonLoaded, unloadAddon,
         addonUnloadsAgain},
        {"Extensions.Remove", "", "add-on manager, Unload", Outcome::CommandBox, addonLoaded, unloadAddon,
         addonUnloadsAgain},
        {"Index", "test", "add-on manager, Unload", Outcome::CommandBox, addonLoaded, unloadAddon,
         addonUnloadsAgain},

        // --- The version window: it opens whatever fails, without a word.
        {"AddVariable", "@Version", "version window", Outcome::Silence, startLocalFrame, aboutShown, aboutShown},
        {"Value", "@Version", "version window", Outcome::Silence, startLocalFrame, aboutShown, aboutShown},
        {"Index", "@Version", "version window", Outcome::Silence, startLocalFrame, aboutShown, aboutShown},
        {"Variables.Remove", "", "version window", Outcome::Silence, startLocalFrame, aboutShown, aboutShown},

        // --- Local camera settings: the box; the dialog stays.
        {"Execute", "OpenFilterProperty", "camera settings, Filter", Outcome::CommandBox, startLocalFrame,
         [](FaultSweep &s) { cameraSettings(s, &frmCameraSetting::cmdSetFilter_Click); }, {}},
        {"Execute", "OpenPinProperty", "camera settings, Pin", Outcome::CommandBox, startLocalFrame,
         [](FaultSweep &s) { cameraSettings(s, &frmCameraSetting::cmdSetPin_Click); }, {}},

        // --- The look-up-table editor: its box, or one error line when it closes.
        {"AddFile", "LUTEdit", "LUT editor opening", Outcome::CommandBox, startLocalFrame,
         [](FaultSweep &s) { openFailing([&s] { s.frame->mnuToolItem[4]->trigger(); }); }, lutOpensAgain},
        {"Execute", "GetLUT", "LUT editor opening, the first table", Outcome::CommandBox, startLocalFrame,
         [](FaultSweep &s) {
             inLutEditor(s, [](frmLUTEditor *e) {
                 e->cmbLUTID->setCurrentIndex(3);
                 EXPECT_EQ(e->cmbLUTID->currentText(), QStringLiteral("4"));
                 e->cmdClose_Click();
             });
         },
         lutOpensAgain},
        {"Execute", "GetLUT", "LUT editor, table choice", Outcome::CommandBox, startLocalFrame,
         [](FaultSweep &s) {
             inLutEditor(s, [&s](frmLUTEditor *e) {
                 s.inject();
                 e->cmbLUTID->setCurrentIndex(3);
                 EXPECT_EQ(e->cmbLUTID->currentText(), QStringLiteral("1"));
                 e->cmbLUTID->setCurrentIndex(3);
                 EXPECT_EQ(e->cmbLUTID->currentText(), QStringLiteral("4"));
                 e->cmdClose_Click();
             });
         },
         lutOpensAgain, true},
        {"Execute", "SetLUT", "LUT editor, Set", Outcome::CommandBox, startLocalFrame,
         [](FaultSweep &s) {
             inLutEditor(s, [&s](frmLUTEditor *e) {
                 s.inject();
                 e->cmdSet->click();
                 EXPECT_TRUE(e->isVisible());
                 e->cmdClose_Click();
             });
         },
         lutOpensAgain, true},
        {"Files.Remove", "", "LUT editor closing", Outcome::ErrorLine, startLocalFrame, lutClosed,
         lutClosedAllTheSame},
        {"Index", "LUTEdit", "LUT editor closing", Outcome::ErrorLine, startLocalFrame, lutClosed,
         lutClosedAllTheSame},

        // --- The main-screen view: the menu's box where the menu opens it; silent from an image
        // window and on its own tick.
        {"AddFile", "MainScreen", "View > Main screen", Outcome::CommandBox, startLocalFrame,
         [](FaultSweep &s) { s.frame->mnuViewItem[6]->trigger(); },
         [](FaultSweep &s) {
             s.frame->mnuViewItem[6]->trigger();
             frmScreen *screen = loaded<frmScreen>("frmScreen");
             ASSERT_NE(screen, nullptr);
             EXPECT_NE(screen->m_ScreenFile, nullptr);
             EXPECT_TRUE(screen->frameWidget()->isVisible());
         }},
        {"AddFile", "MainScreen", "image window's main-screen box", Outcome::Silence,
         [](FaultSweep &s) { s.imageOn(107); }, clickToMain, routedAgain},
        {"ID=", "MainScreen", "image window's main-screen box", Outcome::Silence,
         [](FaultSweep &s) {
             s.imageOn(107);
             s.frame->MainScreen();
         },
         clickToMain, routedAgain},
        {"Value", "MainScreen", "main-screen refresh", Outcome::Silence, screenShowsFive, screenTick,
         screenGoesOn},
        {"Execute", "ImageSize", "main-screen refresh", Outcome::Silence, screenShowsFive, screenTick,
         screenGoesOn},
        {"Size", "MainScreen", "main-screen refresh", Outcome::Silence, screenShowsFive, screenTick,
         screenGoesOn},

        // --- The capture window: the button's error line; its own tick is silent.
        {"AddFile", "CaptureImage", "capture button", Outcome::ErrorLine, captureOn120, captureClicked,
         captureServes120},
        {"ID=", "CaptureImage", "capture button", Outcome::ErrorLine, captureOn120, captureClicked,
         captureServes120},
        {"Value=", "CaptureImage", "capture refresh", Outcome::Silence,
         [](FaultSweep &s) {
             captureOn120(s);
             s.image->cmdCapture->click();
             frmCapture::Instance().timRefresh->stop();
         },
         [](FaultSweep &) { frmCapture::Instance().timRefresh_Timer(); },
         [](FaultSweep &s) {
             s.world->clearJournal();
             frmCapture::Instance().timRefresh_Timer();
             EXPECT_FALSE(s.journal(QStringLiteral("ipr/CaptureImage.Value = ")).isEmpty());
         }},

        // --- The calibration wizard: the menu's box when it cannot open, with nothing left behind;
        // the first failure of its closing in its box; a silent preview.
        {"AddFile", "Img", "calibration wizard opening", Outcome::CommandBox, startRemoteFrame,
         openCalWizByMenu, calWizOpensAgain},
        {"AddRobot", "RCRobot", "calibration wizard opening", Outcome::CommandBox, startRemoteFrame,
         openCalWizByMenu, calWizOpensAgain},
        {"AddVariable", "@CURRENT_POSITION", "calibration wizard opening", Outcome::CommandBox,
         startRemoteFrame, openCalWizByMenu, calWizOpensAgain},
        {"Robots.Remove", "", "calibration wizard opening, taking its robot out", Outcome::Silence,
         [](FaultSweep &s) {
             s.startRemote();
             s.world->injectFault({QStringLiteral("AddVariable"), QStringLiteral("@CURRENT_POSITION"), 5,
                                   kArranged, false});
         },
         openCalWizByMenu, calWizLeftoversRemoved},
        {"Files.Remove", "", "calibration wizard closing", Outcome::CommandBox, calWizOnRemote, calWizClosed,
         [](FaultSweep &s) {
             g_oIpr->Files()->Remove(Variant(QStringLiteral("Img")));
             calWizOpensAgain(s);
         }},
        {"Robots", "rc", "calibration wizard closing", Outcome::CommandBox, calWizOnRemote, calWizClosed,
         calWizLeftoversRemoved},
        {"Robots.Clear", "", "calibration wizard closing", Outcome::CommandBox, calWizOnRemote, calWizClosed,
         calWizLeftoversRemoved},
        {"Execute", "FindChessBoardCorners", "calibration wizard preview", Outcome::Silence, calWizOnCapturePage,
         [](FaultSweep &) { calWiz()->timRefresh_Timer(); },
         [](FaultSweep &) {
             EXPECT_EQ(calWiz()->m_oImgFile->ID(), 1);
             calWiz()->timRefresh_Timer();
             EXPECT_FALSE(calWiz()->picCamera->pixmap().isNull());
             calWiz()->UnloadWithoutQuestion();
         }},
        {"Value=", "Img", "calibration wizard, Add image", Outcome::CommandBox, calWizOnCapturePage,
         [](FaultSweep &) { calWiz()->cmdAddImage->click(); },
         [](FaultSweep &) {
             EXPECT_EQ(calWiz()->m_oImgFile->ID(), 1) << "the camera's ID is put back";
             EXPECT_EQ(calWiz()->lstCALView->count(), 0);
             calWiz()->cmdAddImage->click();
             EXPECT_EQ(calWiz()->lstCALView->count(), 1);
             calWiz()->UnloadWithoutQuestion();
         }},
        {"Value", "@CURRENT_POSITION", "calibration wizard, the robot's position", Outcome::CommandBox,
         [](FaultSweep &s) {
             s.startRemote();
             frmCalWiz &w = calWizOpen(s);
             w.optCourse_Click(1);
             w.cmdNext_Click();
             ASSERT_EQ(w.currentPage(), 3);
         },
         [](FaultSweep &) { QTest::mouseClick(calWiz()->cmdGetCurPos, Qt::LeftButton); },
         [](FaultSweep &) {
             QTest::mouseClick(calWiz()->cmdGetCurPos, Qt::LeftButton);
             EXPECT_FALSE(calWiz()->txtRobotX->text().isEmpty());
             calWiz()->UnloadWithoutQuestion();
         }},

        // --- The triangulation tool: one error line each; it closes and opens again.
        {"AddCommand", "Triangulation", "triangulation opening", Outcome::ErrorLine, startLocalFrame,
         openTriangulation, triangulationOpensAgain},
        {"Parameters=", "Triangulation", "triangulation Execute", Outcome::ErrorLine, triangulationOpen,
         triangulationExecuted, triangulationExecutes},
        {"Execute", "Triangulation", "triangulation Execute", Outcome::ErrorLine, triangulationOpen,
         triangulationExecuted, triangulationExecutes},
        {"Result", "Triangulation", "triangulation Execute", Outcome::ErrorLine, triangulationOpen,
         triangulationExecuted, triangulationExecutes},
        {"Commands", "ipr", "triangulation closed by hand", Outcome::ErrorLine, triangulationOpen,
         triangulationClosedByHand, triangulationLeftoversRemoved},
        {"Commands.Clear", "", "triangulation closed by hand", Outcome::ErrorLine, triangulationOpen,
         triangulationClosedByHand, triangulationLeftoversRemoved},

        // --- The ZT8 USB camera tool: its own box where it reports, silence where the camera refuses.
        {"AddController", "Xelt_CAM", "ZT8 camera tool opening", Outcome::ToolBox, startRemoteFrame, openZt8,
         [](FaultSweep &s) {
             EXPECT_EQ(zt8Tool(), nullptr);
             openZt8(s);
             ASSERT_NE(zt8Tool(), nullptr);
         }},
        {"AddVariable", "@CAM_COUNT", "ZT8 camera tool, Connect", Outcome::ToolBox, zt8Open, zt8Connect,
         zt8ConnectsAgain},
        {"Value", "@CAM_COUNT", "ZT8 camera tool, Connect", Outcome::ToolBox, zt8Open, zt8Connect,
         zt8ConnectsAgain},
        {"AddFile", "Cam1", "ZT8 camera tool, Connect", Outcome::ToolBox, zt8Open, zt8Connect, zt8ConnectsAgain},
        {"Help", "Cam1", "ZT8 camera tool, Connect", Outcome::ToolBox, zt8Open, zt8Connect, zt8ConnectsAgain},
        {"ID", "Cam1", "ZT8 camera tool, Connect", Outcome::ToolBox, zt8Open, zt8Connect, zt8ConnectsAgain},
        {"Execute", "GetRangeCameraCtrl", "ZT8 camera tool, Connect", Outcome::Silence, zt8Open, zt8Connect,
         [](FaultSweep &) {
             EXPECT_TRUE(zt8Connected());
             zt8Tool()->timerCameraCtrl->stop();
         }},
        {"Files.Remove", "", "ZT8 camera tool, Disconnect", Outcome::Silence, zt8ConnectedWithProgram,
         [](FaultSweep &) { zt8Tool()->cmdDisconnect->click(); },
         [](FaultSweep &s) {
             g_oIpr->Files()->Remove(Variant(QStringLiteral("Cam1")));
             zt8ConnectsAgain(s);
         }},
        {"Controllers.Remove", "", "ZT8 camera tool closing", Outcome::Silence, zt8Open,
         [](FaultSweep &) {
             zt8Tool()->close();
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         },
         [](FaultSweep &s) {
             EXPECT_EQ(zt8Tool(), nullptr);
             g_oEngine->Workspaces()->Item(Variant(qint32(0)))->Controllers()->Remove(
                 Variant(QStringLiteral("Xelt_CAM")));
             openZt8(s);
             ASSERT_NE(zt8Tool(), nullptr);
         }},
        {"AddFile", "CameraSetting.tkm", "ZT8 camera tool, Send", Outcome::ToolBox, zt8ConnectedWithProgram,
         zt8Sends, zt8SendsAgain},
        {"Value=", "CameraSetting.tkm", "ZT8 camera tool, Send", Outcome::ToolBox, zt8ConnectedWithProgram,
         zt8Sends, zt8SendsAgain},
        {"Execute", "CameraSetting.tkm", "ZT8 camera tool, Send (Analyze)", Outcome::ToolBox,
         zt8ConnectedWithProgram, zt8Sends, zt8SendsAgain},
        {"Execute", "PutStaticVarValue", "ZT8 camera tool, Send", Outcome::ToolBox, zt8ConnectedWithProgram,
         zt8Sends, zt8SendsAgain},
    };
    return rows;
}

TEST_P(FaultSweep, EachMemberFailsWhereTheUserMeetsIt) {
    sweep(GetParam());
}

std::string rowName(const ::testing::TestParamInfo<SweepRow> &info) {
    std::string out;
    for (const char *part : {info.param.member, "_", info.param.name, "_", info.param.path}) {
        for (const char *c = part; *c; ++c) {
            if (std::isalnum(static_cast<unsigned char>(*c)))
                out += *c;
            else if (*c == '_' || *c == '.' || *c == '=')
                out += '_';
        }
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(EveryMember, FaultSweep, ::testing::ValuesIn(Rows()), rowName);

// --- Coverage ------------------------------------------------------------------------------------------

// Members the journals show but the sweep leaves out, each with its reason: the program never calls
// them (the recorded script names some, but only the tests call them, to read the provider's state).
const std::map<QString, const char *> &NotSwept() {
    static const std::map<QString, const char *> members = {
        {QStringLiteral("Controllers.IsMember"),
         "only the tests call it; the program writes it into the script"},
        {QStringLiteral("Controllers.Item"), "only the tests call it; the program writes it into the script"},
        {QStringLiteral("Files.Count"), "only the tests call it, to count the files a window left"},
        {QStringLiteral("Variables.Count"), "only the tests call it, to count the variables left"},
        {QStringLiteral("Variables.IsMember"),
         "only the tests call it; the program writes it into the script"},
        {QStringLiteral("Commands.Count"), "only the tests call it, to count the triangulation's commands"},
        {QStringLiteral("Extensions.Count"), "only the tests call it, to count the add-ons"},
        {QStringLiteral("Robots.Count"), "only the tests call it, to count the wizard's robots"},
    };
    return members;
}

// Every member that the worlds of the whole suite were called with is swept or listed above. The
// simulated engine's own tests (tests/platform/sim) make worlds of their own outside AppFixture: they
// test the stand-in, not the program's paths, and leave no list.
TEST(JournalCoverage, EveryMemberTheSuiteCalledIsSweptOrListedAsNotSwept) {
    const QStringList programs =
        qEnvironmentVariable("GRAYLOOM_JOURNAL_PROGRAMS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QString folder = qEnvironmentVariable("GRAYLOOM_JOURNAL_MEMBERS");
    if (programs.isEmpty() || folder.isEmpty())
        GTEST_SKIP() << "runs as the CTest test journal_coverage, after every other test program";

    // The lists of one run: CTest clears the folder first (journal_members_clear).
    QStringList missing;
    for (const QString &program : programs) {
        if (!QFileInfo::exists(QDir(folder).filePath(program + QStringLiteral(".txt"))))
            missing.append(program);
    }
    ASSERT_TRUE(missing.isEmpty())
        << "no member list from " << missing.join(QStringLiteral(", ")).toStdString() << " in "
        << folder.toStdString()
        << ": run the whole suite (ctest without -R), which runs every test program "
           "before this check";

    // member -> where it was called ("program: object")
    std::map<QString, std::set<QString>> called;
    QDirIterator lists(folder, {QStringLiteral("*.txt")}, QDir::Files);
    while (lists.hasNext()) {
        const QString path = lists.next();
        QFile list(path);
        ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
        const QString program = QFileInfo(path).completeBaseName();
        for (const QString &line :
             QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            called[line.section(QLatin1Char('\t'), 0, 0)].insert(program + QStringLiteral(": ") +
                                                                 line.section(QLatin1Char('\t'), 1));
    }
    ASSERT_FALSE(called.empty()) << "the member lists in " << folder.toStdString() << " are empty";

    std::set<QString> swept;
    for (const SweepRow &row : Rows())
        swept.insert(QString::fromLatin1(row.member));
    for (const auto &[member, reason] : NotSwept())
        EXPECT_EQ(swept.count(member), 0u)
            << member.toStdString() << " is swept and also listed as not swept";

    for (const auto &[member, where] : called) {
        if (swept.count(member) || NotSwept().count(member))
            continue;
        QStringList places(where.begin(), where.end());
        ADD_FAILURE() << member.toStdString()
                      << " is called but neither swept nor listed as not swept; called on "
                      << places.mid(0, 5).join(QStringLiteral(", ")).toStdString();
    }
}

} // namespace
