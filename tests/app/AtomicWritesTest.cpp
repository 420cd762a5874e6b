// Every file the program writes is replaced whole or left as it was. A full disk is simulated by a
// file-size limit held only around the user's one action; the old file must stay byte for byte, no
// temporary file may be left beside it, and the user must be told as each path tells of its failures.
#include "app/Startup.h"
#include "core/modSettings.h"
#include "platform/AppPaths.h"
#include "platform/PrivateProfile.h"
#include "platform/Registry.h"
#include "robot/frmCalWiz.h"
#include "tests/imagewin/ImageWindowFixture.h"
#include "tools/frmCameraSetting.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace imagewin_test;

// Far below the size of anything a writer writes, so each write fails after its first bytes.
constexpr rlim_t kLimit = 12;
constexpr qint32 kId = 20;

const QString kPathFileAccessBox = QStringLiteral("ERROR 0x4B : Path/File access error");

QStringList entries(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

class AtomicWrites : public ImageWindow {
protected:
    void SetUp() override {
        ImageWindow::SetUp();
        // The program's own store, the file beside the settings.
        Registry::reset();
        m_oldDataHome = qgetenv("XDG_DATA_HOME");
        m_hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("share")).toUtf8());
    }
    void TearDown() override {
        if (m_hadDataHome)
            qputenv("XDG_DATA_HOME", m_oldDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
        ImageWindow::TearDown();
    }
    frmMDI *ensureFrame() {
        if (!frame)
            frame = loadLocal();
        return frame;
    }
    frmImage *ensureImage() {
        ensureFrame();
        if (!m_image)
            m_image = open(frame, kId);
        return m_image;
    }
    // The calibration wizard on its capture page, with corner searches that find the board at once.
    frmCalWiz *ensureWizard() {
        ensureFrame();
        if (m_wizard)
            return m_wizard;
        m_wizard = &frmCalWiz::Instance(frame);
        m_wizard->timRefresh->stop();
        m_wizard->optCourse_Click(0);
        m_wizard->cmdNext_Click();
        m_wizard->cmdNext_Click();
        EXPECT_EQ(m_wizard->currentPage(), 2);
        world->localVexa().setCannedResult(
            QStringLiteral("FindChessboardCorners"),
            Variant(VariantArray::fromList(VT_VARIANT,
                                           {Variant(qint32(1)), Variant(VariantArray(VT_VARIANT, 0))})));
        return m_wizard;
    }
    // Tools › Camera Settings, a new value and OK with Yes to the question; a dialog that stays open
    // after a failed save is cancelled.
    void saveCameraSettings() {
        QTimer::singleShot(0, [this] {
            auto *d = static_cast<frmCameraSetting *>(Forms::Find(QStringLiteral("frmCameraSetting")));
            ASSERT_NE(d, nullptr);
            d->txtImgMax->setText(QStringLiteral("300"));
            boxes.answers = {MsgBox::Yes};
            d->OKButton_Click();
            if (Forms::Find(QStringLiteral("frmCameraSetting")))
                d->CancelButton_Click();
        });
        ensureFrame()->mnuToolItem_Click(0);
    }
    QStringList boxTexts() const {
        QStringList out;
        for (const auto &box : boxes.shown)
            out.append(box.text);
        return out;
    }

    frmImage *m_image = nullptr;
    frmCalWiz *m_wizard = nullptr;
    QByteArray m_oldDataHome;
    bool m_hadDataHome = false;
};

// One routine over every writer: the old file, a write that fails part way, then the same action
// without the limit, which must replace the file.
TEST_F(AtomicWrites, AFailedWriteKeepsTheOldFileWholeAndTellsTheUser) {
    const QString logPath = file(QStringLiteral("exports/session.log"));
    const QString scriptPath = file(QStringLiteral("exports/session.bas"));
    const QString picturePath = file(QStringLiteral("pictures/saved.bmp"));
    const QString registryPath = file(QStringLiteral("Registry.json"));
    const QString tempPicturePath = file(QStringLiteral("Temp.bmp"));
    const QString settingsPath = SettingsFilePath();
    const QString servicePath = ServiceFilePath();
    bool registered = false;
    QString registerError;
    const QString saveFailed = QStringLiteral("Save Failed.\r\n");

    struct Writer {
        const char *what;
        QString path;
        QByteArray old;                 // written before the action; empty: the file as prepare left it
        std::function<void()> prepare;  // everything up to the action, again before the retry
        std::function<void()> act;      // the user's one action that writes; the limit holds only here
        std::function<void(bool)> told; // what the user sees after a failed (false) or a good write
    };
    const Writer writers[] = {
        // The settings are written at File > Exit; a failure there is not reported, and the program
        // still ends. First, so the frame has no other window that asks before it goes.
        {"settings (File > Exit)", settingsPath,
         QByteArray("[Connect]\r\nZT8IPAddress=192.168.0.1\r\nLocal=True\r\n[Other]\r\nNote=kept\r\n"),
         [&] {
             ensureFrame();
             g_bScriptModified = false;
             g_Settings.ZT8IPAddress = QStringLiteral("10.20.30.40");
         },
         [&] {
             frame->mnuFileItem_Click(6);
             // Every window went with the frame.
             frame = nullptr;
             m_image = nullptr;
             m_wizard = nullptr;
         },
         [&](bool) {
             EXPECT_EQ(boxTexts(), QStringList());
             EXPECT_EQ(Forms::Find(QStringLiteral("frmMDI")), nullptr);
         }},
        {"exported log (File > Export Log)", logPath, QByteArray("an older log\r\n").repeated(40),
         [&] {
             ensureFrame();
             dialogs.answers = {logPath};
         },
         [&] { frame->mnuFileItem_Click(0); },
         [&](bool written) {
             if (written) {
                 EXPECT_EQ(boxTexts(), QStringList());
                 return;
             }
             ASSERT_EQ(boxes.shown.size(), 1);
             EXPECT_EQ(boxes.shown[0].text, saveFailed + logPath);
             EXPECT_EQ(boxes.shown[0].style, MsgBox::OKOnly | MsgBox::Exclamation);
             EXPECT_EQ(boxes.shown[0].title, g_strAppTitle);
         }},
        // A script that could not be saved still counts as modified.
        {"exported script (File > Export Script)", scriptPath,
         QByteArray("Sub Main\r\nEnd Sub\r\n").repeated(20),
         [&] {
             ensureFrame();
             g_bScriptModified = true;
             dialogs.answers = {scriptPath};
         },
         [&] { frame->mnuFileItem_Click(1); },
         [&](bool written) {
             EXPECT_EQ(g_bScriptModified, !written);
             EXPECT_EQ(boxTexts(), written ? QStringList() : QStringList{saveFailed + scriptPath});
         }},
        {"saved picture (Save Image...)", picturePath, QByteArray("BM an older picture ").repeated(50),
         [&] {
             ensureImage();
             QImage picture(QSize(300, 200), QImage::Format_RGB888);
             picture.fill(Qt::darkCyan);
             world->localVexa().setImage(kId, picture);
             dialogs.answers = {picturePath};
             mark();
         },
         [&] { m_image->cmdSaveImage->click(); },
         [&](bool written) {
             EXPECT_EQ(newLog(), (QStringList{QStringLiteral("File(\"img_20\").get_Value()"),
                                              written ? QStringLiteral("Succeeded.")
                                                      : QStringLiteral("Failed. (0x0000004B: Path/File "
                                                                       "access error)")}));
             EXPECT_EQ(boxTexts(), QStringList());
         }},
        // The store the engine's start-up wrote is the old file; the camera settings write into it. A full
        // disk sets no error text of its own, so the box says how far the write got.
        {"registry store (Tools > Camera Settings)", registryPath, QByteArray(), [&] { ensureFrame(); },
         [&] { saveCameraSettings(); },
         [&](bool written) {
             ASSERT_EQ(boxes.shown.size(), written ? 1 : 2);
             EXPECT_EQ(boxes.shown[0].text, ResStr(Variant(qint32(1097)))) << "the question comes first";
             if (!written) {
                 EXPECT_TRUE(boxes.shown[1].text.startsWith(
                     QStringLiteral("ERROR 0x3F8 : The registry file ") + registryPath +
                     QStringLiteral(" cannot be written: only %1 of ").arg(kLimit)))
                     << qPrintable(boxes.shown[1].text);
                 EXPECT_EQ(boxes.shown[1].style, MsgBox::OKOnly | MsgBox::Exclamation);
             }
             EXPECT_EQ(Forms::Find(QStringLiteral("frmCameraSetting")), nullptr);
         }},
        {"calibration wizard's Temp.bmp (Add)", tempPicturePath, QByteArray("an older capture ").repeated(30),
         [&] { ensureWizard(); }, [&] { m_wizard->cmdAddImage_Click(); },
         [&](bool written) {
             EXPECT_EQ(boxTexts(), written ? QStringList() : QStringList{kPathFileAccessBox});
         }},
        // What the start with /RegServer prints before it ends with 1.
        {"bus service file (/RegServer)", servicePath,
         QByteArray("[D-BUS Service]\nName=older\n").repeated(8), [&] { registerError.clear(); },
         [&] { registered = RegisterServer(QStringLiteral("/opt/grayloom/Grayloom"), &registerError); },
         [&](bool written) {
             EXPECT_EQ(registered, written);
             if (written)
                 EXPECT_EQ(registerError, QString());
             else
                 EXPECT_TRUE(registerError.startsWith(QStringLiteral("Cannot write ") + servicePath +
                                                      QStringLiteral(": only %1 of ").arg(kLimit)))
                     << qPrintable(registerError);
         }},
    };

    for (const Writer &w : writers) {
        SCOPED_TRACE(w.what);
        const QString folder = QFileInfo(w.path).absolutePath();
        ASSERT_TRUE(QDir().mkpath(folder));
        w.prepare();
        if (!w.old.isEmpty())
            writeAll(w.path, w.old);
        const QByteArray old = readAll(w.path);
        ASSERT_FALSE(old.isEmpty()) << "an old file to keep";
        const QStringList before = entries(folder);
        boxes.shown.clear();
        {
            const FileSizeLimit limit(kLimit);
            w.act();
        }
        EXPECT_EQ(readAll(w.path), old) << "the old file is whole";
        EXPECT_EQ(entries(folder), before) << "no temporary file is left";
        w.told(false);

        // The same action without the limit writes the file, so the failure above was the write's.
        w.prepare();
        boxes.shown.clear();
        w.act();
        const QByteArray now = readAll(w.path);
        EXPECT_NE(now, old);
        EXPECT_GT(rlim_t(now.size()), kLimit) << "the limit was below the new content";
        EXPECT_EQ(entries(folder), before);
        w.told(true);
    }
    EXPECT_TRUE(readAll(settingsPath).contains("ZT8IPAddress=10.20.30.40"));
}

// A settings file that exists but cannot be read is left alone: written back from what could be read,
// it would keep only the one key. As root every file reads, so the write runs as "nobody" in a child.
TEST(SettingsFile, OneThatCannotBeReadIsNotReplaced) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Grayloom.ini"));
    const QByteArray old("[Connect]\r\nZT8IPAddress=10.0.0.7\r\n[Draw]\r\nThick=3\r\n");
    writeAll(path, old);
    const QByteArray encoded = QFile::encodeName(path);
    // Anyone may write the file and make files beside it; nobody but root may read it.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    ASSERT_EQ(::chmod(encoded.constData(), 0222), 0);
    auto write = [&] {
        return PrivateProfile::writeString(QStringLiteral("Connect"), QStringLiteral("Local"),
                                           QStringLiteral("False"), path);
    };
    if (::geteuid() != 0) {
        EXPECT_FALSE(write());
    } else {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const gid_t nogroup = 65534;
            const bool dropped =
                ::setgroups(0, nullptr) == 0 && ::setgid(nogroup) == 0 && ::setuid(65534) == 0;
            ::_exit(!dropped ? 2 : write() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 2) << "the child could not become nobody";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the write reported success";
    }
    ASSERT_EQ(::chmod(encoded.constData(), 0644), 0);
    EXPECT_EQ(readAll(path), old);
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("Grayloom.ini")});
}

} // namespace
