// A stand-in for the external training programs, built under each of their names. It records how it
// was called and ends when the test lets it:
// - GRAYLOOM_TRAINER_LOG: a file to which it appends one line per argv entry (argv[0] first) and then
//   the line "<end>", in a single write so that two programs running at once do not mix their lines;
// - GRAYLOOM_TRAINER_HOLD: while this file exists, the program waits;
// - GRAYLOOM_TRAINER_EXIT: its exit code (0 when unset).
#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {
const char *env(const char *name) {
    const char *value = std::getenv(name);
    return value && *value ? value : nullptr;
}

void appendArguments(const char *logFile, int argc, char **argv) {
    std::string record;
    for (int i = 0; i < argc; ++i) {
        record += argv[i];
        record += '\n';
    }
    record += "<end>\n";
    const int fd = ::open(logFile, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const char *data = record.data();
    std::size_t left = record.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    ::close(fd);
}

void waitWhileExists(const char *holdFile) {
    struct stat info {};
    const timespec pause{0, 20 * 1000 * 1000};
    while (::stat(holdFile, &info) == 0)
        ::nanosleep(&pause, nullptr);
}
} // namespace

int main(int argc, char **argv) {
    if (const char *logFile = env("GRAYLOOM_TRAINER_LOG"))
        appendArguments(logFile, argc, argv);
    if (const char *holdFile = env("GRAYLOOM_TRAINER_HOLD"))
        waitWhileExists(holdFile);
    const char *exitCode = env("GRAYLOOM_TRAINER_EXIT");
    return exitCode ? std::atoi(exitCode) : 0;
}
