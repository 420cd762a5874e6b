// The selection on an image window's picture, driven by real mouse, key and drop events: the rubber
// band and its auto-scroll, the arrow keys and their limits, the scroll bars, dropped files, and fitting
// a rectangle to the object inside it against the simulated provider's pixels, journal and faults.
#include "imagewin/PictureBox.h"
#include "imagewin/frmImage.h"
#include "tests/imagewin/ImageWindowFixture.h"
#include "tests/support/RecordedLines.h"

#include <QApplication>
#include <QDropEvent>
#include <QFrame>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>

namespace {

using namespace imagewin_test;

constexpr qint32 kId = 20;

// A typed array of 32-bit integers.
Variant longArray(const QList<qint32> &values) {
    QList<Variant> v;
    for (qint32 x : values)
        v.append(Variant(x));
    return Variant(VariantArray::fromList(VT_I4, v));
}

// A grey picture with one rectangle of another level on a plain background.
QImage pictureWithObject(const QRect &object, uchar background, uchar level) {
    QImage image(320, 240, QImage::Format_Grayscale8);
    image.fill(background);
    for (int y = object.top(); y <= object.bottom(); ++y)
        memset(image.scanLine(y) + object.left(), level, size_t(object.width()));
    return image;
}

// A BMP file whose pixel data starts at `offset` with `first`, as the thresholded picture comes back.
QByteArray thresholdedBytes(quint32 offset, uchar first, qsizetype size = 2000) {
    QByteArray bytes(size, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    for (int i = 0; i < 4; ++i)
        bytes[10 + i] = char((offset >> (8 * i)) & 0xFF);
    if (offset < quint32(size))
        bytes[qsizetype(offset)] = char(first);
    return bytes;
}

class Selection : public ImageWindow {
protected:
    // The window of image 20 on a command; its timer is stopped, so only the events a test sends move
    // the selection.
    frmImage *openOn(qint32 code) { return openOnCommand(kId, code); }
    // The commands executed on the window's file since the mark, with their parameters.
    QList<std::pair<QString, Variant>> executed() const {
        QList<std::pair<QString, Variant>> out;
        for (const ozarsim::JournalEntry &e : world->journal()) {
            if (e.object == QStringLiteral("ipr/img_%1").arg(kId) && e.member == QLatin1String("Execute"))
                out.append({e.args.value(0).rawString(), e.args.value(1)});
        }
        return out;
    }
    QStringList commandNames() const {
        QStringList out;
        for (const auto &[name, parameter] : executed())
            out.append(name);
        return out;
    }
    static void setSelection(frmImage *w, qint32 shape, const QList<qint32> &corners) {
        w->m_lSelShape = shape;
        w->m_lSelStartX = corners[0];
        w->m_lSelStartY = corners[1];
        w->m_lSelEndX = corners[2];
        w->m_lSelEndY = corners[3];
    }
    QRect regionOf() { return world->localVexa().memory(kId).roi; }
    // A mouse move with the buttons held, as the window system sends it.
    static void moveWith(QWidget *target, Qt::MouseButtons buttons, QPointF pos) {
        QMouseEvent e(QEvent::MouseMove, pos, target->mapToGlobal(pos), Qt::NoButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
    // A drag that enters the target and is dropped there; false when the target refused the drag,
    // and the drop then goes nowhere.
    static bool drop(QWidget *target, QMimeData *data) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent e(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
        return enter.isAccepted();
    }
    // The picture's place in its frame's client area.
    static QPoint offset(frmImage *w) { return w->picImage->pos() - w->picFrame->contentsRect().topLeft(); }
};

// --- Mouse -------------------------------------------------------------------------------------------------

// A drag from (200, 150) to (100, 50) on SetROI: the click focuses the picture, the drag only stores
// numbers, and the release writes the normalised rectangle into the parameters.
TEST_F(Selection, ADragWritesTheParametersOnlyWhenReleased) {
    frmImage *w = openOn(100);
    ASSERT_NE(w, nullptr);
    w->cmdExec->setFocus();
    QTest::mousePress(w->picImage, Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_EQ(QApplication::focusWidget(), w->picImage) << "a click gives the picture the focus";
    EXPECT_EQ(selection(w), (QList<qint32>{200, 150, 200, 150}));
    moveWith(w->picImage, Qt::LeftButton, QPointF(100.9, 50.5));
    EXPECT_EQ(selection(w), (QList<qint32>{200, 150, 100, 50})) << "the pixel that contains the pointer";
    EXPECT_TRUE(world->journal().isEmpty()) << "pressing and moving call nothing";
    QTest::mouseRelease(w->picImage, Qt::LeftButton, {}, QPoint(100, 50));
    EXPECT_EQ(selection(w), (QList<qint32>{100, 50, 200, 150}));
    EXPECT_EQ(values(w, {0, 1, 2, 3}), (QList<qint32>{100, 50, 101, 101}));
    EXPECT_EQ(commandNames(), QStringList{QStringLiteral("GetROI")});
    EXPECT_TRUE(newLog().isEmpty());

    // A click without moving: both corners on the point, width and height 1.
    QTest::mouseClick(w->picImage, Qt::LeftButton, {}, QPoint(30, 40));
    EXPECT_EQ(selection(w), (QList<qint32>{30, 40, 30, 40}));
    EXPECT_EQ(values(w, {0, 1, 2, 3}), (QList<qint32>{30, 40, 1, 1}));

    // A double click is no further press.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(60, 70), w->picImage->mapToGlobal(QPointF(60, 70)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->picImage, &dbl);
    EXPECT_EQ(selection(w), (QList<qint32>{30, 40, 30, 40}));
}

TEST_F(Selection, OtherButtonsAndMixedButtonsDoNothing) {
    frmImage *w = openOn(100);
    ASSERT_NE(w, nullptr);
    setSelection(w, 2, {10, 20, 30, 40});
    for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mousePress(w->picImage, b, {}, QPoint(200, 150));
        moveWith(w->picImage, b, QPointF(250, 170));
        QTest::mouseRelease(w->picImage, b, {}, QPoint(250, 170));
    }
    moveWith(w->picImage, Qt::LeftButton | Qt::RightButton, QPointF(250, 170));
    EXPECT_EQ(selection(w), (QList<qint32>{10, 20, 30, 40}));
    EXPECT_TRUE(world->journal().isEmpty());
}

// The view is 320 x 240 from the first visible column and row, whatever the frame's size; beyond it the
// end corner stays on the edge and the speed is the distance / 20 times the bar's small change.
TEST_F(Selection, DraggingBeyondTheViewSetsTheAutoScrollUntilRelease) {
    frmImage *w = openOn(100);
    ASSERT_NE(w, nullptr);
    w->outerWindow()->resize(w->outerWindow()->width() + 300, w->outerWindow()->height() + 200);
    ASSERT_GT(w->picFrame->width(), 500) << "a frame wider than the view";
    w->hsbImage->setRange(0, 320);
    w->hsbImage->setSingleStep(3);
    w->vsbImage->setRange(0, 240);
    w->vsbImage->setSingleStep(2);
    w->hsbImage->setValue(50);
    w->vsbImage->setValue(30);
    ASSERT_EQ(offset(w), QPoint(-50, -30));

    QTest::mousePress(w->picImage, Qt::LeftButton, {}, QPoint(100, 100));
    const struct {
        QPointF at;
        QList<qint32> ends;   // end x, end y
        QList<qint32> speeds; // x, y
    } moves[] = {
        {{410, 100}, {370, 100}, {6, 0}}, // 40 beyond the right edge, small change 3
        {{400, 300}, {370, 270}, {4, 3}}, // 30 beyond: 4.5 goes to 4; below, 30 / 20 * 2 = 3
        {{200, 310}, {200, 270}, {0, 4}}, // 40 below the bottom edge
        {{10, 0}, {50, 30}, {-6, -3}},    // before the first visible column and row
        {{150, 100}, {150, 100}, {0, 0}}, // back inside: no scrolling
        {{420, 40}, {370, 40}, {8, 0}},   // 50 beyond: 7.5 goes to 8
    };
    for (const auto &m : moves) {
        moveWith(w->picImage, Qt::LeftButton, m.at);
        EXPECT_EQ((QList<qint32>{w->m_lSelEndX, w->m_lSelEndY}), m.ends) << m.at.x() << "," << m.at.y();
        EXPECT_EQ((QList<qint32>{w->m_lScrollSpeedX, w->m_lScrollSpeedY}), m.speeds)
            << m.at.x() << "," << m.at.y();
    }
    EXPECT_EQ((QList<qint32>{w->m_lSelStartX, w->m_lSelStartY}), (QList<qint32>{100, 100}));
    QTest::mouseRelease(w->picImage, Qt::LeftButton, {}, QPoint(420, 40));
    EXPECT_EQ(w->m_lScrollSpeedX, 0);
    EXPECT_EQ(w->m_lScrollSpeedY, 0);
}

// A failure of the provider while the parameters are written stays inside the handler, unreported.
TEST_F(Selection, AFailingWriteOfTheParametersIsNotReported) {
    frmImage *w = openOn(100);
    ASSERT_NE(w, nullptr);
    world->injectFault(
        {QStringLiteral("Execute"), QStringLiteral("GetROI"), 5, QStringLiteral("gone"), true});
    QTest::mouseClick(w->picImage, Qt::LeftButton, {}, QPoint(30, 40));
    QTest::keyClick(w->picImage, Qt::Key_Right);
    QTest::keyClick(w->picImage, Qt::Key_Return, Qt::ShiftModifier);
    world->clearFaults();
    EXPECT_EQ(selection(w), (QList<qint32>{35, 40, 35, 40})) << "the key still moved the rectangle";
    EXPECT_TRUE(newLog().isEmpty());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// --- Keys --------------------------------------------------------------------------------------------------

// Every arrow key writes the parameters, a refused one too; the picture's size is picImage's.
TEST_F(Selection, ArrowKeysMoveTheRectangleAndAlwaysWriteTheParameters) {
    frmImage *w = openOn(100);
    ASSERT_NE(w, nullptr);
    w->picImage->resize(100, 80);
    const struct {
        QList<qint32> from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QList<qint32> to;
    } cases[] = {
        {{10, 10, 20, 76}, Qt::Key_Down, Qt::NoModifier, {10, 10, 20, 76}}, // the end 3 above the bottom
        {{10, 10, 20, 76}, Qt::Key_Down, Qt::ControlModifier, {10, 11, 20, 77}},
        {{10, 10, 94, 20}, Qt::Key_Right, Qt::ShiftModifier, {10, 10, 99, 20}},
        {{10, 10, 95, 20}, Qt::Key_Right, Qt::ShiftModifier, {10, 10, 95, 20}}, // would reach the width
        {{10, 10, 20, 20}, Qt::Key_Up, Qt::AltModifier, {10, 5, 20, 15}},       // Alt is ignored
        {{10, 10, 20, 20}, Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier, {10, 10, 19, 20}},
    };
    for (const auto &c : cases) {
        setSelection(w, 2, c.from);
        setValues(w, {0, 1, 2, 3}, {0, 0, 0, 0});
        world->clearJournal();
        QTest::keyClick(w->picImage, c.key, c.modifiers);
        EXPECT_EQ(selection(w), c.to) << c.key;
        EXPECT_EQ(values(w, {0, 1, 2, 3}),
                  (QList<qint32>{c.to[0], c.to[1], c.to[2] - c.to[0] + 1, c.to[3] - c.to[1] + 1}))
            << c.key;
        EXPECT_EQ(commandNames(), QStringList{QStringLiteral("GetROI")});
    }
}

// A point keeps its end on its start after every key; Enter without Shift and other keys write nothing.
TEST_F(Selection, APointsEndFollowsItsStartAfterEveryKey) {
    frmImage *w = openOn(104); // GetColor: a point at items 0 and 1
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->m_lSelShape, 0);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QList<qint32> to;
        bool writes;
    } cases[] = {
        {Qt::Key_Right, Qt::ShiftModifier, {30, 40, 30, 40}, true}, // nothing moves
        {Qt::Key_Right, Qt::NoModifier, {35, 40, 35, 40}, true},
        {Qt::Key_Return, Qt::NoModifier, {30, 40, 30, 40}, false},
        {Qt::Key_A, Qt::NoModifier, {30, 40, 30, 40}, false},
        {Qt::Key_Return, Qt::ShiftModifier, {30, 40, 30, 40}, true}, // no fit for a point
        {Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier, {30, 40, 30, 40}, true},
    };
    for (const auto &c : cases) {
        setSelection(w, 0, {30, 40, 50, 60}); // as a drag leaves it
        setValues(w, {0, 1}, {0, 0});
        world->clearJournal();
        QTest::keyClick(w->picImage, c.key, c.modifiers);
        EXPECT_EQ(selection(w), c.to) << c.key;
        EXPECT_EQ(values(w, {0, 1}), c.writes ? c.to.mid(0, 2) : (QList<qint32>{0, 0})) << c.key;
        EXPECT_EQ(commandNames(), c.writes ? QStringList{QStringLiteral("GetROI")} : QStringList()) << c.key;
    }
}

// Shift+Enter, from the main keyboard or the keypad, fits a rectangle and then writes it.
TEST_F(Selection, ShiftEnterFitsTheRectangleThenWritesIt) {
    frmImage *w = openOn(100);
    ASSERT_NE(w, nullptr);
    world->localVexa().setImage(kId, pictureWithObject(QRect(105, 57, 20, 30), 20, 200));
    for (const auto &[key, modifiers] : {std::pair{Qt::Key_Return, Qt::KeyboardModifiers(Qt::ShiftModifier)},
                                         std::pair{Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier}}) {
        setSelection(w, 2, {100, 50, 199, 149});
        world->clearJournal();
        QTest::keyClick(w->picImage, key, modifiers);
        EXPECT_EQ(selection(w), (QList<qint32>{105, 57, 124, 86}));
        EXPECT_EQ(values(w, {0, 1, 2, 3}), (QList<qint32>{105, 57, 20, 30}));
        EXPECT_EQ(
            commandNames(),
            (QStringList{QStringLiteral("GetROI"), QStringLiteral("SetROI"), QStringLiteral("CalcHistEx"),
                         QStringLiteral("AutoThreshDiscrim"), QStringLiteral("ThresholdEx"),
                         QStringLiteral("Trim"), QStringLiteral("ResetROI"), QStringLiteral("GetROI")}));
    }
}

// --- Scroll bars -------------------------------------------------------------------------------------------

TEST_F(Selection, TheScrollBarsMoveThePicture) {
    frmImage *w = openOn(100);
    ASSERT_NE(w, nullptr);
    w->hsbImage->setRange(0, 320);
    w->vsbImage->setRange(0, 240);
    ASSERT_EQ(offset(w), QPoint(0, 0)) << "the picture starts at the client area's corner";
    w->hsbImage->setValue(70);
    EXPECT_EQ(offset(w), QPoint(-70, 0));
    w->vsbImage->setValue(33);
    EXPECT_EQ(offset(w), QPoint(-70, -33));
    w->hsbImage->setValue(0);
    EXPECT_EQ(offset(w), QPoint(0, -33));
}

// --- Drops -------------------------------------------------------------------------------------------------

// The first local file of a drop on the picture or its frame is loaded; text and remote addresses do
// nothing; a file the provider refuses gives one error line.
TEST_F(Selection, DroppedFilesLoadTheFirstLocalOne) {
    frmImage *w = openOn(100);
    ASSERT_NE(w, nullptr);
    const QString first = file(QStringLiteral("first.bmp"));
    const QString second = file(QStringLiteral("second.bmp"));
    const QString text = file(QStringLiteral("notes.txt"));
    ASSERT_TRUE(pictureWithObject(QRect(10, 10, 5, 5), 0, 255).save(first, "BMP"));
    QImage red(8, 8, QImage::Format_RGB888);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(second, "BMP"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    const QString put = QStringLiteral("File(\"img_20\").put_Value(8209,??"
                                       "?)");
    const struct {
        QWidget *target;
        std::function<void(QMimeData &)> fill;
        QStringList log;
        QString loaded; // the file whose bytes went to the provider, or none
    } cases[] = {
        {w->picImage,
         [&](QMimeData &m) {
             m.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
         },
         {put, QStringLiteral("Succeeded.")},
         first},
        {w->picFrame,
         [&](QMimeData &m) {
             m.setUrls({QUrl(QStringLiteral("https://example.org/a.bmp")), QUrl::fromLocalFile(second)});
         },
         {put, QStringLiteral("Succeeded.")},
         second},
        {w->picImage, [&](QMimeData &m) { m.setText(first); }, {}, QString()},
        {w->picFrame,
         [&](QMimeData &m) { m.setUrls({QUrl(QStringLiteral("https://example.org/a.bmp"))}); },
         {},
         QString()},
        {w->picImage,
         [&](QMimeData &m) { m.setUrls({QUrl::fromLocalFile(text)}); },
         {put, QStringLiteral("Failed. (0x80004005: ipr/img_20: Value: the bytes are no BMP image)")},
         text},
    };
    for (const auto &c : cases) {
        mark();
        QMimeData data;
        c.fill(data);
        // Data the picture refuses to take never reaches the handler; given to it all the same, it
        // does nothing.
        if (!drop(c.target, &data))
            w->picImage_OLEDragDrop(&data);
        QStringList puts;
        QByteArray bytes;
        for (const ozarsim::JournalEntry &e : world->journal()) {
            if (e.member == QLatin1String("Value") && e.put) {
                puts.append(e.object);
                bytes = e.args.value(0).array().bytes();
            }
        }
        ASSERT_EQ(newLog().size(), c.log.size()) << newLog().join(QLatin1Char('|')).toStdString();
        for (qsizetype i = 0; i < c.log.size(); ++i) {
            if (c.log[i].startsWith(QLatin1String("Failed."))) {
                EXPECT_TRUE(newLog()[i].startsWith(QLatin1String("Failed. (0x")))
                    << newLog()[i].toStdString();
            } else {
                EXPECT_EQ(newLog()[i], c.log[i]);
            }
        }
        if (c.loaded.isEmpty()) {
            EXPECT_TRUE(puts.isEmpty());
        } else {
            QFile f(c.loaded);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(puts, QStringList{QStringLiteral("ipr/img_20")});
            EXPECT_EQ(bytes, f.readAll()) << "the file's bytes go unchanged";
        }
    }
    EXPECT_EQ(world->localVexa().memory(kId).image.size(), QSize(8, 8)) << "the last loaded picture";
}

TEST_F(Selection, ThePictureAndItsFrameTakeFileDrags) {
    frmImage *w = openOn(100);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->picImage->focusPolicy(), Qt::ClickFocus);
    for (QWidget *target : {static_cast<QWidget *>(w->picImage), static_cast<QWidget *>(w->picFrame)}) {
        EXPECT_TRUE(target->acceptDrops());
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(file(QStringLiteral("a.bmp")))});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragLeaveEvent leave;
        QApplication::sendEvent(target, &leave);
        QMimeData text;
        text.setText(QStringLiteral("abc"));
        QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &refused);
        EXPECT_FALSE(refused.isAccepted());
    }
}

// --- Fit to object -----------------------------------------------------------------------------------------

// A selection from (100, 50) to (199, 149) around an object at (105, 57), 20 x 30: bright on dark the
// first thresholded byte is 0 and Trim gets polarity 0, dark on bright it gets 1; both find the object.
TEST_F(Selection, FitShrinksTheRectangleToTheObjectInside) {
    frmImage *w = openOn(100);
    ASSERT_NE(w, nullptr);
    const struct {
        uchar background, level;
        qint32 polarity;
    } cases[] = {{20, 200, 0}, {230, 10, 1}};
    for (const auto &c : cases) {
        world->localVexa().setImage(kId, pictureWithObject(QRect(105, 57, 20, 30), c.background, c.level));
        setSelection(w, 2, {100, 50, 199, 149});
        world->clearJournal();
        w->FitSelectionToObject();
        EXPECT_EQ(selection(w), (QList<qint32>{105, 57, 124, 86}));
        EXPECT_EQ(w->m_lSelShape, 2);
        const auto calls = executed();
        ASSERT_EQ(calls.size(), 7);
        EXPECT_EQ(ints(calls[5].second).value(1), c.polarity);
        EXPECT_TRUE(regionOf().isNull()) << "no region before, none after";
    }
    EXPECT_TRUE(newLog().isEmpty());
}

// The provider calls in order with their exact types: the 16-bit 255, the histogram passed on as it came,
// 16-bit constants and 32-bit variables in the arrays, and the saved region put back unchanged.
TEST_F(Selection, FitsCallsCarryTheirExactTypes) {
    frmImage *w = openOn(100);
    ASSERT_NE(w, nullptr);
    ozarsim::ImageProvider &vexa = world->localVexa();
    vexa.setImage(kId, pictureWithObject(QRect(105, 57, 20, 30), 20, 200));
    w->m_ImageFile->Execute(QStringLiteral("SetROI"), longArray({10, 20, 300, 200}));
    const Variant saved = w->m_ImageFile->Execute(QStringLiteral("GetROI"));
    const Variant histogram =
        Variant(VariantArray::fromList(VT_R8, {Variant(1.0), Variant(2.0), Variant(3.0)}));
    vexa.setCannedResult(QStringLiteral("CalcHistEx"), histogram);
    vexa.setCannedResult(QStringLiteral("AutoThreshDiscrim"), Variant(100.5)); // half to even: 100
    vexa.setCannedResult(QStringLiteral("ThresholdEx"), Variant::fromBytes(thresholdedBytes(1078, 255)));
    vexa.setCannedResult(QStringLiteral("Trim"), longArray({5, 7, 20, 30}));
    setSelection(w, 2, {100, 50, 199, 149});
    mark();
    w->FitSelectionToObject();
    const auto v = [](const QList<Variant> &elements) {
        return Variant(VariantArray::fromList(VT_VARIANT, elements));
    };
    const QList<std::pair<QString, Variant>> expected = {
        {QStringLiteral("GetROI"), Variant()},
        {QStringLiteral("SetROI"),
         v({Variant(qint32(100)), Variant(qint32(50)), Variant(qint32(100)), Variant(qint32(100))})},
        {QStringLiteral("CalcHistEx"), Variant(qint16(255))},
        {QStringLiteral("AutoThreshDiscrim"), histogram},
        {QStringLiteral("ThresholdEx"),
         v({Variant(qint16(0)), Variant(qint32(100)), Variant(qint16(255)), Variant(qint16(0))})},
        {QStringLiteral("Trim"), v({Variant(qint32(100)), Variant(qint32(1))})},
        {QStringLiteral("SetROI"), saved},
    };
    const auto calls = executed();
    ASSERT_EQ(calls.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(calls[i].first, expected[i].first) << i;
        EXPECT_EQ(calls[i].second, expected[i].second) << calls[i].first.toStdString();
    }
    EXPECT_EQ(selection(w), (QList<qint32>{105, 57, 124, 86}));
    EXPECT_EQ(regionOf(), QRect(10, 20, 300, 200));
}

// One case of a Fit that goes wrong: a refusal injected on a command, or a command's answer.
struct FitFailure {
    const char *why;
    const char *refused;   // the command that fails, or none
    const char *answering; // the command that answers `answer`, or none
    Variant answer;
    QList<qint32> corners;
    QStringList calls; // between the save of the region and its restore
};

void PrintTo(const FitFailure &c, std::ostream *os) {
    *os << c.why;
}

QStringList upTo(const char *last) {
    const QStringList steps{QStringLiteral("SetROI"), QStringLiteral("CalcHistEx"),
                            QStringLiteral("AutoThreshDiscrim"), QStringLiteral("ThresholdEx"),
                            QStringLiteral("Trim")};
    return steps.mid(0, steps.indexOf(QString::fromLatin1(last)) + 1);
}

std::vector<FitFailure> fitFailures() {
    const QList<qint32> drawn{100, 50, 199, 149};
    return {
        {"GetROI fails", "GetROI", nullptr, {}, drawn, {}},
        {"SetROI fails", "SetROI", nullptr, {}, drawn, upTo("SetROI")},
        {"an unsorted rectangle gives SetROI no width",
         nullptr,
         nullptr,
         {},
         {199, 50, 100, 149},
         upTo("SetROI")},
        {"CalcHistEx fails", "CalcHistEx", nullptr, {}, drawn, upTo("CalcHistEx")},
        {"AutoThreshDiscrim fails", "AutoThreshDiscrim", nullptr, {}, drawn, upTo("AutoThreshDiscrim")},
        {"the threshold is no number", nullptr, "AutoThreshDiscrim", Variant(QStringLiteral("abc")), drawn,
         upTo("AutoThreshDiscrim")},
        {"ThresholdEx fails", "ThresholdEx", nullptr, {}, drawn, upTo("ThresholdEx")},
        {"the picture is no byte array", nullptr, "ThresholdEx", longArray({1, 2, 3}), drawn,
         upTo("ThresholdEx")},
        {"the pixel offset lies outside the bytes", nullptr, "ThresholdEx",
         Variant::fromBytes(thresholdedBytes(2000, 0)), drawn, upTo("ThresholdEx")},
        {"the bytes are too short to hold an offset", nullptr, "ThresholdEx",
         Variant::fromBytes(QByteArray("BM12345678")), drawn, upTo("ThresholdEx")},
        {"Trim fails", "Trim", nullptr, {}, drawn, upTo("Trim")},
        {"Trim answers three values", nullptr, "Trim", longArray({1, 2, 3}), drawn, upTo("Trim")},
        {"Trim finds nothing", nullptr, "Trim", longArray({0, 0, 0, 0}), drawn, upTo("Trim")},
        {"Trim finds no height", nullptr, "Trim", longArray({3, 3, 5, 0}), drawn, upTo("Trim")},
        {"the new end passes the 32-bit range", nullptr, "Trim", longArray({5, 7, 2147483647, 30}), drawn,
         upTo("Trim")},
    };
}

class FitFailures : public Selection, public ::testing::WithParamInterface<FitFailure> {};

// Whatever step fails, the selection keeps its corners and the region goes back: none (ResetROI) or
// the saved one (SetROI). When the region cannot even be read, nothing is called after it.
TEST_P(FitFailures, TheRegionIsRestoredAndTheSelectionKept) {
    const FitFailure &c = GetParam();
    frmImage *w = openOn(502); // Rectangle: corners as drawn, unsorted too
    ASSERT_NE(w, nullptr);
    ozarsim::ImageProvider &vexa = world->localVexa();
    vexa.setImage(kId, pictureWithObject(QRect(105, 57, 20, 30), 20, 200));
    if (c.answering)
        vexa.setCannedResult(QString::fromLatin1(c.answering), c.answer);
    for (const bool hadRegion : {false, true}) {
        SCOPED_TRACE(hadRegion ? "with a region" : "without a region");
        w->m_ImageFile->Execute(QStringLiteral("ResetROI"));
        if (hadRegion)
            w->m_ImageFile->Execute(QStringLiteral("SetROI"), longArray({10, 20, 300, 200}));
        setSelection(w, 2, c.corners);
        mark();
        if (c.refused)
            world->injectFault(
                {QStringLiteral("Execute"), QString::fromLatin1(c.refused), 5, QStringLiteral("refused")});
        w->FitSelectionToObject();
        world->clearFaults();
        EXPECT_EQ(selection(w), c.corners);
        QStringList expected = QStringList{QStringLiteral("GetROI")} + c.calls;
        if (!c.calls.isEmpty())
            expected.append(hadRegion ? QStringLiteral("SetROI") : QStringLiteral("ResetROI"));
        EXPECT_EQ(commandNames(), expected);
        EXPECT_EQ(regionOf(), hadRegion ? QRect(10, 20, 300, 200) : QRect());
        EXPECT_TRUE(newLog().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(EachStep, FitFailures, ::testing::ValuesIn(fitFailures()));

// A point or a line is not fitted: no provider call, nothing changes.
TEST_F(Selection, FitLeavesPointsAndLinesAlone) {
    frmImage *w = openOn(100);
    ASSERT_NE(w, nullptr);
    for (const qint32 shape : {0, 1}) {
        setSelection(w, shape, {100, 50, 199, 149});
        w->FitSelectionToObject();
        EXPECT_EQ(selection(w), (QList<qint32>{100, 50, 199, 149}));
        EXPECT_TRUE(world->journal().isEmpty());
    }
}

// A failing restore ends Fit quietly, with the region the last successful call left.
TEST_F(Selection, AFailingRestoreLeavesTheSelectionsRegion) {
    frmImage *w = openOn(100);
    ASSERT_NE(w, nullptr);
    world->localVexa().setImage(kId, pictureWithObject(QRect(105, 57, 20, 30), 20, 200));
    setSelection(w, 2, {100, 50, 199, 149});
    world->injectFault({QStringLiteral("Execute"), QStringLiteral("ResetROI"), 5, QStringLiteral("refused")});
    w->FitSelectionToObject();
    EXPECT_EQ(selection(w), (QList<qint32>{105, 57, 124, 86}));
    EXPECT_EQ(regionOf(), QRect(100, 50, 100, 100));
    EXPECT_TRUE(newLog().isEmpty());
}

} // namespace
