// The image window's tool buttons as a user presses them: save, load and clear with their dialogs, log
// lines and provider calls; the main-screen boxes; the window's own histogram window; the capture
// window. Every line logged here must pass the recorded-line checker, and none is recorded in the script.
#include "imagewin/frmImage.h"
#include "tests/imagewin/ImageWindowFixture.h"
#include "tests/support/BmpFiles.h"
#include "tests/support/RecordedLines.h"
#include "tools/frmCapture.h"
#include "tools/frmHistogram.h"
#include "tools/frmScreen.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTimer>

namespace {

using namespace imagewin_test;

constexpr qint32 kId = 20;
constexpr qint32 kCamera = 1;

const QString kPut = QStringLiteral("File(\"img_20\").put_Value(8209,??"
                                    "?)");
const QString kGet = QStringLiteral("File(\"img_20\").get_Value()");
const QString kDone = QStringLiteral("Succeeded.");
QString refused(const QString &reason) {
    return QStringLiteral("Failed. (0x80004005: Value: ") + reason + QLatin1Char(')');
}

class ToolButtons : public ImageWindow {
protected:
    frmImage *openWindow(qint32 id = kId) {
        if (!frame)
            frame = loadLocal();
        frmImage *w = open(frame, id);
        mark();
        return w;
    }
    // The provider calls on a memory's file since the mark: "Value" for a get, "Value=" for a put.
    QStringList valueCalls(qint32 id) const {
        QStringList out;
        for (const ozarsim::JournalEntry &e : world->journal()) {
            if (e.object == QStringLiteral("ipr/img_%1").arg(id) && e.member == QLatin1String("Value"))
                out.append(e.put ? QStringLiteral("Value=") : QStringLiteral("Value"));
        }
        return out;
    }
    double stamp(qint32 id = kId) const { return world->localVexa().memory(id).stamp; }
    QString writeFixture(const QString &name, const QByteArray &bytes) {
        writeAll(file(name), bytes);
        return file(name);
    }
};

// One row per press: what the dialog answers, what is logged, which provider calls follow, and whether
// the memory's stamp moves. A cancelled dialog logs and calls nothing; a refused file changes nothing.
TEST_F(ToolButtons, SaveLoadAndClearLogCallAndChangeWhatTheyShould) {
    frmImage *w = openWindow();
    ASSERT_NE(w, nullptr);
    frmImage *camera = openWindow(kCamera);
    ASSERT_NE(camera, nullptr);
    const QString scriptBefore = g_oScriptGen->ScriptText();
    // A picture of its own in the memory, so that every save has bytes to write.
    world->localVexa().setImage(kId, QImage(QSize(16, 12), QImage::Format_Grayscale8));

    using bmpfiles::cut;
    using bmpfiles::plain;
    using bmpfiles::rle8;
    const QString saved = file(QStringLiteral("saved.bmp"));
    const QString none = file(QStringLiteral("none.bmp"));
    enum Button { Save, Load, Clear };
    const struct {
        const char *what;
        Button button;
        QString answer; // the dialog's answer; "" is Cancel
        std::function<void()> arrange;
        QStringList log;
        QStringList calls;
        bool stampMoves;
        QSize after; // the memory's picture afterwards
    } rows[] = {
        {"save", Save, saved, {}, {kGet, kDone}, {"Value"}, false, {16, 12}},
        {"save cancelled", Save, QString(), {}, {}, {}, false, {16, 12}},
        {"save an empty memory",
         Save,
         none,
         [&] { world->localVexa().setImage(kId, QImage()); },
         {kGet, QStringLiteral("Failed. (0x0000000D: Type mismatch)")},
         {"Value"},
         false,
         QSize(0, 0)},
        {"save with the get refused",
         Save,
         saved,
         [&] {
             world->injectFault({QStringLiteral("Value"), QString(), 424, QStringLiteral("busy")});
         },
         {kGet, QStringLiteral("Failed. (0x000001A8: busy)")},
         {"Value"},
         false,
         QSize(0, 0)},
        {"load 8 bits bottom-up",
         Load,
         writeFixture("a.bmp", plain(40, 30, 8)),
         {},
         {kPut, kDone},
         {"Value="},
         true,
         {40, 30}},
        {"load 8 bits top-down",
         Load,
         writeFixture("b.bmp", plain(41, -31, 8)),
         {},
         {kPut, kDone},
         {"Value="},
         true,
         {41, 31}},
        {"load 24 bits bottom-up",
         Load,
         writeFixture("c.bmp", plain(42, 32, 24)),
         {},
         {kPut, kDone},
         {"Value="},
         true,
         {42, 32}},
        {"load 24 bits top-down",
         Load,
         writeFixture("d.bmp", plain(43, -33, 24)),
         {},
         {kPut, kDone},
         {"Value="},
         true,
         {43, 33}},
        {"load 4 bits",
         Load,
         writeFixture("e.bmp", plain(44, 34, 4)),
         {},
         {kPut, kDone},
         {"Value="},
         true,
         {44, 34}},
        {"load RLE8",
         Load,
         writeFixture("f.bmp", rle8(45, 35)),
         {},
         {kPut, kDone},
         {"Value="},
         true,
         {45, 35}},
        {"load cancelled", Load, QString(), {}, {}, {}, false, {45, 35}},
        {"load 8 bits cut short",
         Load,
         writeFixture("g.bmp", cut(plain(40, 30, 8), 100)),
         {},
         {kPut, refused(QStringLiteral("the pixels are cut short: 1100 of 1200 bytes"))},
         {"Value="},
         false,
         {45, 35}},
        {"load 24 bits top-down cut short",
         Load,
         writeFixture("h.bmp", cut(plain(40, -30, 24), 100)),
         {},
         {kPut, refused(QStringLiteral("the pixels are cut short: 3500 of 3600 bytes"))},
         {"Value="},
         false,
         {45, 35}},
        {"load 4 bits cut short",
         Load,
         writeFixture("i.bmp", cut(plain(40, 30, 4), 100)),
         {},
         {kPut, refused(QStringLiteral("the pixels are cut short: 500 of 600 bytes"))},
         {"Value="},
         false,
         {45, 35}},
        {"load RLE8 cut short",
         Load,
         writeFixture("j.bmp", cut(rle8(40, 30), 100)),
         {},
         {kPut, refused(QStringLiteral("the pixels are cut short: 2360 of 2460 bytes"))},
         {"Value="},
         false,
         {45, 35}},
        {"load a PNG",
         Load,
         writeFixture("k.bmp", bmpfiles::png(10, 10)),
         {},
         {kPut, refused(QStringLiteral("the bytes are a PNG image, not a BMP image"))},
         {"Value="},
         false,
         {45, 35}},
        {"load a text",
         Load,
         writeFixture("l.bmp", "not a picture at all"),
         {},
         {kPut, refused(QStringLiteral("the bytes are no BMP image"))},
         {"Value="},
         false,
         {45, 35}},
        {"load a missing file",
         Load,
         file(QStringLiteral("missing.bmp")),
         {},
         {kPut, QStringLiteral("Failed. (0x00000035: File not found)")},
         {},
         false,
         {45, 35}},
        {"load with the put refused",
         Load,
         file(QStringLiteral("a.bmp")),
         [&] {
             world->injectFault({QStringLiteral("Value="), QString(), 424, QStringLiteral("busy")});
         },
         {kPut, QStringLiteral("Failed. (0x000001A8: busy)")},
         {"Value="},
         false,
         {45, 35}},
        {"clear",
         Clear,
         QString(),
         {},
         {QStringLiteral("File(\"img_20\").put_Value(0)"), kDone},
         {"Value="},
         true,
         QSize(0, 0)},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        if (r.arrange)
            r.arrange();
        dialogs.answers = {r.answer};
        dialogs.requests.clear();
        const QByteArray savedBefore = readAll(saved);
        const double before = stamp();
        mark();
        QPushButton *button = r.button == Save   ? w->cmdSaveImage
                              : r.button == Load ? w->cmdLoadImage
                                                 : w->cmdClearImage;
        ASSERT_TRUE(button->isEnabled());
        button->click();
        EXPECT_EQ(newLog(), r.log);
        EXPECT_EQ(valueCalls(kId), r.calls);
        EXPECT_EQ(stamp() > before, r.stampMoves);
        EXPECT_EQ(world->localVexa().memory(kId).image.size(), r.after);
        if (r.button == Clear) {
            EXPECT_TRUE(dialogs.requests.isEmpty()) << "no question, no dialog";
            continue;
        }
        ASSERT_EQ(dialogs.requests.size(), 1);
        const FileDialogService::Request &asked = dialogs.requests.first();
        EXPECT_EQ(asked.save, r.button == Save);
        EXPECT_EQ(asked.filter, QStringLiteral("Bitmap file(*.bmp) (*.bmp)"));
        EXPECT_EQ(asked.confirmOverwrite, r.button == Save) << "only a save asks before replacing a file";
        if (r.button == Save && r.log.value(1) == kDone)
            EXPECT_EQ(readAll(saved), world->localVexa().bmpOf(kId));
        else
            EXPECT_EQ(readAll(saved), savedBefore) << "a failed or cancelled save leaves the file alone";
    }
    EXPECT_FALSE(QFile::exists(none));

    // A camera image is cleared like any other, without a question.
    mark();
    camera->cmdClearImage->click();
    EXPECT_EQ(newLog(), (QStringList{QStringLiteral("File(\"img_1\").put_Value(0)"), kDone}));
    EXPECT_EQ(valueCalls(kCamera), QStringList{QStringLiteral("Value=")});
    EXPECT_TRUE(world->localVexa().memory(kCamera).image.isNull());
    EXPECT_FALSE(camera->cmdLoadImage->isEnabled());

    EXPECT_EQ(g_oScriptGen->ScriptText(), scriptBefore) << "loading, saving and clearing are only logged";
}

// A saved file loads back and saves again byte for byte; saving over a longer file leaves exactly the
// memory's bytes.
TEST_F(ToolButtons, ASavedFileLoadsBackAndSavesAgainByteForByte) {
    frmImage *w = openWindow();
    ASSERT_NE(w, nullptr);
    const QString first = file(QStringLiteral("first.bmp"));
    const QString second = file(QStringLiteral("second.bmp"));
    writeAll(second, QByteArray(3000000, 'x'));
    dialogs.answers = {writeFixture(QStringLiteral("source.bmp"), bmpfiles::plain(123, -45, 24)), first,
                       first, second};
    w->cmdLoadImage->click();
    w->cmdSaveImage->click();
    w->cmdLoadImage->click();
    w->cmdSaveImage->click();
    EXPECT_EQ(newLog(), (QStringList{kPut, kDone, kGet, kDone, kPut, kDone, kGet, kDone}));
    const QByteArray bytes = readAll(first);
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(readAll(second), bytes);
    EXPECT_EQ(bytes, world->localVexa().bmpOf(kId));
    EXPECT_EQ(world->localVexa().memory(kId).image.size(), QSize(123, 45));
}

// A write that fails part way gives the error line and leaves the old file whole.
TEST_F(ToolButtons, AFailedWriteGivesTheErrorLineAndKeepsTheOldFile) {
    frmImage *w = openWindow();
    ASSERT_NE(w, nullptr);
    world->localVexa().setImage(kId, QImage(QSize(600, 400), QImage::Format_RGB888));
    QDir folder(dir.filePath(QStringLiteral("out")));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const QString path = folder.filePath(QStringLiteral("picture.bmp"));
    const QByteArray old(5000, 'o');
    writeAll(path, old);
    dialogs.answers = {path};
    {
        const FileSizeLimit limit(100000);
        w->cmdSaveImage->click();
    }
    EXPECT_EQ(newLog(), (QStringList{kGet, QStringLiteral("Failed. (0x0000004B: Path/File access error)")}));
    EXPECT_EQ(readAll(path), old);
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("picture.bmp")});
}

// Ticking "*" on a second window clears the first one's box, and the main screen shows the second image.
TEST_F(ToolButtons, TickingASecondWindowsMainScreenBoxClearsTheFirst) {
    frmImage *a = openWindow(kId);
    frmImage *b = openWindow(kId + 1);
    ASSERT_TRUE(a && b);
    a->chkToMain->click();
    ASSERT_TRUE(a->chkToMain->isChecked());
    EXPECT_EQ(frame->MainScreen()->m_lImageID, kId);
    b->chkToMain->click();
    EXPECT_FALSE(a->chkToMain->isChecked());
    EXPECT_TRUE(b->chkToMain->isChecked());
    EXPECT_EQ(frame->MainScreen()->m_lImageID, kId + 1);
}

// The result-drawing box of a window whose "*" is cleared only redraws that window: the main screen
// keeps the other window's image, and that window keeps its box.
TEST_F(ToolButtons, TheDrawingBoxWithoutTheMainScreenBoxLeavesTheMainScreenAlone) {
    frmImage *a = openWindow(kId);
    frmImage *b = openWindow(kId + 1);
    ASSERT_TRUE(a && b);
    a->chkToMain->click();
    b->m_dateLastModify = 5;
    b->chkDrawResult->setEnabled(true);
    b->chkDrawResult->click();
    EXPECT_EQ(b->m_dateLastModify, 0.0) << "the window's own picture is redrawn";
    EXPECT_TRUE(a->chkToMain->isChecked());
    EXPECT_FALSE(b->chkToMain->isChecked());
    EXPECT_EQ(frame->MainScreen()->m_lImageID, kId);
}

// Two clicks make one histogram window, shown again after a close by hand, captioned with the image
// window's caption at the first click.
TEST_F(ToolButtons, TheHistogramWindowIsMadeOnceAndShownOnEveryClick) {
    frmImage *w = openWindow();
    ASSERT_NE(w, nullptr);
    w->cmdHist->click();
    const QPointer<frmHistogram> first = w->m_frmHistogram;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Histogram - IMG_20"));
    EXPECT_TRUE(first->frameWidget()->isVisible());
    first->frameWidget()->close();
    EXPECT_FALSE(first->frameWidget()->isVisible()) << "a close by hand hides it";
    ASSERT_TRUE(first);
    w->setWindowTitle(QStringLiteral("renamed"));
    w->cmdHist->click();
    EXPECT_EQ(w->m_frmHistogram, first);
    EXPECT_TRUE(first->frameWidget()->isVisible());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Histogram - IMG_20"));
    int histograms = 0;
    for (Form *form : Forms::Loaded())
        histograms += form->formName() == QLatin1String("frmHistogram");
    EXPECT_EQ(histograms, 1);
    EXPECT_TRUE(newLog().isEmpty()) << "the histogram logs nothing";
}

// CalcHistEx draws into the histogram window while it is shown; a window closed by hand keeps its
// graph until it is shown again and the next CalcHistEx draws.
TEST_F(ToolButtons, CalcHistExDrawsIntoAShownHistogramWindowOnly) {
    frmImage *w = openWindow();
    ASSERT_NE(w, nullptr);
    const auto barPixels = [](const frmHistogram *h) {
        const QImage &image = h->picHist->image();
        const QColor back = HistogramPicture::backColor();
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) != back;
        }
        return n;
    };
    w->cmdHist->click();
    const QPointer<frmHistogram> histogram = w->m_frmHistogram;
    ASSERT_TRUE(histogram);
    ASSERT_EQ(barPixels(histogram), 0);
    QImage picture(64, 16, QImage::Format_Grayscale8);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.scanLine(y)[x] = uchar(x * 4);
    }
    world->localVexa().setImage(kId, picture);
    w->chooseCommand(800);
    histogram->frameWidget()->close();
    w->cmdExec->click();
    EXPECT_EQ(barPixels(histogram), 0) << "a hidden histogram window is not drawn";
    w->cmdHist->click();
    w->cmdExec->click();
    EXPECT_GT(barPixels(histogram), 0) << "the bins of CalcHistEx are drawn";
}

// The histogram window goes with its image window, closed as a user closes it.
TEST_F(ToolButtons, TheHistogramWindowGoesWithItsImageWindow) {
    frmImage *w = openWindow();
    ASSERT_NE(w, nullptr);
    w->cmdHist->click();
    const QPointer<frmHistogram> histogram = w->m_frmHistogram;
    ASSERT_TRUE(histogram);
    w->outerWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(histogram);
    EXPECT_EQ(Forms::Find(QStringLiteral("frmHistogram")), nullptr);
}

// Close All unloads the newer histogram window before its image window; the image window's unload then
// finds it gone instead of touching freed memory.
TEST_F(ToolButtons, CloseAllUnloadsTheHistogramBeforeItsImageWindow) {
    frmImage *a = openWindow(kId);
    frmImage *b = openWindow(kId + 1);
    ASSERT_TRUE(a && b);
    a->cmdHist->click();
    b->cmdHist->click();
    ASSERT_TRUE(a->m_frmHistogram && b->m_frmHistogram);
    frame->mnuWindowItem_Click(5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(images().isEmpty());
    EXPECT_EQ(Forms::Find(QStringLiteral("frmHistogram")), nullptr);
}

// A screen that can be copied, for the capture window's start; it copies nothing here.
class AvailableScreen : public ScreenCopyService {
public:
    AvailableScreen() : m_previous(&Services::screenCopy()) { Services::setScreenCopy(this); }
    ~AvailableScreen() override { Services::setScreenCopy(m_previous); }
    AvailableScreen(const AvailableScreen &) = delete;
    AvailableScreen &operator=(const AvailableScreen &) = delete;
    QString unavailableReason() override { return QString(); }
    QImage copy(const QRect &) override { return QImage(); }

private:
    ScreenCopyService *m_previous;
};

class Capture : public ToolButtons {
protected:
    // The first images the capture button serves: those above the database images.
    qint32 captureId() const { return frame->ImgDbMax() + 1; }
};

// Where the screen cannot be copied (offscreen here), the capture button writes one error line naming
// the platform, and no capture window or timer runs.
TEST_F(Capture, AScreenThatCannotBeCopiedGivesOneErrorLine) {
    frame = loadLocal();
    frmImage *w = openWindow(captureId());
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->cmdCapture->isEnabled());
    w->cmdCapture->click();
    const QStringList log = newLog();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("Failed. (0x00000005: "))) << log[0].toStdString();
    EXPECT_EQ(Forms::Find(QStringLiteral("frmCapture")), nullptr);
    EXPECT_EQ(CheckScriptText(g_oScriptGen->ScriptText()), QStringList());
}

// Capture binds the one capture window to the window's image, shows it and starts its timer; a second
// image window takes it over where it stands. Nothing is logged or recorded.
TEST_F(Capture, TheCaptureWindowServesTheLastImageThatAskedAndStaysInPlace) {
    const AvailableScreen screen;
    frame = loadLocal();
    frmImage *a = openWindow(captureId());
    frmImage *b = openWindow(captureId() + 1);
    ASSERT_TRUE(a && b);
    const QString script = g_oScriptGen->ScriptText();
    a->cmdCapture->click();
    auto *capture = static_cast<frmCapture *>(Forms::Find(QStringLiteral("frmCapture")));
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->ImageID(), captureId());
    EXPECT_TRUE(capture->isVisible());
    EXPECT_TRUE(capture->timRefresh->isActive());
    capture->move(capture->pos() + QPoint(17, 9));
    const QPoint where = capture->pos();
    capture->timRefresh->stop();
    b->cmdCapture->click();
    EXPECT_EQ(Forms::Find(QStringLiteral("frmCapture")), capture) << "one capture window";
    EXPECT_EQ(capture->ImageID(), captureId() + 1);
    EXPECT_EQ(capture->pos(), where);
    EXPECT_TRUE(capture->timRefresh->isActive());
    EXPECT_TRUE(newLog().isEmpty());
    EXPECT_EQ(g_oScriptGen->ScriptText(), script);
    capture->timRefresh->stop();
}

} // namespace
