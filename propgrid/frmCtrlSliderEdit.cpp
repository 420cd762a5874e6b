/*
 * Implements the slider pop-up as one loaded instance, held in a guarded pointer that empties
 * itself once the dialog is deleted. Init must come before ShowModal, because Activate and
 * SliderMove read the grid it sets. The first activation of each opening runs Activate, which
 * records the selected row's value and replays the key that opened the pop-up. Slider moves and
 * Enter in the text box both write the row through SliderMove. Enter, Esc, the two pictures and a
 * right click close the pop-up through ApplyAndClose or RestoreAndClose. Key, focus and mouse
 * events of the four child widgets pass through eventFilter, and failures in these handlers are
 * logged instead of leaving Qt's event handling.
 */
#include "propgrid/frmCtrlSliderEdit.h"

#include "core/modLocale.h"
#include "core/modMain.h"
#include "platform/AutomationError.h"
#include "propgrid/KeyCodes.h"
#include "propgrid/PropertyGridLayout.h"
#include "propgrid/uctlPropertyGrid.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <QtDebug>

#include <cmath>

namespace {

// A QPointer, so it becomes null by itself once deleteLater has destroyed the dialog; IsLoaded and
// Instance rely on that.
QPointer<frmCtrlSliderEdit> g_instance;

// Places a design rectangle given in twips as pixels: 915 twips wide is 61 pixels.
QRect twips(int x, int y, int w, int h) {
    return PropertyGridLayout::TwipsToPixels(QRect(x, y, w, h));
}

// The OK and cancel pictures: a green tick and a red cross on a light face.
QPixmap markPicture(bool ok, int side) {
    QPixmap picture(side, side);
    picture.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(ok ? QColor(0x20, 0x90, 0x20) : QColor(0xC0, 0x20, 0x20), 2.0);
    p.setPen(pen);
    // Every coordinate is a fraction of side, so the marks scale with the picture.
    const qreal s = side;
    if (ok) {
        p.drawLine(QPointF(s * 0.2, s * 0.55), QPointF(s * 0.42, s * 0.78));
        p.drawLine(QPointF(s * 0.42, s * 0.78), QPointF(s * 0.82, s * 0.22));
    } else {
        p.drawLine(QPointF(s * 0.25, s * 0.25), QPointF(s * 0.75, s * 0.75));
        p.drawLine(QPointF(s * 0.75, s * 0.25), QPointF(s * 0.25, s * 0.75));
    }
    return picture;
}

// Runs a handler and logs any exception instead of letting it leave a Qt event handler or slot;
// the caller then goes on as if the handler had returned.
template<typename F>
void guarded(const char *where, F &&f) {
    try {
        f();
    } catch (const std::exception &e) {
        qDebug() << "frmCtrlSliderEdit:" << where << e.what();
    } catch (...) {
        qDebug() << "frmCtrlSliderEdit:" << where << "failed";
    }
}

} // namespace

frmCtrlSliderEdit &frmCtrlSliderEdit::Instance(QWidget *owner) {
    // The pop-up is parented to the owner's top-level window rather than to the owner widget
    // itself.
    if (!g_instance)
        g_instance = new frmCtrlSliderEdit(owner ? owner->window() : nullptr);
    return *g_instance;
}

bool frmCtrlSliderEdit::IsLoaded() {
    return !g_instance.isNull();
}

frmCtrlSliderEdit::frmCtrlSliderEdit(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmCtrlSliderEdit"));
    // 3510 by 450 twips is 234 by 30 pixels.
    setFixedSize(PropertyGridLayout::TwipsToPixels(3510), PropertyGridLayout::TwipsToPixels(450));

    Text = new QLineEdit(this);
    Text->setObjectName(QStringLiteral("Text"));
    // The text box is 61 by 28 pixels, moved one pixel in from the top left corner, where the
    // border drawn by paintEvent runs.
    Text->setGeometry(twips(0, 0, 915, 420).adjusted(1, 1, 0, 0));
    Text->setText(QStringLiteral("0"));
    Text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Text->setMaxLength(10);
    QFont textFont(QStringLiteral("MS UI Gothic"));
    textFont.setPointSize(12);
    Text->setFont(textFont);

    Slider = new QSlider(Qt::Horizontal, this);
    Slider->setObjectName(QStringLiteral("Slider"));
    Slider->setGeometry(twips(960, 0, 2295, 435).adjusted(0, 1, 0, -1));
    Slider->setTickPosition(QSlider::TicksBelow);

    // Each picture is a 16-pixel square; OK sits above cancel in the right-hand column.
    const int side = PropertyGridLayout::TwipsToPixels(240);
    imgOK = new QLabel(this);
    imgOK->setObjectName(QStringLiteral("imgOK"));
    imgOK->setGeometry(twips(3300, 0, 240, 240).adjusted(-2, 1, -2, 1));
    imgOK->setPixmap(markPicture(true, side));
    imgEsc = new QLabel(this);
    imgEsc->setObjectName(QStringLiteral("imgEsc"));
    imgEsc->setGeometry(twips(3300, 240, 240, 240).adjusted(-2, 0, -2, 0));
    imgEsc->setPixmap(markPicture(false, side));

    // The slider takes the focus first, so a replayed key starts the text entry.
    setTabOrder(Slider, Text);
    Slider->setFocus();

    // The filter lets the form see the keys and clicks of its parts before they do, so Enter and
    // Esc work wherever the focus is.
    for (QObject *part : std::initializer_list<QObject *>{Text, Slider, imgOK, imgEsc})
        part->installEventFilter(this);

    connect(Slider, &QSlider::valueChanged, this, [this] {
        // The host's own setting of range and position, and Enter's applying, are no moves.
        if (!m_bOpened || m_bHostSetting)
            return;
        guarded("Slider", [this] { SliderMove(); });
    });
    // m_bHostSetting starts true in its declaration and is cleared here, so the first real move is
    // seen. From here on only SetSlider and ApplyAndClose set it, each around one setValue call.
    m_bHostSetting = false;
}

void frmCtrlSliderEdit::Init(uctlPropertyGrid *Parent) {
    m_oGrid = Parent;
}

void frmCtrlSliderEdit::SetSlider(qint32 lMin, qint32 lMax, qint32 lValue) {
    m_bHostSetting = true;
    // Example: SetSlider(100, 0, 150) sets the range 0 to 100, and QSlider clamps the position to
    // 100.
    Slider->setRange(qMin(lMin, lMax), qMax(lMin, lMax));
    Slider->setValue(lValue);
    m_bHostSetting = false;
}

int frmCtrlSliderEdit::ShowModal() {
    // exec returns after done has run, which has already cleared the instance and scheduled its
    // deletion.
    return exec();
}

void frmCtrlSliderEdit::Unload() {
    // The instance is cleared first, so a later Instance call makes a new pop-up.
    if (g_instance == this)
        g_instance = nullptr;
    // QDialog::done is called directly, bypassing the override, so deleteLater is called only
    // once.
    QDialog::done(QDialog::Accepted);
    deleteLater();
}

// Reached on closings that go through QDialog itself, such as reject. The current instance is
// cleared and deleted; any other is only closed.
void frmCtrlSliderEdit::done(int result) {
    // Any way of closing unloads the pop-up.
    if (g_instance == this) {
        g_instance = nullptr;
        QDialog::done(result);
        deleteLater();
        return;
    }
    QDialog::done(result);
}

double frmCtrlSliderEdit::scale() const {
    // Example: DecimalPoint 2 gives 100, so position 1234 means 12.34.
    return std::pow(10.0, double(DecimalPoint));
}

bool frmCtrlSliderEdit::event(QEvent *event) {
    // The opening steps run once per opening, so a later activation cannot change the value Esc
    // restores.
    if (event->type() == QEvent::WindowActivate && !m_bOpened) {
        m_bOpened = true;
        Activate();
    }
    return QDialog::event(event);
}

void frmCtrlSliderEdit::hideEvent(QHideEvent *event) {
    QDialog::hideEvent(event);
    // Only a hide the program asked for ends the opening. A spontaneous one, coming from the
    // window system, keeps m_bOpened set, so Activate does not run again on return.
    if (!event->spontaneous())
        m_bOpened = false;
}

void frmCtrlSliderEdit::showActivationError() {
    ShowStepError(currentAutomationError());
}

void frmCtrlSliderEdit::Activate() {
    // Each of the three steps has its own catch, so a failure in one shows its error and the next
    // step still runs.
    try {
        if (!m_oGrid)
            throw AutomationError(ErrNo::ObjectNotSet);
        const auto item = m_oGrid->SelectedItem();
        if (!item)
            throw AutomationError(ErrNo::ObjectNotSet);
        m_vntOrgValue = item->Value();
    } catch (...) {
        showActivationError();
    }
    try {
        Text->setText(Variant(double(Slider->value()) / scale()).toBstr());
    } catch (...) {
        showActivationError();
    }
    // Cleared before the key is replayed, so FormKeyPress treats that key as the start of a new
    // entry.
    m_bTextFocus = false;
    try {
        if (!m_oGrid)
            throw AutomationError(ErrNo::ObjectNotSet);
        const qint16 k = m_oGrid->GetPreKeyAscii();
        // Only codes above 32 are replayed: a typed '5' (53) replaces the text with "5", while a
        // space or a control key is not replayed.
        if (k > 32)
            FormKeyPress(k);
    } catch (...) {
        showActivationError();
    }
}

void frmCtrlSliderEdit::SliderMove() {
    if (!m_oGrid)
        throw AutomationError(ErrNo::ObjectNotSet);
    // The number is passed as a real, and the row's TypeID decides through setValue what is
    // stored: a pgtLong row given 12.34 stores 12.
    const double number = double(Slider->value()) / scale();
    const auto item = m_oGrid->SelectedItem();
    if (!item)
        throw AutomationError(ErrNo::ObjectNotSet);
    item->setValue(Variant(number));
    // Commit is raised on every change of position, including each step of a drag, not only when
    // the handle is released.
    m_oGrid->FireCommit(item);
    Text->setText(LStr(Variant(number)));
    Slider->setToolTip(Text->text());
    // While the handle is held, the number is shown at once at the handle's bottom-left corner, so
    // the tip follows the drag.
    if (Slider->isSliderDown()) {
        QStyleOptionSlider option;
        option.initFrom(Slider);
        option.orientation = Slider->orientation();
        option.minimum = Slider->minimum();
        option.maximum = Slider->maximum();
        option.sliderPosition = Slider->sliderPosition();
        option.sliderValue = Slider->value();
        const QRect handle =
            Slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, Slider);
        QToolTip::showText(Slider->mapToGlobal(handle.bottomLeft()), Text->text(), Slider);
    }
}

void frmCtrlSliderEdit::ApplyAndClose() {
    // self is checked before Unload, in case the pop-up was destroyed while SliderMove ran the
    // grid's Commit.
    QPointer<frmCtrlSliderEdit> self(this);
    // A number is read from the text only while the text box has the focus; otherwise Enter keeps
    // the value the last slider move already wrote.
    if (focusWidget() == Text) {
        try {
            const double x = StrToDbl(Variant(Text->text()));
            // Example: the text "1.5" with DecimalPoint 1 gives position 15. A result outside the
            // slider's range is refused here, not clamped.
            const qint32 position = Variant(x * scale()).toI4();
            if (position < Slider->minimum() || position > Slider->maximum())
                throw AutomationError(ErrNo::InvalidProcedureCall);
            // The flag keeps valueChanged from running SliderMove; SliderMove is called once below
            // instead, even when the text gave no position, so the row always gets the slider's
            // value.
            m_bHostSetting = true;
            Slider->setValue(position);
            m_bHostSetting = false;
        } catch (const AutomationError &) {
            // A text that gives no position leaves the slider where it was.
            m_bHostSetting = false;
        }
        guarded("Enter", [this] { SliderMove(); });
    }
    if (self)
        Unload();
}

void frmCtrlSliderEdit::RestoreAndClose() {
    QPointer<frmCtrlSliderEdit> self(this);
    guarded("Esc", [this] {
        if (!m_oGrid)
            throw AutomationError(ErrNo::ObjectNotSet);
        const auto item = m_oGrid->SelectedItem();
        if (!item)
            throw AutomationError(ErrNo::ObjectNotSet);
        // Writes the value Activate saved through the converting setter, then raises Commit once
        // so the host sees the restore.
        item->setValue(m_vntOrgValue);
        m_oGrid->FireCommit(item);
    });
    if (self)
        Unload();
}

bool frmCtrlSliderEdit::FormKeyPress(qint16 KeyAscii) {
    if (KeyAscii == KeyCodes::Return) {
        ApplyAndClose();
        return true;
    }
    if (KeyAscii == KeyCodes::Escape) {
        RestoreAndClose();
        return true;
    }
    // The first key after opening, or after the text box lost the focus, starts an entry. A
    // printable key replaces the text. A space or control key keeps the text and puts the cursor
    // at its end.
    if (!m_bTextFocus) {
        if (KeyAscii >= 0 && KeyAscii <= 32) {
            Text->setCursorPosition(int(Text->text().size()));
        } else {
            Text->setText(QString(QChar(char16_t(quint16(KeyAscii)))));
            Text->setCursorPosition(1);
        }
        Text->setFocus();
        // Tracked here too: the focus event only comes while the window is active.
        m_bTextFocus = true;
    }
    // false lets the key go on to the control that has the focus.
    return false;
}

bool frmCtrlSliderEdit::eventFilter(QObject *watched, QEvent *event) {
    bool consumed = false;
    guarded("keys", [&] {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            const std::optional<qint16> typed = KeyCodes::KeyAscii(key);
            if (!typed)
                return;
            // Read before FormKeyPress, because FormKeyPress sets m_bTextFocus when it starts an
            // entry.
            const bool textHadFocus = m_bTextFocus;
            QPointer<frmCtrlSliderEdit> self(this);
            if (FormKeyPress(*typed)) {
                consumed = true;
                return;
            }
            if (!self)
                return;
            if (!textHadFocus || watched != Text) {
                // The key has started the text entry; the slider has no use for it.
                consumed = true;
            } else if (*typed >= 32) {
                // The text box's own filter.
                const QString allowed =
                    DecimalPoint > 0 ? QStringLiteral("+-.0124356789") : QStringLiteral("+-0124356789");
                // With DecimalPoint 0 a '.' is swallowed, so only whole numbers can be typed.
                // Signs and digits pass at any position in the text.
                if (!allowed.contains(QChar(char16_t(quint16(*typed)))))
                    consumed = true;
            }
            return;
        }
        case QEvent::FocusIn:
            if (watched == Text)
                m_bTextFocus = true;
            return;
        case QEvent::FocusOut:
            // Losing the focus because the window was deactivated or a popup opened does not end
            // the entry, so the next key still edits the text rather than replacing it.
            if (watched == Text &&
                static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason &&
                static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
                m_bTextFocus = false;
            return;
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // A right click on the slider cancels, as Esc does.
            if (watched == Slider && mouse->button() == Qt::RightButton) {
                RestoreAndClose();
                consumed = true;
            } else if (watched == imgOK && mouse->button() == Qt::LeftButton) {
                // The OK picture acts as Enter, applying a number typed into the text box.
                ApplyAndClose();
                consumed = true;
            } else if (watched == imgEsc && mouse->button() == Qt::LeftButton) {
                RestoreAndClose();
                consumed = true;
            }
            return;
        }
        default:
            return;
        }
    });
    // A consumed event stops here; any other goes on to the watched widget.
    return consumed || QDialog::eventFilter(watched, event);
}

void frmCtrlSliderEdit::keyPressEvent(QKeyEvent *event) {
    // Keys typed while the form itself has the focus.
    bool consumed = false;
    guarded("keys", [&] {
        // FormKeyPress consumes only Enter and Esc; any other key, even one that starts an entry,
        // also goes on to QDialog.
        if (const std::optional<qint16> typed = KeyCodes::KeyAscii(event))
            consumed = FormKeyPress(*typed);
    });
    if (!consumed)
        QDialog::keyPressEvent(event);
}

void frmCtrlSliderEdit::paintEvent(QPaintEvent *event) {
    QDialog::paintEvent(event);
    // The fixed border.
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    // The rectangle is one pixel smaller on the right and at the bottom, so its edges fall inside
    // the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
