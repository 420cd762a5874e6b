#pragma once

#include "platform/Registry.h"
#include "platform/Variant.h"

#include <QString>

// Owns at most one open registry key and offers what the system does with it. Every call answers with
// the registry's result code (0 success) and raises nothing, except SetValue for a value that has no
// form to write. Destroying the object closes a held key.
class clsRegKey {
public:
    clsRegKey() = default;
    ~clsRegKey();
    clsRegKey(const clsRegKey &) = delete;
    clsRegKey &operator=(const clsRegKey &) = delete;

    // The open key, 0 when none. Callers may read and write it.
    RegHandle m_hKey = 0;

    // The registry type follows the value's type; raises 94 for Null, 13 for arrays of other than
    // bytes and for objects, 6 for a number beyond 32 bits, and then writes nothing.
    qint32 SetValue(const Variant &vntValue, const QString &lpszValueName);
    // -1 when the value is missing, cannot be asked for, or is of a type not read; vntValue is
    // then unchanged.
    qint32 QueryValue(Variant &vntValue, const QString &lpszValueName);
    // On success the held key is closed and replaced, and the close's code returned; a failure
    // keeps the held key.
    qint32 OpenReg(RegHandle hKeyParent, const QString &lpszKeyName, quint32 samDesired);
    qint32 CloseReg();
    qint32 CreateKey(RegHandle hKeyParent, const QString &lpszKeyName, quint32 dwOptions, quint32 samDesired,
                     quint32 &lpdwDisposition);
    RegHandle Detach();
    // Does not close a key held before.
    void Attach(RegHandle hkey);
    qint32 DeleteSubKey(const QString &lpszSubKey);
    qint32 DeleteValue(const QString &lpszValue);
    qint32 RecurseDeleteKey(const QString &lpszKey);
    // Sets vntKeyNames to an array of texts only when every name was read.
    qint32 EnumSubKeyNames(Variant &vntKeyNames);

private:
    static QString TrimNull(const QString &text);
};
