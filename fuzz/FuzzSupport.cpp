#include "FuzzSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Both live until the process ends: libFuzzer leaves through exit(), after Qt's own statics may
// already be gone, so neither is destroyed then and the folder is removed without Qt.
QCoreApplication *g_app = nullptr;
QTemporaryDir *g_scratch = nullptr;
std::string g_scratchPath;

void removeScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(g_scratchPath, ignored);
}

} // namespace

// Runs once before the first input: the application object that timers and file paths expect, and
// the scratch folder.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    g_app = new QCoreApplication(*argc, *argv);
    // Memory-backed when the machine has it: the parsers' writes sync to disk, which a disk makes slow.
    const QString shm = QStringLiteral("/dev/shm");
    g_scratch = QFileInfo(shm).isDir() && QFileInfo(shm).isWritable()
                    ? new QTemporaryDir(shm + QStringLiteral("/grayloom-fuzz-XXXXXX"))
                    : new QTemporaryDir();
    if (!g_scratch->isValid())
        fuzz::fail("a scratch folder", g_scratch->errorString());
    g_scratch->setAutoRemove(false);
    g_scratchPath = g_scratch->path().toStdString();
    std::atexit(removeScratch);
    // Files the program would keep beside itself go to the scratch folder too.
    qputenv("GRAYLOOM_APP_DIR", g_scratch->path().toUtf8());
    return 0;
}

namespace fuzz {

QByteArray bytesOf(const uint8_t *data, size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

QString textOf(const uint8_t *data, size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

QString scratchPath(const QString &fileName) {
    return g_scratch->filePath(fileName);
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail("writing a scratch file", path + QStringLiteral(": ") + file.errorString());
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void fail(const char *what, const QString &detail) {
    std::fprintf(stderr, "\n== broken: %s\n%s\n", what, detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

} // namespace fuzz
