/*
 * Edits an IPv4 address in four line edits inside a sunken frame, separated by dot labels. Each
 * field accepts up to three digits through one shared validator. Its text is clamped to that
 * field's packed range when editing finishes or when the caret moves on. Key presses in the fields
 * pass through eventFilter: "." or space moves on, and Backspace in an empty field goes back.
 * Three typed digits also move the caret on, and m_autoAdvanced then swallows the separator typed
 * after them. The widget's own font is turned by FontToApply into a pixel-sized font, which
 * applyFont sets on every field and dot.
 */
#include "core/uctIPAddressCtrl.h"

#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <cmath>

namespace {
// At 15 twips per pixel, 2400 x 315 twips make 160 x 21 pixels.
constexpr int kWidthPx = 2400 / 15;
constexpr int kHeightPx = 315 / 15;

// The font's size in points, worked out from its pixel height at dpiY when it is sized in pixels.
double pointsOf(const QFont &f, int dpiY) {
    // Qt reports a point size of -1 for a pixel-sized font, so this branch is taken only for
    // point-sized fonts. For a 12-pixel font at 96 dpi the fallback gives 12 * 72 / 96 = 9 points.
    // The max guards against a DPI of 0.
    if (f.pointSizeF() > 0)
        return f.pointSizeF();
    return f.pixelSize() * 72.0 / std::max(1, dpiY);
}
} // namespace

uctIPAddressCtrl::uctIPAddressCtrl(QWidget *parent) : QWidget(parent), m_addressWindow(new QFrame(this)) {
    setFixedSize(kWidthPx, kHeightPx);
    setFocusPolicy(Qt::StrongFocus);
    m_addressWindow->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_addressWindow->setAutoFillBackground(true);
    m_addressWindow->setBackgroundRole(QPalette::Base);
    m_addressWindow->setGeometry(0, 0, kWidthPx, kHeightPx);
    auto *layout = new QHBoxLayout(m_addressWindow);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(0);
    // One validator serves all four fields; it is parented to the control, so it outlives every
    // field that uses it.
    auto *digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
    for (int i = 0; i < 4; ++i) {
        auto *edit = new QLineEdit(m_addressWindow);
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignCenter);
        edit->setMaxLength(3);
        edit->setValidator(digits);
        edit->installEventFilter(this);
        // textEdited comes only from user typing, not from setText. So SetIPAddress and fitToRange
        // never trigger the caret's move to the next field.
        connect(edit, &QLineEdit::textEdited, this, [this, i](const QString &text) {
            // Three digits are a whole field: the caret moves on, as in the system's own control.
            if (text.size() == 3 && i < 3) {
                nextField(i);
                m_autoAdvanced = i + 1;
            }
        });
        connect(edit, &QLineEdit::editingFinished, this, [this, i] { fitToRange(i); });
        m_fields[size_t(i)] = edit;
        // 0..255 packs as 0xFF00: the maximum in the high byte, the minimum in the low byte.
        m_ranges[size_t(i)] = PackRange(255, 0);
        layout->addWidget(edit, 1);
        if (i < 3) {
            auto *dot = new QLabel(QStringLiteral("."), m_addressWindow);
            dot->setAlignment(Qt::AlignCenter);
            layout->addWidget(dot);
            m_dots[size_t(i)] = dot;
        }
    }
    SetIPAddress(127, 0, 0, 1);
}

uctIPAddressCtrl::~uctIPAddressCtrl() {
    // A field that loses the focus while the control goes would call back into it.
    for (QLineEdit *edit : m_fields) {
        edit->removeEventFilter(this);
        edit->disconnect(this);
    }
}

quint32 uctIPAddressCtrl::PackAddress(quint8 byFirst, quint8 bySecond, quint8 byThird, quint8 byFourth) {
    return (quint32(byFirst) << 24) | (quint32(bySecond) << 16) | (quint32(byThird) << 8) | quint32(byFourth);
}

void uctIPAddressCtrl::UnpackAddress(quint32 value, quint8 &byFirst, quint8 &bySecond, quint8 &byThird,
                                     quint8 &byFourth) {
    byFourth = quint8(value & 0xFF);
    byThird = quint8((value >> 8) & 0xFF);
    bySecond = quint8((value >> 16) & 0xFF);
    byFirst = quint8((value >> 24) & 0xFF);
}

void uctIPAddressCtrl::Clear() {
    for (QLineEdit *edit : m_fields)
        edit->clear();
}

bool uctIPAddressCtrl::IsBlank() const {
    for (const QLineEdit *edit : m_fields) {
        if (!edit->text().isEmpty())
            return false;
    }
    return true;
}

void uctIPAddressCtrl::SetFieldFocus(qint32 intIndex) {
    // An index past the fields goes to the first blank one, as the system's control does.
    int target = intIndex;
    // With fields "10", "", "", "" and index 7, the caret goes to field 1. When no field is blank,
    // it goes to field 0.
    if (target < 0 || target > 3) {
        target = 0;
        for (int i = 0; i < 4; ++i) {
            if (m_fields[size_t(i)]->text().isEmpty()) {
                target = i;
                break;
            }
        }
    }
    m_fields[size_t(target)]->setFocus();
    m_fields[size_t(target)]->selectAll();
}

void uctIPAddressCtrl::SetIPAddress(quint8 byFirst, quint8 bySecond, quint8 byThird, quint8 byFourth) {
    quint8 bytes[4];
    UnpackAddress(PackAddress(byFirst, bySecond, byThird, byFourth), bytes[0], bytes[1], bytes[2], bytes[3]);
    for (int i = 0; i < 4; ++i)
        m_fields[size_t(i)]->setText(QString::number(bytes[i]));
}

void uctIPAddressCtrl::GetIPAddress(quint8 &byFirst, quint8 &bySecond, quint8 &byThird,
                                    quint8 &byFourth) const {
    quint32 packed = 0;
    for (int i = 0; i < 4; ++i) {
        // The validator lets "999" through, so bounding matters. A field showing "300" reads as
        // 255, and the fields "192", "168", "", "1" read as 192.168.0.1.
        const int v = qBound(0, m_fields[size_t(i)]->text().toInt(), 255); // blank reads as 0
        packed = (packed << 8) | quint32(v);
    }
    UnpackAddress(packed, byFirst, bySecond, byThird, byFourth);
}

void uctIPAddressCtrl::SetFieldRange(qint32 lIndex, quint8 byMax, quint8 byMin) {
    if (lIndex < 0 || lIndex > 3)
        return;
    m_ranges[size_t(lIndex)] = PackRange(byMax, byMin);
    // Clamps the field's current text to the new range at once, not only at the next edit.
    fitToRange(lIndex);
}

bool uctIPAddressCtrl::AddressVisible() const {
    // isHidden reports the frame's own flag, so the answer holds even while the control itself is
    // not shown.
    return !m_addressWindow->isHidden();
}
void uctIPAddressCtrl::SetAddressVisible(bool bVisible) {
    m_addressWindow->setVisible(bVisible);
}

void uctIPAddressCtrl::SetFont(const QFont &newFont) {
    setFont(newFont);
    // For a different font, the change event also applies it, so the fields are set twice.
    applyFont(); // an equal font raises no change event
}

QFont uctIPAddressCtrl::HostDialogFont() {
    QFont f;
    f.setPointSize(9); // only the size: the face stays the host's
    return f;
}

void uctIPAddressCtrl::SetFontBold(bool bBold) {
    QFont f = font();
    f.setBold(bBold);
    SetFont(f);
}

void uctIPAddressCtrl::SetFontItalic(bool bItalic) {
    QFont f = font();
    f.setItalic(bItalic);
    SetFont(f);
}

void uctIPAddressCtrl::SetFontName(const QString &strName) {
    QFont f = font();
    f.setFamily(strName);
    SetFont(f);
}

double uctIPAddressCtrl::FontSize() const {
    return pointsOf(font(), logicalDpiY());
}

void uctIPAddressCtrl::SetFontSize(double fSize) {
    // Also rejects NaN and infinities, which the comparison alone would not all catch.
    if (!(std::isfinite(fSize) && fSize > 0))
        return;
    QFont f = font();
    f.setPointSizeF(fSize);
    SetFont(f);
}

QFont uctIPAddressCtrl::FontToApply(const QFont &source, int dpiY) {
    // Whole points, halves to the even neighbour; a font too small to show gets the smallest whole one.
    const double whole = std::max(1.0, std::nearbyint(pointsOf(source, dpiY)));
    // Rounded as MulDiv rounds: half away from zero. Bounded, so an absurd size stays a number.
    const double pixels = std::floor(whole * std::max(1, dpiY) / 72.0 + 0.5);
    QFont applied;
    applied.setFamily(source.family());
    applied.setPixelSize(int(std::min(pixels, 32767.0)));
    applied.setWeight(source.bold() ? QFont::Bold : QFont::Normal);
    applied.setItalic(source.italic());
    applied.setUnderline(source.underline());
    applied.setStrikeOut(source.strikeOut());
    return applied;
}

void uctIPAddressCtrl::m_Font_FontChanged(const QString &PropertyName) {
    Q_UNUSED(PropertyName) // every property change applies the whole font
    applyFont();
}

void uctIPAddressCtrl::applyFont() {
    // Entries start as null and are filled by the constructor, so a font change arriving before
    // that skips them.
    const QFont f = AppliedFont();
    for (QLineEdit *edit : m_fields) {
        if (edit)
            edit->setFont(f);
    }
    for (QLabel *dot : m_dots) {
        if (dot)
            dot->setFont(f);
    }
}

void uctIPAddressCtrl::changeEvent(QEvent *event) {
    // The base handler runs first so that font() already holds the new font when it is applied.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        m_Font_FontChanged(QString());
}

void uctIPAddressCtrl::fitToRange(int index) {
    QLineEdit *edit = m_fields[size_t(index)];
    if (edit->text().isEmpty())
        return;
    // Unpacks the range: for 0xFF00, max is 255 and min is 0, so "300" becomes "255". A blank
    // field stays blank.
    const int max = m_ranges[size_t(index)] >> 8;
    const int min = m_ranges[size_t(index)] & 0xFF;
    const int v = edit->text().toInt();
    if (v > max)
        edit->setText(QString::number(max));
    else if (v < min)
        edit->setText(QString::number(min));
}

void uctIPAddressCtrl::nextField(int index) {
    // The field being left is clamped first. At the last field, only the clamp happens.
    fitToRange(index);
    if (index < 3) {
        m_fields[size_t(index + 1)]->setFocus();
        m_fields[size_t(index + 1)]->selectAll();
    }
}

void uctIPAddressCtrl::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    // Focus given to the control itself always lands in the first field, with its text selected.
    SetFieldFocus(0);
}

bool uctIPAddressCtrl::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        // Anything that is not a field gives index 4 and falls through to the base filter.
        const int index = int(std::find(m_fields.begin(), m_fields.end(), watched) - m_fields.begin());
        if (index < 4) {
            auto *key = static_cast<QKeyEvent *>(event);
            const bool justAdvanced = m_autoAdvanced == index;
            // The flag lives for exactly one key press. After "192" moves the caret into field 1,
            // only the very next key there can be the swallowed ".".
            m_autoAdvanced = -1;
            // "." or a blank ends the field; right after three digits moved the caret on, it is the
            // separator the user typed anyway, so "192.0.2.7" reads as typed.
            if (key->text() == QLatin1String(".") || key->key() == Qt::Key_Space) {
                if (!justAdvanced && !m_fields[size_t(index)]->text().isEmpty())
                    nextField(index);
                // The key is consumed even when the field stays, so "." or a space never reaches a
                // field as text.
                return true;
            }
            if (key->key() == Qt::Key_Backspace && m_fields[size_t(index)]->text().isEmpty() && index > 0) {
                m_fields[size_t(index - 1)]->setFocus();
                // The caret goes to the end of the previous field with nothing selected. The
                // Backspace is consumed, so no digit there is deleted by it.
                m_fields[size_t(index - 1)]->end(false);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
