#include "platform/Launcher.h"

#include "platform/AppPaths.h"
#include "platform/AutomationError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

AutomationError notFound(const QString &word) {
    return AutomationError(ErrNo::FileNotFound, QStringLiteral("File not found: \"%1\"").arg(word));
}

AutomationError permissionDenied() {
    return AutomationError(ErrNo::PermissionDenied);
}

bool isExecutableFile(const QString &path) {
    const QFileInfo info(path);
    return info.isFile() && ::access(QFile::encodeName(path).constData(), X_OK) == 0;
}

// The file a program word names. A word with "/" is a path as it stands. Any other is looked for in
// the program's own folder and then in the absolute PATH entries; relative and empty entries are
// skipped, since they would find a program planted in whatever the current folder happens to be. As a
// shell does, a file that cannot be run is passed over, and only reported when nothing better is found.
QString resolveProgram(const QString &word) {
    if (word.contains(QLatin1Char('/'))) {
        const QFileInfo info(word);
        if (!info.exists())
            throw notFound(word);
        if (!isExecutableFile(word))
            throw permissionDenied();
        return word;
    }
    bool foundUnrunnable = false;
    if (!word.isEmpty()) {
        QStringList folders{AppDir()};
        const QStringList pathEntries = qEnvironmentVariable("PATH").split(QLatin1Char(':'));
        for (const QString &entry : pathEntries) {
            if (QDir::isAbsolutePath(entry))
                folders << entry;
        }
        for (const QString &folder : folders) {
            if (folder.isEmpty())
                continue;
            const QString candidate = folder + QLatin1Char('/') + word;
            if (isExecutableFile(candidate))
                return candidate;
            if (QFileInfo(candidate).isFile())
                foundUnrunnable = true;
        }
    }
    if (foundUnrunnable)
        throw permissionDenied();
    throw notFound(word);
}

class SpawnSettings {
public:
    SpawnSettings() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSettings() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSettings(const SpawnSettings &) = delete;
    SpawnSettings &operator=(const SpawnSettings &) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

class SystemLauncher final : public LauncherService {
public:
    qint64 start(const QString &commandLine) override {
        const std::lock_guard lock(m_mutex);
        reapReleased();
        const QStringList words = QProcess::splitCommand(commandLine);
        if (words.isEmpty())
            throw AutomationError(ErrNo::InvalidProcedureCall);
        const QString program = resolveProgram(words.first());

        std::vector<QByteArray> encoded;
        encoded.reserve(static_cast<std::size_t>(words.size()));
        for (const QString &word : words)
            encoded.push_back(QFile::encodeName(word));
        std::vector<char *> argv;
        for (QByteArray &word : encoded)
            argv.push_back(word.data());
        argv.push_back(nullptr);

        // A session of its own keeps the program out of the terminal's job control and its hang-up,
        // so it runs on after the system exits; it reads no input, and its output goes where ours goes.
        SpawnSettings settings;
        sigset_t noSignals;
        sigemptyset(&noSignals);
        int result =
            posix_spawn_file_actions_addopen(&settings.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (result == 0)
            result = posix_spawnattr_setsigmask(&settings.attributes, &noSignals);
        if (result == 0)
            result =
                posix_spawnattr_setflags(&settings.attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
        pid_t pid = 0;
        if (result == 0) {
            const QByteArray path = QFile::encodeName(program);
            result = posix_spawn(&pid, path.constData(), &settings.actions, &settings.attributes, argv.data(),
                                 environ);
        }
        switch (result) {
        case 0:
            break;
        case ENOENT:
        case ENOTDIR:
            throw notFound(words.first());
        case EACCES:
        case EPERM:
            throw permissionDenied();
        default:
            throw AutomationError(ErrNo::InvalidProcedureCall, QString::fromLocal8Bit(std::strerror(result)));
        }
        m_children[pid] = State::Started;
        return pid;
    }

    bool watch(qint64 pid) override {
        const std::lock_guard lock(m_mutex);
        reapReleased();
        // Only a child of ours that has not been reaped can be waited for.
        const auto it = m_children.find(static_cast<pid_t>(pid));
        if (it == m_children.end())
            return false;
        it->second = State::Watched;
        return true;
    }

    bool hasEnded(qint64 pid) override {
        const std::lock_guard lock(m_mutex);
        reapReleased();
        // A process we no longer hold was reaped already, and its id may belong to another child now,
        // which must not be reaped from here.
        const auto it = m_children.find(static_cast<pid_t>(pid));
        if (it == m_children.end() || it->second == State::Released)
            return true;
        if (waitForEnd(it->first) == 0)
            return false;
        m_children.erase(it);
        return true;
    }

    void release(qint64 pid) override {
        const std::lock_guard lock(m_mutex);
        const auto it = m_children.find(static_cast<pid_t>(pid));
        if (it != m_children.end())
            it->second = State::Released;
        reapReleased();
    }

private:
    enum class State { Started, Watched, Released };

    // 0 while the process runs; its id once it has ended and is reaped; -1 when it cannot be read.
    static pid_t waitForEnd(pid_t pid) {
        int status = 0;
        pid_t result;
        do {
            result = ::waitpid(pid, &status, WNOHANG);
        } while (result < 0 && errno == EINTR);
        return result;
    }

    // Released programs run on unwatched; each one that has ended is reaped here, so none stays a
    // zombie for the rest of the session.
    void reapReleased() {
        for (auto it = m_children.begin(); it != m_children.end();) {
            if (it->second == State::Released && waitForEnd(it->first) != 0)
                it = m_children.erase(it);
            else
                ++it;
        }
    }

    std::mutex m_mutex;
    std::map<pid_t, State> m_children; // started by us and not reaped yet
};

} // namespace

LauncherService &systemLauncher() {
    static SystemLauncher launcher;
    return launcher;
}
