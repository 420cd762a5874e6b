// The program asked to end from outside: by the session manager before the desktop session ends, and by
// SIGTERM or SIGINT. Each runs the frame's close; only the session manager may let it ask its question.
#include "app/SessionEnd.h"
#include "app/frmMDI.h"
#include "robot/frmCalWiz.h"
#include "tests/support/FrameFixture.h"
#include "tests/support/XsmpManager.h"
#include "tests/support/XvfbServer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <functional>
#include <optional>

#include <signal.h>
#include <sys/types.h>

namespace {

const QString kSettings = QStringLiteral("Grayloom.ini");

// A loaded frame, recording with changes, and the calibration wizard on its first page: the close box
// would ask the frame's question and the wizard's.
class ClosingFixture : public FrameFixture {
protected:
    frmMDI *loadWithQuestions() {
        frmMDI *f = load(true);
        EXPECT_TRUE(f->m_bInitialized);
        EXPECT_TRUE(g_bScriptModified);
        frmCalWiz::Instance(f).timRefresh->stop();
        return f;
    }
};

// --- The session manager's request ---------------------------------------------------------------

struct CommitCase {
    const char *name;
    bool interaction;
    QList<int> answers;   // to the frame's question
    QList<int> questions; // the texts of the questions asked, in order
    bool cancelled;       // the session's end was cancelled
};

void PrintTo(const CommitCase &c, std::ostream *out) {
    *out << c.name;
}

class CommitData : public ClosingFixture, public ::testing::WithParamInterface<CommitCase> {
protected:
    QStringList askedTexts() const {
        QStringList asked;
        for (const FakeMessageBox::Shown &box : boxes.shown)
            asked.append(box.text);
        return asked;
    }
    static QStringList texts(const QList<int> &ids) {
        QStringList out;
        for (const int id : ids)
            out.append(ResStr(Variant(qint32(id))));
        return out;
    }
    // Unless cancelled the settings are written; every window stays either way.
    void expectCommitted(const CommitCase &c, const QList<Form *> &before, int cancels) {
        EXPECT_EQ(askedTexts(), texts(c.questions));
        EXPECT_EQ(cancels, c.cancelled ? 1 : 0);
        EXPECT_EQ(Forms::Loaded(), before) << "the request unloaded a window";
        if (c.cancelled) {
            EXPECT_FALSE(QFileInfo::exists(file(kSettings)));
        } else {
            EXPECT_TRUE(readFile(kSettings).startsWith(QLatin1String("[Connect]"))) << "no settings written";
        }
    }
};

// The request is a checkpoint as often as the session's end: it asks the frame's question (never the
// wizard's), writes the settings, and leaves every window, the viewers included, as it was.
TEST_P(CommitData, AsksWritesTheSettingsAndUnloadsNothing) {
    const CommitCase &c = GetParam();
    frmMDI *f = loadWithQuestions();
    f->mnuViewItem[3]->trigger();
    f->mnuViewItem[4]->trigger();
    const QList<Form *> before = Forms::Loaded();
    boxes.answers = c.answers;

    int cancels = 0;
    SessionEnd::CommitData(c.interaction, [&cancels] { ++cancels; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    expectCommitted(c, before, cancels);
}

// A request that comes while a box or dialog waits in a loop of its own is answered there alike.
TEST_P(CommitData, InsideTheLoopOfABoxItIsTheSame) {
    const CommitCase &c = GetParam();
    frmMDI *f = loadWithQuestions();
    f->mnuViewItem[3]->trigger();
    const QList<Form *> before = Forms::Loaded();
    boxes.answers = c.answers;

    int cancels = 0;
    QEventLoop frameLoop;
    QEventLoop boxLoop;
    QTimer::singleShot(0, &frameLoop, [&] { boxLoop.exec(); });
    QTimer::singleShot(0, &boxLoop, [&] {
        SessionEnd::CommitData(c.interaction, [&cancels] { ++cancels; });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        boxLoop.quit();
        frameLoop.quit();
    });
    frameLoop.exec();

    expectCommitted(c, before, cancels);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, CommitData,
    ::testing::Values(CommitCase{"InteractionCancel", true, {MsgBox::Cancel}, {1077}, true},
                      CommitCase{"InteractionNo", true, {MsgBox::No}, {1077}, false},
                      CommitCase{"NoInteraction", false, {}, {}, false}),
    [](const ::testing::TestParamInfo<CommitCase> &row) { return std::string(row.param.name); });

// The question answered in a request is not asked again for the same script: neither by the session's end
// that follows (Qt's Quit), which asks nothing at all, nor by a later close box. A script changed since
// brings it back at the close box.
class AfterARequest : public ClosingFixture {};

TEST_F(AfterARequest, TheSessionsEndAsksNothingMoreAndClosesEverything) {
    frmMDI *f = loadWithQuestions();
    f->mnuViewItem[3]->trigger();
    boxes.answers = {MsgBox::No};
    SessionEnd::CommitData(true, [] { ADD_FAILURE() << "cancelled"; });
    ASSERT_EQ(boxes.shown.size(), 1);
    ASSERT_TRUE(QFile::remove(file(kSettings)));

    // As Qt sends it when the session manager says die.
    QTimer::singleShot(0, [] {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
    });
    EXPECT_EQ(SessionEnd::RunFrame(f), 0);
    EXPECT_EQ(boxes.shown.size(), 1) << "asked again: " << boxes.shown.last().text.toStdString();
    EXPECT_TRUE(Forms::Loaded().isEmpty());
    EXPECT_TRUE(readFile(kSettings).startsWith(QLatin1String("[Connect]"))) << "no settings written";
    Services::setUnattended(false);
}

class LaterClose : public FrameFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(LaterClose, AsksOnlyWhenTheScriptChangedSince) {
    const bool changed = GetParam();
    frmMDI *f = load(true);
    ASSERT_TRUE(g_bScriptModified);
    boxes.answers = {MsgBox::No, MsgBox::Cancel};
    SessionEnd::CommitData(true, [] { ADD_FAILURE() << "cancelled"; });
    ASSERT_EQ(boxes.shown.size(), 1);
    if (changed)
        RecordScript(QStringLiteral("ipr.ClearUpdated"), 0, QString(), QString(), true);

    // Cancel, when asked, keeps the program.
    const bool closed = Forms::Unload(f, vbFormControlMenu);
    EXPECT_EQ(boxes.shown.size(), changed ? 2 : 1);
    EXPECT_EQ(closed, !changed);
}

INSTANTIATE_TEST_SUITE_P(Script, LaterClose, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &row) {
                             return std::string(row.param ? "ChangedSince" : "Unchanged");
                         });

class CommitDataEarly : public FrameFixture {};

// A load that failed leaves a frame that is not initialised: the request writes nothing, cancels
// nothing and leaves the frame to the start-up.
TEST_F(CommitDataEarly, BeforeTheFrameIsInitialisedNothingIsWritten) {
    world->injectFault({QStringLiteral("AddController"), QStringLiteral("ipr"), 0x1B0,
                        QStringLiteral("class not registered"), false});
    frmMDI *f = load(true);
    ASSERT_FALSE(f->m_bInitialized);
    boxes.shown.clear();
    int cancels = 0;
    SessionEnd::CommitData(true, [&cancels] { ++cancels; });
    EXPECT_EQ(cancels, 0);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file(kSettings)));
    // The start-up unloads it once the load returns; gone before, it would be used after its end.
    EXPECT_TRUE(Forms::Loaded().contains(f));
}

// --- A signal, with or without a modal window open -------------------------------------------------

struct SignalCase {
    const char *name;
    int signal;
    // Opens a modal window from the event loop, as a command does; empty for none.
    std::function<void(frmMDI *)> open;
};

void PrintTo(const SignalCase &c, std::ostream *out) {
    *out << c.name;
}

class SignalClose : public ClosingFixture, public ::testing::WithParamInterface<SignalCase> {};

// Runs in a test program of its own, started by the test below: the signal goes to this process. The
// frame's question (recording with changes) and the wizard's are passed over; a modal window open at that
// moment is closed, its caller goes on, and then every window goes and the settings are written.
TEST_P(SignalClose, DISABLED_ClosesWithoutQuestionsWhateverIsOpen) {
    const SignalCase &c = GetParam();
    frmMDI *f = loadWithQuestions();
    // The real boxes and dialogs, whose loops the signal must end.
    Services::setMessageBox(nullptr);
    Services::setFileDialog(nullptr);
    bool openerReturned = !c.open;
    if (c.open) {
        QTimer::singleShot(0, f, [&] {
            c.open(f);
            openerReturned = true;
        });
    }
    QTimer poll;
    bool sent = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!sent && (!c.open || QApplication::activeModalWidget())) {
            sent = true;
            std::raise(c.signal);
        }
    });
    poll.start(10);

    EXPECT_EQ(SessionEnd::RunFrame(f), 0);
    EXPECT_TRUE(sent);
    EXPECT_TRUE(openerReturned);
    EXPECT_TRUE(Forms::Loaded().isEmpty());
    EXPECT_TRUE(readFile(kSettings).startsWith(QLatin1String("[Connect]"))) << "no settings written";
    Services::setUnattended(false);
    Services::setMessageBox(&boxes);
    Services::setFileDialog(&dialogs);
}

INSTANTIATE_TEST_SUITE_P(
    Openings, SignalClose,
    ::testing::Values(SignalCase{"IdleTerm", SIGTERM, {}}, SignalCase{"IdleInt", SIGINT, {}},
                      SignalCase{"MessageBox", SIGTERM,
                                 [](frmMDI *) {
                                     Services::messageBox().show(QStringLiteral("Open"), MsgBox::OKCancel,
                                                                 {});
                                 }},
                      SignalCase{"VersionWindow", SIGTERM, [](frmMDI *f) { f->mnuHelpItem[0]->trigger(); }},
                      SignalCase{"ExportLogDialog", SIGINT, [](frmMDI *f) { f->mnuFileItem[0]->trigger(); }}),
    [](const ::testing::TestParamInfo<SignalCase> &row) { return std::string(row.param.name); });

// Each case sends a real signal, so the cases run in a child, and a close that never ends fails here.
TEST(SignalCloseChild, EveryCaseEndsTheLoopAndWritesTheSettings) {
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=Openings/SignalClose.*"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    const bool ended = child.waitForFinished(60000);
    if (!ended)
        child.kill();
    child.waitForFinished();
    const std::string output = child.readAll().toStdString();
    ASSERT_TRUE(ended) << "the cases did not end\n" << output;
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    // Every case ran in the child and passed there.
    for (const char *name : {"IdleTerm", "IdleInt", "MessageBox", "VersionWindow", "ExportLogDialog"}) {
        const std::string ok =
            std::string("[       OK ] Openings/SignalClose.DISABLED_ClosesWithoutQuestionsWhatever"
                        "IsOpen/") +
            name;
        EXPECT_NE(output.find(ok), std::string::npos) << name << "\n" << output;
    }
}

// --- The real program on an X server ----------------------------------------------------------------

constexpr int kStartMs = 30000;
// From the signal to the written settings.
constexpr int kCloseMs = 2000;
// From the settings to the process's end; the sanitizer build's leak check at exit takes its part.
constexpr int kExitMs = 10000;

// The program with the settings file beside it, on an X server of the test's own, driven with xdotool.
class ProgramOnX {
public:
    explicit ProgramOnX(const XvfbServer &x) : m_x(x) {}
    ~ProgramOnX() {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
    }

    QString settingsPath() const { return QDir(m_dir.path()).filePath(kSettings); }
    void writeSettings(const QByteArray &text) const {
        QFile out(settingsPath());
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
            ADD_FAILURE() << "cannot write " << settingsPath().toStdString();
    }
    QString settings() const {
        QFile in(settingsPath());
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
    }
    QString path(const QString &name) const { return QDir(m_dir.path()).filePath(name); }
    QString output() const {
        QFile in(QDir(m_dir.path()).filePath(QStringLiteral("program.out")));
        return in.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(in.readAll()) : QString();
    }

    bool start(const QStringList &arguments = {}, const QProcessEnvironment &extra = {}) {
        const QDir programDir = QFileInfo(QStringLiteral(GRAYLOOM_PROGRAM)).absoluteDir();
        for (const QString &name : {QStringLiteral("LangRes.txt"), QStringLiteral("Copyright.txt")}) {
            if (!QFile::copy(programDir.filePath(name), QDir(m_dir.path()).filePath(name))) {
                ADD_FAILURE() << "cannot copy " << name.toStdString();
                return false;
            }
        }
        QProcessEnvironment env = m_x.environment();
        env.insert(QStringLiteral("GRAYLOOM_APP_DIR"), m_dir.path());
        env.remove(QStringLiteral("GRAYLOOM_SIM"));
        env.remove(QStringLiteral("GRAYLOOM_SIM_JOURNAL"));
        env.remove(QStringLiteral("SESSION_MANAGER"));
        env.insert(extra);
        m_program.setProcessEnvironment(env);
        m_program.setProcessChannelMode(QProcess::MergedChannels);
        m_program.setStandardOutputFile(QDir(m_dir.path()).filePath(QStringLiteral("program.out")));
        m_program.start(QStringLiteral(GRAYLOOM_PROGRAM), arguments);
        if (!m_program.waitForStarted(kStartMs)) {
            ADD_FAILURE() << "the program did not start: " << m_program.errorString().toStdString();
            return false;
        }
        return true;
    }

    // The first visible window whose title matches, once there is one; 0 after the deadline.
    qulonglong waitForWindow(const QString &title) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kStartMs && m_program.state() != QProcess::NotRunning) {
            const std::optional<QString> found =
                m_x.run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                    QStringLiteral("--name"), title});
            if (found && !found->trimmed().isEmpty())
                return found->split(QLatin1Char('\n')).first().toULongLong();
            m_program.waitForFinished(50);
        }
        ADD_FAILURE() << "no window " << title.toStdString();
        return 0;
    }
    // A click at a place inside a window, in pixels from its top left corner.
    void click(qulonglong window, QPoint at) {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                 QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                 QStringLiteral("1")});
    }
    void key(const QString &name) { xdotool({QStringLiteral("key"), name}); }
    // The visible window that has the keyboard; 0 when the keyboard is on none.
    qulonglong keyboardWindow() {
        const std::optional<QString> focus =
            m_x.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("-f")});
        const std::optional<QString> visible =
            m_x.run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                QStringLiteral("--name"), QStringLiteral(".")});
        if (!focus || !visible)
            return 0;
        const QString window = focus->trimmed();
        return visible->split(QLatin1Char('\n')).contains(window) ? window.toULongLong() : 0;
    }
    bool running() const { return m_program.state() != QProcess::NotRunning; }
    QProcess &process() { return m_program; }
    int visibleWindows() {
        const std::optional<QString> out = m_x.run(
            QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--pid"), QString::number(m_program.processId())});
        return out ? int(out->split(QLatin1Char('\n'), Qt::SkipEmptyParts).size()) : 0;
    }
    // Polls until `ready`, while the program runs; false after the deadline.
    bool waitUntil(int ms, const std::function<bool()> &ready) {
        QElapsedTimer timer;
        timer.start();
        while (!ready()) {
            if (timer.elapsed() > ms || m_program.state() == QProcess::NotRunning)
                return false;
            m_program.waitForFinished(10);
        }
        return true;
    }

    // The connect dialog, seen as a person sees it: Local, then OK.
    bool answerConnectDialogLocal() {
        const qulonglong dialog = waitForWindow(QStringLiteral("^Visbench Selector$"));
        if (!dialog)
            return false;
        click(dialog, QPoint((120 + 180 + 200) / 15, (300 + 90) / 15));
        click(dialog, QPoint((4560 + 1215 / 2) / 15, (2160 + 345 / 2) / 15));
        return waitForWindow(QStringLiteral("^Vexa Tester$")) != 0;
    }
    // Help > Version from the keyboard, once the frame has it.
    bool openVersionWindow() {
        // A click on the empty workspace gives the frame the keyboard.
        click(waitForWindow(QStringLiteral("^Vexa Tester$")), QPoint(700, 400));
        const int before = visibleWindows();
        key(QStringLiteral("alt+h"));
        // The item's key goes only to an open menu.
        if (!waitUntil(kStartMs, [&] { return visibleWindows() > before; })) {
            ADD_FAILURE() << "the Help menu did not open";
            return false;
        }
        key(QStringLiteral("v"));
        return waitForWindow(QStringLiteral("^Version$")) != 0;
    }

    // Sends the signal; how the program ended, or nothing when it did not end in time.
    struct End {
        QProcess::ExitStatus status;
        int code;
        qint64 settingsMs; // from the signal to the settings file, -1 when none was written
    };
    std::optional<End> signalAndWait(int signal) {
        const QString before = settings();
        QElapsedTimer timer;
        timer.start();
        ::kill(pid_t(m_program.processId()), signal);
        qint64 settingsMs = -1;
        const auto changed = [&] { return settings() != before; };
        while (m_program.state() != QProcess::NotRunning && !m_program.waitForFinished(10)) {
            if (settingsMs < 0 && changed())
                settingsMs = timer.elapsed();
            if (timer.elapsed() > (settingsMs < 0 ? kCloseMs : settingsMs + kExitMs))
                return std::nullopt;
        }
        if (settingsMs < 0 && changed())
            settingsMs = timer.elapsed();
        return End{m_program.exitStatus(), m_program.exitCode(), settingsMs};
    }

private:
    std::optional<QString> xdotool(const QStringList &arguments) {
        const std::optional<QString> out = m_x.run(QStringLiteral("xdotool"), arguments);
        if (!out)
            ADD_FAILURE() << "xdotool " << arguments.join(QLatin1Char(' ')).toStdString() << " failed";
        return out;
    }

    const XvfbServer &m_x;
    QTemporaryDir m_dir;
    QProcess m_program;
};

// An X server of the test's own, or the test is skipped saying why.
class SignalOnX : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x.running())
            GTEST_SKIP() << x.failure().toStdString();
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
    }
    XvfbServer x;
};

struct RealSignalCase {
    const char *name;
    int signal;
    bool versionWindow;
};

// The connect dialog's choice of this run (Local, where the settings said Remote) is in the settings file
// that the signal's close writes; the program ends with status 0.
TEST_F(SignalOnX, TheRealProgramClosesWritesTheRunsChoicesAndEndsWithZero) {
    const RealSignalCase cases[] = {{"SIGTERM while idle", SIGTERM, false},
                                    {"SIGINT while idle", SIGINT, false},
                                    {"SIGTERM with the version window open", SIGTERM, true}};
    for (const RealSignalCase &c : cases) {
        SCOPED_TRACE(c.name);
        ProgramOnX program(x);
        program.writeSettings("[Connect]\nZT8IPAddress=10.1.2.3\nLocal=False\n");
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(program.answerConnectDialogLocal()) << program.output().toStdString();
        if (c.versionWindow) {
            ASSERT_TRUE(program.openVersionWindow()) << program.output().toStdString();
        }
        const std::optional<ProgramOnX::End> end = program.signalAndWait(c.signal);
        ASSERT_TRUE(end) << "the program did not end\n" << program.output().toStdString();
        EXPECT_EQ(end->status, QProcess::NormalExit) << program.output().toStdString();
        EXPECT_EQ(end->code, 0) << program.output().toStdString();
        EXPECT_GE(end->settingsMs, 0) << "no settings written";
        EXPECT_EQ(program.settings(),
                  QStringLiteral("[Connect]\nZT8IPAddress=10.1.2.3\nLocal=True\nDatabase=0\n"
                                 "DatabasePath=\n[Draw]\nThick=1\n"));
    }
}

// With the connect dialog still open nothing is loaded: the signal ends the program and nothing is written.
TEST_F(SignalOnX, BeforeTheFrameIsLoadedASignalWritesNothing) {
    ProgramOnX program(x);
    ASSERT_TRUE(program.start());
    ASSERT_NE(program.waitForWindow(QStringLiteral("^Visbench Selector$")), 0u);
    const std::optional<ProgramOnX::End> end = program.signalAndWait(SIGTERM);
    ASSERT_TRUE(end) << "the program did not end\n" << program.output().toStdString();
    EXPECT_EQ(end->settingsMs, -1);
    EXPECT_FALSE(QFileInfo::exists(program.settingsPath()));
}

// --- A real session manager ------------------------------------------------------------------------

// The Go button in the frame's toolbar, from the frame's top left corner: with the ID box's 0 it opens the
// provider's default image, 1.
const QPoint kGoButton(102, 35);

// The real program registered with a session manager of the test's own, on an X server of the test's own.
// Each case opens image 1 first, which the recording adds to the script, so that the script has changed.
class SessionOnX : public SignalOnX {
protected:
    void SetUp() override {
        SignalOnX::SetUp();
        if (IsSkipped())
            return;
        if (manager.address().isEmpty())
            GTEST_SKIP() << manager.failure().toStdString();
    }

    // Polls until `ready`, handling the session manager's messages meanwhile.
    bool waitFor(ProgramOnX &program, const std::function<bool()> &ready, int ms = kStartMs) {
        return program.waitUntil(ms, [&] {
            manager.pump(5);
            return ready();
        });
    }
    QString journal(const ProgramOnX &program) const {
        QFile in(program.path(QStringLiteral("journal.txt")));
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
    }

    // Started in local mode and registered with the session manager, with image 1 open; the frame's window.
    qulonglong startWithImageOne(ProgramOnX &program) {
        QProcessEnvironment env;
        env.insert(QStringLiteral("SESSION_MANAGER"), manager.address());
        // No authority file: the manager takes the local client as it is.
        env.insert(QStringLiteral("ICEAUTHORITY"), program.path(QStringLiteral("no-ICEauthority")));
        env.insert(QStringLiteral("GRAYLOOM_SIM_JOURNAL"), program.path(QStringLiteral("journal.txt")));
        if (!program.start({QStringLiteral("/Local")}, env))
            return 0;
        // The program waits for the manager's answer before it goes on.
        if (!waitFor(program, [&] { return manager.clientRegistered(); })) {
            ADD_FAILURE() << "the program did not register with the session manager";
            return 0;
        }
        const qulonglong frame = program.waitForWindow(QStringLiteral("^Vexa Tester$"));
        if (!frame)
            return 0;
        program.click(frame, kGoButton);
        if (!waitFor(program,
                     [&] { return journal(program).contains(QLatin1String("ipr.AddFile(\"img_1\"")); })) {
            ADD_FAILURE() << "image 1 did not open";
            return 0;
        }
        return frame;
    }

    // Waits for a question box (a window other than the frame with the keyboard) and answers it with a key.
    bool answerQuestion(ProgramOnX &program, qulonglong frame, const QString &key) {
        qulonglong box = 0;
        if (!waitFor(program, [&] {
                box = program.keyboardWindow();
                return box != 0 && box != frame;
            })) {
            ADD_FAILURE() << "no question box";
            return false;
        }
        program.key(key);
        return true;
    }
    bool waitForSaveDone(ProgramOnX &program) {
        if (waitFor(program, [&] { return manager.answers().saveDone; }))
            return true;
        ADD_FAILURE() << "the program did not answer the session manager's save";
        return false;
    }

    // Says die; the program must end on its own, asking nothing. How it ended, or nothing after the deadline.
    std::optional<std::pair<QProcess::ExitStatus, int>> dieAndWait(ProgramOnX &program, qulonglong frame) {
        manager.die();
        bool asked = false;
        program.waitUntil(kExitMs, [&] {
            manager.pump(5);
            const qulonglong window = program.keyboardWindow();
            asked = asked || (window != 0 && window != frame);
            return false;
        });
        EXPECT_FALSE(asked) << "a question at the session's end";
        if (program.running())
            return std::nullopt;
        return std::pair(program.process().exitStatus(), program.process().exitCode());
    }

    bool settingsWritten(const ProgramOnX &program) const {
        return program.settings().startsWith(QLatin1String("[Connect]"));
    }

    XsmpManager manager;
};

// A checkpoint saves and nothing more: the program stays in the session, with its windows.
TEST_F(SessionOnX, ACheckpointAnsweredNoKeepsTheProgramAndItsWindows) {
    ProgramOnX program(x);
    const qulonglong frame = startWithImageOne(program);
    ASSERT_NE(frame, 0u) << program.output().toStdString();

    manager.save(false, true);
    ASSERT_TRUE(answerQuestion(program, frame, QStringLiteral("n")));
    ASSERT_TRUE(waitForSaveDone(program));
    EXPECT_EQ(manager.answers().interactRequests, 1);
    EXPECT_TRUE(manager.answers().saveSucceeded);
    EXPECT_TRUE(settingsWritten(program));

    manager.pump(500);
    EXPECT_TRUE(program.running()) << program.output().toStdString();
    EXPECT_FALSE(manager.clientClosed()) << "the program left the session";
    EXPECT_FALSE(journal(program).contains(QLatin1String("ipr.Files.Remove(\"img_1\")")))
        << "image 1 was closed";

    // The session's end that follows asks nothing more.
    const auto end = dieAndWait(program, frame);
    ASSERT_TRUE(end) << "the program did not end\n" << program.output().toStdString();
    EXPECT_EQ(end->first, QProcess::NormalExit) << program.output().toStdString();
    EXPECT_EQ(end->second, 0) << program.output().toStdString();
}

TEST_F(SessionOnX, CancelAtTheSessionsEndCancelsItAndKeepsTheProgram) {
    ProgramOnX program(x);
    const qulonglong frame = startWithImageOne(program);
    ASSERT_NE(frame, 0u) << program.output().toStdString();

    manager.save(true, true);
    ASSERT_TRUE(answerQuestion(program, frame, QStringLiteral("Escape")));
    ASSERT_TRUE(waitForSaveDone(program));
    EXPECT_TRUE(manager.answers().cancelShutdown) << "the session manager did not hear the cancel";
    EXPECT_FALSE(manager.answers().saveSucceeded);
    EXPECT_FALSE(QFileInfo::exists(program.settingsPath()));

    manager.pump(500);
    EXPECT_TRUE(program.running()) << program.output().toStdString();
    EXPECT_FALSE(journal(program).contains(QLatin1String("ipr.Files.Remove(\"img_1\")")));
}

struct EndCase {
    const char *name;
    bool interaction; // Interact Style Any, answered No; else None
};

class SessionEndOnX : public SessionOnX, public ::testing::WithParamInterface<EndCase> {};

// The question is asked in the request when the session manager allows it, never at the order to die;
// then the program closes, writes its settings and ends with status 0.
TEST_P(SessionEndOnX, TheOrderToDieEndsTheProgramWithoutAQuestion) {
    const EndCase &c = GetParam();
    ProgramOnX program(x);
    const qulonglong frame = startWithImageOne(program);
    ASSERT_NE(frame, 0u) << program.output().toStdString();

    manager.save(true, c.interaction);
    if (c.interaction) {
        ASSERT_TRUE(answerQuestion(program, frame, QStringLiteral("n")));
    }
    ASSERT_TRUE(waitForSaveDone(program));
    EXPECT_EQ(manager.answers().interactRequests, c.interaction ? 1 : 0);
    EXPECT_TRUE(manager.answers().saveSucceeded);
    EXPECT_FALSE(manager.answers().cancelShutdown);
    EXPECT_TRUE(settingsWritten(program));
    ASSERT_TRUE(QFile::remove(program.settingsPath()));

    const auto end = dieAndWait(program, frame);
    ASSERT_TRUE(end) << "the program did not end\n" << program.output().toStdString();
    EXPECT_EQ(end->first, QProcess::NormalExit) << program.output().toStdString();
    EXPECT_EQ(end->second, 0) << program.output().toStdString();
    EXPECT_TRUE(settingsWritten(program)) << "the close wrote no settings";
    EXPECT_TRUE(journal(program).contains(QLatin1String("ipr.Files.Remove(\"img_1\")")));
}

INSTANTIATE_TEST_SUITE_P(Ends, SessionEndOnX,
                         ::testing::Values(EndCase{"AnsweredNo", true}, EndCase{"NoInteraction", false}),
                         [](const ::testing::TestParamInfo<EndCase> &row) {
                             return std::string(row.param.name);
                         });

} // namespace
