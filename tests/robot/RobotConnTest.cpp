/*
 * Tests the robot connection, first as pure rules and then through its dialog. The rules cover
 * when a new choice still fits the confirmed connection, how the device and provider options are
 * built, and how the address and range texts are read. The RobotConnection fixture loads a frame,
 * starts recording and clears the journal. Each dialog test then opens the dialog modally through
 * File > Connect and drives it from inside the modal loop. Results are read from four places: the
 * script body recorded since the mark, the journal of provider calls, the globals g_oRobotCtrl and
 * g_oRobotVars, and status panel 3. Every test also checks that no log or script line fails the
 * shared checks.
 */
#include "core/uctIPAddressCtrl.h"
#include "imagewin/frmImage.h"
#include "robot/RobotConnSettings.h"
#include "robot/frmRobotConn.h"
#include "tests/propgrid/GridTestSupport.h"
#include "tests/support/FrameFixture.h"
#include "tests/support/RecordedLines.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>

#include <functional>

namespace {

using ozarsim::FaultRule;

// --- The decisions, without the window -------------------------------------------------------------------

// Whether a connection made with the confirmed settings also serves a new choice.
TEST(RobotConnSettingsTest, OnlyKindDeviceAndThatDevicesParametersDecideAboutANewConnection) {
    RobotConnSettings confirmed;
    confirmed.address = {192, 0, 2, 7};
    confirmed.portIndex = 1;
    confirmed.baudIndex = 2;
    // Copies the confirmed settings and applies one change, so each case differs from the baseline
    // in exactly that change.
    const auto with = [&](const std::function<void(RobotConnSettings &)> &change) {
        RobotConnSettings s = confirmed;
        change(s);
        return s;
    };
    // On Ethernet only the kind, the device and the address decide. The ID range never does, and
    // neither do the serial values, which belong to the device not in use.
    const struct {
        const char *what;
        RobotConnSettings chosen;
        bool same;
    } cases[] = {
        {"nothing changed", confirmed, true},
        {"the range alone", with([](auto &s) { s.idMin = s.idMax = QStringLiteral("5"); }), true},
        {"serial values while on Ethernet", with([](auto &s) { s.portIndex = 0, s.baudIndex = 4; }), true},
        {"one address byte", with([](auto &s) { s.address[3] = 8; }), false},
        {"the kind alone", with([](auto &s) { s.kind = RobotKind::ZT8; }), false},
        {"the device alone", with([](auto &s) { s.device = RobotDevice::Serial; }), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.chosen.sameConnection(confirmed), c.same) << c.what;

    // On a serial device the rule turns around: the address no longer counts, but the port
    // position and the baud position both do.
    RobotConnSettings serial = with([](auto &s) { s.device = RobotDevice::Serial; });
    const auto onSerial = [&](const std::function<void(RobotConnSettings &)> &change) {
        RobotConnSettings s = serial;
        change(s);
        return s.sameConnection(serial);
    };
    EXPECT_TRUE(onSerial([](auto &s) { s.address = {10, 0, 0, 1}; })); // the address is Ethernet's
    EXPECT_FALSE(onSerial([](auto &s) { s.portIndex = 0; }));
    EXPECT_FALSE(onSerial([](auto &s) { s.baudIndex = 0; }));
}

TEST(RobotConnSettingsTest, DeviceAndProviderOptions) {
    using RobotConn::deviceOption;
    using RobotConn::providerOption;
    const IPv4Bytes address{192, 0, 2, 7};
    // The Ethernet form is "eth:" plus the dotted address, and it ignores the port and baud passed
    // in. The serial form is "com:port:baud:N:8:1", and port 256 passes through unchanged.
    EXPECT_EQ(deviceOption(RobotDevice::Ethernet, address, std::nullopt, 9600),
              QStringLiteral("eth:192.0.2.7"));
    EXPECT_EQ(deviceOption(RobotDevice::Serial, address, 3, 38400), QStringLiteral("com:3:38400:N:8:1"));
    EXPECT_EQ(deviceOption(RobotDevice::Serial, address, 256, 115200),
              QStringLiteral("com:256:115200:N:8:1"));
    // A serial option with no port fails with automation error 5 and its standard text. Building
    // the option without throwing counts as a failure of the test.
    try {
        deviceOption(RobotDevice::Serial, address, std::nullopt, 9600);
        ADD_FAILURE() << "a serial option without a port was built";
    } catch (const AutomationError &e) {
        EXPECT_EQ(e.number(), 5);
        EXPECT_EQ(e.description(), QStringLiteral("Invalid procedure call or argument"));
    }

    // Linkade wraps the whole device option as "conn=...". ZT8 drops the "eth:" prefix and passes
    // the bare address as "Server=...".
    const auto linkade = providerOption(RobotKind::Linkade, QStringLiteral("eth:192.0.2.7"));
    EXPECT_EQ(linkade.progId, QStringLiteral("ozarProv.Torvane.Linkade"));
    EXPECT_EQ(linkade.option, QStringLiteral("conn=eth:192.0.2.7"));
    const auto zt8 = providerOption(RobotKind::ZT8, QStringLiteral("eth:192.0.2.7"));
    EXPECT_EQ(zt8.progId, QStringLiteral("ozarProv.Torvane.ZT8"));
    EXPECT_EQ(zt8.option, QStringLiteral("Server=192.0.2.7"));
}

// Only exactly four dotted decimal parts, each from 0 to 255, are read. Host names, too few or too
// many parts, 256 or 1000, an empty part, a sign and IPv6 all give nullopt.
TEST(RobotConnSettingsTest, OnlyDottedIPv4AddressesAreRead) {
    EXPECT_EQ(RobotConn::parseIPv4(QStringLiteral("192.0.2.9")), (IPv4Bytes{192, 0, 2, 9}));
    EXPECT_EQ(RobotConn::parseIPv4(QStringLiteral("0.0.0.0")), (IPv4Bytes{0, 0, 0, 0}));
    for (const char *text : {"", "zt8-cell", "192.0.2", "192.0.2.9.1", "192.0.2.256", "192.0..9",
                             "192.0.2.+9", "::1", "1000.0.0.1"})
        EXPECT_EQ(RobotConn::parseIPv4(QString::fromLatin1(text)), std::nullopt) << text;
}

// Surrounding spaces, a sign, an exponent and the "&H" hex form are all accepted as numbers.
TEST(RobotConnSettingsTest, RangeTextsThatCountAsNumbers) {
    for (const char *text : {"11", " 12 ", "-3.5", "1e12", "&H1F", "+7"})
        EXPECT_TRUE(RobotConn::isNumberText(QString::fromLatin1(text))) << text;
    // "1,5" is no number with "." as the decimal point; "1e999" is beyond a double.
    for (const char *text : {"", " ", "abc", "12a", "1,5", "1e999"})
        EXPECT_FALSE(RobotConn::isNumberText(QString::fromLatin1(text))) << text;
}

// --- The dialog ------------------------------------------------------------------------------------------

QString line(const QString &text) {
    // Every recorded line is tab-indented and ends with CR LF, the same line ending as the
    // script's closing "End Sub\r\n".
    return QLatin1Char('\t') + text + QStringLiteral("\r\n");
}

// The recorded lines of a connection: the controller line and the five variable lines.
QString connectLines(const QString &progId, const QString &option) {
    // A connection records one reuse-or-add line for "rc". The "%1" is the provider id and "%2" is
    // the option exactly as the dialog built it.
    QString out =
        line(QStringLiteral("If Ozar.Controllers.IsMember(\"rc\") Then Set rc = Ozar.Controllers(\"rc\") "
                            "Else Set rc = Ozar.AddController(\"rc\", \"%1\", \"\", \"%2\")")
                 .arg(progId, option));
    // The variables are recorded in the order I, F, D, S, T. The text, including the double space
    // after "Else", has to match the recorder character for character.
    for (const char *v : {"I", "F", "D", "S", "T"}) {
        out += line(
            QStringLiteral("If rc.Variables.IsMember(\"%1[*]\") Then Set var_%1 = rc.Variables(\"%1[*]\") "
                           "Else  Set var_%1 = rc.AddVariable(\"%1[*]\")")
                .arg(QLatin1String(v)));
    }
    return out;
}

// The line recorded whenever an existing "rc" is taken out before a new connection, or by File >
// Disconnect.
const QString kRemoveLine = line(QStringLiteral("Ozar.Controllers.Remove \"rc\""));

class RobotConnection : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        // Two ports, numbered 1 and 3, fill the port list, so list position 0 is COM1 and position
        // 1 is COM3. That is why the serial case with position 1 gives "com:3:...".
        serialPorts.ports = {{1, QStringLiteral("/dev/ttyS0")}, {3, QStringLiteral("/dev/ttyUSB0")}};
    }
    void TearDown() override {
        if (frame) {
            // Skipped when a test has already unloaded the frame and cleared the pointer, as the
            // exit test does.
            EXPECT_EQ(CheckLogLines(logLines(frame)), QStringList());
            EXPECT_EQ(CheckScriptText(g_oScriptGen->ScriptText()), QStringList());
        }
        FrameFixture::TearDown();
    }
    // A frame in a mode, shown and active, recording, with the journal starting afterwards.
    frmMDI *loadFrame(bool local = true, const QString &server = QString()) {
        frame = load(local, server);
        // The frame is shown and made active before recording starts. The journal is cleared last,
        // so the frame's own start-up calls never count against a test.
        showActive(frame);
        g_oScriptGen->RecStart();
        markScript();
        world->clearJournal();
        return frame;
    }
    // What is recorded from now on is what body() gives.
    void markScript() {
        // The mark is the script's length minus its closing "End Sub\r\n". For example, if the
        // script is 40 characters long, the mark is 31. Anything recorded later is inserted before
        // "End Sub", so body() returns exactly the lines added since the mark.
        m_scriptMark = g_oScriptGen->ScriptText().size() - QStringLiteral("End Sub\r\n").size();
    }
    // Opens the dialog as File > Connect does and runs `drive` while it is up; drive closes it.
    void inDialog(const std::function<void(frmRobotConn &)> &drive) {
        // The callback is registered before the click because mnuFileItem_Click(3) runs the dialog
        // modally and returns only once the dialog has closed. Any drive that leaves the dialog
        // open keeps the test waiting.
        whenModal([drive](QWidget *modal) {
            auto *dialog = qobject_cast<frmRobotConn *>(modal);
            ASSERT_NE(dialog, nullptr);
            drive(*dialog);
        });
        frame->mnuFileItem_Click(3);
    }
    struct Choice {
        RobotKind kind = RobotKind::Linkade;
        RobotDevice device = RobotDevice::Ethernet;
        IPv4Bytes address{192, 0, 2, 7};
        int port = 0; // list positions
        int baud = 0;
    };
    // Sets the controls as a user does, in the order a user would.
    static void choose(frmRobotConn &d, const Choice &c) {
        // The kind is set before the device because choosing ZT8 forces Ethernet and disables the
        // serial option. The device click then acts on whatever state the kind left behind.
        d.optRCType[size_t(c.kind)]->click();
        d.optDevice[size_t(c.device)]->click();
        d.uctIPAddr->SetIPAddress(c.address[0], c.address[1], c.address[2], c.address[3]);
        d.cmbPort->setCurrentIndex(c.port);
        d.cmbBaudReat->setCurrentIndex(c.baud);
    }
    // Connects through the dialog with OK.
    void connectWith(const Choice &c) {
        inDialog([&](frmRobotConn &d) {
            choose(d, c);
            d.cmdOK->click();
            EXPECT_FALSE(d.isVisible());
        });
    }
    // Drops the closing "End Sub\r\n" and returns what follows the mark, so this is empty when
    // nothing was recorded.
    QString body() const {
        QString text = g_oScriptGen->ScriptText();
        text.chop(QStringLiteral("End Sub\r\n").size());
        return text.mid(m_scriptMark);
    }
    // True only when the controller and every variable slot are set. disconnected() needs all of
    // them unset, so a half-made state satisfies neither.
    static bool connected() {
        if (!g_oRobotCtrl)
            return false;
        for (const auto &v : g_oRobotVars) {
            if (!v)
                return false;
        }
        return true;
    }
    static bool disconnected() {
        if (g_oRobotCtrl)
            return false;
        for (const auto &v : g_oRobotVars) {
            if (v)
                return false;
        }
        return true;
    }
    // Asks the engine's workspace 0 directly. This does not depend on whether the globals were
    // cleared.
    bool rcExists() const {
        return g_oEngine->Workspaces()
            ->Item(Variant(qint32(0)))
            ->Controllers()
            ->IsMember(QStringLiteral("rc"));
    }
    QString panel() const { return frame->stbrPanel[3]->text(); }
    static QString text(qint32 id) { return ResStr(Variant(id)); }
    // Opens the image window of an ID through the frame's ID box.
    frmImage *openImage(qint32 id) {
        frame->txtID->setText(QString::number(id));
        QTest::keyClick(frame->txtID, Qt::Key_Return);
        for (Form *form : Forms::Loaded()) {
            if (form->formName() == QLatin1String("frmImage") && static_cast<frmImage *>(form)->m_lID == id)
                return static_cast<frmImage *>(form);
        }
        ADD_FAILURE() << "no window for " << id;
        return nullptr;
    }

    frmMDI *frame = nullptr;
    qsizetype m_scriptMark = 0;
};

struct OptionCase {
    const char *what;
    RobotKind kind;
    RobotDevice device;
    int port;
    int baud;
    const char *progId;
    const char *option;
};

// Lets googletest print a case by its name instead of dumping the raw bytes of the struct.
void PrintTo(const OptionCase &c, std::ostream *os) {
    *os << c.what;
}

class ConnectOptions : public RobotConnection, public ::testing::WithParamInterface<OptionCase> {};

// Each kind and device gives its provider option, recorded whole and passed to the provider as recorded.
TEST_P(ConnectOptions, AConnectionRecordsItsControllerAndFiveVariables) {
    const OptionCase &c = GetParam();
    loadFrame();
    connectWith({c.kind, c.device, {192, 0, 2, 7}, c.port, c.baud});
    const QString progId = QString::fromLatin1(c.progId);
    const QString option = QString::fromLatin1(c.option);
    EXPECT_EQ(body(), connectLines(progId, option));
    EXPECT_TRUE(connected());
    const QStringList calls = journal(QStringLiteral("Ozar.Workspaces(0).AddController("));
    ASSERT_EQ(calls.size(), 1);
    // The provider receives the very option text that was recorded, which shows the script and the
    // live connection agree.
    EXPECT_EQ(
        calls[0],
        QStringLiteral("Ozar.Workspaces(0).AddController(\"rc\", \"%1\", \"\", \"%2\")").arg(progId, option));
    // The five variables in their slots, then the one test read of slot 0.
    const QStringList names = {QStringLiteral("I[*]"), QStringLiteral("F[*]"), QStringLiteral("D[*]"),
                               QStringLiteral("S[*]"), QStringLiteral("T[*]")};
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_EQ(g_oRobotVars[size_t(slot)]->Name(), names[slot]);
    EXPECT_EQ(journal(QStringLiteral("rc.AddVariable(")).size(), 5);
    EXPECT_EQ(journal(QStringLiteral("rc/I[*].Value")).size(), 1);
    EXPECT_TRUE(journal(QStringLiteral("Ozar.Controllers.Remove")).isEmpty());
    EXPECT_EQ(panel(), text(1088));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// In the serial case, port position 1 is COM3 and baud position 2 is 38400, which gives
// "conn=com:3:38400:N:8:1". The "what" field also names each instantiated test.
INSTANTIATE_TEST_SUITE_P(
    KindsAndDevices, ConnectOptions,
    ::testing::Values(OptionCase{"ZT8", RobotKind::ZT8, RobotDevice::Ethernet, 0, 0, "ozarProv.Torvane.ZT8",
                                 "Server=192.0.2.7"},
                      OptionCase{"ZT5ZT7Ethernet", RobotKind::Linkade, RobotDevice::Ethernet, 0, 0,
                                 "ozarProv.Torvane.Linkade", "conn=eth:192.0.2.7"},
                      OptionCase{"ZT5ZT7Serial", RobotKind::Linkade, RobotDevice::Serial, 1, 2,
                                 "ozarProv.Torvane.Linkade", "conn=com:3:38400:N:8:1"}),
    [](const auto &p) { return std::string(p.param.what); });

// Only the range changes here. OK then makes no provider call and records nothing, yet it still
// rewrites the panel from "stale" and confirms the new range.
TEST_F(RobotConnection, OkWithNothingChangedKeepsTheConnectionAndRefreshesThePanel) {
    loadFrame();
    connectWith({});
    const QString script = g_oScriptGen->ScriptText();
    world->clearJournal();
    frame->stbrPanel[3]->setText(QStringLiteral("stale"));
    inDialog([&](frmRobotConn &d) {
        d.txtIDMin->setText(QStringLiteral("30"));
        d.txtIDMax->setText(QStringLiteral("40"));
        d.cmdOK->click();
    });
    EXPECT_EQ(world->journalTexts(), QStringList());
    EXPECT_EQ(g_oScriptGen->ScriptText(), script);
    EXPECT_TRUE(connected());
    EXPECT_EQ(panel(), text(1088));
    EXPECT_EQ(frmRobotConn::Instance().ConfirmedSettings().idMin, QStringLiteral("30"));
    EXPECT_EQ(frmRobotConn::Instance().txtIDMax->text(), QStringLiteral("40"));
}

class RemoteStartUp : public RobotConnection,
                      public ::testing::WithParamInterface<std::pair<const char *, IPv4Bytes>> {};

// The controller a remote start-up connected is shown as confirmed, so OK keeps it. A server given by
// name cannot be shown and leaves the default address.
TEST_P(RemoteStartUp, OkKeepsTheControllerARemoteStartUpConnected) {
    // A server given by name cannot be parsed as an address, so the dialog shows 127.0.0.1. OK
    // still treats the start-up controller as confirmed.
    const auto &[server, shown] = GetParam();
    loadFrame(false, QString::fromLatin1(server));
    ASSERT_TRUE(connected());
    // Keeps the pointer so the test can prove OK neither replaced nor reconnected the controller.
    const auto remote = g_oRobotCtrl;
    inDialog([&](frmRobotConn &d) {
        EXPECT_TRUE(d.optRCType[1]->isChecked());
        EXPECT_TRUE(d.optDevice[0]->isChecked());
        EXPECT_FALSE(d.optDevice[1]->isEnabled());
        EXPECT_EQ(d.ShownSettings().address, shown);
        d.cmdOK->click();
    });
    EXPECT_EQ(world->journalTexts(), QStringList());
    EXPECT_EQ(body(), QString());
    EXPECT_EQ(g_oRobotCtrl, remote);
}

INSTANTIATE_TEST_SUITE_P(Servers, RemoteStartUp,
                         ::testing::Values(std::pair{"192.0.2.9", IPv4Bytes{192, 0, 2, 9}},
                                           std::pair{"zt8-cell", IPv4Bytes{127, 0, 0, 1}}),
                         [](const auto &p) { return std::string(p.index == 0 ? "Dotted" : "HostName"); });

// Changing only the last address byte forces a new connection. The removal of "rc" has to come
// before the new AddController in both the script and the journal.
TEST_F(RobotConnection, AChangedAddressRemovesTheOldControllerFirst) {
    loadFrame();
    connectWith({});
    world->clearJournal();
    markScript();
    connectWith({RobotKind::Linkade, RobotDevice::Ethernet, {192, 0, 2, 8}});
    EXPECT_EQ(body(), kRemoveLine + connectLines(QStringLiteral("ozarProv.Torvane.Linkade"),
                                                 QStringLiteral("conn=eth:192.0.2.8")));
    const QStringList calls = world->journalTexts();
    const auto removed = calls.indexOf(QStringLiteral("Ozar.Controllers.Remove(\"rc\")"));
    qsizetype added = -1;
    // Finds the first AddController call. It stays -1 when there is none, which makes the order
    // check below fail.
    for (qsizetype i = 0; i < calls.size() && added < 0; ++i) {
        if (calls[i].startsWith(QStringLiteral("Ozar.Workspaces(0).AddController(")))
            added = i;
    }
    ASSERT_GE(removed, 0) << calls.join(QLatin1Char('\n')).toStdString();
    EXPECT_LT(removed, added);
    EXPECT_TRUE(connected());
}

// A change of the controller kind or of the device alone connects anew, even where the parameters
// of the device now chosen equal the confirmed ones.
TEST_F(RobotConnection, TheKindOrTheDeviceAloneConnectsAnew) {
    // In the device case, both serial lists are at position 0, which is COM1 at 9600 and gives
    // "conn=com:1:9600:N:8:1".
    const struct {
        const char *what;
        Choice choice;
        const char *progId;
        const char *option;
    } cases[] = {
        {"kind", {RobotKind::ZT8, RobotDevice::Ethernet}, "ozarProv.Torvane.ZT8", "Server=192.0.2.7"},
        {"device",
         {RobotKind::Linkade, RobotDevice::Serial},
         "ozarProv.Torvane.Linkade",
         "conn=com:1:9600:N:8:1"},
    };
    loadFrame();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Every round first connects with the defaults, so each case is one change away from the
        // same confirmed connection.
        connectWith({});
        markScript();
        connectWith(c.choice);
        EXPECT_EQ(body(),
                  kRemoveLine + connectLines(QString::fromLatin1(c.progId), QString::fromLatin1(c.option)));
        EXPECT_TRUE(connected());
        EXPECT_EQ(frmRobotConn::Instance().ConfirmedSettings().kind, c.choice.kind);
    }
}

// A failure anywhere in OK shows one plain box, leaves nothing connected, keeps the dialog open for
// correction and the confirmed settings as they were.
TEST_F(RobotConnection, AFailedConnectionShowsTheBoxAndLeavesNothingConnected) {
    const qint32 refused = qint32(0x80040250);
    const struct {
        const char *what;
        FaultRule fault;
        // A failed AddController leaves no new controller, so only the old one is removed. A
        // failed variable or test read leaves a half-made "rc", which is removed as well.
        bool removesTheHalfMadeController;
    } cases[] = {
        {"AddController",
         {QStringLiteral("AddController"), QString(), refused, QStringLiteral("no link")},
         false},
        {"AddVariable",
         {QStringLiteral("AddVariable"), QStringLiteral("D[*]"), refused, QStringLiteral("no D")},
         true},
        {"the test read",
         {QStringLiteral("Value"), QStringLiteral("I[*]"), refused, QStringLiteral("timeout")},
         true},
    };
    loadFrame();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        connectWith({});
        const RobotConnSettings confirmed = frmRobotConn::Instance().ConfirmedSettings();
        world->clearJournal();
        markScript();
        boxes.shown.clear();
        world->injectFault(c.fault);
        inDialog([&](frmRobotConn &d) {
            choose(d, {RobotKind::Linkade, RobotDevice::Ethernet, {192, 0, 2, 8}});
            d.cmdOK->click();
            // A failure keeps the dialog open. The panel shows the disconnected text, and the
            // confirmed settings stay as they were before OK.
            EXPECT_TRUE(d.isVisible());
            ASSERT_EQ(boxes.shown.size(), 1);
            EXPECT_EQ(boxes.shown[0].text, QStringLiteral("ERROR 0x80040250 : ") + c.fault.description);
            EXPECT_EQ(boxes.shown[0].style, MsgBox::OKOnly);
            EXPECT_EQ(boxes.shown[0].title, g_strAppTitle);
            EXPECT_TRUE(disconnected());
            EXPECT_FALSE(rcExists());
            EXPECT_EQ(panel(), text(1087));
            EXPECT_EQ(d.ConfirmedSettings(), confirmed);
            d.cmdCancel->click();
        });
        // The old controller went first; a half-made new one goes after the box.
        EXPECT_EQ(journal(QStringLiteral("Ozar.Controllers.Remove(")).size(),
                  c.removesTheHalfMadeController ? 2 : 1);
        EXPECT_TRUE(body().startsWith(kRemoveLine));
        // The body ends with a second removal line only when the half-made controller was taken
        // out. Comparing against kRemoveLine rules out a body that holds only the first removal.
        EXPECT_EQ(body().endsWith(kRemoveLine) && body() != kRemoveLine, c.removesTheHalfMadeController);
    }
}

TEST_F(RobotConnection, ARefusedRemovalShowsOneBox) {
    loadFrame();
    connectWith({});
    world->injectFault({QStringLiteral("Remove"), QStringLiteral("rc"), 5, QStringLiteral("busy"), true});
    inDialog([&](frmRobotConn &d) {
        choose(d, {RobotKind::Linkade, RobotDevice::Ethernet, {192, 0, 2, 8}});
        d.cmdOK->click();
        EXPECT_TRUE(d.isVisible());
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown[0].text, QStringLiteral("ERROR 0x5 : busy"));
        // The controller is still there, and the panel says so.
        EXPECT_TRUE(connected());
        EXPECT_EQ(panel(), text(1088));
        d.cmdCancel->click();
    });
    // Clears the injected refusal so that the steps after the test, the teardown included, run
    // without it.
    world->clearFaults();
}

TEST_F(RobotConnection, SerialWithNoPortFailsWithError5AfterTheOldConnectionWasRemoved) {
    // With no ports found, the list is empty and the confirmed port position is -1. Choosing
    // serial then reaches deviceOption with no port.
    serialPorts.ports.clear();
    loadFrame();
    connectWith({});
    world->clearJournal();
    inDialog([&](frmRobotConn &d) {
        EXPECT_EQ(d.cmbPort->count(), 0);
        EXPECT_EQ(d.ConfirmedSettings().portIndex, -1);
        d.optDevice[1]->click();
        d.cmdOK->click();
        EXPECT_TRUE(d.isVisible());
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown[0].text, QStringLiteral("ERROR 0x5 : Invalid procedure call or argument"));
        d.cmdCancel->click();
    });
    // The old controller is removed before the option is built, so the error comes after the
    // removal and no AddController is attempted.
    EXPECT_EQ(journal(QStringLiteral("Ozar.Controllers.Remove(")).size(), 1);
    EXPECT_TRUE(journal(QStringLiteral("Ozar.Workspaces(0).AddController(")).isEmpty());
    EXPECT_TRUE(disconnected());
}

// A blank address reads as 0.0.0.0, which no provider takes.
TEST_F(RobotConnection, ABlankAddressEndsInTheBoxWithTheOldConnectionRemoved) {
    loadFrame();
    for (RobotKind kind : {RobotKind::Linkade, RobotKind::ZT8}) {
        connectWith({kind, RobotDevice::Ethernet});
        boxes.shown.clear();
        world->clearJournal();
        inDialog([&](frmRobotConn &d) {
            // Cleared fields read as 0.0.0.0. For both kinds the old connection is removed and the
            // new one fails with a single box.
            d.uctIPAddr->Clear();
            d.cmdOK->click();
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(boxes.shown.size(), 1);
            d.cmdCancel->click();
        });
        EXPECT_EQ(journal(QStringLiteral("Ozar.Controllers.Remove(")).size(), 1);
        EXPECT_TRUE(disconnected());
    }
}

// The send reads the range before anyone opened the dialog: the load runs then, once.
TEST_F(RobotConnection, TheRangeCanBeReadBeforeTheDialogWasShown) {
    loadFrame();
    EXPECT_EQ(frmRobotConn::Loaded(), nullptr);
    // Calling Instance() loads the dialog hidden, owned by the frame. That is where the default
    // range of 11 to 20 and the port list come from.
    EXPECT_EQ(frmRobotConn::Instance().txtIDMin->text(), QStringLiteral("11"));
    EXPECT_EQ(frmRobotConn::Instance().txtIDMax->text(), QStringLiteral("20"));
    frmRobotConn *dialog = frmRobotConn::Loaded();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->parentWidget(), frame);
    // The ports are probed once, at load. Showing the dialog later does not probe again. Each
    // entry shows "COM" plus the port number, carries the number as data and shows the device path
    // as its tooltip.
    EXPECT_EQ(serialPorts.probes, 1);
    ASSERT_EQ(dialog->cmbPort->count(), 2);
    EXPECT_EQ(dialog->cmbPort->itemText(1), QStringLiteral("COM3"));
    EXPECT_EQ(dialog->cmbPort->itemData(1).toInt(), 3);
    EXPECT_EQ(dialog->cmbPort->itemData(1, Qt::ToolTipRole).toString(), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(dialog->cmbPort->currentIndex(), 0);
    EXPECT_EQ(dialog->ShownSettings(), RobotConnSettings{.portIndex = 0});
    inDialog([](frmRobotConn &d) { d.cmdCancel->click(); });
    EXPECT_EQ(serialPorts.probes, 1);
    EXPECT_EQ(world->journalTexts(), QStringList());
}

// Cancel, Esc and the close box put back what OK confirmed last, the controller kind included.
TEST_F(RobotConnection, ClosingWithoutOkPutsTheConfirmedChoicesBack) {
    const std::pair<const char *, std::function<void(frmRobotConn &)>> closes[] = {
        {"Cancel", [](frmRobotConn &d) { d.cmdCancel->click(); }},
        {"Esc", [](frmRobotConn &d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box", [](frmRobotConn &d) { d.close(); }},
    };
    loadFrame();
    // Serial, with port position 1 (COM3) and baud position 3, followed by a range of 100 to 150,
    // is what every close below has to restore.
    connectWith({RobotKind::Linkade, RobotDevice::Serial, {192, 0, 2, 7}, 1, 3});
    inDialog([](frmRobotConn &d) {
        d.txtIDMin->setText(QStringLiteral("100"));
        d.txtIDMax->setText(QStringLiteral("150"));
        d.cmdOK->click();
    });
    const RobotConnSettings confirmed = frmRobotConn::Instance().ConfirmedSettings();
    world->clearJournal();
    for (const auto &[what, close] : closes) {
        SCOPED_TRACE(what);
        inDialog([&](frmRobotConn &d) {
            EXPECT_EQ(d.ShownSettings(), confirmed);
            choose(d, {RobotKind::ZT8, RobotDevice::Ethernet, {192, 0, 2, 99}, 0, 0});
            d.txtIDMin->setText(QStringLiteral("1"));
            d.txtIDMax->setText(QStringLiteral("2"));
            // Each way of closing reverts everything changed since the last OK, the range boxes
            // included, before the dialog hides.
            close(d);
            EXPECT_FALSE(d.isVisible());
            // No send reads a range that was not confirmed.
            EXPECT_EQ(d.txtIDMin->text(), QStringLiteral("100"));
            EXPECT_EQ(d.txtIDMax->text(), QStringLiteral("150"));
        });
        inDialog([&](frmRobotConn &d) {
            EXPECT_EQ(d.ShownSettings(), confirmed);
            // The restored state is the Linkade kind on serial, so the serial option and the port
            // list are enabled again and the address is disabled.
            EXPECT_TRUE(d.optRCType[0]->isChecked());
            EXPECT_TRUE(d.optDevice[1]->isEnabled());
            EXPECT_TRUE(d.cmbPort->isEnabled());
            EXPECT_FALSE(d.uctIPAddr->isEnabled());
            d.cmdCancel->click();
        });
    }
    EXPECT_EQ(world->journalTexts(), QStringList());
    EXPECT_TRUE(connected());
}

TEST_F(RobotConnection, ZT8TakesEthernetOnlyAndZT5GivesTheSerialPortBack) {
    loadFrame();
    inDialog([](frmRobotConn &d) {
        // On serial only the port and baud lists can be changed. Parity, data bits and stop bits
        // stay fixed, and the address and Label2[1] are disabled with it.
        d.optDevice[1]->click();
        EXPECT_FALSE(d.uctIPAddr->isEnabled());
        EXPECT_FALSE(d.Label2[1]->isEnabled());
        for (int i = 2; i < 7; ++i)
            EXPECT_TRUE(d.Label2[size_t(i)]->isEnabled()) << i;
        EXPECT_TRUE(d.cmbPort->isEnabled());
        EXPECT_TRUE(d.cmbBaudReat->isEnabled());
        for (QComboBox *fixed : {d.cmbParity, d.cmbDataBit, d.cmbStopBit})
            EXPECT_FALSE(fixed->isEnabled());

        // ZT8 switches the device back to Ethernet and disables the serial option. Going back to
        // Linkade enables the serial option again but leaves Ethernet chosen.
        d.optRCType[1]->click();
        EXPECT_TRUE(d.optDevice[0]->isChecked());
        EXPECT_FALSE(d.optDevice[1]->isEnabled());
        EXPECT_TRUE(d.uctIPAddr->isEnabled());
        EXPECT_FALSE(d.cmbPort->isEnabled());
        EXPECT_FALSE(d.Label2[6]->isEnabled());

        d.optRCType[0]->click();
        EXPECT_TRUE(d.optDevice[1]->isEnabled());
        EXPECT_TRUE(d.optDevice[0]->isChecked());
        d.cmdCancel->click();
    });
}

// A range box that holds no number keeps the focus with its whole text selected; OK checks both boxes,
// and Cancel and Esc still close.
TEST_F(RobotConnection, ARangeBoxWithNoNumberKeepsTheFocus) {
    loadFrame();
    inDialog([&](frmRobotConn &d) {
        d.txtIDMin->setFocus();
        d.txtIDMin->setText(QStringLiteral("1x"));
        // Tab out of "1x" fails the check, so the focus stays in the box and the whole text is
        // selected for retyping.
        QTest::keyClick(d.txtIDMin, Qt::Key_Tab);
        EXPECT_TRUE(d.txtIDMin->hasFocus());
        EXPECT_EQ(d.txtIDMin->selectedText(), QStringLiteral("1x"));
        // A click on another control does not take the focus, nor does the control act.
        QTest::mouseClick(d.optDevice[1], Qt::LeftButton);
        EXPECT_TRUE(d.txtIDMin->hasFocus());
        EXPECT_TRUE(d.optDevice[0]->isChecked());
        // A move by mnemonic gives the focus back once it is done.
        d.optDevice[1]->setFocus(Qt::ShortcutFocusReason);
        // The mnemonic move lets focus leave briefly. The check then takes it back after the
        // event, so the test waits for it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return d.txtIDMin->hasFocus(); }));
        EXPECT_EQ(d.txtIDMin->selectedText(), QStringLiteral("1x"));

        d.txtIDMin->setText(QStringLiteral("5"));
        QTest::keyClick(d.txtIDMin, Qt::Key_Tab);
        EXPECT_FALSE(d.txtIDMin->hasFocus());
        // Enter presses OK, which checks the boxes before anything else.
        d.txtIDMax->setFocus();
        d.txtIDMax->setText(QStringLiteral("abc"));
        d.txtIDMax->deselect();
        // Return presses OK. OK finds "abc" first, keeps the dialog open and selects the bad text.
        // Esc still closes the dialog despite the bad box.
        QTest::keyClick(d.txtIDMax, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.txtIDMax->hasFocus());
        EXPECT_EQ(d.txtIDMax->selectedText(), QStringLiteral("abc"));
        QTest::keyClick(d.txtIDMax, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_TRUE(disconnected());
    EXPECT_EQ(world->journalTexts(), QStringList());
    inDialog([](frmRobotConn &d) {
        // The bad texts were never confirmed, so the range boxes show the defaults again. An
        // empty, focused box still lets Cancel close.
        EXPECT_EQ(d.txtIDMin->text(), QStringLiteral("11"));
        EXPECT_EQ(d.txtIDMax->text(), QStringLiteral("20"));
        d.txtIDMin->setFocus();
        d.txtIDMin->setText(QString());
        d.cmdCancel->click();
        EXPECT_FALSE(d.isVisible());
    });
}

TEST_F(RobotConnection, DisconnectWhileNotConnectedStillRefreshesButtonsAndPanel) {
    loadFrame();
    frmImage *image = openImage(1);
    ASSERT_NE(image, nullptr);
    image->cmdPutRCValue->setEnabled(true);
    frame->stbrPanel[3]->setText(QStringLiteral("stale"));
    world->clearJournal();
    markScript();
    // Disconnecting with nothing connected calls no provider and records nothing. It still
    // disables the send button that was forced on and sets the disconnected panel text.
    frame->mnuFileItem_Click(4);
    EXPECT_FALSE(image->cmdPutRCValue->isEnabled());
    EXPECT_EQ(panel(), text(1087));
    EXPECT_EQ(world->journalTexts(), QStringList());
    EXPECT_EQ(body(), QString());
}

// The image windows' send buttons follow the connection: on with OK, off with File > Disconnect.
TEST_F(RobotConnection, TheSendButtonsFollowTheConnection) {
    loadFrame();
    frmImage *first = openImage(1);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->cmdPutRCValue->isEnabled());
    connectWith({});
    EXPECT_TRUE(first->cmdPutRCValue->isEnabled());
    frmImage *second = openImage(2);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->cmdPutRCValue->isEnabled());
    markScript();
    // Disconnecting records one removal line, turns off the send buttons in every image window and
    // takes "rc" out of the workspace.
    frame->mnuFileItem_Click(4);
    EXPECT_FALSE(first->cmdPutRCValue->isEnabled());
    EXPECT_FALSE(second->cmdPutRCValue->isEnabled());
    EXPECT_EQ(panel(), text(1087));
    EXPECT_EQ(body(), kRemoveLine);
    EXPECT_TRUE(disconnected());
    EXPECT_FALSE(rcExists());
}

TEST_F(RobotConnection, ExitUnloadsTheDialogAndKeepsTheConnection) {
    loadFrame();
    connectWith({});
    world->clearJournal();
    g_bScriptModified = false;
    // The frame pointer is cleared at once so TearDown does not read an unloaded frame. The dialog
    // goes with the frame, but the controller stays.
    ASSERT_TRUE(Forms::Unload(frame, vbFormCode));
    frame = nullptr;
    EXPECT_EQ(frmRobotConn::Loaded(), nullptr);
    EXPECT_TRUE(connected());
    EXPECT_TRUE(journal(QStringLiteral("Ozar.Controllers.Remove(")).isEmpty());
}

// The window as designed: its size and places in twips, its texts localised and whole.
TEST_F(RobotConnection, TheDialogKeepsItsDesignedSizeAndItsTextsFit) {
    loadFrame();
    inDialog([&](frmRobotConn &d) {
        EXPECT_EQ(d.size(), QSize(329, 369));
        EXPECT_EQ(d.minimumSize(), d.maximumSize());
        EXPECT_FALSE(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(d.windowTitle(), text(13000));
        EXPECT_EQ(d.fraConnection->title(), text(13006));
        EXPECT_EQ(d.fraConnection->objectName(), QStringLiteral("fraConnection"));
        EXPECT_EQ(d.fraConnection->geometry(), QRect(6, 59, 311, 225));
        EXPECT_EQ(d.cmdOK->geometry(), QRect(146, 339, 81, 23));
        EXPECT_EQ(d.txtIDMax->geometry(), QRect(214, 16, 77, 18));
        EXPECT_EQ(d.Label2[6]->text(), text(13009));
        // The address in the dialog's face at 9 points.
        EXPECT_EQ(d.uctIPAddr->field(0)->font().family(), d.font().family());
        // The address fields use the dialog's font family at 9 points converted to pixels with
        // rounding. At 96 dpi, (864 + 36) / 72 gives 12.
        EXPECT_EQ(d.uctIPAddr->field(0)->font().pixelSize(), (9 * d.uctIPAddr->logicalDpiY() + 36) / 72);
        // Centred on the frame.
        const QPoint offset = d.frameGeometry().center() - frame->frameGeometry().center();
        // A frame and a centred dialog may differ by rounding, so a total offset of up to two
        // pixels is allowed.
        EXPECT_LE(offset.manhattanLength(), 2);
        // Each label, button and combo box must be at least as wide as its size hint, so no
        // localised text is cut off. Other widgets need a width of 0 and always pass.
        for (QWidget *w : d.findChildren<QWidget *>()) {
            const int needed = qobject_cast<QLabel *>(w)            ? w->sizeHint().width()
                               : qobject_cast<QAbstractButton *>(w) ? w->sizeHint().width()
                               : qobject_cast<QComboBox *>(w)       ? w->sizeHint().width()
                                                                    : 0;
            EXPECT_LE(needed, w->width())
                << w->metaObject()->className() << ' ' << qPrintable(w->property("text").toString());
        }
        d.cmdCancel->click();
    });
}

} // namespace
