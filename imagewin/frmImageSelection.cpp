// The selection on the image window's picture: the mouse rubber band with auto-scroll, the keys, the
// scroll bars, dropped files, and fitting a rectangle to the object inside it.
#include "core/PointerPixel.h"
#include "core/modMain.h"
#include "imagewin/PictureBox.h"
#include "imagewin/SelectionMoves.h"
#include "imagewin/frmImage.h"
#include "platform/AutomationError.h"
#include "platform/CheckedLong.h"
#include "platform/PointerPosition.h"

#include <QDropEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QUrl>

#include <array>

using namespace SelectionMoves;

namespace {

// The key code the picture's handler reads: the arrows and Enter (the keypad's too); 0 for the rest.
int keyCodeOf(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Left:
        return KeyLeft;
    case Qt::Key_Up:
        return KeyUp;
    case Qt::Key_Right:
        return KeyRight;
    case Qt::Key_Down:
        return KeyDown;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KeyReturn;
    default:
        return 0;
    }
}

// Packs the values into one array of variants, the shape in which several arguments are passed to
// Execute below.
Variant variants(const QList<Variant> &values) {
    return Variant(VariantArray::fromList(VT_VARIANT, values));
}

// The four values of a region or of Trim's answer, as whole numbers.
std::array<qint64, 4> fourValues(const Variant &value) {
    // Anything but an array, such as an empty answer, is refused as a type mismatch, which the
    // callers' catch blocks absorb.
    if (!value.isArray())
        throw AutomationError(ErrNo::TypeMismatch);
    const VariantArray &a = value.array();
    return {a.at(0).toI4(), a.at(1).toI4(), a.at(2).toI4(), a.at(3).toI4()};
}

// Whether the thresholded picture's first pixel-data byte is set. The offset of the pixel data is read
// from bytes 10 to 13; an offset outside the bytes is refused rather than read.
bool firstPixelSet(const QByteArray &bmp) {
    constexpr qsizetype kOffsetField = 10;
    if (bmp.size() < kOffsetField + 4)
        throw AutomationError(ErrNo::SubscriptOutOfRange);
    const auto *p = reinterpret_cast<const uchar *>(bmp.constData() + kOffsetField);
    // The offset field is little-endian: bytes 36 00 00 00 give an offset of 54.
    const quint32 offset = quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    // Comparing as 64-bit keeps a large unsigned offset from changing sign; an offset equal to the
    // size would index one past the end, so it is refused too.
    if (qint64(offset) >= qint64(bmp.size()))
        throw AutomationError(ErrNo::SubscriptOutOfRange);
    return bmp[qsizetype(offset)] != 0;
}

// Where the picture stands in its frame's client area: 0 or negative once scrolled.
QPoint offsetInFrame(const QWidget *picture, const QFrame *frame) {
    // Scrolling moves the picture widget itself (see the scroll-bar handlers), so this is minus
    // the scroll value: a horizontal value of 40 gives x = -40.
    return picture->pos() - frame->contentsRect().topLeft();
}

} // namespace

void frmImage::setupSelection() {
    // Click focus lets a press on the picture take the keyboard, so arrow keys reach
    // picImage_KeyDown; the frame also accepts drops, so a file dropped on the margin around a
    // small picture still loads.
    picImage->setFocusPolicy(Qt::ClickFocus);
    for (QWidget *w : {static_cast<QWidget *>(picImage), static_cast<QWidget *>(picFrame)}) {
        w->setAcceptDrops(true);
        w->installEventFilter(this);
    }
}

bool frmImage::pictureEvent(QObject *watched, QEvent *event) {
    // Drag and drop is handled the same for both watched widgets; everything after this switch
    // applies to the picture only.
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *e = static_cast<QDragMoveEvent *>(event);
        // Only drags carrying URLs are accepted, so any other data shows the refusal cursor.
        if (e->mimeData() && e->mimeData()->hasUrls())
            e->acceptProposedAction();
        else
            e->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        picImage_OLEDragDrop(e->mimeData());
        e->acceptProposedAction();
        return true;
    }
    default:
        break;
    }
    if (watched != picImage)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        picImage->setFocus(Qt::MouseFocusReason);
        const QPointF at = PointerPosition(picImage, e);
        picImage_MouseDown(e->button(), at.x(), at.y());
        return true;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        const QPointF at = PointerPosition(picImage, e);
        // buttons() is the set held during the move, so a move with left and right both held is
        // not treated as a drag.
        picImage_MouseMove(e->buttons(), at.x(), at.y());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        picImage_MouseUp(e->button());
        return true;
    }
    case QEvent::MouseButtonDblClick:
        // A double click is no second press.
        return true;
    case QEvent::KeyPress: {
        auto *e = static_cast<QKeyEvent *>(event);
        const int code = keyCodeOf(e->key());
        picImage_KeyDown(code, e->modifiers());
        // Other keys still reach the window, so Tab moves on.
        return code != 0;
    }
    default:
        return false;
    }
}

void frmImage::picImage_MouseDown(Qt::MouseButton Button, double X, double Y) {
    // Start and end are set to the same pixel, so a click without a move selects one point.
    if (Button != Qt::LeftButton)
        return;
    try {
        // Both coordinates are converted before either corner is written, so if a conversion
        // throws, the selection stays as it was.
        const qint32 x = PointerPixel(X);
        const qint32 y = PointerPixel(Y);
        m_lSelStartX = m_lSelEndX = x;
        m_lSelStartY = m_lSelEndY = y;
    } catch (...) {
    }
}

void frmImage::picImage_MouseMove(Qt::MouseButtons Button, double X, double Y) {
    // Button is the set of held buttons; the comparison accepts the left button alone.
    if (Button != Qt::LeftButton)
        return;
    try {
        const QPoint offset = offsetInFrame(picImage, picFrame);
        // Each axis gets its result from the pointer and from where the picture stands in its
        // frame; that result supplies both the selection end and the auto-scroll speed, and the
        // speeds are cleared on release.
        const DragAxis h = Drag(X, offset.x(), kViewWidth, hsbImage->singleStep());
        const DragAxis v = Drag(Y, offset.y(), kViewHeight, vsbImage->singleStep());
        m_lSelEndX = h.end;
        m_lScrollSpeedX = h.speed;
        m_lSelEndY = v.end;
        m_lScrollSpeedY = v.speed;
    } catch (...) {
    }
}

void frmImage::picImage_MouseUp(Qt::MouseButton Button) {
    if (Button != Qt::LeftButton)
        return;
    // Auto-scroll stops before the parameters are written, so a failure there cannot leave the
    // picture scrolling.
    m_lScrollSpeedX = 0;
    m_lScrollSpeedY = 0;
    try {
        SelectionToParameters();
    } catch (...) {
    }
}

void frmImage::picImage_KeyDown(int KeyCode, Qt::KeyboardModifiers Shift) {
    try {
        const bool shift = Shift.testFlag(Qt::ShiftModifier);
        const bool ctrl = Shift.testFlag(Qt::ControlModifier);
        bool writeParameters = false;
        switch (KeyCode) {
        case KeyLeft:
        case KeyUp:
        case KeyRight:
        case KeyDown: {
            const Corners now{m_lSelStartX, m_lSelStartY, m_lSelEndX, m_lSelEndY};
            // MoveByKey works from the corners, the modifiers, the shape and the picture size; an
            // empty answer leaves the corners as they were, yet the parameters are still written.
            if (const auto moved = MoveByKey(now, KeyCode, shift, ctrl, m_lSelShape, picImage->width(),
                                             picImage->height())) {
                m_lSelStartX = moved->startX;
                m_lSelStartY = moved->startY;
                m_lSelEndX = moved->endX;
                m_lSelEndY = moved->endY;
            }
            writeParameters = true;
            break;
        }
        case KeyReturn:
            // Only Shift+Enter fits the selection; plain Enter changes nothing.
            if (shift) {
                FitSelectionToObject();
                writeParameters = true;
            }
            break;
        default:
            break;
        }
        // With shape 0 the end is pinned to the start after every key, including keys that moved
        // nothing.
        if (m_lSelShape == 0) {
            m_lSelEndX = m_lSelStartX;
            m_lSelEndY = m_lSelStartY;
        }
        if (writeParameters)
            SelectionToParameters();
    } catch (...) {
    }
}

void frmImage::picImage_OLEDragDrop(const QMimeData *Data) {
    try {
        if (!Data || !Data->hasUrls())
            return;
        // Of several dropped files only the first local one is loaded; non-local URLs are skipped.
        for (const QUrl &url : Data->urls()) {
            if (url.isLocalFile()) {
                LoadImageFile(url.toLocalFile());
                return;
            }
        }
    } catch (...) {
        g_oLogMsg->WriteErrorLogMsg();
    }
}

void frmImage::hsbImage_Change() {
    // A value of 40 puts the picture's left edge 40 pixels before the client area's left, showing
    // the part that lies further right.
    picImage->move(picFrame->contentsRect().left() - hsbImage->value(), picImage->y());
}

void frmImage::vsbImage_Change() {
    picImage->move(picImage->x(), picFrame->contentsRect().top() - vsbImage->value());
}

void frmImage::FitSelectionToObject() {
    // Only shape 2 is fitted; any other shape returns before the image object is touched.
    if (m_lSelShape != 2)
        return;
    Variant saved;
    bool noRegion = true;
    try {
        // The current region is saved so it can be restored after the fit has used SetROI; an
        // empty answer or 0,0,0,0 counts as no region, and the region is then reset instead. If
        // reading it fails, nothing is changed.
        saved = m_ImageFile->Execute(QStringLiteral("GetROI"));
        if (!saved.isEmpty()) {
            const auto region = fourValues(saved);
            noRegion = region == std::array<qint64, 4>{0, 0, 0, 0};
        }
    } catch (...) {
        return;
    }
    try {
        // Width and height count both end pixels: a selection from 10 to 19 is 10 pixels wide.
        const qint32 width = checkedLong(qint64(m_lSelEndX) - m_lSelStartX + 1);
        const qint32 height = checkedLong(qint64(m_lSelEndY) - m_lSelStartY + 1);
        m_ImageFile->Execute(QStringLiteral("SetROI"), variants({Variant(m_lSelStartX), Variant(m_lSelStartY),
                                                                 Variant(width), Variant(height)}));
        // The histogram of the region yields the threshold t, which both ThresholdEx and Trim are
        // given, so the object is trimmed at the same level it was split at.
        const Variant histogram = m_ImageFile->Execute(QStringLiteral("CalcHistEx"), Variant(qint16(255)));
        const qint32 t = m_ImageFile->Execute(QStringLiteral("AutoThreshDiscrim"), histogram).toI4();
        const Variant picture = m_ImageFile->Execute(
            QStringLiteral("ThresholdEx"),
            variants({Variant(qint16(0)), Variant(t), Variant(qint16(255)), Variant(qint16(0))}));
        if (picture.vt() != (VT_ARRAY | VT_UI1))
            throw AutomationError(ErrNo::TypeMismatch);
        // The polarity given to Trim follows the thresholded picture's first pixel byte: 1 when
        // that byte is set, 0 when it is clear.
        const qint32 polarity = firstPixelSet(picture.array().bytes()) ? 1 : 0;
        // Trim's four values are an offset within the region followed by a size, so the offset is
        // added to the selection start.
        const auto object = fourValues(
            m_ImageFile->Execute(QStringLiteral("Trim"), variants({Variant(t), Variant(polarity)})));
        // An object of no width or height (nothing found) keeps the selection as drawn.
        if (object[2] >= 1 && object[3] >= 1) {
            // Example: start (100,50) with Trim's answer (5,8,20,10) gives a start of (105,58) and
            // an end of (124,67).
            const qint32 startX = checkedLong(m_lSelStartX + object[0]);
            const qint32 startY = checkedLong(m_lSelStartY + object[1]);
            const qint32 endX = checkedLong(startX + object[2] - 1);
            const qint32 endY = checkedLong(startY + object[3] - 1);
            // The corners are written only after all four values are computed, so if any
            // computation throws, none of the corners changes.
            m_lSelStartX = startX;
            m_lSelStartY = startY;
            m_lSelEndX = endX;
            m_lSelEndY = endY;
        }
    } catch (...) {
        // The region goes back below; the failure itself is not reported.
    }
    // This runs whether or not the fit succeeded, putting back the region that was saved before
    // the fit.
    try {
        if (noRegion)
            m_ImageFile->Execute(QStringLiteral("ResetROI"));
        else
            m_ImageFile->Execute(QStringLiteral("SetROI"), saved);
    } catch (...) {
    }
}
