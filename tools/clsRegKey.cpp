/*
 * Wraps one registry key handle, m_hKey, and sends every read, write, create and delete through
 * Registry::service(). Opening or creating a key replaces the held handle only after the call
 * succeeds, closing the old one first; the destructor closes whatever is still held, and Detach
 * hands the handle out so it is not closed. Values travel as Variant: numbers and Booleans become
 * four-byte little-endian DWORDs, byte arrays become binary data, and everything else becomes
 * UTF-8 string data. Reading turns each of these types back.
 */
#include "tools/clsRegKey.h"

#include <QtEndian>

namespace {

// Whether the value is written as a REG_DWORD: the numbers and Booleans, not bytes or dates.
bool isDwordType(int vt) {
    switch (vt) {
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_BOOL:
        return true;
    default:
        return false;
    }
}

} // namespace

clsRegKey::~clsRegKey() {
    CloseReg();
}

qint32 clsRegKey::SetValue(const Variant &vntValue, const QString &lpszValueName) {
    // Everything that can raise runs before the registry is touched, so a failure writes nothing.
    quint32 type = RegType::Sz;
    QByteArray data;
    const int vt = vntValue.vt();
    // The value is stored as the 32-bit integer toI4 gives: an I4 of 5 becomes the bytes 05 00 00
    // 00.
    if (isDwordType(vt)) {
        type = RegType::Dword;
        data.resize(4);
        qToLittleEndian<qint32>(vntValue.toI4(), data.data());
    } else if (vt == (VT_ARRAY | VT_UI1)) {
        type = RegType::Binary;
        data = vntValue.array().bytes();
    } else if (vntValue.isEmpty() || (vt == VT_BSTR && vntValue.rawString().isEmpty())) {
        data = QByteArray(1, '\0');
    } else {
        // Every other type, dates included, is written as its string form in UTF-8.
        data = vntValue.toBstr().toUtf8();
    }
    return Registry::service().setValue(m_hKey, lpszValueName, type, data);
}

qint32 clsRegKey::QueryValue(Variant &vntValue, const QString &lpszValueName) {
    RegistryService &registry = Registry::service();
    quint32 type = 0;
    QByteArray probe;
    // Reports -1 for a value that cannot be queried. This first query learns the type, and its
    // buffer's size is reused if the second read fails.
    if (registry.queryValue(m_hKey, lpszValueName, &type, &probe) != RegResult::Success)
        return -1;
    // Types other than these four are refused with -1 before the data is read.
    if (type != RegType::Sz && type != RegType::ExpandSz && type != RegType::Binary && type != RegType::Dword)
        return -1;

    QByteArray data;
    // The status of this second read is what the method returns, even when decoding goes on with
    // NULs.
    const qint32 result = registry.queryValue(m_hKey, lpszValueName, nullptr, &data);
    // A read that fails leaves the buffer as it was made: NULs of the size first reported.
    if (result != RegResult::Success)
        data = QByteArray(probe.size(), '\0');

    switch (type) {
    case RegType::Sz:
        // TrimNull drops the stored terminator and anything after it.
        vntValue = Variant(TrimNull(QString::fromUtf8(data)));
        break;
    case RegType::ExpandSz:
        // The text is trimmed before expansion so the terminator does not reach it, and trimmed
        // again afterwards.
        vntValue = Variant(TrimNull(expandEnvironmentStrings(TrimNull(QString::fromUtf8(data)))));
        break;
    case RegType::Binary:
        vntValue = Variant::fromBytes(data);
        break;
    default: {
        // Data shorter than four bytes is padded with zeros: the two bytes 01 02 read as 0x0201,
        // which is 513.
        QByteArray four = data.left(4);
        four.append(4 - four.size(), '\0');
        vntValue = Variant(qFromLittleEndian<qint32>(four.constData()));
        break;
    }
    }
    return result;
}

qint32 clsRegKey::OpenReg(RegHandle hKeyParent, const QString &lpszKeyName, quint32 samDesired) {
    RegHandle key = 0;
    const qint32 result = Registry::service().openKey(hKeyParent, lpszKeyName, samDesired, &key);
    if (result != RegResult::Success)
        return result;
    // Returns the status of closing the previous key, not that of the open; the new handle is kept
    // once the open has succeeded.
    const qint32 closed = CloseReg();
    m_hKey = key;
    return closed;
}

qint32 clsRegKey::CloseReg() {
    if (m_hKey == 0)
        return RegResult::Success;
    const qint32 result = Registry::service().closeKey(m_hKey);
    m_hKey = 0;
    return result;
}

qint32 clsRegKey::CreateKey(RegHandle hKeyParent, const QString &lpszKeyName, quint32 dwOptions,
                            quint32 samDesired, quint32 &lpdwDisposition) {
    RegHandle key = 0;
    quint32 disposition = 0;
    const qint32 result =
        Registry::service().createKey(hKeyParent, lpszKeyName, dwOptions, samDesired, &key, &disposition);
    // The disposition is set to 0 whenever the create fails.
    lpdwDisposition = result == RegResult::Success ? disposition : 0;
    if (result != RegResult::Success)
        return result;
    const qint32 closed = CloseReg();
    m_hKey = key;
    return closed;
}

// With m_hKey at 0, the destructor's CloseReg does nothing, so the caller now owns the handle.
RegHandle clsRegKey::Detach() {
    const RegHandle key = m_hKey;
    m_hKey = 0;
    return key;
}

void clsRegKey::Attach(RegHandle hkey) {
    // The handle held before is replaced as it stands, without CloseReg.
    m_hKey = hkey;
}

qint32 clsRegKey::DeleteSubKey(const QString &lpszSubKey) {
    return Registry::service().deleteKey(m_hKey, lpszSubKey);
}

qint32 clsRegKey::DeleteValue(const QString &lpszValue) {
    return Registry::service().deleteValue(m_hKey, lpszValue);
}

qint32 clsRegKey::RecurseDeleteKey(const QString &lpszKey) {
    // The child's destructor also closes its handle, so the early return below leaves nothing
    // open.
    clsRegKey key;
    qint32 result = key.OpenReg(m_hKey, lpszKey, RegAccess::AllAccess);
    if (result != RegResult::Success)
        return result;
    for (;;) {
        // Always the first sub-key: each deletion moves the next one to the front.
        QString name;
        // Deletes depth first: sub-keys go before the key itself. Once enumeration at index 0
        // fails, the key is deleted from this parent.
        if (Registry::service().enumKey(key.m_hKey, 0, &name) == RegResult::Success) {
            result = key.RecurseDeleteKey(TrimNull(name));
            if (result != RegResult::Success)
                break;
        } else {
            result = DeleteSubKey(lpszKey);
            break;
        }
    }
    key.CloseReg();
    return result;
}

qint32 clsRegKey::EnumSubKeyNames(Variant &vntKeyNames) {
    RegistryService &registry = Registry::service();
    quint32 count = 0;
    qint32 result = registry.queryInfoKey(m_hKey, &count);
    if (result != RegResult::Success)
        return result;
    // The count from queryInfoKey sizes the array. A failed enumeration returns its status and
    // leaves vntKeyNames untouched.
    VariantArray names(VT_BSTR, qint32(count), 0);
    for (quint32 i = 0; i < count; ++i) {
        QString name;
        result = registry.enumKey(m_hKey, i, &name);
        if (result != RegResult::Success)
            return result;
        names.set(qsizetype(i), Variant(TrimNull(name)));
    }
    vntKeyNames = Variant(std::move(names));
    return RegResult::Success;
}

QString clsRegKey::TrimNull(const QString &text) {
    // Cuts the text at its first NUL: "ab\0cd" gives "ab", and a text without a NUL comes back
    // whole.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}
