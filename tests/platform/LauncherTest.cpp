// The launcher of the training programs: the program search, the errors, the words the program
// receives, and the watch of a started program until it ends.
#include "platform/Launcher.h"
#include "platform/AutomationError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace {

const QString kTrainer = QStringLiteral(GRAYLOOM_TRAINER_DIR "/CreateSamples.exe");

// Puts an environment variable back as it was.
class EnvGuard {
public:
    explicit EnvGuard(const char *name) : m_name(name) {
        if (qEnvironmentVariableIsSet(name))
            m_value = qgetenv(name);
    }
    ~EnvGuard() {
        if (m_value)
            qputenv(m_name, *m_value);
        else
            qunsetenv(m_name);
    }
    EnvGuard(const EnvGuard &) = delete;
    EnvGuard &operator=(const EnvGuard &) = delete;

private:
    const char *m_name;
    std::optional<QByteArray> m_value;
};

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_tmp.isValid());
        ASSERT_TRUE(QFileInfo(kTrainer).isExecutable()) << kTrainer.toStdString();
        m_root = QFileInfo(m_tmp.path()).canonicalFilePath();
        m_savedCurrent = QDir::currentPath();
        m_log = m_root + QStringLiteral("/argv.log");
        m_hold = m_root + QStringLiteral("/hold");
        qputenv("GRAYLOOM_TRAINER_LOG", QFile::encodeName(m_log));
        qputenv("GRAYLOOM_TRAINER_HOLD", QFile::encodeName(m_hold));
        qunsetenv("GRAYLOOM_TRAINER_EXIT");
        useFolders(QStringLiteral("default"));
        qputenv("PATH", QFile::encodeName(folder(QStringLiteral("default/nothing"))));
    }
    void TearDown() override {
        QFile::remove(m_hold);
        // Nothing a test started may outlive it.
        for (const qint64 pid : m_started) {
            if (::kill(static_cast<pid_t>(pid), 0) == 0) {
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] { return launcher().hasEnded(pid) && ::kill(static_cast<pid_t>(pid), 0) != 0; }));
            }
        }
        QDir::setCurrent(m_savedCurrent);
    }

    static LauncherService &launcher() { return systemLauncher(); }

    // A folder below the test's own, made when missing.
    QString folder(const QString &relative) {
        const QString path = m_root + QLatin1Char('/') + relative;
        EXPECT_TRUE(QDir().mkpath(path)) << path.toStdString();
        return path;
    }
    // Gives a case its own program folder and current folder under base.
    void useFolders(const QString &base) {
        m_base = folder(base);
        qputenv("GRAYLOOM_APP_DIR", QFile::encodeName(folder(base + QStringLiteral("/app"))));
        ASSERT_TRUE(QDir::setCurrent(folder(base + QStringLiteral("/cwd"))));
    }
    // A copy of the stand-in program at base-relative path, runnable or not.
    void placeProgram(const QString &relative, bool runnable) {
        const QString path = m_base + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(QFile::copy(kTrainer, path)) << path.toStdString();
        const QFile::Permissions readWrite = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        ASSERT_TRUE(QFile::setPermissions(
            path, runnable ? readWrite | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther : readWrite));
    }
    // "@" in a text stands for the case's folder.
    QString expand(const char *text) const {
        return QString::fromUtf8(text).replace(QLatin1Char('@'), m_base);
    }

    void hold() {
        QFile file(m_hold);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    void letGo() { ASSERT_TRUE(QFile::remove(m_hold)); }

    qint64 start(const QString &commandLine) {
        const qint64 pid = launcher().start(commandLine);
        m_started.push_back(pid);
        return pid;
    }
    // The records the stand-in wrote: one list of argv entries per run.
    std::vector<QStringList> records() const {
        QFile file(m_log);
        std::vector<QStringList> result;
        if (!file.open(QIODevice::ReadOnly))
            return result;
        QStringList current;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (line == QLatin1String("<end>")) {
                result.push_back(current);
                current.clear();
            } else {
                current << line;
            }
        }
        return result;
    }
    // Starts a command line and waits for its program to end; the argv it received.
    QStringList runToEnd(const QString &commandLine) {
        QFile::remove(m_log);
        const qint64 pid = start(commandLine);
        EXPECT_TRUE(launcher().watch(pid));
        EXPECT_TRUE(QTest::qWaitFor([&] { return launcher().hasEnded(pid); }));
        const auto runs = records();
        EXPECT_EQ(runs.size(), 1u);
        return runs.empty() ? QStringList{} : runs.front();
    }
    static QString executableOf(qint64 pid) {
        return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
    }

    QTemporaryDir m_tmp;
    QString m_root, m_base, m_savedCurrent, m_log, m_hold;
    std::vector<qint64> m_started;

private:
    EnvGuard m_path{"PATH"}, m_appDir{"GRAYLOOM_APP_DIR"}, m_logEnv{"GRAYLOOM_TRAINER_LOG"},
        m_holdEnv{"GRAYLOOM_TRAINER_HOLD"}, m_exitEnv{"GRAYLOOM_TRAINER_EXIT"};
};

// Which file a program word starts. The program's folder is app/, the current folder cwd/; "@" is the
// case's folder. A current folder must never be searched, however PATH names it: a program planted
// there would otherwise run in place of the real one.
TEST_F(LauncherTest, TheProgramIsFoundInItsOwnFolderThenTheAbsolutePathEntries) {
    const struct {
        const char *why;
        const char *word;
        const char *path;
        std::vector<const char *> runnable, notRunnable, folders;
        const char *expected; // the base-relative file that runs, or nullptr when none is found
    } cases[] = {
        {"the program's folder comes before PATH",
         "C.exe",
         "@/p1",
         {"app/C.exe", "p1/C.exe"},
         {},
         {},
         "app/C.exe"},
        {"PATH entries in their order",
         "C.exe",
         "@/p1:@/p2:@/p3",
         {"p2/C.exe", "p3/C.exe"},
         {},
         {},
         "p2/C.exe"},
        {"'.' and empty entries never mean the current folder",
         "C.exe",
         ".::@/p1:",
         {"cwd/C.exe"},
         {},
         {},
         nullptr},
        {"a relative entry is skipped", "C.exe", "bin:@/p1", {"cwd/bin/C.exe"}, {}, {}, nullptr},
        {"a file that cannot run is passed over",
         "C.exe",
         "@/p1",
         {"p1/C.exe"},
         {"app/C.exe"},
         {},
         "p1/C.exe"},
        {"a folder of that name is passed over",
         "C.exe",
         "@/p1",
         {"p1/C.exe"},
         {},
         {"app/C.exe"},
         "p1/C.exe"},
        {"a word with '/' is a path from the current folder",
         "./C.exe",
         "@/p1",
         {"cwd/C.exe", "app/C.exe", "p1/C.exe"},
         {},
         {},
         "cwd/C.exe"},
        {"an absolute path outside every search folder",
         "@/else/C.exe",
         "@/p1",
         {"else/C.exe", "app/C.exe"},
         {},
         {},
         "else/C.exe"},
        {"a path is not searched for",
         "sub/C.exe",
         "@/p1",
         {"app/sub/C.exe", "p1/sub/C.exe"},
         {},
         {},
         nullptr},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        useFolders(QStringLiteral("case%1").arg(++n));
        qputenv("PATH", QFile::encodeName(expand(c.path)));
        for (const char *p : c.runnable)
            placeProgram(QString::fromUtf8(p), true);
        for (const char *p : c.notRunnable)
            placeProgram(QString::fromUtf8(p), false);
        for (const char *p : c.folders)
            folder(QFileInfo(m_base).fileName() + QLatin1Char('/') + QString::fromUtf8(p));
        const QString word = expand(c.word);
        hold();
        if (c.expected) {
            const qint64 pid = start(word + QStringLiteral(" -num 5"));
            EXPECT_EQ(executableOf(pid), m_base + QLatin1Char('/') + QString::fromUtf8(c.expected));
        } else {
            try {
                start(word);
                ADD_FAILURE() << "started";
            } catch (const AutomationError &e) {
                EXPECT_EQ(e.number(), ErrNo::FileNotFound);
                EXPECT_TRUE(e.description().contains(word)) << e.description().toStdString();
            }
        }
        letGo();
    }
}

TEST_F(LauncherTest, AFailedStartRaisesTheNumberOfItsCause) {
    placeProgram(QStringLiteral("app/Plain.exe"), false);
    const struct {
        const char *commandLine;
        qint32 number;
        const char *description; // exact, or the word it must name
        bool exact;
    } cases[] = {
        {"", ErrNo::InvalidProcedureCall, "Invalid procedure call or argument", true},
        {" \t\n ", ErrNo::InvalidProcedureCall, "Invalid procedure call or argument", true},
        {"\"\"", ErrNo::InvalidProcedureCall, "Invalid procedure call or argument", true}, // no word is left
        {"Nosuch.exe -num 5", ErrNo::FileNotFound, "Nosuch.exe", false},
        {"\"No such.exe\" -num 5", ErrNo::FileNotFound, "No such.exe", false},
        {"@/missing/CreateSamples.exe", ErrNo::FileNotFound, "@/missing/CreateSamples.exe", false},
        {"Plain.exe -num 5", ErrNo::PermissionDenied, "Permission denied", true},
        {"@/app/Plain.exe", ErrNo::PermissionDenied, "Permission denied", true},
        {"@/app", ErrNo::PermissionDenied, "Permission denied", true},
    };
    for (const auto &c : cases) {
        const QString commandLine = expand(c.commandLine);
        SCOPED_TRACE(commandLine.toStdString());
        try {
            start(commandLine);
            ADD_FAILURE() << "started";
        } catch (const AutomationError &e) {
            EXPECT_EQ(e.number(), c.number);
            if (c.exact) {
                EXPECT_EQ(e.description(), expand(c.description));
            } else {
                EXPECT_TRUE(e.description().contains(expand(c.description))) << e.description().toStdString();
            }
        }
    }
}

// The text is split as a command line and never given to a shell: quotes group words, three quotes make
// one, and shell syntax arrives as plain words.
TEST_F(LauncherTest, TheProgramReceivesTheWordsOfTheCommandLineLiterally) {
    placeProgram(QStringLiteral("app/CreateSamples.exe"), true);
    const QString program = QStringLiteral("CreateSamples.exe");
    const struct {
        const char *arguments;
        QStringList expected;
    } cases[] = {
        {"-vec \"a b.vec\" -num 5", {"-vec", "a b.vec", "-num", "5"}},
        {"\"\"\"\"", {"\""}},
        {"-info \"say \"\"\"hi\"\"\" now\"", {"-info", "say \"hi\" now"}},
        {"-bg \"   \" -w 24", {"-bg", "   ", "-w", "24"}},
        {"-a \"\" -b", {"-a", "-b"}}, // an empty quoted word is no word
        {"-info a;b $(touch pwned) | cat > out `id`",
         {"-info", "a;b", "$(touch", "pwned)", "|", "cat", ">", "out", "`id`"}},
        {"-img C:\\dir\\a.bmp 'x y' $HOME ~", {"-img", "C:\\dir\\a.bmp", "'x", "y'", "$HOME", "~"}},
        {"-num 5\r\n-w\t24", {"-num", "5", "-w", "24"}},
        {"-vec \"open quote runs to the end", {"-vec", "open quote runs to the end"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(runToEnd(program + QLatin1Char(' ') + QString::fromUtf8(c.arguments)),
                  QStringList{program} + c.expected);
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pwned")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("out")));
}

// A started program runs in a session of its own with no input, counts as running until it exits, and
// is reaped when the watch sees its end.
TEST_F(LauncherTest, AWatchedProgramEndsOnlyWhenItExits) {
    placeProgram(QStringLiteral("app/HaarTraining.exe"), true);
    qputenv("GRAYLOOM_TRAINER_EXIT", "3");
    hold();
    const qint64 pid = start(QStringLiteral("HaarTraining.exe -data out"));
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(launcher().watch(pid));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !records().empty(); }));
    EXPECT_FALSE(launcher().hasEnded(pid));
    EXPECT_EQ(::getsid(static_cast<pid_t>(pid)), static_cast<pid_t>(pid));
    EXPECT_EQ(QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/0").arg(pid)), QStringLiteral("/dev/null"));
    EXPECT_FALSE(launcher().hasEnded(pid));

    letGo();
    EXPECT_TRUE(QTest::qWaitFor([&] { return launcher().hasEnded(pid); }));
    EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0) << "left as a zombie";
    // Once reaped, the id is nobody's to watch any more.
    EXPECT_TRUE(launcher().hasEnded(pid));
    EXPECT_FALSE(launcher().watch(pid));
}

TEST_F(LauncherTest, OnlyAProgramItStartedCanBeWatched) {
    EXPECT_FALSE(launcher().watch(::getpid()));
    EXPECT_FALSE(launcher().watch(0));
    EXPECT_FALSE(launcher().watch(-1));
    EXPECT_TRUE(launcher().hasEnded(-1));
}

// Releasing forgets the program without stopping it; once it exits, a later call reaps it.
TEST_F(LauncherTest, AReleasedProgramRunsOnAndIsReapedLater) {
    placeProgram(QStringLiteral("app/CreateSamples.exe"), true);
    hold();
    const qint64 pid = start(QStringLiteral("CreateSamples.exe -num 5"));
    ASSERT_TRUE(launcher().watch(pid));
    launcher().release(pid);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !records().empty(); }));
    EXPECT_EQ(::kill(static_cast<pid_t>(pid), 0), 0);
    launcher().release(pid);
    EXPECT_EQ(::kill(static_cast<pid_t>(pid), 0), 0);

    letGo();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        launcher().hasEnded(-1);
        return ::kill(static_cast<pid_t>(pid), 0) != 0;
    })) << "still a zombie";
}

} // namespace
