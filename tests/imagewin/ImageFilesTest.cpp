// Loading a file into an image window's memory and saving the memory to a file: the log lines, the bytes
// that pass, the failures that reach the caller, and a write that fails part way leaving the old file.
#include "imagewin/frmImage.h"
#include "tests/imagewin/ImageWindowFixture.h"
#include "tests/support/NotAFile.h"
#include "tests/support/RecordedLines.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>

namespace {

using namespace imagewin_test;

constexpr qint32 kId = 20;

// A colour picture whose BMP file is 1,000,054 bytes: a 54-byte header and 1000 rows of 333 pixels,
// 999 bytes padded to 1000.
QImage bigPicture() {
    QImage image(333, 1000, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        uchar *s = image.scanLine(y);
        for (int x = 0; x < image.width() * 3; ++x)
            s[x] = uchar((x * 7 + y * 3) & 0xFF);
    }
    return image;
}

class ImageFiles : public ImageWindow {
protected:
    frmImage *openWindow() {
        frame = loadLocal();
        frmImage *w = open(frame, kId);
        if (w)
            w->timRefresh->stop();
        mark();
        return w;
    }
    // Runs a load or a save as its callers do: a failure becomes one error line. Returns its number.
    static qint32 asCaller(const std::function<void()> &call) {
        try {
            call();
            return 0;
        } catch (...) {
            const AutomationError e = currentAutomationError();
            g_oLogMsg->WriteErrorLogMsg(e);
            return e.number();
        }
    }
    // The byte arrays put into the window's memory since the mark.
    QList<QByteArray> puts() const {
        QList<QByteArray> out;
        for (const ozarsim::JournalEntry &e : world->journal()) {
            if (e.object == QStringLiteral("ipr/img_%1").arg(kId) && e.member == QLatin1String("Value") &&
                e.put) {
                EXPECT_EQ(e.args.value(0).vt(), VT_ARRAY | VT_UI1);
                out.append(e.args.value(0).array().bytes());
            }
        }
        return out;
    }
};

const QString kPut = QStringLiteral("File(\"img_20\").put_Value(8209,??"
                                    "?)");
const QString kGet = QStringLiteral("File(\"img_20\").get_Value()");
const QString kDone = QStringLiteral("Succeeded.");

// The whole file goes to the provider as one byte array of its exact length, whatever it holds; the
// refusals of the file system and of the provider reach the caller.
TEST_F(ImageFiles, LoadPutsTheFilesBytesUnchanged) {
    frmImage *w = openWindow();
    ASSERT_NE(w, nullptr);
    QByteArray big;
    {
        const QString path = file(QStringLiteral("big.bmp"));
        ASSERT_TRUE(bigPicture().save(path, "BMP"));
        big = readAll(path);
        ASSERT_EQ(big.size(), 1000054);
    }
    writeAll(file(QStringLiteral("text.bmp")), "no picture at all");
    writeAll(file(QStringLiteral("empty.bmp")), QByteArray());
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    const qint32 refused = qint32(0x80004005);
    const struct {
        const char *name;
        QByteArray put; // what reaches the provider, when anything does
        qint32 error;
    } cases[] = {
        {"big.bmp", big, 0},
        {"text.bmp", "no picture at all", refused}, // passed unchanged; the provider refuses it
        {"empty.bmp", QByteArray(), refused},
        {"missing.bmp", QByteArray(), ErrNo::FileNotFound},
        {"folder", QByteArray(), ErrNo::PathFileAccess},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        mark();
        const qint32 error = asCaller([&] { w->LoadImageFile(file(QString::fromLatin1(c.name))); });
        EXPECT_EQ(error, c.error);
        const QStringList log = newLog();
        ASSERT_EQ(log.size(), 2);
        EXPECT_EQ(log[0], kPut);
        if (c.error == 0) {
            EXPECT_EQ(log[1], kDone);
        } else if (c.error == refused) {
            EXPECT_TRUE(log[1].startsWith(QStringLiteral("Failed. (0x80004005: "))) << log[1].toStdString();
        } else {
            EXPECT_EQ(log[1], clsLogMsg::ErrorLineMessage(c.error, classicErrorDescription(c.error)));
        }
        const bool reached = c.error == 0 || c.error == refused;
        EXPECT_EQ(puts(), reached ? QList<QByteArray>{c.put} : QList<QByteArray>());
    }
    EXPECT_EQ(world->localVexa().memory(kId).image.size(), QSize(333, 1000));

    // A provider that refuses the value: its own number and description reach the caller.
    mark();
    world->injectFault({QStringLiteral("Value="), QString(), 424, QStringLiteral("busy")});
    EXPECT_EQ(asCaller([&] { w->LoadImageFile(file(QStringLiteral("big.bmp"))); }), 424);
    EXPECT_EQ(newLog(), (QStringList{kPut, QStringLiteral("Failed. (0x000001A8: busy)")}));
}

// A named pipe or a device, chosen in Load Image or dropped on the picture, is refused at once as a file
// that cannot be read: no wait for a writer, no endless read, and the memory keeps its picture.
TEST_F(ImageFiles, APipeOrADeviceIsRefusedAtOnceAndTheMemoryKeepsItsPicture) {
    frmImage *w = openWindow();
    ASSERT_NE(w, nullptr);
    const QByteArray before = world->localVexa().bmpOf(kId);
    const QString path = file(QStringLiteral("special.bmp"));
    const struct {
        const char *way;
        std::function<void()> load;
    } ways[] = {
        {"Load Image",
         [&] {
             dialogs.answers = {path};
             w->cmdLoadImage->click();
         }},
        {"a drop",
         [&] {
             QMimeData data;
             data.setUrls({QUrl::fromLocalFile(path)});
             w->picImage_OLEDragDrop(&data);
         }},
    };
    for (const NotAFileKind kind : kNotAFileKinds) {
        const NotAFile special(kind, path);
        const std::string what = special.what();
        ASSERT_TRUE(special.made()) << what;
        for (const auto &way : ways) {
            SCOPED_TRACE(what + " by " + way.way);
            mark();
            finishesWithin(what, way.load);
            EXPECT_EQ(newLog(),
                      (QStringList{kPut, QStringLiteral("Failed. (0x0000004B: Path/File access error)")}));
            EXPECT_EQ(puts(), QList<QByteArray>());
            EXPECT_FALSE(special.blocked());
        }
        QFile::remove(path);
    }
    EXPECT_EQ(world->localVexa().bmpOf(kId), before);
}

// Saving writes exactly the memory's bytes: a new file, or an existing one replaced in full, also when
// it was longer. An empty memory has no bytes: 13, and the file is left as it was.
TEST_F(ImageFiles, SaveWritesExactlyTheMemorysBytes) {
    frmImage *w = openWindow();
    ASSERT_NE(w, nullptr);
    const QString big = file(QStringLiteral("big.bmp"));
    ASSERT_TRUE(bigPicture().save(big, "BMP"));
    ASSERT_EQ(asCaller([&] { w->LoadImageFile(big); }), 0);
    // The memory answers with the loaded file byte for byte.
    const QByteArray memory = readAll(big);
    ASSERT_EQ(memory.size(), 1000054);
    world->localVexa().setRawBmp(kId, memory);

    const QString longer = file(QStringLiteral("longer.bmp"));
    writeAll(longer, QByteArray(2000000, 'x'));
    const QString kept = file(QStringLiteral("kept.bmp"));
    writeAll(kept, "old content");
    const struct {
        QString path;
        bool emptyMemory;
        qint32 error;
        QByteArray after; // the file's content afterwards; none: no file
        const char *why;
    } cases[] = {
        {file(QStringLiteral("new.bmp")), false, 0, memory, "a new file"},
        {longer, false, 0, memory, "a longer file is replaced in full"},
        {file(QStringLiteral("no/such/folder/x.bmp")), false, ErrNo::PathFileAccess, QByteArray(),
         "no folder"},
        {dir.path(), false, ErrNo::PathFileAccess, QByteArray(), "a folder's path"},
        {kept, true, ErrNo::TypeMismatch, "old content", "an empty memory leaves the file alone"},
        {file(QStringLiteral("none.bmp")), true, ErrNo::TypeMismatch, QByteArray(), "and makes none"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        if (c.emptyMemory)
            world->localVexa().setImage(kId, QImage());
        mark();
        EXPECT_EQ(asCaller([&] { w->SaveImageFile(c.path); }), c.error);
        const QStringList log = newLog();
        ASSERT_EQ(log.size(), 2);
        EXPECT_EQ(log[0], kGet);
        EXPECT_EQ(log[1], c.error == 0
                              ? kDone
                              : clsLogMsg::ErrorLineMessage(c.error, classicErrorDescription(c.error)));
        if (c.path != dir.path()) {
            EXPECT_EQ(QFile::exists(c.path), !c.after.isNull());
            EXPECT_EQ(readAll(c.path), c.after);
        }
    }
}

// A write that fails part way (a file-size limit below the picture's size) gives 75, leaves the old
// file whole and no temporary file beside it, and the caller writes the failure line.
TEST_F(ImageFiles, AFailedWriteKeepsTheOldFileWhole) {
    frmImage *w = openWindow();
    ASSERT_NE(w, nullptr);
    world->localVexa().setImage(kId, bigPicture());
    QDir folder(dir.filePath(QStringLiteral("out")));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const QString path = folder.filePath(QStringLiteral("picture.bmp"));
    const QByteArray old(5000, 'o');
    writeAll(path, old);
    mark();
    qint32 error = 0;
    {
        const FileSizeLimit limit(100000);
        error = asCaller([&] { w->SaveImageFile(path); });
    }
    EXPECT_EQ(error, ErrNo::PathFileAccess);
    EXPECT_EQ(readAll(path), old);
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("picture.bmp")});
    EXPECT_EQ(newLog(), (QStringList{kGet, QStringLiteral("Failed. (0x0000004B: Path/File access error)")}));

    // Without the limit the same save succeeds.
    mark();
    EXPECT_EQ(asCaller([&] { w->SaveImageFile(path); }), 0);
    EXPECT_EQ(readAll(path), world->localVexa().bmpOf(kId));
}

} // namespace
