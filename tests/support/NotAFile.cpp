#include "tests/support/NotAFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

NotAFile::NotAFile(NotAFileKind kind, const QString &path, std::chrono::milliseconds deadline)
    : m_kind(kind), m_path(QFile::encodeName(path)) {
    if (kind == NotAFileKind::LinkToZero) {
        m_made = ::symlink("/dev/zero", m_path.constData()) == 0;
        return;
    }
    m_made = ::mkfifo(m_path.constData(), 0600) == 0;
    if (m_made)
        m_watch = std::thread([this, deadline] { watch(deadline); });
}

NotAFile::~NotAFile() {
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_stopped.notify_all();
    if (m_watch.joinable())
        m_watch.join();
}

void NotAFile::watch(std::chrono::milliseconds deadline) {
    std::unique_lock lock(m_mutex);
    if (m_stopped.wait_for(lock, deadline, [this] { return m_stop; }))
        return;
    // A writer's open that does not wait succeeds only while the pipe has a reader: one that waits at its
    // open counts, and is let go by it. Tried again now and then until the pipe goes out of scope, for a
    // reader that comes late and for every one after it.
    while (!m_stop) {
        const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            m_blocked = true;
            ::close(fd);
        }
        m_stopped.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_stop; });
    }
}

std::string NotAFile::what() const {
    return (m_kind == NotAFileKind::Pipe ? "a named pipe at " : "a link to /dev/zero at ") +
           m_path.toStdString();
}

bool NotAFile::stillThere() const {
    struct stat info {};
    if (::lstat(m_path.constData(), &info) != 0)
        return false;
    return m_kind == NotAFileKind::Pipe ? S_ISFIFO(info.st_mode) : S_ISLNK(info.st_mode);
}

Deadline::Deadline(std::string what, std::chrono::seconds deadline) {
    m_watch = std::thread([this, what = std::move(what), deadline] {
        std::unique_lock lock(m_mutex);
        if (m_ended.wait_for(lock, deadline, [this] { return m_over; }))
            return;
        ADD_FAILURE() << what << ": the read did not end within " << deadline.count() << " s";
        std::fflush(stdout);
        std::_Exit(EXIT_FAILURE);
    });
}

Deadline::~Deadline() {
    {
        const std::lock_guard lock(m_mutex);
        m_over = true;
    }
    m_ended.notify_all();
    m_watch.join();
}
