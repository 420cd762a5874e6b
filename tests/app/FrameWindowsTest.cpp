/*
 * Tests the frame's version window, event viewer and add-on manager, then checks that each child
 * window closes the way its own rule says. Every fixture builds a simulated world and a frame
 * through loadFrame, opens a window by triggering a frame menu item, and then reads the window's
 * widgets, the controller's state and the recorded message boxes. The event viewer takes its time
 * from a clock the test injects, so its rate label can be checked with exact numbers. The closing
 * tests drive the close box, the title-bar menu and Ctrl+F4, and the last test repeats them on an
 * X server of their own.
 */
#include "app/frmAbout.h"
#include "app/frmAddons.h"
#include "app/frmMDI.h"
#include "app/frmMsgEvent.h"
#include "tests/support/FrameFixture.h"
#include "tests/support/NotAFile.h"
#include "tests/support/XvfbServer.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

namespace {

class FrameWindows : public FrameFixture {
protected:
    // A local frame gets an empty host; a remote one gets a fixed host string, which
    // RemoteModeKeepsTheToolGreyed needs to see the remote menu state.
    frmMDI *loadFrame(bool local = true) {
        return load(local, local ? QString() : QStringLiteral("10.0.0.2"));
    }
    // Writes the bytes under the fixture's file directory, replacing any earlier content; a file
    // that cannot be opened fails the test at this point.
    void writeFile(const QString &name, const QByteArray &bytes) {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A message as the controller raises it.
    struct Message : OzarMessage {
        // Each message's serial and value come from the test, so rows can be matched by serial and
        // by value.
        Message(qint32 s, Variant v) : serial(s), value(std::move(v)) {}
        QString typeName() const override { return QStringLiteral("OzarMessage"); }
        qint32 Serial() const override { return serial; }
        Variant DateTime() const override {
            // A fixed time, so the viewer's date column can be compared with an exact string.
            return Variant::fromDateTime(QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0), Qt::UTC));
        }
        // A fixed number, which the viewer shows in its third column.
        qint32 Number() const override { return 7; }
        Variant Value() const override { return value; }
        qint32 serial;
        Variant value;
    };
};

// --- Version window ------------------------------------------------------------------------------------

TEST_F(FrameWindows, TheVersionWindowShowsProductVersionsAndCopyright) {
    loadFrame();
    // Written before Load so the window finds the text beside it; the CR LF pair is kept, and the
    // check below compares only the start.
    writeFile(QStringLiteral("Copyright.txt"), QByteArray("Copyright \xc2\xa9 2026\r\nsecond line"));
    frmAbout about;
    about.Load();
    EXPECT_EQ(about.windowTitle(), ResStr(Variant(qint32(6000))));
    EXPECT_EQ(about.lblProduct->text(), ResStr(Variant(qint32(6005))));
    EXPECT_EQ(about.lblVersion->text(),
              ResStrFormat(Variant(qint32(6006)),
                           {Variant(qint32(GRAYLOOM_VERSION_MAJOR)), Variant(qint32(GRAYLOOM_VERSION_MINOR)),
                            Variant(qint32(GRAYLOOM_VERSION_PATCH))}));
    EXPECT_TRUE(about.lblProvVersion->text().contains(QStringLiteral("3.2.0 (simulated)")));
    EXPECT_TRUE(about.txtCopyright->toPlainText().startsWith(QString::fromUtf8("Copyright \xc2\xa9 2026")));
    // The window adds the version variable only for its read, so the interpreter's variable list
    // must be empty again afterwards.
    EXPECT_EQ(g_oIpr->Variables()->Count(), 0); // "@Version" is removed again
}

TEST_F(FrameWindows, TheVersionWindowOpensWhateverFails) {
    // With no provider version to read, the label must keep its resource text and no box may
    // appear.
    world->localVexa().setVersion(std::nullopt);
    loadFrame();
    frmAbout about;
    about.Load();
    EXPECT_EQ(about.lblProvVersion->text(), ResStr(Variant(qint32(6007)))); // the design text as localised
    EXPECT_EQ(about.txtCopyright->toPlainText(), QString());                // no Copyright.txt beside it
    EXPECT_EQ(g_oIpr->Variables()->Count(), 0);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// A read of "@Version" that fails still removes the variable, so the next opening adds it again and
// shows the provider's version.
TEST_F(FrameWindows, AFailedVersionReadLeavesNoVariableBehind) {
    loadFrame();
    // Registers a fault on the controller's "Value" call for "@Version", answered with "busy", so
    // the read made by the first window fails.
    world->injectFault(
        {QStringLiteral("Value"), QStringLiteral("@Version"), 5, QStringLiteral("busy"), false});
    {
        frmAbout about;
        about.Load();
        EXPECT_EQ(about.lblProvVersion->text(), ResStr(Variant(qint32(6007))));
        EXPECT_FALSE(g_oIpr->Variables()->IsMember(QStringLiteral("@Version")));
        EXPECT_EQ(g_oIpr->Variables()->Count(), 0);
    }
    // This window reads the version normally, so the fault did not stay in force and the variable
    // was added again.
    frmAbout again;
    again.Load();
    EXPECT_TRUE(again.lblProvVersion->text().contains(QStringLiteral("3.2.0 (simulated)")));
    EXPECT_EQ(g_oIpr->Variables()->Count(), 0);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// A Copyright.txt that is no regular file is passed over as a missing one, without waiting on it.
TEST_F(FrameWindows, TheVersionWindowPassesOverACopyrightThatIsNoRegularFile) {
    loadFrame();
    const NotAFile pipe(NotAFileKind::Pipe, file(QStringLiteral("Copyright.txt")));
    ASSERT_TRUE(pipe.made());
    frmAbout about;
    about.Load();
    EXPECT_EQ(about.txtCopyright->toPlainText(), QString());
    EXPECT_FALSE(pipe.blocked());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(FrameWindows, CopyrightTextsThatAreNoUtf8AreStillShown) {
    // Empty input gives an empty string, and both encodings of the same word decode to one result.
    EXPECT_EQ(frmAbout::DecodeText(QByteArray()), QString());
    EXPECT_EQ(frmAbout::DecodeText(QByteArray("caf\xe9")), QString::fromUtf8("caf\xc3\xa9")); // Latin-1
    EXPECT_EQ(frmAbout::DecodeText(QByteArray("caf\xc3\xa9")), QString::fromUtf8("caf\xc3\xa9"));
}

TEST_F(FrameWindows, TheShippedCopyrightNamesTheLicence) {
    QFile f(QStringLiteral(GRAYLOOM_SOURCE_DIR "/resources/Copyright.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Copyright (c)")));
    EXPECT_TRUE(text.contains(QStringLiteral("Permission is hereby granted")));
}

TEST_F(FrameWindows, HelpVersionOpensTheWindowModalAndOkClosesIt) {
    frmMDI *f = loadFrame();
    bool seen = false;
    QTimer poll;
    // The menu item opens the window modally and does not return until it closes, so the check and
    // the OK click have to come from a timer that fires inside that modal loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *about = static_cast<frmAbout *>(Forms::Find(QStringLiteral("frmAbout")));
        // The seen flag stops the handler after its first pass, so OK is clicked only once even if
        // the window is still visible on a later tick.
        if (!about || !about->isVisible() || seen)
            return;
        seen = about->isModal();
        about->cmdOK->click();
    });
    poll.start(5);
    f->mnuHelpItem[0]->trigger();
    EXPECT_TRUE(seen);
    // After OK the window has been unloaded, not only hidden.
    EXPECT_EQ(Forms::Find(QStringLiteral("frmAbout")), nullptr);
}

// --- Event viewer --------------------------------------------------------------------------------------

class EventViewer : public FrameWindows {
protected:
    frmMsgEvent *open() {
        frame = loadFrame();
        // This View menu item opens the event viewer, which the test then finds by its form name.
        frame->mnuViewItem[4]->trigger();
        return static_cast<frmMsgEvent *>(Forms::Find(QStringLiteral("frmMsgEvent")));
    }
    bool eventsOn() const { return world->localVexa().eventEnabled(); }
    frmMDI *frame = nullptr;
};

TEST_F(EventViewer, LoadingSwitchesEventsOnAndUnloadingOff) {
    frmMsgEvent *viewer = open();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(eventsOn());
    EXPECT_EQ(viewer->model()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(),
              ResStr(Variant(qint32(19005))));
    // Closing the child's frame widget unloads the form, and unloading turns the controller's
    // events off.
    viewer->frameWidget()->close(); // closing unloads it
    EXPECT_FALSE(eventsOn());
    EXPECT_EQ(Forms::Find(QStringLiteral("frmMsgEvent")), nullptr);
    // Deletes the old widgets before reopening, so the new viewer cannot be the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frame->mnuViewItem[4]->trigger(); // reopened: empty and on again
    auto *again = static_cast<frmMsgEvent *>(Forms::Find(QStringLiteral("frmMsgEvent")));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->model()->rowCount(), 0);
    EXPECT_TRUE(eventsOn());
}

TEST_F(EventViewer, EachMessageAddsARowAndTheRateFollowsTheClock) {
    frmMsgEvent *viewer = open();
    double now = 1000.0;
    // The viewer reads this lambda, so the test sets the time of each arrival through now.
    viewer->setClock([&] { return now; });
    for (int i = 1; i <= 10; ++i) {
        now = 1000.0 + i * 0.09; // ten messages within the first second
        viewer->ozarCtrl_OnMessage(std::make_shared<Message>(i, Variant(qint32(i * 2))));
    }
    // After ten messages inside the first second the count label still shows 0.
    EXPECT_EQ(viewer->lblEvtCount->text(), QStringLiteral("0"));
    const MessageListModel::Row &row = viewer->model()->row(4);
    // The fifth row holds serial 5, the fixed time, the fixed number 7 and the value 5 × 2 = 10.
    EXPECT_EQ(row[0], QStringLiteral("5"));
    EXPECT_EQ(row[1], QStringLiteral("2026/12/14 10:00:00"));
    EXPECT_EQ(row[2], QStringLiteral("7"));
    EXPECT_EQ(row[3], QStringLiteral("10"));
    for (int i = 11; i <= 30; ++i) {
        // The eleventh message lands at 1000.0 + 0.09 + 10 × 0.1003 ≈ 1001.09, and the thirtieth
        // at 1000.0 + 0.09 + 29 × (2.91 / 29) = 1003.0.
        now = 1000.0 + 0.09 + (i - 1) * (2.91 / 29.0); // the 30th arrives 3 s after the first
        viewer->ozarCtrl_OnMessage(std::make_shared<Message>(i, Variant("x")));
    }
    // Thirty messages over three seconds give the label 30 (10 eps).
    EXPECT_EQ(viewer->lblEvtCount->text(), QStringLiteral("30 (10 eps)"));
    // Clear: the label stays, the next message is row 1 and restarts the time base.
    viewer->cmdClear_Click();
    now = 5000.0;
    // After the clear this is the model's only row, and the label keeps its earlier text.
    viewer->ozarCtrl_OnMessage(std::make_shared<Message>(31, Variant()));
    EXPECT_EQ(viewer->model()->rowCount(), 1);
    EXPECT_EQ(viewer->lblEvtCount->text(), QStringLiteral("30 (10 eps)"));
    // A clock that runs backwards must leave the label as it is, not yield a negative rate.
    now = 4000.0; // past midnight the time runs backwards: the label stops changing
    viewer->ozarCtrl_OnMessage(std::make_shared<Message>(32, Variant()));
    EXPECT_EQ(viewer->lblEvtCount->text(), QStringLiteral("30 (10 eps)"));
}

TEST_F(EventViewer, AMessageThatCannotBeShownStopsTheEventsOnce) {
    frmMsgEvent *viewer = open();
    world->localVexa().postMessage(1, Variant("fine"));
    // Serial 2 carries an array the viewer cannot show; the expected result is a single box, with
    // events switched off so serial 3 never arrives.
    world->localVexa().postMessage(2, Variant(VariantArray::fromList(VT_I4, {Variant(qint32(1))})));
    world->localVexa().postMessage(3, Variant("never shown"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.shown.isEmpty(); }, 5000));
    // Gives any further box time to appear, so the size check below proves that only one was
    // shown.
    QTest::qWait(20);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("ERROR 0xD : ")));
    EXPECT_EQ(boxes.shown[0].style, MsgBox::OKOnly | MsgBox::Exclamation);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Vexa Tester"));
    // Only the first message made a row.
    EXPECT_EQ(viewer->model()->rowCount(), 1);
    EXPECT_FALSE(eventsOn());
}

// Ten thousand messages from the engine, well above a hundred a second: none lost, the labels right.
TEST_F(EventViewer, AFastStreamLosesNothing) {
    frmMsgEvent *viewer = open();
    // Hiding the window avoids painting ten thousand rows; the test needs only the model and the
    // labels.
    viewer->frameWidget()->hide(); // no painting needed for the count
    // The viewer's clock advances one tenth of a millisecond a row: 10 000 rows span one second, and the
    // rate is read when the last one arrives.
    viewer->setClock([&] { return 100.0 + viewer->model()->rowCount() * 0.00025; });
    ozarsim::MessageStream stream;
    stream.remaining = 10000;
    // The stream sends at twice the target rate, so the viewer has to keep up with a fast stream.
    stream.ratePerSecond = 20000;
    world->localVexa().addStream(stream);
    // Waits up to 30 s for every row to arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->model()->rowCount() == 10000; }, 30000));
    // Serials must be complete and in order, from 1 to 10 000.
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(viewer->model()->row(i)[0], QString::number(i + 1));
    // 10 000 rows in 2.5 s: rounded to 2 s, 5 000 a second.
    EXPECT_EQ(viewer->lblEvtCount->text(), QStringLiteral("10000 (5000 eps)"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// --- Add-on manager ------------------------------------------------------------------------------------

class AddonManager : public FrameWindows {
protected:
    frmAddons *open() {
        frame = loadFrame();
        // This Tool menu item opens the add-on manager.
        frame->mnuToolItem[9]->trigger();
        return static_cast<frmAddons *>(Forms::Find(QStringLiteral("frmAddons")));
    }
    frmMDI *frame = nullptr;
};

TEST_F(AddonManager, StartsWithScriptChosenAndNothingToUnload) {
    frmAddons *m = open();
    ASSERT_NE(m, nullptr);
    // Script is the first type; Open browses for a file, so it is off once the second type is
    // chosen.
    EXPECT_TRUE(m->optType[0]->isChecked());
    EXPECT_TRUE(m->cmdOpen->isEnabled());
    EXPECT_EQ(m->txtName->text(), QStringLiteral("test"));
    EXPECT_FALSE(m->cmdUnload->isEnabled());
    EXPECT_EQ(m->cmbValueType->currentText(), QStringLiteral("BSTR"));
    m->optType[1]->click();
    EXPECT_FALSE(m->cmdOpen->isEnabled());
}

TEST_F(AddonManager, LoadsAProgIdAndExecutesWithATypedParameter) {
    frmAddons *m = open();
    m->optType[1]->click();
    m->txtTarget->setText(QStringLiteral("Grayloom.Echo"));
    m->cmdLoad->click();
    ASSERT_EQ(m->lstAddons->topLevelItemCount(), 1);
    EXPECT_EQ(m->lstAddons->topLevelItem(0)->text(1), QStringLiteral("DLL"));
    EXPECT_TRUE(m->cmdUnload->isEnabled());
    // The controller journal must show the call made for the ProgID add-on under the default name.
    EXPECT_TRUE(world->journalTexts().contains(
        QStringLiteral("ipr.AddExtension(\"test\", \"PROGID=Grayloom.Echo\")")));
    m->txtCommand->setText(QStringLiteral("Hello"));
    // Index 4 of the value-type list is I2, so the parameter "12" is sent as a two-byte integer.
    m->cmbValueType->setCurrentIndex(4); // I2
    m->txtParameter->setText(QStringLiteral("12"));
    m->cmdExecute->click();
    // The result lists the command, the typed parameter and its type name in an array.
    EXPECT_EQ(m->txtResult->text(), QStringLiteral("{8,Hello},{2,12},{8,I2} (ARRAY | VARIANT)"));
    // A parameter that does not fit its type: the box, and the result stays.
    m->cmbValueType->setCurrentIndex(3); // UI1
    // 300 is larger than a UI1 can hold, so the conversion fails before the command is executed.
    m->txtParameter->setText(QStringLiteral("300"));
    m->cmdExecute->click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("ERROR 0x6 : Overflow"));
    EXPECT_EQ(m->txtResult->text(), QStringLiteral("{8,Hello},{2,12},{8,I2} (ARRAY | VARIANT)"));
}

TEST_F(AddonManager, RefusedLoadsAddNoRow) {
    frmAddons *m = open();
    // A script path in the fixture directory that was never written.
    m->txtTarget->setText(file(QStringLiteral("missing.vbs")));
    m->cmdLoad->click();
    m->optType[1]->click();
    m->txtTarget->setText(QStringLiteral("No.Such.Addon"));
    m->cmdLoad->click();
    EXPECT_EQ(m->lstAddons->topLevelItemCount(), 0);
    ASSERT_EQ(boxes.shown.size(), 2);
    // Each refused load shows its own error box, and neither adds a row.
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("ERROR 0x35 : ")));
    EXPECT_TRUE(boxes.shown[1].text.startsWith(QStringLiteral("ERROR 0x1B0 : ")));
    EXPECT_EQ(boxes.shown[1].title, QStringLiteral("Vexa Tester"));
    EXPECT_FALSE(m->cmdUnload->isEnabled());
}

TEST_F(AddonManager, ADuplicateNameIsRefusedBeforeTheController) {
    frmAddons *m = open();
    m->optType[1]->click();
    m->txtTarget->setText(QStringLiteral("Grayloom.Echo"));
    m->cmdLoad->click();
    // Clears the journal so the loop below looks only at the second load.
    world->clearJournal();
    // Names are compared without regard to case, so "TEST" clashes with the loaded "test" and is
    // refused before any call reaches the controller.
    m->txtName->setText(QStringLiteral("TEST"));
    m->cmdLoad->click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("ERROR 0x1C9 : ")));
    EXPECT_EQ(m->lstAddons->topLevelItemCount(), 1);
    EXPECT_EQ(m->addonCount(), 1);
    for (const QString &line : world->journalTexts())
        EXPECT_FALSE(line.contains(QStringLiteral("AddExtension"))) << line.toStdString();
}

TEST_F(AddonManager, ExecuteAndUnloadWithoutASelectionSayWhy) {
    frmAddons *m = open();
    m->cmdExecute->click();
    // The handler is called directly because its disabled button would ignore a click.
    m->cmdUnload_Click(); // its button is off; the handler still says why

    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("ERROR 0x5B : ")));
    // Execute with no selection leaves the result empty.
    EXPECT_EQ(m->txtResult->text(), QString());
}

TEST_F(AddonManager, AScriptAddOnLoadsFromTheBrowsedPathAndUnloads) {
    writeFile(QStringLiteral("answer.vbs"), "Answer=3,42\n");
    frmAddons *m = open();
    // The file dialog answers with this path, which the Open button then writes to the target
    // field.
    dialogs.answers = {file(QStringLiteral("answer.vbs"))};
    m->cmdOpen->click();
    EXPECT_EQ(m->txtTarget->text(), file(QStringLiteral("answer.vbs")));
    // The first request was an open dialog, not a save dialog.
    EXPECT_FALSE(dialogs.requests[0].save);
    m->cmdLoad->click();
    ASSERT_EQ(m->lstAddons->topLevelItemCount(), 1);
    EXPECT_EQ(m->lstAddons->topLevelItem(0)->text(1), QStringLiteral("SCRIPT"));
    m->txtCommand->setText(QStringLiteral("Answer"));
    // Index 0 sends no parameter.
    m->cmbValueType->setCurrentIndex(0); // EMPTY
    m->cmdExecute->click();
    EXPECT_EQ(m->txtResult->text(), QStringLiteral("42 (I4)"));
    m->cmdUnload->click();
    EXPECT_EQ(m->lstAddons->topLevelItemCount(), 0);
    EXPECT_FALSE(m->cmdUnload->isEnabled());
    // Unloading removes the extension from the controller as well as the row.
    EXPECT_EQ(g_oIpr->Extensions()->Count(), 0);
}

TEST_F(AddonManager, ClosingHidesItAndTheToolMenuShowsTheSameList) {
    frmAddons *m = open();
    m->optType[1]->click();
    m->txtTarget->setText(QStringLiteral("Grayloom.Echo"));
    m->cmdLoad->click();
    // Closing this window only hides it, so the form stays loaded with its list.
    m->frameWidget()->close();
    EXPECT_FALSE(m->frameWidget()->isVisible());
    EXPECT_EQ(Forms::Find(QStringLiteral("frmAddons")), m);
    frame->mnuToolItem[9]->trigger();
    EXPECT_TRUE(m->frameWidget()->isVisible());
    EXPECT_EQ(m->lstAddons->topLevelItemCount(), 1);
    // Close All unloads it; the extension stays in the controller.
    frame->mnuWindowItem[5]->trigger();
    EXPECT_EQ(Forms::Find(QStringLiteral("frmAddons")), nullptr);
    EXPECT_EQ(g_oIpr->Extensions()->Count(), 1);
}

TEST_F(AddonManager, RemoteModeKeepsTheToolGreyed) {
    frmMDI *f = loadFrame(false);
    // Runs one refresh tick, which sets the menu enable states for remote mode.
    f->timReflesh_Timer();
    EXPECT_FALSE(f->mnuToolItem[9]->isEnabled());
    EXPECT_TRUE(f->mnuViewItem[4]->isEnabled());
    EXPECT_TRUE(f->mnuHelpItem[0]->isEnabled());
}

} // namespace

// --- Closing by the user -------------------------------------------------------------------------------

namespace user_close {

// The three ways a user can close a child, each tried against every window.
enum class Way { CloseBox, TitleBarMenu, CtrlF4 };

// The centre of the close box the style draws in the child's title bar.
QPoint closeBoxCentre(QMdiSubWindow *sub) {
    // Builds a title-bar style option from the child's own flags, state and width, at the style's
    // title-bar height, so the style places the close box where it draws it.
    QStyleOptionTitleBar option;
    option.initFrom(sub);
    option.titleBarFlags = sub->windowFlags();
    option.subControls = QStyle::SC_All;
    option.titleBarState = sub->windowState();
    option.rect =
        QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, sub));
    return sub->style()
        ->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, sub)
        .center();
}

void closeAsUser(frmMDI *frame, QMdiSubWindow *sub, Way way) {
    switch (way) {
    case Way::CloseBox: {
        const QPoint at = closeBoxCentre(sub);
        // The move comes first so the title bar knows the pointer is over the close box before the
        // press.
        QTest::mouseMove(sub, at); // the title bar tracks the box under the mouse
        QTest::mousePress(sub, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(sub, Qt::LeftButton, Qt::NoModifier, at);
        break;
    }
    case Way::TitleBarMenu: {
        QAction *close = nullptr;
        // Matches the menu entry by text with the mnemonic ampersand removed; only a visible and
        // enabled entry counts, and if several match, the last one is used.
        for (QAction *action : sub->systemMenu()->actions()) {
            if (action->isVisible() && action->isEnabled() &&
                action->text().remove(QLatin1Char('&')) == "Close")
                close = action;
        }
        ASSERT_NE(close, nullptr) << "the title-bar menu has no Close";
        close->trigger();
        break;
    }
    case Way::CtrlF4:
        // The key goes to the frame, which passes it to its active child; the caller therefore
        // makes the child active first.
        QTest::keyClick(frame, Qt::Key_F4, Qt::ControlModifier);
        break;
    }
}

// One child window under test and the rule its close follows.
struct Window {
    const char *name;
    bool hides; // else the user's close unloads it
};

} // namespace user_close

class UserClose : public FrameWindows {};

TEST_F(UserClose, EachChildClosesAsItsOwnRuleSaysByCloseBoxTitleBarMenuAndCtrlF4) {
    using namespace user_close;
    // The script window and the add-on manager hide on close; the event viewer unloads.
    const Window windows[] = {{"frmScript", true}, {"frmMsgEvent", false}, {"frmAddons", true}};
    frmMDI *f = loadFrame();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    // Keys reach the window's shortcuts only once it is active, which on an X server comes later.
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    for (const Window &window : windows) {
        for (Way way : {Way::CloseBox, Way::TitleBarMenu, Way::CtrlF4}) {
            // Names the window and the way in each failure message, since the loop runs nine
            // cases.
            SCOPED_TRACE(std::string(window.name) + " closed by way " + std::to_string(int(way)));
            const QString name = QString::fromLatin1(window.name);
            // Each window has its own menu item, which either opens it again or shows it again
            // after it was hidden.
            if (name == QLatin1String("frmScript"))
                f->mnuViewItem[3]->trigger();
            else if (name == QLatin1String("frmMsgEvent"))
                f->mnuViewItem[4]->trigger();
            else
                f->mnuToolItem[9]->trigger();
            Form *form = Forms::Find(name);
            ASSERT_NE(form, nullptr);
            auto *sub = qobject_cast<QMdiSubWindow *>(form->frameWidget());
            ASSERT_NE(sub, nullptr);
            ASSERT_TRUE(sub->isVisible());
            // A child without the close button and system menu flags would offer no close box or
            // title-bar menu to use.
            EXPECT_TRUE(sub->windowFlags().testFlag(Qt::WindowCloseButtonHint) &&
                        sub->windowFlags().testFlag(Qt::WindowSystemMenuHint))
                << "no close box";
            // Makes this child the active one so that Ctrl+F4 closes it and not another child.
            f->mdiArea->setActiveSubWindow(sub);
            closeAsUser(f, sub, way);
            // Runs pending deletes so that an unloaded form is really gone before the lookup.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (window.hides) {
                EXPECT_EQ(Forms::Find(name), form) << "hidden, still loaded";
                EXPECT_FALSE(sub->isVisible());
            } else {
                EXPECT_EQ(Forms::Find(name), nullptr) << "unloaded";
                // Unloading the event viewer turns the controller's events off again.
                EXPECT_FALSE(world->localVexa().eventEnabled());
            }
        }
    }
}

// The same closing on a real X server, whose key scheme differs from the offscreen platform's: there the
// title-bar menu's own Close keys are only Ctrl+W, and Ctrl+F4 must still close. The test program runs
// the case above on an Xvfb of its own.
TEST(UserCloseOnX, EachChildClosesTheSameWaysOnAnXServer) {
    // Starts a private X server; without one the test is skipped and the reason is reported.
    XvfbServer x;
    if (!x.running())
        GTEST_SKIP() << x.failure().toStdString();
    // Runs this same test program again on the xcb platform, filtered to the closing test, with
    // the server's environment and its output merged into one channel.
    QProcess child;
    child.setProcessEnvironment(x.environment());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("-platform"), QStringLiteral("xcb"),
         QStringLiteral(
             "--gtest_filter=UserClose.EachChildClosesAsItsOwnRuleSaysByCloseBoxTitleBarMenuAndCtrlF4")});
    // Allows the child up to five minutes before counting it as stuck.
    ASSERT_TRUE(child.waitForFinished(300000)) << "the test program did not end";
    const std::string output = child.readAll().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    // A normal exit with code 0 is not enough; the output must also report that exactly one test
    // passed, which shows the filter matched the test.
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}
