// The main-screen view on a loaded frame: its load, binding, the pass that draws a frame, its clicks,
// pop-ups, closing and layout, and the frame's routing of images to it.
#include "imagewin/frmImage.h"
#include "tests/support/FrameFixture.h"
#include "tools/frmScreen.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QtEndian>

#include <functional>
#include <limits>

// Lists of texts read whole in failure messages.
inline void PrintTo(const QStringList &texts, std::ostream *os) {
    *os << '[';
    // Each text is put in double quotes, and every text after the first is preceded by a comma and
    // a space, so {"a", "b"} prints as ["a", "b"] and an empty list prints as [].
    for (qsizetype i = 0; i < texts.size(); ++i)
        *os << (i ? ", \"" : "\"") << texts[i].toStdString() << '"';
    *os << ']';
}

namespace {

// Builds a picture of one colour in a given pixel format; SetUp and several tests hand these to
// the provider's memories through setImage.
QImage filled(int w, int h, QImage::Format format, QColor colour) {
    QImage image(w, h, format);
    image.fill(colour);
    return image;
}

// An 8-bit grey BMP file whose row y holds the value 4 * y, its rows stored top-down or bottom-up.
QByteArray greyBmp(int w, int h, bool topDown) {
    // BMP rows are padded to a multiple of 4 bytes: a width of 63 gives (63 + 3) / 4 * 4 = 64, and
    // a width of 64 stays 64.
    const int stride = (w + 3) / 4 * 4;
    // The pixels start after the 14-byte file header, the 40-byte info header and a palette of 256
    // four-byte entries: 14 + 40 + 1024 = 1078.
    const int offset = 14 + 40 + 256 * 4;
    // The array starts zero-filled, so every header field not written below keeps the value 0.
    QByteArray b(offset + stride * h, '\0');
    char *d = b.data();
    d[0] = 'B';
    d[1] = 'M';
    // The whole file's size goes at offset 2 and the pixel offset at 10, both little-endian as BMP
    // stores them.
    qToLittleEndian<quint32>(quint32(b.size()), d + 2);
    qToLittleEndian<quint32>(quint32(offset), d + 10);
    // An info header size of 40 goes at 14, the width at 18 and the height at 22, the same two
    // offsets ReadBmpSize reads.
    qToLittleEndian<quint32>(40, d + 14);
    qToLittleEndian<qint32>(w, d + 18);
    // A negative height marks rows stored top-down and a positive one rows stored bottom-up, so
    // the same h gives both layouts.
    qToLittleEndian<qint32>(topDown ? -h : h, d + 22);
    // One plane and 8 bits per pixel, so each pixel is a single palette index.
    qToLittleEndian<quint16>(1, d + 26);
    qToLittleEndian<quint16>(8, d + 28);
    // 256 palette colours are declared in use, which matches the table written next.
    qToLittleEndian<quint32>(256, d + 46);
    // Palette entry i holds i in its blue, green and red bytes, and its fourth byte stays 0, so
    // pixel value v reads back as grey v.
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            d[54 + i * 4 + c] = char(i);
    // Picture row y goes to stored row y when top-down and to stored row h - 1 - y when bottom-up;
    // with h = 48, row 0 (value 0) is stored last in a bottom-up file, so both files decode to the
    // same picture.
    for (int y = 0; y < h; ++y) {
        const int row = topDown ? y : h - 1 - y;
        // Only the w pixel bytes of a row are set, so the row's padding stays 0. memset keeps the
        // low byte of 4 * y, which for the 48 rows used here is 4 * y itself, at most 188.
        memset(d + offset + row * stride, 4 * y, size_t(w));
    }
    return b;
}

// A header that claims a size, with nothing behind it.
QByteArray lyingBmp(qint32 w, qint32 h, qsizetype length = 54) {
    // Only the 'BM' signature and the claimed size are written. Everything else, pixels included,
    // stays 0.
    QByteArray b(length, '\0');
    // Each field is written only when the length leaves room for it, so a 25-byte array gets the
    // signature but no size.
    if (length >= 2) {
        b[0] = 'B';
        b[1] = 'M';
    }
    // The width at 18 and the height at 22 need 26 bytes in all.
    if (length >= 26) {
        qToLittleEndian<qint32>(w, b.data() + 18);
        qToLittleEndian<qint32>(h, b.data() + 22);
    }
    return b;
}

// Keeps the x of every line with x1 == x2 that starts at y = 0, in the overlay's order. At full
// size that is the grid's vertical lines, or the vertical centre line when centre lines are drawn.
QList<qreal> verticalLines(const ScreenRender::ScreenOverlay &o) {
    QList<qreal> out;
    for (const QLineF &l : o.lines) {
        if (l.x1() == l.x2() && l.y1() == 0)
            out.append(l.x1());
    }
    return out;
}

// Gives the checked state of each item in order, so a pop-up's marks compare as one list such as
// {false, true, false, false}.
QList<bool> checks(const QList<QAction *> &items) {
    QList<bool> out;
    for (QAction *a : items)
        out.append(a->isChecked());
    return out;
}

} // namespace

// Every test starts from the frame that load(true) returns, with memory 5 and memory -1 filled.
// Each test reaches the single main-screen view through that frame.
class ScreenView : public FrameFixture {
protected:
    // The base SetUp runs first; then frame is loaded and the two memories are given their
    // pictures.
    void SetUp() override {
        FrameFixture::SetUp();
        frame = load(true);
        // Memory 5 is a colour 640 x 480 picture, the main-screen memory a grey 320 x 240 one.
        vexa().setImage(5, filled(640, 480, QImage::Format_RGB888, QColor(200, 100, 50)));
        // Memory -1 is grey and smaller than memory 5. Its panels therefore read Gray, 320 x 240
        // and 76800 byte (320 * 240), against Color and 921600 byte (640 * 480 * 3), so a test can
        // tell which memory a pass described.
        vexa().setImage(-1, filled(320, 240, QImage::Format_Grayscale8, QColor(90, 90, 90)));
    }
    // This is the provider the view reads from; tests change its memories and answers between
    // passes.
    ozarsim::ImageProvider &vexa() { return world->localVexa(); }
    // The view, shown, and bound to an image.
    frmScreen *shown(qint32 imageId = 5, qint32 displayId = 0) {
        // ShowMainScreen comes before MainScreen, so the view returned is loaded and visible.
        frame->ShowMainScreen();
        frmScreen *s = frame->MainScreen();
        // An imageId of 0 skips binding, so shown(0) gives a visible view with no image and no
        // running timer.
        if (imageId)
            s->SetOzarFile(imageId, displayId);
        return s;
    }
    // Returns the texts of panels 1 to 5 in order: the ID, colour, size, bytes and click point, as
    // the expected lists spell them.
    static QStringList panels(frmScreen *s) {
        QStringList out;
        for (int p = 1; p <= 5; ++p)
            out.append(s->panelText(p));
        return out;
    }
    // Triggers the toolbar button of a key as a click would, so its handler runs before press
    // returns.
    static void press(frmScreen *s, const QString &key) { s->button(key)->trigger(); }
    // The view's outer size: its sub-window's.
    static void resizeWindow(frmScreen *s, int w, int h) { s->frameWidget()->resize(w, h); }
    // Opens the image window of an ID, as Go does.
    frmImage *openImage(qint32 id) {
        // The ID is written into txtID before Go is called.
        frame->txtID->setText(QString::number(id));
        frame->Go();
        // The new window is looked up among all loaded forms, by form name and m_lID, rather than
        // taken from anything Go returns.
        for (Form *form : Forms::Loaded()) {
            if (form->formName() == QLatin1String("frmImage") && static_cast<frmImage *>(form)->m_lID == id)
                return static_cast<frmImage *>(form);
        }
        // ADD_FAILURE marks the test failed but lets it go on; callers check for the null result
        // with ASSERT_TRUE.
        ADD_FAILURE() << "no window for " << id;
        return nullptr;
    }

    // Set in SetUp; the tests reach the view and the pop-ups through it.
    frmMDI *frame = nullptr;
};

// --- Load, binding and release ------------------------------------------------------------------------

TEST_F(ScreenView, LoadFindsItsProviderFileAndSetsTheDesign) {
    // Marks left on other items: the load keeps one per pop-up.
    frame->mnuRotItem[3]->setChecked(true);
    // Rotation item 3 and grid item 2 are checked before the load. The checks below show the load
    // leaving only rotation item 0 (90 degrees) and grid item 1 (50) marked.
    frame->mnuGridItem[2]->setChecked(true);

    // View item 6 loads and shows the view, and Forms::Find then locates it by its form name.
    frame->mnuViewItem[6]->trigger();
    auto *s = static_cast<frmScreen *>(Forms::Find(QStringLiteral("frmScreen")));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->frameWidget()->isVisible());
    // The journal is filtered on the call's prefix, so exactly one entry means one MainScreen file
    // was added, with that argument string.
    EXPECT_EQ(journal(QStringLiteral("ipr.AddFile(\"MainScreen\"")),
              QStringList{QStringLiteral("ipr.AddFile(\"MainScreen\", \"@IfNotMember, ID=0\")")});
    // At 15 twips per pixel, 4980 / 15 = 332 and 4410 / 15 = 294.
    EXPECT_EQ(s->frameWidget()->size(), QSize(332, 294)); // 4980 x 4410 twips
    EXPECT_EQ(s->windowTitle(), QStringLiteral("Main Screen"));

    // Each pop-up ends with exactly one mark, whatever was checked before the load.
    EXPECT_EQ(checks(frame->mnuRotItem), (QList<bool>{true, false, false, false}));
    EXPECT_EQ(checks(frame->mnuGridItem), (QList<bool>{false, true, false, false}));
    // The steps follow the marked items: rotation item 0 is 90 degrees and grid item 1 is 50, as
    // the pop-up test maps all four items.
    EXPECT_EQ(s->m_iRotStep, 90);
    EXPECT_EQ(s->m_iGridStep, 50);

    // Each row gives a button's index, key, tooltip, pressed state and picture key. Index 4 is a
    // separator and is checked on its own below.
    const struct {
        int number;
        const char *key;
        const char *tip;
        bool pressed;
        const char *picture;
    } buttons[] = {{1, "NoLine", "No Line", true, "none"},
                   {2, "CenterLine", "Center Line", false, "cross"},
                   {3, "Grid", "Grid", false, "grid"},
                   {5, "Stretch", "", false, "Scroll"}};
    for (const auto &b : buttons) {
        // This is an ASSERT, so a key that finds another button stops the test before the rest of
        // the row is compared.
        ASSERT_EQ(s->button(QString::fromLatin1(b.key)), s->button(b.number)) << b.key;
        EXPECT_EQ(s->button(b.number)->toolTip(), QString::fromLatin1(b.tip)) << b.key;
        EXPECT_EQ(s->button(b.number)->isChecked(), b.pressed) << b.key;
        EXPECT_EQ(s->buttonPictureKey(b.number), QString::fromLatin1(b.picture)) << b.key;
        EXPECT_FALSE(s->button(b.number)->icon().isNull()) << b.key;
    }
    // Button 4 is a separator, not a clickable button.
    EXPECT_TRUE(s->button(4)->isSeparator());

    // Idle: no picture, no timer, the released texts.
    EXPECT_FALSE(s->timRefresh->isActive());
    // Passes run every 100 ms once the view is bound; idle, the timer is stopped.
    EXPECT_EQ(s->timRefresh->interval(), 100);
    // Both picture controls stay hidden until a pass runs. Index 0 is the full-size picture and
    // index 1 the stretched one, as the stretch test shows.
    EXPECT_FALSE(s->picImage[0]->isVisible());
    EXPECT_FALSE(s->picImage[1]->isVisible());
    EXPECT_EQ(panels(s), (QStringList{"ID : ", "", "0 x 0", "0 byte", "0, 0"}));
    // Both pictures draw lines in green and the click mark in red, with fillTransparent set.
    for (ScreenPicture *p : s->picImage) {
        EXPECT_EQ(p->foreColor, QColor(0, 255, 0));
        EXPECT_EQ(p->fillColor, QColor(255, 0, 0));
        EXPECT_TRUE(p->fillTransparent);
    }

    // The design's layout in scroll mode: the frame below the toolbar, a bar on its right and below it.
    EXPECT_EQ(s->tbrScreen->geometry(), QRect(0, 0, s->width(), 24));
    // The frame loses 16 pixels of width and 84 of height to its surroundings, and 17 more on each
    // axis to a bar: 332 - 16 - 17 = 299 wide and 294 - 84 - 17 = 193 high. It starts at y = 26,
    // below the 24-pixel toolbar.
    EXPECT_EQ(s->picFrame->geometry(), QRect(0, 26, 332 - 16 - 17, 294 - 84 - 17));
    // The vertical bar sits right of the frame at x = 299 with the frame's height of 193. The
    // horizontal bar sits under the frame at y = 219 with its width of 299.
    EXPECT_EQ(s->vsbImage->geometry(), QRect(299, 26, 17, 193));
    EXPECT_EQ(s->hsbImage->geometry(), QRect(2, 26 + 193, 299, 17));
    // The vertical bar's page step is 10 before any picture has set a range.
    EXPECT_EQ(s->vsbImage->pageStep(), 10);
    // The horizontal bar ends above the status bar, so the two do not overlap.
    EXPECT_LE(s->hsbImage->geometry().bottom(), s->stbInfo->geometry().top());

    // One view for the program's life.
    frame->ShowMainScreen();
    // The second ShowMainScreen returns the same view and adds no file, so the journal still holds
    // a single AddFile.
    EXPECT_EQ(frame->MainScreen(), s);
    EXPECT_EQ(journal(QStringLiteral("ipr.AddFile(\"MainScreen\"")).size(), 1);
}

// This fixture has no SetUp of its own, so each test loads the frame with its own arguments.
class ScreenViewRemote : public FrameFixture {};

TEST_F(ScreenViewRemote, ViewItemSixIsEnabledInRemoteModeToo) {
    // The frame is loaded with false and an address, the mode the test's name calls remote.
    frmMDI *frame = load(false, QStringLiteral("10.0.0.5"));
    // The menu bar is refreshed first, so the enabled check reads the state set for this mode.
    frame->RefreshMenuBar();
    EXPECT_TRUE(frame->mnuViewItem[6]->isEnabled());
    // Triggering item 6 shows the view in this mode too.
    frame->mnuViewItem[6]->trigger();
    EXPECT_TRUE(frame->MainScreen()->frameWidget()->isVisible());
}

// The provider file stays on the controller, and a view loaded again finds it rather than adding one.
TEST_F(ScreenView, AnUnloadByCodeUnloadsAndTheNextLoadFindsTheSameFile) {
    // A bound view has its timer running before the unload.
    frmScreen *s = shown();
    EXPECT_TRUE(s->timRefresh->isActive());
    // The provider's file count is taken before the unload, to show that the reload adds no file.
    const qint32 files = g_oIpr->Files()->Count();
    // An unload by code returns true, and the form can no longer be found by name.
    EXPECT_TRUE(Forms::Unload(s, vbFormCode));
    EXPECT_EQ(Forms::Find(QStringLiteral("frmScreen")), nullptr);
    // Posted deferred deletes are flushed, so the old view object is destroyed before the file is
    // checked and a new view is loaded.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The provider file outlives the view that added it.
    EXPECT_TRUE(g_oIpr->Files()->IsMember(QStringLiteral("MainScreen")));

    // MainScreen alone loads the new view. The file count is unchanged and the view's file is
    // named MainScreen.
    frmScreen *again = frame->MainScreen();
    EXPECT_EQ(g_oIpr->Files()->Count(), files);
    EXPECT_EQ(again->m_ScreenFile->Name(), QStringLiteral("MainScreen"));
    // A reloaded view starts unbound, with its timer stopped.
    EXPECT_FALSE(again->timRefresh->isActive());
}

// There are two ways to bind. The first passes a display ID of 0, which then takes 5 from the
// file. The second shows memory -1 while panels 2 to 4 describe memory 5.
TEST_F(ScreenView, SetOzarFileShowsOneImageAndDescribesAnother) {
    const struct {
        qint32 imageId, displayId;
        // Panel 1 shows the display ID in both cases, even when the picture comes from memory -1.
        QString panel1;
        QSize picture; // the picture of the image ID
    } cases[] = {
        {5, 0, QStringLiteral("ID : 5"), QSize(640, 480)},
        {-1, 5, QStringLiteral("ID : 5"), QSize(320, 240)},
    };
    for (const auto &c : cases) {
        // The second case rebinds the same view, so it also shows that a new binding replaces the
        // old one.
        frmScreen *s = shown(c.imageId, c.displayId);
        EXPECT_EQ(s->m_lImageID, c.imageId);
        EXPECT_EQ(s->m_lDisplayID, 5);
        EXPECT_EQ(s->panelText(1), c.panel1);
        EXPECT_TRUE(s->timRefresh->isActive());
        // Shown from the next tick on.
        s->timRefresh_Timer();
        // Only the full-size picture shows, because stretch is off.
        EXPECT_TRUE(s->picImage[0]->isVisible());
        EXPECT_FALSE(s->picImage[1]->isVisible());
        EXPECT_EQ(s->picImage[0]->size(), c.picture);
        // At full size the control is exactly as large as the picture.
        EXPECT_EQ(s->picImage[0]->picture().size(), c.picture);
        // The status bar describes the display ID, and the file goes back to the image ID.
        EXPECT_EQ(panels(s), (QStringList{c.panel1, "Color", "640 x 480", "921600 byte", "0, 0"}));
        // After the pass the file's ID is the image ID again, -1 in the second case, not the
        // display ID it was switched to.
        EXPECT_EQ(s->m_ScreenFile->ID(), c.imageId);
    }

    // After the loop the view holds image -1 and display 5.
    frmScreen *s = frame->MainScreen();
    s->m_lClickX = 7;
    s->m_lClickY = 9;
    // SetOzarFile(0, 0) releases the view: both pictures hide, the timer stops and the panels go
    // back to their idle texts.
    s->SetOzarFile(0, 0);
    EXPECT_FALSE(s->picImage[0]->isVisible());
    EXPECT_FALSE(s->picImage[1]->isVisible());
    EXPECT_FALSE(s->timRefresh->isActive());
    EXPECT_EQ(panels(s), (QStringList{"ID : ", "", "0 x 0", "0 byte", "0, 0"}));
    // The click point and the IDs keep their values.
    EXPECT_EQ(s->m_lImageID, -1);
    // Releasing keeps the display ID and the click point, so a later binding that passes 0 for the
    // display ID finds them as they were.
    EXPECT_EQ(s->m_lDisplayID, 5);
    EXPECT_EQ(QPoint(s->m_lClickX, s->m_lClickY), QPoint(7, 9));
}

// shown(0) gives a visible but unbound view. The journal is cleared so that only SetOzarFile's
// calls remain.
TEST_F(ScreenView, ADisplayIdOfZeroTakesTheFilesIdAsReadBack) {
    frmScreen *s = shown(0);
    world->clearJournal();
    // Binding image 5 with display 0 makes the view write the file's ID and read it back once, in
    // that order; the value read becomes the display ID.
    s->SetOzarFile(5, 0);
    EXPECT_EQ(journal(QStringLiteral("ipr/MainScreen")),
              (QStringList{"ipr/MainScreen.ID = 5", "ipr/MainScreen.ID()"}));
    EXPECT_EQ(s->m_lDisplayID, 5);
}

// --- One pass --------------------------------------------------------------------------------------------

TEST_F(ScreenView, APassCallsTheProviderInItsOrder) {
    // With image -1 and display 5, the pass fetches the value first, then switches the ID to 5 for
    // IsColor, ImageSize and Size, and finally switches back to -1.
    frmScreen *s = shown(-1, 5);
    world->clearJournal();
    s->timRefresh_Timer();
    EXPECT_EQ(journal(QStringLiteral("ipr/MainScreen")),
              (QStringList{"ipr/MainScreen.Value()", "ipr/MainScreen.ID = 5",
                           "ipr/MainScreen.Execute(\"IsColor\", Empty)",
                           "ipr/MainScreen.Execute(\"ImageSize\", Empty)", "ipr/MainScreen.Size()",
                           "ipr/MainScreen.ID = -1"}));
}

// Draws centre lines, then a grid, then nothing, on the full-size 640 x 480 picture, with a click
// mark throughout.
TEST_F(ScreenView, FullSizeDrawsCentreLinesGridAndClickMarkOnThePicture) {
    frmScreen *s = shown();
    // The click point is set directly; the next pass draws it and copies it to panel 5.
    s->m_lClickX = 100;
    s->m_lClickY = 50;
    // CenterLine is pressed before the tick, so the pass draws with the default 90-degree step.
    press(s, QStringLiteral("CenterLine"));
    s->timRefresh_Timer();
    const ScreenRender::ScreenOverlay &o = s->picImage[0]->overlay();
    ASSERT_GE(o.lines.size(), 2);
    // The two centre lines cross the whole picture through (320, 240), and the circle's radius is
    // the smaller half, min(320, 240) = 240.
    EXPECT_EQ(o.lines[0], QLineF(320, 0, 320, 480));
    EXPECT_EQ(o.lines[1], QLineF(0, 240, 640, 240));
    ASSERT_EQ(o.circles.size(), 1);
    EXPECT_EQ(o.circles[0], (ScreenRender::OverlayCircle{QPointF(320, 240), 240}));
    EXPECT_EQ(o.clickMark, QPoint(100, 50));
    EXPECT_EQ(s->panelText(5), QStringLiteral("100, 50"));

    // What a person sees: green lines one pixel wide, the red mark, the picture around them.
    const QImage seen = s->picImage[0]->grab().toImage();
    ASSERT_EQ(seen.size(), QSize(640, 480));
    // Pixel (320, 10) lies on the vertical centre line and (10, 240) on the horizontal one. Pixel
    // (321, 10) keeps the picture's colour, which shows the line is one pixel wide.
    EXPECT_EQ(seen.pixel(320, 10), qRgb(0, 255, 0));
    EXPECT_EQ(seen.pixel(10, 240), qRgb(0, 255, 0));
    EXPECT_EQ(seen.pixel(321, 10), qRgb(200, 100, 50));
    EXPECT_EQ(seen.pixel(100, 50), qRgb(255, 0, 0));

    // Grid replaces the centre lines. With step 50 it draws 13 vertical lines, 0 to 600 for the
    // 640 width, and 10 horizontal ones, 0 to 450 for the 480 height, and no circle.
    press(s, QStringLiteral("Grid"));
    s->timRefresh_Timer();
    const ScreenRender::ScreenOverlay &grid = s->picImage[0]->overlay();
    EXPECT_EQ(verticalLines(grid),
              (QList<qreal>{0, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600}));
    EXPECT_EQ(grid.lines.size(), 13 + 10); // and y = 0, 50, ..., 450
    EXPECT_TRUE(grid.circles.isEmpty());

    // NoLine clears every line but keeps the click mark.
    press(s, QStringLiteral("NoLine"));
    s->timRefresh_Timer();
    EXPECT_TRUE(s->picImage[0]->overlay().lines.isEmpty());
    EXPECT_EQ(s->picImage[0]->overlay().clickMark, QPoint(100, 50));
}

// The window is sized 316 x 320 so that, with the bars gone, the frame is 300 x 236: the
// surroundings take 16 pixels of width and 84 of height.
TEST_F(ScreenView, StretchedIntoA300PixelFrameFollowsTheWorkedExample) {
    frmScreen *s = shown();
    // A frame 300 pixels wide and 236 high once the bars are gone.
    resizeWindow(s, 300 + 16, 236 + 84);
    // Grid item 0 sets a step of 100, by the pop-up test's mapping.
    s->mnuGridItem_Click(0);
    press(s, QStringLiteral("Grid"));
    s->m_lClickX = 150;
    s->m_lClickY = 100;

    // The pass runs at once: the button shows its new picture without a tick.
    press(s, QStringLiteral("Stretch"));
    // Pressing Stretch swaps the button's picture key from Scroll to Stretch straight away.
    EXPECT_EQ(s->stretchPictureKey(), QStringLiteral("Stretch"));
    // With the bars hidden, the frame takes the whole 300 x 236.
    EXPECT_EQ(s->picFrame->size(), QSize(300, 236));
    EXPECT_FALSE(s->vsbImage->isVisible());
    EXPECT_FALSE(s->hsbImage->isVisible());
    EXPECT_TRUE(s->picImage[1]->isVisible());
    EXPECT_FALSE(s->picImage[0]->isVisible());
    // The width limits: 300 / (640 / 480) = 225, which fits within 236. The picture sits at the
    // frame's corner.
    EXPECT_EQ(s->picImage[1]->size(), QSize(300, 225));
    EXPECT_EQ(s->picImage[1]->pos(), QPoint(0, 0));
    // The image positions 0, 100, ..., 600 are scaled by 300 / 640 = 0.46875 and rounded: 100
    // gives 46.875, which rounds to 47; 500 gives 234.375, which rounds to 234; and 600 gives
    // 281.25, which rounds to 281.
    EXPECT_EQ(verticalLines(s->picImage[1]->overlay()), (QList<qreal>{0, 47, 94, 141, 188, 234, 281}));
    // Panel 5 shows the click in image pixels: 150 / 0.46875 = 320 and 100 / 0.46875 = 213.33,
    // which rounds to 213.
    EXPECT_EQ(s->panelText(5), QStringLiteral("320, 213"));
    // The mark stays where the screen was clicked.
    EXPECT_EQ(s->picImage[1]->overlay().clickMark, QPoint(150, 100));
    // The stretched picture is the full-size one, painted over the whole control.
    EXPECT_EQ(s->picImage[1]->picture().cacheKey(), s->picImage[0]->picture().cacheKey());
    // A pixel near the far corner of the 300 x 225 control shows the picture's colour.
    EXPECT_EQ(s->picImage[1]->grab().toImage().pixel(290, 220), qRgb(200, 100, 50));

    // The centre (320, 240) scaled by 0.46875 is (150, 112.5), and 112.5 rounds to the even 112;
    // the radius min(320, 240) * 0.46875 = 112.5 also becomes 112.
    press(s, QStringLiteral("CenterLine"));
    s->timRefresh_Timer();
    ASSERT_EQ(s->picImage[1]->overlay().circles.size(), 1);
    EXPECT_EQ(s->picImage[1]->overlay().circles[0], (ScreenRender::OverlayCircle{QPointF(150, 112), 112}));

    // Released: full size with its bars, and the other picture on the button at once.
    press(s, QStringLiteral("Stretch"));
    // Releasing Stretch puts the Scroll picture back on the button without a tick.
    EXPECT_EQ(s->stretchPictureKey(), QStringLiteral("Scroll"));
    EXPECT_TRUE(s->picImage[0]->isVisible());
    EXPECT_FALSE(s->picImage[1]->isVisible());
    EXPECT_TRUE(s->vsbImage->isVisible());
    // The bars return and take 17 pixels on each axis: 300 - 17 = 283 and 236 - 17 = 219.
    EXPECT_EQ(s->picFrame->size(), QSize(283, 219));
    // At full size a click on the screen is already in image pixels, so panel 5 shows 150, 100
    // again.
    EXPECT_EQ(s->panelText(5), QStringLiteral("150, 100"));
}

// CenterLine is pressed once; then two passes read the same grey picture, first stored bottom-up
// and then top-down.
TEST_F(ScreenView, BottomUpAndTopDownBytesShowTheSamePictureAndOverlay) {
    frmScreen *s = shown();
    press(s, QStringLiteral("CenterLine"));
    QList<QImage> pictures;
    QList<ScreenRender::ScreenOverlay> overlays;
    for (bool topDown : {false, true}) {
        // The memory answers with these very bytes until its pixels change.
        vexa().setImage(5, filled(64, 48, QImage::Format_Grayscale8, Qt::black));
        // The memory's bytes are replaced by the hand-built file after setImage, so the pass
        // decodes these bytes rather than the picture just set.
        vexa().memory(5).bmp = greyBmp(64, 48, topDown);
        s->timRefresh_Timer();
        pictures.append(s->picImage[0]->grab().toImage());
        overlays.append(s->picImage[0]->overlay());
    }
    ASSERT_EQ(pictures[0].size(), QSize(64, 48));
    // The two decoded pictures compare equal pixel for pixel, and the overlays line for line.
    EXPECT_EQ(pictures[0], pictures[1]);
    EXPECT_EQ(overlays[0].lines, overlays[1].lines);
    EXPECT_EQ(overlays[0].circles, overlays[1].circles);
    // The top row is the first one of the picture either way.
    EXPECT_EQ(qGray(pictures[0].pixel(5, 1)), 4);
    // Row 1 holds 4 and row 46 holds 184 in either storage order, so neither picture is upside
    // down.
    EXPECT_EQ(qGray(pictures[0].pixel(5, 46)), 4 * 46);
}

// A 2592 x 1944 picture in the 299 x 193 frame needs both bars. The maxima are 1944 - 193 = 1751
// and 2592 - 299 = 2293, with the page and single steps that ScrollRangeFor gives for these sizes.
TEST_F(ScreenView, AFullSizePictureScrollsToItsEnd) {
    vexa().setImage(5, filled(2592, 1944, QImage::Format_Grayscale8, Qt::gray));
    frmScreen *s = shown();
    s->timRefresh_Timer();
    // The frame keeps its design size in scroll mode; the asserts below depend on it.
    ASSERT_EQ(s->picFrame->size(), QSize(299, 193));
    EXPECT_TRUE(s->vsbImage->isEnabled());
    EXPECT_EQ(s->vsbImage->maximum(), 1944 - 193);
    EXPECT_EQ(s->vsbImage->pageStep(), 175);
    EXPECT_EQ(s->vsbImage->singleStep(), 18);
    EXPECT_EQ(s->hsbImage->maximum(), 2592 - 299);
    EXPECT_EQ(s->hsbImage->pageStep(), 229);
    EXPECT_EQ(s->hsbImage->singleStep(), 23);

    // Both bars go to their ends.
    s->vsbImage->setValue(s->vsbImage->maximum());
    s->hsbImage->setValue(s->hsbImage->maximum());
    // The picture's bottom right corner meets the frame's; both pictures move.
    EXPECT_EQ(s->picImage[0]->geometry().bottomRight(), QPoint(298, 192));
    // The stretched control is moved together with the full-size one, although it is hidden.
    EXPECT_EQ(s->picImage[1]->pos(), s->picImage[0]->pos());

    // A picture that fits: the bars go off and the picture back to the corner.
    vexa().setImage(5, filled(100, 80, QImage::Format_Grayscale8, Qt::gray));
    // A 100 x 80 picture fits the frame, so the pass disables both bars, sets their maxima to 0
    // and puts the picture back at the corner.
    s->timRefresh_Timer();
    EXPECT_FALSE(s->vsbImage->isEnabled());
    EXPECT_FALSE(s->hsbImage->isEnabled());
    EXPECT_EQ(s->vsbImage->maximum(), 0);
    EXPECT_EQ(s->hsbImage->maximum(), 0);
    EXPECT_EQ(s->picImage[0]->pos(), QPoint(0, 0));
}

// Every step of a pass runs on its own: a failing one leaves what it would have set, and the rest of
// the pass still runs. The file always goes back to the shown image.
TEST_F(ScreenView, AFailingStepIsSkippedAndThePassGoesOn) {
    // Each case names a failing step, a fault rule that makes it fail, the full-size picture size
    // expected after that pass, and the five panel texts. "old" marks a panel that the failing
    // step leaves untouched.
    const struct {
        const char *why;
        ozarsim::FaultRule fault;
        QSize picture;
        QStringList panels;
    } cases[] = {
        {"the fetch",
         {"Value", "MainScreen", 5, "no picture", false},
         QSize(0, 0),
         {"ID : 5", "Color", "640 x 480", "921600 byte", "7, 9"}},
        {"the switch to the display ID: the image ID's memory is described",
         {"ID=", "MainScreen", 5, "refused", false},
         QSize(320, 240),
         {"ID : 5", "Gray", "320 x 240", "76800 byte", "7, 9"}},
        {"IsColor",
         {"Execute", "IsColor", 5, "refused", false},
         QSize(320, 240),
         {"ID : 5", "old", "640 x 480", "921600 byte", "7, 9"}},
        {"ImageSize",
         {"Execute", "ImageSize", 5, "refused", false},
         QSize(320, 240),
         {"ID : 5", "Color", "old", "921600 byte", "7, 9"}},
        {"Size",
         {"Size", "MainScreen", 5, "refused", false},
         QSize(320, 240),
         {"ID : 5", "Color", "640 x 480", "old", "7, 9"}},
        {"both switches of the ID",
         {"ID=", "MainScreen", 5, "refused", true},
         QSize(320, 240),
         {"ID : 5", "Gray", "320 x 240", "76800 byte", "7, 9"}},
    };
    for (const auto &c : cases) {
        // The view is rebound to image -1 and display 5, so the picture comes from memory -1 (320
        // x 240) and the panels from memory 5.
        frmScreen *s = shown(-1, 5);
        press(s, QStringLiteral("CenterLine"));
        s->m_lClickX = 7;
        s->m_lClickY = 9;
        // A clean pass runs first; panels 2 to 5 are then overwritten with "old", so a skipped
        // step shows as a panel that kept it.
        s->timRefresh_Timer();
        for (int p = 2; p <= 5; ++p)
            s->panel(p)->setText(QStringLiteral("old"));
        // The fault covers only the next pass, and clearFaults removes it before the checks.
        world->injectFault(c.fault);
        s->timRefresh_Timer();
        world->clearFaults();

        // A failed fetch leaves the picture at 0 x 0. A failed switch to the display ID leaves the
        // panels describing memory -1: Gray, 320 x 240, 76800 byte.
        EXPECT_EQ(s->picImage[0]->size(), c.picture) << c.why;
        EXPECT_EQ(panels(s), c.panels) << c.why;
        // Whatever fails, the file's ID ends at the image ID.
        EXPECT_EQ(s->m_ScreenFile->ID(), s->m_lImageID) << c.why;
        // The overlay and the click mark are still drawn.
        EXPECT_EQ(s->picImage[0]->overlay().circles.size(), 1) << c.why;
        EXPECT_EQ(s->picImage[0]->overlay().clickMark, QPoint(7, 9)) << c.why;
        // And the next pass is whole again.
        s->timRefresh_Timer();
        // A clean pass after the fault restores every panel and the picture.
        EXPECT_EQ(panels(s), (QStringList{"ID : 5", "Color", "640 x 480", "921600 byte", "7, 9"})) << c.why;
        EXPECT_EQ(s->picImage[0]->size(), QSize(320, 240)) << c.why;
    }
}

// Bytes that are no picture, answers of the wrong form and empty memories: no failure leaves the pass,
// the picture shrinks or keeps its size, and the status bar still describes the memory.
TEST_F(ScreenView, BadBytesAndEmptyMemoriesGiveNoFailure) {
    // Each case spoils memory 5 after a good pass. A 25-byte array or the smallest height gives 0
    // x 0. A zero side is kept as read. A negative width, an empty header and a width too large
    // for a control keep the last 640 x 480.
    const struct {
        const char *why;
        std::function<void(ozarsim::ImageProvider &)> setup;
        QSize picture;
        bool hasPicture;
        QString panel2, panel3;
    } cases[] = {
        // No byte array: the picture keeps its last one, shrunk to nothing.
        {"an empty memory", [](ozarsim::ImageProvider &v) { v.setImage(5, QImage()); }, QSize(0, 0), true,
         "Gray", "0 x 0"},
        {"25 bytes", [](ozarsim::ImageProvider &v) { v.memory(5).bmp = lyingBmp(640, 480, 25); }, QSize(0, 0),
         false, "Color", "640 x 480"},
        {"a zero width", [](ozarsim::ImageProvider &v) { v.memory(5).bmp = lyingBmp(0, 480); }, QSize(0, 480),
         false, "Color", "640 x 480"},
        {"a zero height", [](ozarsim::ImageProvider &v) { v.memory(5).bmp = lyingBmp(640, 0); },
         QSize(640, 0), false, "Color", "640 x 480"},
        {"the smallest height",
         [](ozarsim::ImageProvider &v) {
             // The smallest qint32 height is the header whose absolute value ReadBmpSize refuses
             // as an overflow.
             v.memory(5).bmp = lyingBmp(640, std::numeric_limits<qint32>::min());
         },
         QSize(0, 0), false, "Color", "640 x 480"},
        {"a negative width: the size is refused and kept",
         [](ozarsim::ImageProvider &v) { v.memory(5).bmp = lyingBmp(-640, 480); }, QSize(640, 480), false,
         "Color", "640 x 480"},
        {"a header with no pixels behind it",
         [](ozarsim::ImageProvider &v) { v.memory(5).bmp = lyingBmp(640, 480); }, QSize(640, 480), false,
         "Color", "640 x 480"},
        {"a width no control can take",
         [](ozarsim::ImageProvider &v) { v.memory(5).bmp = lyingBmp(std::numeric_limits<qint32>::max(), 1); },
         QSize(640, 480), false, "Color", "640 x 480"},
        // Last, as canned answers stay.
        {"answers of another form",
         [](ozarsim::ImageProvider &v) {
             // IsColor answers with a string and ImageSize with a single number. Panels 2 and 3
             // therefore keep "old" while the picture stays intact.
             v.setCannedResult(QStringLiteral("IsColor"), Variant(QStringLiteral("maybe")));
             v.setCannedResult(QStringLiteral("ImageSize"), Variant(qint32(640)));
         },
         QSize(640, 480), true, "old", "old"},
    };
    for (const auto &c : cases) {
        // Each case starts from a good colour memory, because the previous case's setup changed
        // it.
        vexa().setImage(5, filled(640, 480, QImage::Format_RGB888, QColor(200, 100, 50)));
        // Each case runs at full size and stretched, with each of the two overlays, giving four
        // runs per case.
        for (bool stretch : {false, true}) {
            for (const char *overlay : {"CenterLine", "Grid"}) {
                const QString why = QStringLiteral("%1, %2, %3")
                                        .arg(QString::fromLatin1(c.why), stretch ? "stretched" : "full size",
                                             QString::fromLatin1(overlay));
                // shown reuses the same view, so Stretch may still be on from the previous run; it
                // is pressed off here first.
                frmScreen *s = shown();
                press(s, QString::fromLatin1(overlay));
                // Button 5 is Stretch.
                if (s->button(5)->isChecked())
                    press(s, QStringLiteral("Stretch"));
                s->timRefresh_Timer(); // a good picture first
                // Panels 2 and 3 are set to "old", so a panel the pass cannot fill keeps that
                // text.
                for (int p = 2; p <= 3; ++p)
                    s->panel(p)->setText(QStringLiteral("old"));
                c.setup(vexa());
                // Stretch is pressed after the setup; the press runs a pass at once, and the tick
                // then runs another.
                if (stretch)
                    press(s, QStringLiteral("Stretch"));
                s->timRefresh_Timer();

                // The size, and whether a picture exists, are read from the full-size control in
                // every run, stretched or not.
                EXPECT_EQ(s->picImage[0]->size(), c.picture) << why.toStdString();
                EXPECT_EQ(!s->picImage[0]->picture().isNull(), c.hasPicture) << why.toStdString();
                EXPECT_EQ(s->panelText(2), c.panel2) << why.toStdString();
                EXPECT_EQ(s->panelText(3), c.panel3) << why.toStdString();
                // The file ends on image 5 in every run.
                EXPECT_EQ(s->m_ScreenFile->ID(), 5) << why.toStdString();
                // The stretched picture fits the frame whatever the header says.
                if (stretch) {
                    EXPECT_LE(s->picImage[1]->width(), s->picFrame->width()) << why.toStdString();
                    EXPECT_LE(s->picImage[1]->height(), s->picFrame->height()) << why.toStdString();
                }
                s->picImage[0]->grab(); // and painting it fails nothing either
                s->picImage[1]->grab();
            }
        }
    }
}

// --- Clicks, pop-ups, closing ----------------------------------------------------------------------------

TEST_F(ScreenView, LeftAndMiddleClicksStoreThePointAndTheRightOneDoesNot) {
    // The cases run in order on one view, so the right click must leave the middle click's (2, 3)
    // in place.
    frmScreen *s = shown();
    const struct {
        Qt::MouseButton button;
        QPointF at;
        QPoint stored;
    } cases[] = {
        {Qt::LeftButton, QPointF(10.5, 11.9), QPoint(10, 11)}, // the pixel that contains the point
        {Qt::MiddleButton, QPointF(2.5, 3.5), QPoint(2, 3)},
        {Qt::RightButton, QPointF(40, 40), QPoint(2, 3)},
    };
    for (const auto &c : cases) {
        // The handler is called directly for picture 0, with no widget event.
        s->picImage_MouseDown(0, c.button, c.at, QPoint());
        EXPECT_EQ(QPoint(s->m_lClickX, s->m_lClickY), c.stored) << c.button;
    }

    // A real click on the shown picture; the mark and panel 5 follow on the next tick.
    s->timRefresh_Timer();
    // A real click at (33, 44) stores the point at once, while panel 5 still shows the earlier 2,
    // 3.
    QTest::mouseClick(s->picImage[0], Qt::LeftButton, {}, QPoint(33, 44));
    EXPECT_EQ(QPoint(s->m_lClickX, s->m_lClickY), QPoint(33, 44));
    EXPECT_EQ(s->panelText(5), QStringLiteral("2, 3"));
    s->timRefresh_Timer();
    EXPECT_EQ(s->panelText(5), QStringLiteral("33, 44"));
    // After the tick, the red mark sits on the clicked pixel.
    EXPECT_EQ(s->picImage[0]->grab().toImage().pixel(33, 44), qRgb(255, 0, 0));
}

// Each case presses one overlay button and counts the two signals that a right click can emit.
TEST_F(ScreenView, ARightClickOpensThePopUpOfThePressedOverlay) {
    const struct {
        const char *pressed;
        int rotation, grid;
    } cases[] = {{"NoLine", 0, 0}, {"CenterLine", 1, 0}, {"Grid", 0, 1}};
    for (const auto &c : cases) {
        frmScreen *s = shown();
        press(s, QString::fromLatin1(c.pressed));
        // The spies are made after the press, so only the click's emissions are counted.
        QSignalSpy rotation(s, &frmScreen::rotationMenuRequested);
        QSignalSpy grid(s, &frmScreen::gridMenuRequested);
        // A pass runs first, so picture 0 is shown and can take the click.
        s->timRefresh_Timer();
        QTest::mouseClick(s->picImage[0], Qt::RightButton, {}, QPoint(20, 30));
        EXPECT_EQ(rotation.size(), c.rotation) << c.pressed;
        EXPECT_EQ(grid.size(), c.grid) << c.pressed;
        // The frame opens its pop-up at the pointer.
        EXPECT_EQ(frame->mnuRot->isVisible(), c.rotation == 1) << c.pressed;
        EXPECT_EQ(frame->mnuGrid->isVisible(), c.grid == 1) << c.pressed;
        if (c.rotation) {
            // The rotation signal carries the click's point mapped to global coordinates.
            EXPECT_EQ(rotation.first().first().toPoint(), s->picImage[0]->mapToGlobal(QPoint(20, 30)));
        }
        // Both pop-ups are hidden, so the next case starts with none shown.
        frame->mnuRot->hide();
        frame->mnuGrid->hide();
    }
}

TEST_F(ScreenView, PopUpItemsSetTheStepFromTheNextTickAndKeepOneCheckMark) {
    frmScreen *s = shown();
    press(s, QStringLiteral("CenterLine"));
    s->timRefresh_Timer();
    // The line count at the default 90-degree step, compared after the step changes below.
    const qsizetype at90 = s->picImage[0]->overlay().lines.size();

    // Indexes 0 to 3 give rotation 90, 45, 30, 10 and grid 100, 50, 25, 10. Index 2 comes twice,
    // to choose an item that is already marked.
    const struct {
        int index;
        qint16 rotation, grid;
    } cases[] = {{3, 10, 10}, {2, 30, 25}, {2, 30, 25}, {1, 45, 50}, {0, 90, 100}};
    for (const auto &c : cases) {
        frame->mnuRotItem[c.index]->trigger();
        frame->mnuGridItem[c.index]->trigger();
        // The steps change as soon as an item is triggered.
        EXPECT_EQ(s->m_iRotStep, c.rotation);
        EXPECT_EQ(s->m_iGridStep, c.grid);
        QList<bool> one(4, false);
        one[c.index] = true;
        EXPECT_EQ(checks(frame->mnuRotItem), one) << c.index; // choosing the marked item keeps its mark
        EXPECT_EQ(checks(frame->mnuGridItem), one) << c.index;
    }

    frame->mnuRotItem[3]->trigger();
    // A new step draws nothing until the next tick, so the overlay still has its 90-degree lines.
    EXPECT_EQ(s->picImage[0]->overlay().lines.size(), at90); // nothing redrawn at once
    s->timRefresh_Timer();
    // 0, 10, ..., 360 degrees, two lines each, after the two centre lines.
    EXPECT_EQ(s->picImage[0]->overlay().lines.size(), 2 + 37 * 2);
}

TEST_F(ScreenView, ClosingHidesAndShowingAgainKeepsTheState) {
    frmScreen *s = shown();
    press(s, QStringLiteral("Grid"));
    // Grid item 2 sets a step of 25.
    s->mnuGridItem_Click(2);
    // The left click is stored through the handler at (7, 9).
    s->picImage_MouseDown(0, Qt::LeftButton, QPointF(7, 9), QPoint());

    // Closing the sub-window hides the view, but Forms::Find still returns it.
    s->frameWidget()->close();
    EXPECT_FALSE(s->frameWidget()->isVisible());
    EXPECT_EQ(Forms::Find(QStringLiteral("frmScreen")), s);
    // A live view goes on refreshing while hidden.
    EXPECT_TRUE(s->timRefresh->isActive());
    // A pass on the hidden view still fills the panels.
    s->timRefresh_Timer();
    EXPECT_EQ(s->panelText(3), QStringLiteral("640 x 480"));

    // Showing again returns the same view with its pressed button, grid step, click point and
    // image ID.
    frame->ShowMainScreen();
    EXPECT_EQ(frame->MainScreen(), s);
    EXPECT_TRUE(s->frameWidget()->isVisible());
    EXPECT_TRUE(s->button(QStringLiteral("Grid"))->isChecked());
    EXPECT_EQ(s->m_iGridStep, 25);
    EXPECT_EQ(QPoint(s->m_lClickX, s->m_lClickY), QPoint(7, 9));
    EXPECT_EQ(s->m_lImageID, 5);
}

// With bars, the frame's height is height - 84 - 17, never below 0: 100 gives 0, 101 gives 0 and
// 102 gives 1. Without bars it is height - 84: 84 gives 0, 85 gives 1 and 40 gives 0.
TEST_F(ScreenView, ASmallWindowGivesAnEmptyFrameAndNoFailure) {
    const struct {
        bool stretch;
        int height;
        int frameHeight;
    } cases[] = {
        {false, 100, 0},                // below 1515 twips
        {false, 101, 0},                // exactly 1515 twips
        {false, 102, 1}, {true, 84, 0}, // no bars: only 1260 twips are fixed
        {true, 85, 1},   {true, 40, 0},
    };
    for (const auto &c : cases) {
        frmScreen *s = shown();
        // The Stretch state is set for each case, since shown reuses the view.
        if (s->button(5)->isChecked() != c.stretch)
            press(s, QStringLiteral("Stretch"));
        press(s, QStringLiteral("CenterLine"));
        // The width stays at the design's 332; only the height varies.
        resizeWindow(s, 332, c.height);
        EXPECT_EQ(s->picFrame->height(), c.frameHeight) << c.height;
        // The vertical bar's height does not go below 0 when the window is too short.
        EXPECT_GE(s->vsbImage->height(), 0);
        s->timRefresh_Timer();
        // The pass still describes the memory at any frame size.
        EXPECT_EQ(s->panelText(3), QStringLiteral("640 x 480")) << c.height;
        if (c.stretch) {
            // The stretched picture's height matches the frame's, even at 0 or 1 pixel.
            EXPECT_EQ(s->picImage[1]->height(), c.frameHeight) << c.height;
        }
    }
}

TEST_F(ScreenView, StatusTextsReadWholeAtTheDesignSize) {
    // The click of 300, 200 and the 640 x 480 colour display give panel 5 and panel 4 the lengths
    // checked below.
    frmScreen *s = shown(-1, 5);
    s->m_lClickX = 300;
    s->m_lClickY = 200;
    s->timRefresh_Timer();
    for (int p = 1; p <= 5; ++p) {
        QLabel *label = s->panel(p);
        // Each label is wide enough for its text in its own font, ends inside the status bar, and
        // is tall enough for one line.
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text())) << p;
        EXPECT_LE(label->geometry().right(), s->stbInfo->width()) << p;
        EXPECT_GE(label->contentsRect().height(), label->fontMetrics().height()) << p;
    }
    // The status bar's bottom row is the view's last row.
    EXPECT_EQ(s->stbInfo->geometry().bottom(), s->height() - 1);
}

// --- The frame's routing ------------------------------------------------------------------------------

TEST_F(ScreenView, SetMainScreenTicksTheTargetsWindowAloneAndBindsTheView) {
    // Windows for 5 and 7 are opened before any routing; memory 7 then gets a small grey picture.
    frmImage *five = openImage(5);
    frmImage *seven = openImage(7);
    ASSERT_TRUE(five && seven);
    vexa().setImage(7, filled(64, 48, QImage::Format_Grayscale8, Qt::gray));

    // The cases run in order on one frame. Each gives the window ticks, the bound IDs and whether
    // the timer runs.
    const struct {
        qint32 imageId, displayId;
        bool fiveTicked, sevenTicked;
        qint32 boundImage, boundDisplay;
        bool live;
    } cases[] = {
        {5, 0, true, false, 5, 5, true},
        {-1, 7, false, true, -1, 7, true},  // a window's result drawing, labelled with its ID
        {0, 0, false, false, -1, 7, false}, // released: every tick cleared, the IDs kept
        {7, 0, false, true, 7, 7, true},
        {-1, 9, false, false, -1, 9, true}, // no window of 9 is open
    };
    for (const auto &c : cases) {
        // The window ticked is the one whose ID equals the bound display ID: 5, then 7 twice, and
        // none for 9. Releasing clears both ticks.
        frame->SetMainScreen(c.imageId, c.displayId);
        EXPECT_EQ(five->chkToMain->isChecked(), c.fiveTicked) << c.imageId << "," << c.displayId;
        EXPECT_EQ(seven->chkToMain->isChecked(), c.sevenTicked) << c.imageId << "," << c.displayId;
        frmScreen *s = frame->MainScreen();
        EXPECT_EQ(s->m_lImageID, c.boundImage);
        EXPECT_EQ(s->m_lDisplayID, c.boundDisplay);
        EXPECT_EQ(s->timRefresh->isActive(), c.live);
        // The view is visible after every call, the release included.
        EXPECT_TRUE(s->frameWidget()->isVisible());
        // Panel 1 is checked only while the view is live; once released, its idle text shows
        // instead.
        if (c.live) {
            EXPECT_EQ(s->panelText(1), QStringLiteral("ID : %1").arg(c.boundDisplay));
        }
    }
}

TEST_F(ScreenView, ReleasingLoadsNoView) {
    // Releasing before any view exists loads none.
    frame->SetMainScreen(0, 0);
    EXPECT_EQ(Forms::Find(QStringLiteral("frmScreen")), nullptr);
    // No provider file is added either.
    EXPECT_TRUE(journal(QStringLiteral("ipr.AddFile(\"MainScreen\"")).isEmpty());
}

TEST_F(ScreenView, RaiseMainScreenBringsItUpWithoutShowingIt) {
    // shown(0) gives an unbound view that is then closed.
    frmScreen *s = shown(0);
    s->frameWidget()->close();
    // RaiseMainScreen leaves the closed view hidden.
    frame->RaiseMainScreen();
    EXPECT_FALSE(s->frameWidget()->isVisible());
}
