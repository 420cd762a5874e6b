#pragma once

#include <QtGlobal>

#include <optional>

class QKeyEvent;

// The classic key numbers that the grid's key events carry: virtual-key codes for key down and up, a
// character code for a typed character, and the shift state (1 Shift, 2 Ctrl, 4 Alt).
class KeyCodes {
public:
    static constexpr qint16 Back = 8;
    static constexpr qint16 Tab = 9;
    static constexpr qint16 Return = 13;
    static constexpr qint16 Escape = 27;
    static constexpr qint16 Space = 32;
    static constexpr qint16 Up = 38;
    static constexpr qint16 Down = 40;
    static constexpr qint16 Delete = 46;

    // The virtual-key code of the key; 0 for keys that have none here.
    static qint16 KeyCode(const QKeyEvent *event);
    // The character the key types, as the language's KeyAscii: Enter 13, Esc 27, Backspace 8, a
    // printable character its code. Nothing for keys that type no character (arrows, Delete, Tab).
    static std::optional<qint16> KeyAscii(const QKeyEvent *event);
    static qint16 Shift(const QKeyEvent *event);
};
