/*
 * Tests how the automation start lives, registers and serves the calibration wizard. The lifetime
 * rules run against a fake clock and a fake caller watcher, so each case sets time and events by
 * hand and asks one verdict at the end. The registering tests check the service file's text and
 * folder and the start-up switch. The wizard's automation object is then called the way a client
 * calls it: over a private peer-to-peer connection inside this process, and on a test-owned bus
 * daemon that is killed while the wizard's close question is open.
 */
#include "app/AutomationLifetime.h"
#include "app/CalWizBus.h"
#include "app/Startup.h"
#include "robot/clsCalWiz.h"
#include "robot/frmCalWiz.h"
#include "tests/support/AppFixture.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusServer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

using Verdict = AutomationLifetime::Verdict;

// --- Lifetime ----------------------------------------------------------------------------------------------

class FakeClock : public AutomationLifetime::Clock {
public:
    // The lifetime sees only the time the test last put in `now`, so time moves only when a step
    // moves it.
    qint64 elapsedMsecs() const override { return now; }
    qint64 now = 0;
};

// Records, in order, every name the lifetime asks to watch, so a test can check that no name is
// watched twice.
class FakeWatcher : public AutomationLifetime::CallerWatcher {
public:
    void watch(const QString &uniqueName) override { watched.append(uniqueName); }
    QStringList watched;
};

// One step of a run: the clock moves to `at`, then the event happens.
struct Step {
    // Nothing only moves the clock, so a case can ask for the idle rule at an exact time without
    // any event.
    enum Kind { Call, Gone, BusLost, Nothing } kind;
    qint64 at;
    // Empty for Nothing and BusLost; for a Call, an empty name stands for a caller whose name is
    // not known.
    const char *caller;
};

struct LifetimeCase {
    const char *name;
    std::vector<Step> steps;
    // Passed to verdict() only, as whether a wizard window is loaded at the time of the question.
    bool windowLoaded;
    Verdict expected;
};

// The idle limit is one minute and is reached at exactly 60000 ms: 59999 with no call gives Live,
// 60000 gives EndIdle.
TEST(Lifetime, LivesWhileACallerOrAWindowRemainsAndEndsOnIdleOrBusLoss) {
    const LifetimeCase cases[] = {
        {"no call yet, just under a minute", {{Step::Nothing, 59999, ""}}, false, Verdict::Live},
        {"no call in the first minute", {{Step::Nothing, 60000, ""}}, false, Verdict::EndIdle},
        {"a caller remains past the minute",
         {{Step::Call, 10, ":1.5"}, {Step::Nothing, 600000, ""}},
         false,
         Verdict::Live},
        // The caller's going ends the program at once, not only after the minute.
        {"the only caller went, no window",
         {{Step::Call, 10, ":1.5"}, {Step::Gone, 20, ":1.5"}},
         false,
         Verdict::EndReleased},
        {"the caller went, the wizard stays loaded (hidden too)",
         {{Step::Call, 10, ":1.5"}, {Step::Gone, 20, ":1.5"}, {Step::Nothing, 600000, ""}},
         true,
         Verdict::Live},
        {"one of two callers went",
         {{Step::Call, 10, ":1.5"}, {Step::Call, 20, ":1.6"}, {Step::Gone, 30, ":1.5"}},
         false,
         Verdict::Live},
        {"both callers went",
         {{Step::Call, 10, ":1.5"},
          {Step::Call, 20, ":1.6"},
          {Step::Gone, 30, ":1.6"},
          {Step::Gone, 40, ":1.5"}},
         false,
         Verdict::EndReleased},
        // A name is one caller however often it calls.
        {"one caller called twice and went",
         {{Step::Call, 10, ":1.5"}, {Step::Call, 20, ":1.5"}, {Step::Gone, 30, ":1.5"}},
         false,
         Verdict::EndReleased},
        {"a name that never called goes",
         {{Step::Call, 10, ":1.5"}, {Step::Gone, 20, ":1.9"}},
         false,
         Verdict::Live},
        {"an unknown caller counts as a call, not as a holder",
         {{Step::Call, 10, ""}},
         false,
         Verdict::EndReleased},
        {"the bus went while a caller and the wizard remain",
         {{Step::Call, 10, ":1.5"}, {Step::BusLost, 20, ""}},
         true,
         Verdict::EndBusLost},
        {"the bus went before any call", {{Step::BusLost, 5, ""}}, false, Verdict::EndBusLost},
    };
    // Each case gets a fresh clock, watcher and lifetime, so no caller or time carries over from
    // the case before.
    for (const LifetimeCase &c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        FakeWatcher watcher;
        AutomationLifetime lifetime(clock, watcher);
        for (const Step &step : c.steps) {
            // The clock moves before the event, so the event happens at its own time.
            clock.now = step.at;
            const QString caller = QString::fromLatin1(step.caller);
            // A Nothing step matches none of the branches and only leaves the clock moved.
            if (step.kind == Step::Call)
                lifetime.callReceived(caller);
            else if (step.kind == Step::Gone)
                lifetime.callerGone(caller);
            else if (step.kind == Step::BusLost)
                lifetime.busLost();
        }
        EXPECT_EQ(lifetime.verdict(c.windowLoaded), c.expected);
    }
}

// msecsToIdleEnd counts down from 60000 and stops at 0: at 45000 ms it gives 15000, at 70000 ms it
// gives 0, not -10000.
TEST(Lifetime, WatchesEachCallerOnceAndDropsTheIdleRuleAtTheFirstCall) {
    FakeClock clock;
    FakeWatcher watcher;
    AutomationLifetime lifetime(clock, watcher);
    EXPECT_EQ(lifetime.msecsToIdleEnd(), 60000);
    clock.now = 45000;
    EXPECT_EQ(lifetime.msecsToIdleEnd(), 15000);
    clock.now = 70000;
    EXPECT_EQ(lifetime.msecsToIdleEnd(), 0);

    // The clock goes back to 100 so that the -1 below comes from the first call, not from the
    // minute having passed.
    clock.now = 100;
    lifetime.callReceived(QStringLiteral(":1.5"));
    lifetime.callReceived(QStringLiteral(":1.5"));
    // An empty name counts as a call but is never handed to the watcher.
    lifetime.callReceived(QString());
    lifetime.callReceived(QStringLiteral(":1.7"));
    EXPECT_EQ(watcher.watched, QStringList({QStringLiteral(":1.5"), QStringLiteral(":1.7")}));
    // -1 means the idle rule no longer applies once any call has come.
    EXPECT_EQ(lifetime.msecsToIdleEnd(), -1);
}

// --- Registering
// ---------------------------------------------------------------------------------------------

// Puts an environment variable for the test's length and restores it after.
class ScopedEnv {
public:
    // Keeps the old value only if the variable was set, so the destructor can tell unset from set
    // to an empty string; nullopt unsets the variable.
    ScopedEnv(const char *name, const std::optional<QString> &value) : m_name(name) {
        if (qEnvironmentVariableIsSet(name))
            m_old = qEnvironmentVariable(name);
        if (value)
            qputenv(name, value->toUtf8());
        else
            qunsetenv(name);
    }
    ~ScopedEnv() {
        // Restores the old value or unsets the variable again, whichever it was before.
        if (m_old)
            qputenv(m_name, m_old->toUtf8());
        else
            qunsetenv(m_name);
    }
    // Copying is deleted, so that one saved value is never restored twice.
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    std::optional<QString> m_old;
};

// A plain path stands bare. Any other path is wrapped in single quotes, and a quote inside it is
// written as close, escaped quote, reopen. Each backslash is doubled because the file reads two
// backslashes as one. For the o'neil case the file holds '/home/o'\\''neil/Grayloom'.
TEST(RegisterServer, TheExecLineQuotesThePathAsTheBusSplitsIt) {
    struct Case {
        const char *path;
        const char *exec; // as it stands in the file
    } cases[] = {
        {"/opt/grayloom/bin/Grayloom", "/opt/grayloom/bin/Grayloom -Embedding"},
        {"/opt/gray loom/Grayloom", "'/opt/gray loom/Grayloom' -Embedding"},
        {"/home/o'neil/Grayloom", "'/home/o'\\\\''neil/Grayloom' -Embedding"},
        // The file itself reads "\\" as one backslash.
        {"/data/a\\b/Grayloom", "'/data/a\\\\b/Grayloom' -Embedding"},
        {"/data/$HOME;x/Grayloom", "'/data/$HOME;x/Grayloom' -Embedding"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ServiceFileText(QString::fromUtf8(c.path)),
                  QStringLiteral("[D-BUS Service]\nName=org.grayloom.Grayloom\nExec=") +
                      QString::fromUtf8(c.exec) + QStringLiteral("\n"));
    }
    // A line break cannot stand in one line of the file.
    EXPECT_EQ(ServiceFileText(QStringLiteral("/data/a\nb/Grayloom")), QString());
    // The same path makes the registering fail, with an error text for the user.
    QString error;
    EXPECT_FALSE(RegisterServer(QStringLiteral("/data/a\nb/Grayloom"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// An absolute XDG_DATA_HOME is used as it stands. When it is unset or relative, the file goes
// under $HOME/.local/share.
TEST(RegisterServer, TheFileGoesToTheUsersDataFolder) {
    QTemporaryDir home;
    // HOME points into the temporary folder for the whole test, so the fallback path is one the
    // test owns.
    const ScopedEnv homeEnv("HOME", home.path());
    {
        const ScopedEnv data("XDG_DATA_HOME", home.filePath(QStringLiteral("data")));
        EXPECT_EQ(ServiceFilePath(),
                  home.filePath(QStringLiteral("data/dbus-1/services/org.grayloom.Grayloom.service")));
    }
    const QString fallback =
        home.filePath(QStringLiteral(".local/share/dbus-1/services/org.grayloom.Grayloom.service"));
    {
        const ScopedEnv data("XDG_DATA_HOME", std::nullopt);
        EXPECT_EQ(ServiceFilePath(), fallback);
    }
    {
        // A relative value is ignored, as an unset one.
        const ScopedEnv data("XDG_DATA_HOME", QStringLiteral("relative/data"));
        EXPECT_EQ(ServiceFilePath(), fallback);
    }
    {
        // A data folder that cannot be made: the reason, and no file.
        QFile blocker(home.filePath(QStringLiteral("blocker")));
        // A plain file set as the data folder means the folders beneath it cannot be made.
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const ScopedEnv data("XDG_DATA_HOME", blocker.fileName());
        QString error;
        EXPECT_FALSE(RegisterServer(QStringLiteral("/opt/Grayloom"), &error));
        // The error names the blocking path, so the user can see what stood in the way.
        EXPECT_TRUE(error.contains(blocker.fileName())) << error.toStdString();
    }
}

// The switch is checked before anything else: with "-Embedding" beside it nothing starts, and the file
// names this program.
TEST(RegisterServer, TheSwitchWritesTheFileAndEndsBeforeStartUp) {
    // The service file goes under this temporary data folder, so the test never touches the user's
    // own.
    QTemporaryDir data;
    const ScopedEnv dataEnv("XDG_DATA_HOME", data.path());
    // Clears the module state, so the engine and form checks below see only what this call of
    // GrayloomMain did.
    ResetModuleState();
    char program[] = "Grayloom";
    char embedding[] = "-Embedding";
    char reg[] = "/regserver";
    char *argv[] = {program, embedding, reg, nullptr};
    // Both the dash form in mixed case and the slash form in lower case count as the switch.
    // "-Embedding" alone does not.
    EXPECT_TRUE(IsRegisterServerStart({QStringLiteral("-RegServer")}));
    EXPECT_FALSE(IsRegisterServerStart({QStringLiteral("-Embedding"), QStringLiteral("/Local")}));
    // argc 3 counts the three strings; argv ends with nullptr as the C convention wants.
    EXPECT_EQ(GrayloomMain(3, argv), 0);
    EXPECT_EQ(g_oEngine, nullptr);
    EXPECT_TRUE(Forms::Loaded().isEmpty());
    QFile file(data.filePath(QStringLiteral("dbus-1/services/org.grayloom.Grayloom.service")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The Exec line names this test binary, since that is the file the running process was started
    // from.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), ServiceFileText(QCoreApplication::applicationFilePath()));
    // Registering again replaces the file.
    EXPECT_EQ(GrayloomMain(3, argv), 0);
    // One file after the second run shows the old file was replaced and nothing was left beside
    // it.
    EXPECT_EQ(QDir(data.filePath(QStringLiteral("dbus-1/services"))).entryList(QDir::Files).size(), 1);
}

// Without a session bus the automation start ends with the start-up error box, writing no settings.
class AutomationStart : public AppFixture {};

TEST_F(AutomationStart, WithoutASessionBusItEndsWithTheStartUpBox) {
    // The session bus address points at a path inside the fixture's folder that the test never
    // creates.
    const ScopedEnv address("DBUS_SESSION_BUS_ADDRESS",
                            file(QStringLiteral("no-bus")).prepend(QStringLiteral("unix:path=")));
    char program[] = "Grayloom";
    char embedding[] = "-Embedding";
    char *argv[] = {program, embedding, nullptr};
    // Ends with 1. g_oIpr being set shows that start-up ran before the bus was tried.
    EXPECT_EQ(GrayloomMain(2, argv), 1);
    ASSERT_NE(g_oIpr, nullptr); // start-up itself went through
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("ERROR 0x5\r\nNo D-Bus session bus: ")))
        << boxes.shown[0].text.toStdString();
    EXPECT_EQ(boxes.shown[0].style, MsgBox::OKOnly | MsgBox::Exclamation);
    // The start-up box has an empty title, unlike the boxes shown once the program is running.
    EXPECT_EQ(boxes.shown[0].title, QString());
    EXPECT_TRUE(Forms::Loaded().isEmpty());
    // No Grayloom.ini exists, so the failed start wrote no settings.
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("Grayloom.ini"))));
}

// --- The object on a bus
// -------------------------------------------------------------------------------------

// The automation object served on a private connection of this process, called the way a client calls
// it, with the program as an automation start leaves it: only "ipr".
class CalWizOnBus : public AppFixture {
protected:
    // Order matters here. The newConnection handler is connected before the client connects, so
    // the served side registers the object on its first connection. SetUp then waits up to 5 s for
    // that to happen.
    void SetUp() override {
        AppFixture::SetUp();
        startServices();
        g_oIpr = g_oEngine->Workspaces()
                     ->Item(Variant(qint32(0)))
                     ->AddController(QStringLiteral("ipr"), QStringLiteral("ozarProv.Torvane.Vexa"),
                                     QString(), QStringLiteral("OCREnabled=True, QREnabled=True"));
        // Clearing the journal here means imgAdds counts only the wizard loads the test itself
        // causes.
        world->clearJournal();
        // Lets QDBusVariant travel inside a call's argument list.
        qRegisterMetaType<QDBusVariant>();
        server = std::make_unique<QDBusServer>();
        ASSERT_TRUE(server->isConnected()) << server->lastError().message().toStdString();
        QObject::connect(
            server.get(), &QDBusServer::newConnection, [this](const QDBusConnection &connection) {
                served = std::make_unique<QDBusConnection>(connection);
                served->registerObject(CalWizBus::kPath, &object, QDBusConnection::ExportAllSlots);
            });
        client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToPeer(server->address(), QStringLiteral("calwiz-test-client")));
        ASSERT_TRUE(client->isConnected()) << client->lastError().message().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([this] { return served != nullptr; }, 5000));
    }
    // Both peer connections are closed by name before the objects holding them are released, with
    // the server released last.
    void TearDown() override {
        if (served)
            QDBusConnection::disconnectFromPeer(served->name());
        QDBusConnection::disconnectFromPeer(QStringLiteral("calwiz-test-client"));
        client.reset();
        served.reset();
        server.reset();
        AppFixture::TearDown();
    }
    // Calls a method and waits for the answer.
    QDBusMessage call(const QString &interface, const QString &method, const QVariantList &args = {}) {
        // No service name is given, because a peer-to-peer connection has no bus daemon to route
        // names.
        QDBusMessage message = QDBusMessage::createMethodCall(QString(), CalWizBus::kPath, interface, method);
        message.setArguments(args);
        // An asynchronous call plus qWaitFor keeps this thread's event loop turning, which the
        // served side in the same process needs in order to answer.
        QDBusPendingCall pending = client->asyncCall(message, 5000);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 5000));
        return pending.reply();
    }
    QDBusMessage call(const QString &method, const QVariantList &args = {}) {
        return call(CalWizBus::kInterface, method, args);
    }
    // Counts the journal lines that add the "Img" file; each load of the wizard adds it once.
    int imgAdds() const {
        return int(world->journalTexts().filter(QStringLiteral("AddFile(\"Img\"")).size());
    }

    QStringList callers;
    // Every call that reaches the object reports its caller here, in place of the lifetime.
    CalWizBusObject object{[this](const QString &caller) { callers.append(caller); }};
    std::unique_ptr<QDBusServer> server;
    std::unique_ptr<QDBusConnection> served;
    std::unique_ptr<QDBusConnection> client;
};

// The introspection data lists each of Show and Hide twice: once without an argument and once with
// the variant vntOpt.
TEST_F(CalWizOnBus, DescribesShowAndHideWithAndWithoutTheVariant) {
    const QDBusMessage reply =
        call(QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const QString xml = reply.arguments().value(0).toString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<interface name=\"org.grayloom.clsCalWiz\">")));
    for (const char *method : {"Show", "Hide"}) {
        SCOPED_TRACE(method);
        EXPECT_EQ(xml.count(QStringLiteral("<method name=\"%1\">").arg(QLatin1String(method))), 2);
        EXPECT_TRUE(xml.contains(QStringLiteral("<method name=\"%1\">\n      <arg name=\"vntOpt\" type=\"v\" "
                                                "direction=\"in\"/>")
                                     .arg(QLatin1String(method))));
    }
}

// Hide on a wizard never shown loads it invisibly; Show then shows the same window without a second load;
// the variant, whatever it holds, changes nothing.
TEST_F(CalWizOnBus, HideLoadsHiddenAndShowReusesTheLoadedWizard) {
    QDBusMessage reply = call(QStringLiteral("Hide"), {QVariant::fromValue(QDBusVariant(qint32(5)))});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    frmCalWiz *wizard = frmCalWiz::Loaded();
    ASSERT_NE(wizard, nullptr);
    EXPECT_FALSE(wizard->isVisible());
    // One "Img" addition means Hide loaded the wizard exactly once.
    EXPECT_EQ(imgAdds(), 1);

    reply = call(QStringLiteral("Show"));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(frmCalWiz::Loaded(), wizard);
    EXPECT_TRUE(wizard->isVisible());
    // A wizard shown over the bus is not modal.
    EXPECT_FALSE(wizard->isModal());

    reply = call(QStringLiteral("Hide"));
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    EXPECT_FALSE(wizard->isVisible());
    reply = call(QStringLiteral("Show"), {QVariant::fromValue(QDBusVariant(QStringLiteral("any")))});
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(frmCalWiz::Loaded(), wizard);
    // Still one addition after Hide, Show, Hide and Show, so no second load took place.
    EXPECT_EQ(imgAdds(), 1);
    EXPECT_EQ(callers.size(), 4); // every call is reported to the lifetime
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// A failing load answers the caller with the error and leaves no wizard, file or variable behind, also
// when it fails after "Img" was added; the next call loads afresh.
TEST_F(CalWizOnBus, AFailingLoadAnswersTheErrorAndLeavesNothing) {
    // The first rule fails the adding of "Img". The second fails a later step, after "Img" was
    // added, which the load must undo. A code of 5 prints as 0x5, without padding.
    struct Case {
        ozarsim::FaultRule fault;
        const char *message; // the error's text, as the caller reads it
    } cases[] = {
        {{QStringLiteral("AddFile"), QStringLiteral("Img"), qint32(0x80040E09),
          QStringLiteral("Image memory 1 is locked")},
         "ERROR 0x80040E09 : Image memory 1 is locked"},
        {{QStringLiteral("AddVariable"), QStringLiteral("@Img_Max"), 5, QStringLiteral("No such variable")},
         "ERROR 0x5 : No such variable"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        callers.clear();
        // After this rule fails one Show, the Hide below still loads, so the rule does not fail
        // the next load.
        world->injectFault(c.fault);
        const QDBusMessage reply = call(QStringLiteral("Show"));
        ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(reply.errorName(), QStringLiteral("org.grayloom.clsCalWiz.Error"));
        EXPECT_EQ(reply.errorMessage(), QString::fromLatin1(c.message));
        EXPECT_EQ(frmCalWiz::Loaded(), nullptr);
        // Neither file nor variable is left over, so the load's additions were undone.
        EXPECT_EQ(g_oIpr->Files()->Count(), 0);
        EXPECT_EQ(g_oIpr->Variables()->Count(), 0);
        EXPECT_TRUE(boxes.shown.isEmpty());
        // The refused load was still reported to the lifetime as a call.
        EXPECT_EQ(callers.size(), 1); // a failed call is a call all the same

        ASSERT_EQ(call(QStringLiteral("Hide")).type(), QDBusMessage::ReplyMessage);
        frmCalWiz *wizard = frmCalWiz::Loaded();
        ASSERT_NE(wizard, nullptr);
        EXPECT_EQ(g_oIpr->Files()->Count(), 1);
        // The deferred delete is flushed so the window is gone before the next case checks
        // Loaded().
        wizard->UnloadWithoutQuestion();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A second argument matches neither overload, so the call is refused before the object runs; the
// empty caller list shows this.
TEST_F(CalWizOnBus, AnUnknownMethodOrASecondArgumentIsRefusedByTheBus) {
    QDBusMessage reply = call(QStringLiteral("Close"));
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));
    reply = call(QStringLiteral("Show"),
                 {QVariant::fromValue(QDBusVariant(1)), QVariant::fromValue(QDBusVariant(2))});
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(frmCalWiz::Loaded(), nullptr);
    EXPECT_TRUE(callers.isEmpty());
}

// --- The end with the bus ----------------------------------------------------------------------------------

// The server on a bus daemon of the test's own, which the test ends while the wizard's close question
// is open in its own event loop, with the real message box: the box must close unanswered, the serving
// must end and the wizard unload without asking again, also when its unloading meets an error.
class CalWizBusLost : public AppFixture {};

// A real bus daemon is needed, because a peer-to-peer connection cannot be lost the way a bus is.
TEST_F(CalWizBusLost, TheOpenCloseQuestionClosesAndTheServingEnds) {
    const QString daemonProgram = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemonProgram.isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed (Debian package dbus)";
    QProcess daemon;
    daemon.start(daemonProgram, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                 QStringLiteral("--print-address=1")});
    ASSERT_TRUE(daemon.waitForStarted(10000)) << daemon.errorString().toStdString();
    // With --print-address=1 the daemon prints its address on standard output; the first line is
    // read as that address.
    ASSERT_TRUE(QTest::qWaitFor([&] { return daemon.canReadLine(); }, 10000));
    const QString address = QString::fromLatin1(daemon.readLine()).trimmed();

    startServices();
    g_oIpr = g_oEngine->Workspaces()
                 ->Item(Variant(qint32(0)))
                 ->AddController(QStringLiteral("ipr"), QStringLiteral("ozarProv.Torvane.Vexa"), QString(),
                                 QStringLiteral("OCREnabled=True, QREnabled=True"));
    // Saved so it can be put back at the end, together with the unattended flag and the message
    // box, and later tests start as before.
    const bool quitOnLastWindow = QApplication::quitOnLastWindowClosed();
    std::optional<AutomationLifetime::Verdict> verdict;
    QStringList boxesSeen;
    QElapsedTimer sinceBusEnd;
    bool stuck = false;
    {
        // The server lives in its own scope, so it is destroyed before the connection is dropped
        // by name below.
        CalWizServer server(QDBusConnection::connectToBus(address, QStringLiteral("calwiz-lost-bus")));
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        clsCalWiz().Show();
        QPointer<frmCalWiz> wizard = frmCalWiz::Loaded();
        ASSERT_NE(wizard, nullptr);
        // The first step of the wizard's unloading fails: its error must not show either.
        world->injectFault(
            {QStringLiteral("Remove"), QString(), 0x46, QStringLiteral("the file is busy"), false});
        // With no recording box, the real QMessageBox is shown, in its own event loop.
        Services::setMessageBox(nullptr);

        // Once the question is open the bus goes; a box still open long after that is closed here, so
        // that the test ends.
        QTimer watch;
        QPointer<QWidget> lastBox;
        // Checks every 20 ms. The first modal box it sees kills the daemon and starts the clock.
        // Each new box's text is recorded. A box still open 10 s after the daemon was killed is
        // hidden and marks the test as stuck.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (box != lastBox) {
                lastBox = box;
                boxesSeen.append(box->text());
            }
            if (!sinceBusEnd.isValid()) {
                daemon.kill();
                sinceBusEnd.start();
            } else if (sinceBusEnd.elapsed() > 10000) {
                stuck = true;
                box->hide();
            }
        });
        watch.start(20);
        // Queued with a delay of 0, so Escape is pressed once run() has entered its loop; Escape
        // brings up the wizard's close question.
        QTimer::singleShot(0, wizard, [&] { QTest::keyClick(wizard, Qt::Key_Escape); });
        // Returns when the serving ends, with the lifetime's verdict.
        verdict = server.run();
        // A QPointer becomes null once the widget is destroyed, so null here means the wizard was
        // unloaded.
        EXPECT_EQ(wizard, nullptr) << "the wizard, its preview with it, is still there";
    }
    daemon.waitForFinished(10000);
    QDBusConnection::disconnectFromBus(QStringLiteral("calwiz-lost-bus"));
    Services::setUnattended(false);
    Services::setMessageBox(&boxes);
    QApplication::setQuitOnLastWindowClosed(quitOnLastWindow);

    EXPECT_EQ(verdict, AutomationLifetime::Verdict::EndBusLost);
    EXPECT_FALSE(stuck) << "a box stayed open after the bus went";
    // Only the question was seen: the error from the failing Remove step never appeared as a box.
    EXPECT_EQ(boxesSeen, QStringList{QStringLiteral(
                             "The calibration is not finished. Do you want to close the wizard?")});
    EXPECT_EQ(frmCalWiz::Loaded(), nullptr);
    // The unloading went on past the step that failed.
    EXPECT_EQ(g_oIpr->Variables()->Count(), 0);
}

} // namespace
