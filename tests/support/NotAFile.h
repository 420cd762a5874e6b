#pragma once

// Files that are not regular files, put where the program looks for one of its own, and deadlines for
// the reads that meet them: a reader that waits at a named pipe or reads /dev/zero without end fails its
// test instead of holding up the run.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

enum class NotAFileKind { Pipe, LinkToZero };
inline constexpr NotAFileKind kNotAFileKinds[] = {NotAFileKind::Pipe, NotAFileKind::LinkToZero};

// A named pipe, or a symbolic link to /dev/zero, at a path while in scope (the path must be free). A
// reader still waiting at the pipe's open when the deadline passes is set free by a writer's open of the
// other end, and blocked() says so; the reader then sees an empty file.
class NotAFile {
public:
    NotAFile(NotAFileKind kind, const QString &path,
             std::chrono::milliseconds deadline = std::chrono::seconds(5));
    ~NotAFile();
    NotAFile(const NotAFile &) = delete;
    NotAFile &operator=(const NotAFile &) = delete;

    bool made() const { return m_made; }
    bool blocked() const { return m_blocked; }
    // The kind and the path, for a test's messages.
    std::string what() const;
    // Whether the path still holds what was made (a reader has not replaced it).
    bool stillThere() const;

private:
    void watch(std::chrono::milliseconds deadline);

    NotAFileKind m_kind;
    QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_blocked = false;
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stop = false;
    std::thread m_watch;
};

// Runs read on a thread of its own and gives what it returns (or throws). A read that does not end (of
// /dev/zero) cannot be called off, so past the deadline the test fails and the program ends at once.
template<class Read>
auto finishesWithin(const std::string &what, Read read,
                    std::chrono::seconds deadline = std::chrono::seconds(10)) {
    auto done = std::async(std::launch::async, std::move(read));
    if (done.wait_for(deadline) != std::future_status::ready) {
        ADD_FAILURE() << what << ": the read did not end within " << deadline.count() << " s";
        std::fflush(stdout);
        std::_Exit(EXIT_FAILURE);
    }
    return done.get();
}
