/*
 * Translates Qt key events into classic key numbers. KeyCode gives a key's virtual-key number,
 * KeyAscii gives the character it types, and Shift packs the modifiers into bits. All three read
 * only the event and share no state.
 */
#include "propgrid/KeyCodes.h"

#include <QKeyEvent>

// Letters and digits keep their Qt key value, which equals the uppercase character code. F1 to F24
// count up from 112, so F5 gives 116, and keys not listed give 0.
qint16 KeyCodes::KeyCode(const QKeyEvent *event) {
    const int key = event->key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return qint16(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return qint16(112 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace:
        return Back;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Return;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return Escape;
    case Qt::Key_Space:
        return Space;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return Up;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return Down;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return Delete;
    case Qt::Key_Semicolon:
        return 186;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return 187;
    case Qt::Key_Comma:
        return 188;
    case Qt::Key_Minus:
        return 189;
    case Qt::Key_Period:
        return 190;
    case Qt::Key_Slash:
        return 191;
    default:
        return 0;
    }
}

// Enter, Escape and Backspace give their control codes without reading the text, while Tab and
// Delete give nothing. Otherwise the first character of the event's text is used, unless the text
// is empty or starts with 0x7F.
std::optional<qint16> KeyCodes::KeyAscii(const QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Return;
    case Qt::Key_Escape:
        return Escape;
    case Qt::Key_Backspace:
        return Back;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return std::nullopt;
    default:
        break;
    }
    const QString text = event->text();
    if (text.isEmpty() || text[0].unicode() == 0x7F)
        return std::nullopt;
    return qint16(text[0].unicode());
}

// With Shift and Ctrl held, the result is 1 | 2 = 3.
qint16 KeyCodes::Shift(const QKeyEvent *event) {
    qint16 shift = 0;
    if (event->modifiers() & Qt::ShiftModifier)
        shift |= 1;
    if (event->modifiers() & Qt::ControlModifier)
        shift |= 2;
    if (event->modifiers() & Qt::AltModifier)
        shift |= 4;
    return shift;
}
