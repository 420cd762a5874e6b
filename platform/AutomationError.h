#pragma once

#include <QString>

#include <exception>
#include <string>

// The classic run-time error numbers the system's own failures use where no other number is given.
namespace ErrNo {
constexpr qint32 InvalidProcedureCall = 5;
constexpr qint32 Overflow = 6;
constexpr qint32 SubscriptOutOfRange = 9;
constexpr qint32 TypeMismatch = 13;
constexpr qint32 FileNotFound = 53;
constexpr qint32 PermissionDenied = 70;
constexpr qint32 PathFileAccess = 75;
constexpr qint32 ObjectNotSet = 91;
constexpr qint32 InvalidUseOfNull = 94;
constexpr qint32 InvalidPropertyValue = 380;
constexpr qint32 ObjectRequired = 424;
constexpr qint32 ClassNotFound = 432;
constexpr qint32 PropertyOrMethodNotSupported = 438;
constexpr qint32 DuplicateKey = 457;
constexpr qint32 DialogCancelled = 32755;
constexpr qint32 ElementNotFound = 35601;
} // namespace ErrNo

// The standard description of a classic error number, or "" when the table has none.
QString classicErrorDescription(qint32 number);

// A failure as automation reports it: a number and a description.
class AutomationError : public std::exception {
public:
    AutomationError(qint32 number, QString description);
    // A classic error with its standard description.
    explicit AutomationError(qint32 number);

    qint32 number() const { return m_number; }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    qint32 m_number;
    QString m_description;
    std::string m_what;
};

// The error being handled, read inside a catch block the way an error handler reads Err: an
// AutomationError as it is, any other exception as error 5 with its text, no exception as 0 and "".
AutomationError currentAutomationError();
