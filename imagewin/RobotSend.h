#pragma once

// Hands a command's last result to the robot controller: each element into one numbered element of the
// variable of its type, with the script items that repeat the transfer.

#include "platform/AutomationError.h"
#include "platform/Variant.h"
#include "platform/ozar/Ozar.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

class RobotSend {
public:
    // The controller's variables in their fixed slots: I[*], F[*], D[*], S[*], T[*].
    using Variables = std::array<std::shared_ptr<OzarVariable>, 5>;
    enum Slot : int { NoSlot = -1, SlotI = 0, SlotF = 1, SlotD = 2, SlotS = 3, SlotT = 4 };
    // Records one script item "code = argument".
    using Recorder = std::function<void(const QString &code, const QString &argument)>;
    // Told of an element that no variable takes; the send goes on after it.
    using SkipReporter = std::function<void(const AutomationError &error)>;

    RobotSend(const Variables &variables, Recorder record, SkipReporter skipped);

    // Sends the result from the first number on. An array sends at most (last - first + 1) elements;
    // a single value goes to the first number and the last text is not read. The first failure raises;
    // what was sent and recorded before it stays.
    void send(const Variant &result, const QString &firstText, const QString &lastText) const;

    // The slot an element's type goes to, or NoSlot.
    static int slotOf(const Variant &element);
    // How many elements of an array result the range takes; 0 or less sends nothing.
    static qint32 elementCount(const VariantArray &result, const QString &firstText, const QString &lastText);
    // Ten Empty slots holding the element's first nine values, counted from its lower bound; slot 9
    // stays Empty.
    static Variant tenSlots(const Variant &element);

private:
    // The element at a position counted from 0, whatever the list's lower bound.
    static Variant atPosition(const VariantArray &values, qint32 position);
    // position is the element's index in the result, or -1 for a single value.
    void sendElement(const Variant &element, qint32 number, qint32 position) const;

    Variables m_vars;
    Recorder m_record;
    SkipReporter m_skipped;
};
