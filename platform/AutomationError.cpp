/*
 * Maps the classic error numbers to their standard texts and builds AutomationError values either
 * from a number alone or from whatever exception is being handled. classicErrorDescription
 * searches one fixed table, and both the one-number constructor and currentAutomationError take
 * their default texts from it. currentAutomationError rethrows the current exception to sort it
 * into an AutomationError, another standard exception or anything else.
 */
#include "platform/AutomationError.h"

#include <array>
#include <utility>

namespace {
struct ClassicError {
    qint32 number;
    const char *description;
};

// One table of the classic numbers and their texts.
constexpr std::array kClassicErrors{
    ClassicError{ErrNo::InvalidProcedureCall, "Invalid procedure call or argument"},
    ClassicError{ErrNo::Overflow, "Overflow"},
    ClassicError{ErrNo::SubscriptOutOfRange, "Subscript out of range"},
    ClassicError{ErrNo::TypeMismatch, "Type mismatch"},
    ClassicError{ErrNo::FileNotFound, "File not found"},
    ClassicError{ErrNo::PermissionDenied, "Permission denied"},
    ClassicError{ErrNo::PathFileAccess, "Path/File access error"},
    ClassicError{ErrNo::ObjectNotSet, "Object variable or With block variable not set"},
    ClassicError{ErrNo::InvalidUseOfNull, "Invalid use of Null"},
    ClassicError{ErrNo::InvalidPropertyValue, "Invalid property value"},
    ClassicError{ErrNo::ObjectRequired, "Object required"},
    ClassicError{ErrNo::ClassNotFound, "File name or class name not found during Automation operation"},
    ClassicError{ErrNo::PropertyOrMethodNotSupported, "Object doesn't support this property or method"},
    ClassicError{ErrNo::DuplicateKey, "This key is already associated with an element of this collection"},
    ClassicError{ErrNo::DialogCancelled, "Cancel was selected."},
    ClassicError{ErrNo::ElementNotFound, "Element not found"},
};
} // namespace

QString classicErrorDescription(qint32 number) {
    // A number missing from the table gives an empty string, which the one-number constructor then
    // uses as the description.
    for (const auto &e : kClassicErrors) {
        if (e.number == number)
            return QString::fromLatin1(e.description);
    }
    return {};
}

AutomationError::AutomationError(qint32 number, QString description)
    : m_number(number), m_description(std::move(description)), m_what(m_description.toStdString()) {}

AutomationError::AutomationError(qint32 number) : AutomationError(number, classicErrorDescription(number)) {}

AutomationError currentAutomationError() {
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return AutomationError(0, QString());
    try {
        // Rethrowing is how the type held by an exception_ptr is found. The handlers are tried in
        // order, so an AutomationError is caught before the std::exception it derives from.
        std::rethrow_exception(current);
    } catch (const AutomationError &e) {
        return e;
    } catch (const std::exception &e) {
        return AutomationError(ErrNo::InvalidProcedureCall, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return AutomationError(ErrNo::InvalidProcedureCall,
                               classicErrorDescription(ErrNo::InvalidProcedureCall));
    }
}
