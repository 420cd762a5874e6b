#pragma once

// Files that are not regular files, put where the program will read a file, and deadlines for the
// reads that meet them: a reader that waits at a named pipe or reads /dev/zero without end fails its
// test instead of holding up the run.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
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

// Fails the test and ends the program at once when still in scope after the deadline: a read that does
// not end (of /dev/zero) cannot be called off. The guarded call runs on the caller's own thread, so a
// window's handler can be guarded too.
class Deadline {
public:
    Deadline(std::string what, std::chrono::seconds deadline);
    ~Deadline();
    Deadline(const Deadline &) = delete;
    Deadline &operator=(const Deadline &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_over = false;
    std::thread m_watch;
};

// Gives what read returns (or throws), ending the program as a failure when it takes longer than the
// deadline.
template<class Read>
auto finishesWithin(const std::string &what, Read read,
                    std::chrono::seconds deadline = std::chrono::seconds(10)) {
    const Deadline guard(what, deadline);
    return read();
}
