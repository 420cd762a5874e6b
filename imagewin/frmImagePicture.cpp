// The image window's picture: the refresh tick, the reload of the picture with its selection mark and
// auto-scroll, and the pick-up of results recorded on the memory elsewhere.
#include "core/Forms.h"
#include "core/modMain.h"
#include "imagewin/PictureBox.h"
#include "imagewin/PictureRefresh.h"
#include "imagewin/frmImage.h"
#include "platform/AutomationError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

// Holds back the deletion of a window while a tick runs in it. A window closed from a nested event
// loop (a box shown by a repeated Execute) is deleted from that loop; the tick still on the stack
// would then go on in freed memory. The deletion is asked for again when the hold ends.
//
// Qt drops a second deleteLater of the same object, so the held deletion rides on a stand-in object
// that is itself deleted later and takes the window with it.
class DeletionHold : public QObject {
public:
    explicit DeletionHold(QObject *target) : m_target(target) {
        if (target)
            target->installEventFilter(this);
    }
    ~DeletionHold() override {
        if (!m_target)
            return;
        m_target->removeEventFilter(this);
        if (!m_held)
            return;
        auto *carrier = new QObject;
        QObject::connect(carrier, &QObject::destroyed, [target = m_target] { delete target.data(); });
        carrier->deleteLater();
    }
    DeletionHold(const DeletionHold &) = delete;
    DeletionHold &operator=(const DeletionHold &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != m_target || event->type() != QEvent::DeferredDelete)
            return false;
        m_held = true;
        return true;
    }

private:
    QPointer<QObject> m_target;
    bool m_held = false;
};

} // namespace

void frmImage::connectPicture() {
    connect(timRefresh, &QTimer::timeout, this, &frmImage::timRefresh_Timer);
    connect(hsbImage, &QScrollBar::valueChanged, this, &frmImage::hsbImage_Change);
    connect(vsbImage, &QScrollBar::valueChanged, this, &frmImage::vsbImage_Change);
}

bool frmImage::unloaded() const {
    return !Forms::Loaded().contains(const_cast<frmImage *>(this));
}

void frmImage::timRefresh_Timer() {
    if (m_ticking || unloaded())
        return;
    m_ticking = true;
    const QPointer<frmImage> self(this);
    {
        const DeletionHold hold(outerWindow());
        // A window closed by a step is left alone by the rest of the tick.
        const auto goesOn = [&] { return self && !unloaded(); };
        try {
            if (m_bRepeat)
                Execute();
            if (goesOn())
                RefreshImage();
            if (goesOn())
                PollLastResult();
        } catch (...) {
            // Every step reports or passes over its own failures; none may leave the timer.
        }
    }
    if (self)
        m_ticking = false;
}

// --- Picture -------------------------------------------------------------------------------------------

void frmImage::RefreshImage() {
    try {
        if (!m_ImageFile)
            throw AutomationError(ErrNo::ObjectNotSet);
        const double stamp = m_ImageFile->LastModified();
        if (m_dateLastModify < stamp) {
            // Kept even when the reload fails: it is tried again only when the memory changes or the
            // stamp is reset to 0.
            m_dateLastModify = stamp;
            reloadPicture();
            setScrollRanges();
        }
        // The mark is taken from the selection as it stands now; moves after this wait for the next tick.
        // A selection too far off any picture to be marked has no mark, and the refresh goes on.
        SelectionMark mark;
        try {
            mark = selectionMarkFor(m_lCmdCode, m_lSelStartX, m_lSelStartY, m_lSelEndX, m_lSelEndY);
        } catch (const AutomationError &) {
        }
        picImage->setMark(mark);
        autoScroll();
    } catch (...) {
        // Periodic work fails silently; the bars stay off until a reload succeeds.
        hsbImage->setEnabled(false);
        vsbImage->setEnabled(false);
    }
}

void frmImage::reloadPicture() {
    const Variant empty = m_ImageFile->Execute(QStringLiteral("IsEmpty"));
    if (!empty.isNull() && empty.toBool()) {
        picImage->resize(0, 0);
        return;
    }
    Variant bytes;
    if (chkDrawResult->isChecked())
        bytes = DrawResultOverlay();
    if (bytes.isEmpty())
        bytes = m_ImageFile->Value();
    picImage->resize(bmpPictureSize(bytes));
    const QImage picture = PictureFromBytes(bytes);
    picImage->setPicture(picture);
    if (picture.isNull())
        throw AutomationError(ErrNo::InvalidPropertyValue, QStringLiteral("The bytes are no picture"));
}

void frmImage::setScrollRanges() {
    // The picture's place 0 is the frame's inner corner, inside its border, as the scroll bars place it.
    const QRect inner = picFrame->contentsRect();
    const auto apply = [](QScrollBar *bar, const ScrollRange &range) {
        bar->setEnabled(range.needed);
        if (range.needed) {
            // The bar keeps its position within the new range by itself.
            bar->setMaximum(range.maximum);
            bar->setPageStep(range.largeStep);
            bar->setSingleStep(range.smallStep);
        } else if (bar->maximum() != 0) {
            bar->setMaximum(0);
        }
    };
    // Vertical first: a horizontal range that fails leaves the vertical one set.
    const ScrollRange vertical = scrollRangeFor(picImage->height(), inner.height());
    apply(vsbImage, vertical);
    if (!vertical.needed)
        picImage->move(picImage->x(), inner.top());
    const ScrollRange horizontal = scrollRangeFor(picImage->width(), inner.width());
    apply(hsbImage, horizontal);
    if (!horizontal.needed)
        picImage->move(inner.left(), picImage->y());
}

void frmImage::autoScroll() {
    const auto step = [](QScrollBar *bar, qint32 speed) {
        if (speed == 0)
            return;
        const qint64 position =
            std::clamp<qint64>(qint64(bar->value()) + speed, bar->minimum(), bar->maximum());
        bar->setValue(int(position));
    };
    step(hsbImage, m_lScrollSpeedX);
    step(vsbImage, m_lScrollSpeedY);
}

// --- Result pick-up --------------------------------------------------------------------------------------

void frmImage::PollLastResult() {
    try {
        if (!chkDrawResult->isChecked() || !m_ImageFile)
            return;
        const QString name = cmbExeCmd[size_t(selectedTab())]->currentText();
        const Variant last = m_ImageFile->Execute(QStringLiteral("GetLastResult"));
        // A record of another form is left whole: every element is read before anything is taken.
        const VariantArray &record = last.array();
        const double stamp = record.get({1}).toR8();
        const QString command = record.get({0}).toBstr();
        const Variant parameters = record.get({2});
        const Variant result = record.get({3});
        // Exact, case included; and any other stamp is news, an earlier one too.
        if (command != name || m_dateLastResults == stamp)
            return;
        m_dateLastResults = stamp;
        SetParameterValues(m_lCmdCode, parameters);
        ShowCommandResult(m_lCmdCode, result);
        lblResult->setText(QString());
    } catch (...) {
        // No result yet, or one of another form: nothing to take over.
    }
}
