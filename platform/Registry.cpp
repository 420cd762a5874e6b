/*
 * Implements the registry raw calls over an in-memory tree of keys, and a store that keeps that
 * tree as a JSON file. Each call turns its handle into a root and a list of names, then walks the
 * tree by case-folded names. Because a handle holds only that path, a key removed after opening is
 * reported as KeyDeleted on its next use. Calls that change the tree go through change(), which
 * reloads the store, applies the edit and saves, putting the old tree back on any failure.
 * FileRegistry converts the tree to JSON and back and rejects malformed or ambiguous files as
 * corrupt. Registry::service hands out a test's service or one process-wide FileRegistry.
 */
#include "platform/Registry.h"

#include "platform/AppPaths.h"
#include "platform/WholeFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

#include <cmath>
#include <optional>

namespace {

struct RootName {
    RegHandle handle;
    const char *name;
};
// The five predefined roots. isRoot uses this table to recognise root handles, and the file format
// uses it for its root member names; load also seeds an empty node for each.
constexpr RootName kRoots[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},     {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},   {HKEY_USERS, "HKEY_USERS"},
    {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG"},
};

// Root handles are recognised by value and never stored in m_handles, so they need no opening and
// can always be used.
bool isRoot(RegHandle handle) {
    for (const RootName &root : kRoots)
        if (root.handle == handle)
            return true;
    return false;
}

// The folded form is the key in both maps: "CLSID" and "clsid" fold alike and find the same entry,
// while the node or value keeps its own spelling in name.
QString fold(const QString &name) {
    return name.toCaseFolded();
}

// Empty parts are dropped, so "A\\\\B\\" gives [A, B]. An empty or all-backslash sub-key gives an
// empty list, which means the parent key itself.
QStringList splitPath(const QString &path) {
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// Only the SetValue and CreateSubKey bits count. Read (0x20019) has neither, so it opens refusing
// keys; Write and AllAccess have both.
bool isWriteAccess(quint32 access) {
    return (access & (RegAccess::SetValue | RegAccess::CreateSubKey)) != 0;
}

} // namespace

// A deep copy, since unique_ptr children cannot be copied member by member. Each child is copied
// recursively, which lets change() snapshot the whole tree with a plain assignment.
RegKeyNode::RegKeyNode(const RegKeyNode &other)
    : name(other.name), refusesWriting(other.refusesWriting), values(other.values) {
    for (const auto &[folded, child] : other.subKeys)
        subKeys.emplace(folded, std::make_unique<RegKeyNode>(*child));
}

// Copies into a temporary before touching any member, so a copy that throws leaves the target as
// it was.
RegKeyNode &RegKeyNode::operator=(const RegKeyNode &other) {
    if (this != &other) {
        RegKeyNode copy(other);
        name = std::move(copy.name);
        refusesWriting = copy.refusesWriting;
        values = std::move(copy.values);
        subKeys = std::move(copy.subKeys);
    }
    return *this;
}

// Codes without a sentence of their own fall to the default case; for example, 1 gives "Registry
// error 1.".
QString registryResultText(qint32 result) {
    switch (result) {
    case RegResult::Success:
        return QStringLiteral("The operation completed successfully.");
    case RegResult::FileNotFound:
        return QStringLiteral("The system cannot find the file specified.");
    case RegResult::AccessDenied:
        return QStringLiteral("Access is denied.");
    case RegResult::InvalidHandle:
        return QStringLiteral("The handle is invalid.");
    case RegResult::InvalidParameter:
        return QStringLiteral("The parameter is incorrect.");
    case RegResult::NoMoreItems:
        return QStringLiteral("No more data is available.");
    case RegResult::Corrupt:
        return QStringLiteral("The configuration registry key is invalid.");
    case RegResult::IoFailed:
        return QStringLiteral("An I/O operation initiated by the registry failed unrecoverably.");
    case RegResult::KeyDeleted:
        return QStringLiteral("Illegal operation attempted on a registry key that has been marked for "
                              "deletion.");
    default:
        return QStringLiteral("Registry error %1.").arg(result);
    }
}

// Copies text up to each "%", then looks up the name up to the next "%". With HOME=/h, "a%HOME%b"
// gives "a/hb". With X unset, "%X%HOME%" keeps "%X", restarts at the second "%" and gives "%X/h".
// "a%%b" stays "a%%b", because an empty name is never looked up.
QString expandEnvironmentStrings(const QString &text) {
    QString out;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('%'), pos);
        if (open < 0) {
            out += text.mid(pos);
            break;
        }
        out += text.mid(pos, open - pos);
        const qsizetype close = text.indexOf(QLatin1Char('%'), open + 1);
        if (close < 0) {
            out += text.mid(open);
            break;
        }
        const QString name = text.mid(open + 1, close - open - 1);
        // The name is passed to the environment lookup in the local 8-bit encoding.
        if (!name.isEmpty() && qEnvironmentVariableIsSet(name.toLocal8Bit().constData())) {
            out += qEnvironmentVariable(name.toLocal8Bit().constData());
            pos = close + 1;
        } else {
            // An unknown reference stays; its closing "%" may open the next one.
            out += text.mid(open, close - open);
            pos = close;
        }
    }
    return out;
}

// Builds the sub-key path of the provider under HKEY_CLASSES_ROOT from kOzarProviderClsid.
QString ozarProviderKeyPath() {
    return QStringLiteral("CLSID\\%1\\Ozar Provider").arg(QLatin1String(kOzarProviderClsid));
}

// ---- raw calls

RegHandle RegistryService::newHandle(RegHandle root, QStringList path, bool writable) {
    // Numbers are never reused, so a closed handle stays invalid.
    const RegHandle handle = m_next;
    // Handles are multiples of four counting up from 0x100: 0x100, 0x104, 0x108 and so on.
    m_next += 4;
    // The handle keeps its root and names, not a node pointer, so it survives the tree being
    // replaced by a reload; the key is looked up again on each use.
    m_handles[handle] = Handle{root, std::move(path), writable};
    return handle;
}

// A root resolves to itself with an empty path and is always writable. Any other number must be a
// handle that is still open, or the result is InvalidHandle.
qint32 RegistryService::resolve(RegHandle key, RegHandle *root, QStringList *path, bool *writable) {
    if (isRoot(key)) {
        *root = key;
        path->clear();
        *writable = true;
        return RegResult::Success;
    }
    const auto it = m_handles.find(key);
    if (it == m_handles.end())
        return RegResult::InvalidHandle;
    *root = it->second.root;
    *path = it->second.path;
    *writable = it->second.writable;
    return RegResult::Success;
}

// An empty path returns the root node. Because m_tree[root] inserts, a root with no node yet gets
// an empty one. The result is nullptr as soon as any name along the path is missing.
RegKeyNode *RegistryService::find(RegHandle root, const QStringList &path) {
    RegKeyNode *node = &m_tree[root];
    for (const QString &name : path) {
        const auto it = node->subKeys.find(fold(name));
        if (it == node->subKeys.end())
            return nullptr;
        node = it->second.get();
    }
    return node;
}

// On failure the store leaves the tree alone, and the message is kept for lastErrorDescription. A
// later success does not clear it.
qint32 RegistryService::refresh() {
    QString error;
    const qint32 result = load(m_tree, error);
    if (result != RegResult::Success)
        m_lastError = error;
    return result;
}

// The reload comes first, so the edit applies to the store's current content. The snapshot lets a
// partial edit roll back: a createKey that makes one key and then meets a refusing one loses both.
template<typename Change>
qint32 RegistryService::change(Change &&apply) {
    qint32 result = refresh();
    if (result != RegResult::Success)
        return result;
    RegTree saved = m_tree;
    result = apply();
    if (result != RegResult::Success) {
        m_tree = std::move(saved);
        return result;
    }
    QString error;
    result = save(m_tree, error);
    if (result != RegResult::Success) {
        m_lastError = error;
        m_tree = std::move(saved);
    }
    return result;
}

// Only a root parent triggers a reload; opening beneath an open handle uses the tree as last
// loaded. The new handle's writability follows access, not the parent's.
qint32 RegistryService::openKey(RegHandle parent, const QString &subKey, quint32 access, RegHandle *result) {
    RegHandle root = 0;
    QStringList path;
    bool parentWritable = false;
    qint32 code = resolve(parent, &root, &path, &parentWritable);
    if (code != RegResult::Success)
        return code;
    if (isRoot(parent)) {
        code = refresh();
        if (code != RegResult::Success)
            return code;
    }
    // The parent's own key must still exist. Otherwise the answer is KeyDeleted rather than
    // FileNotFound for the sub-key.
    if (!find(root, path))
        return RegResult::KeyDeleted;
    path += splitPath(subKey);
    RegKeyNode *node = find(root, path);
    if (!node)
        return RegResult::FileNotFound;
    // refusesWriting is checked on the target key only, not on the keys above it.
    if (isWriteAccess(access) && node->refusesWriting)
        return RegResult::AccessDenied;
    // A null result makes no handle, so the call then only tests whether the key exists.
    if (result)
        *result = newHandle(root, path, isWriteAccess(access));
    return RegResult::Success;
}

qint32 RegistryService::createKey(RegHandle parent, const QString &subKey, quint32 /*options*/,
                                  quint32 access, RegHandle *result, quint32 *disposition) {
    if (disposition)
        *disposition = 0;
    RegHandle root = 0;
    QStringList path;
    bool parentWritable = false;
    qint32 code = resolve(parent, &root, &path, &parentWritable);
    if (code != RegResult::Success)
        return code;
    // Always reloads, even under an open handle, so the existence check below sees the store's
    // content.
    code = refresh();
    if (code != RegResult::Success)
        return code;
    if (!find(root, path))
        return RegResult::KeyDeleted;
    const QStringList names = splitPath(subKey);
    path += names;
    // An existing key opens without the parent being writable, just as openKey would open it.
    if (RegKeyNode *existing = find(root, path)) {
        if (isWriteAccess(access) && existing->refusesWriting)
            return RegResult::AccessDenied;
        if (result)
            *result = newHandle(root, path, isWriteAccess(access));
        if (disposition)
            *disposition = RegDisposition::OpenedExistingKey;
        return RegResult::Success;
    }
    // Only creating needs the parent handle to be writable; roots always are.
    if (!parentWritable)
        return RegResult::AccessDenied;
    // base is the length of the parent's path. A parent path [A] with sub-key "B\\C" gives path
    // [A, B, C] and base 1.
    const qsizetype base = path.size() - names.size();
    // change() has reloaded again, so the parent is looked up anew. Existing keys along the way
    // are reused and missing ones are created with the spelling given. A refusing key that would
    // get a new child stops the call, and change rolls back whatever this call made.
    code = change([&]() -> qint32 {
        RegKeyNode *node = find(root, path.mid(0, base));
        if (!node)
            return RegResult::KeyDeleted;
        for (const QString &name : names) {
            auto it = node->subKeys.find(fold(name));
            if (it == node->subKeys.end()) {
                if (node->refusesWriting)
                    return RegResult::AccessDenied;
                auto child = std::make_unique<RegKeyNode>();
                child->name = name;
                it = node->subKeys.emplace(fold(name), std::move(child)).first;
            }
            node = it->second.get();
        }
        return RegResult::Success;
    });
    if (code != RegResult::Success)
        return code;
    if (result)
        *result = newHandle(root, path, isWriteAccess(access));
    if (disposition)
        *disposition = RegDisposition::CreatedNewKey;
    return RegResult::Success;
}

// Closing a root always succeeds. Closing the same handle twice gives InvalidHandle the second
// time, because numbers are never reused.
qint32 RegistryService::closeKey(RegHandle key) {
    if (isRoot(key))
        return RegResult::Success;
    return m_handles.erase(key) ? RegResult::Success : RegResult::InvalidHandle;
}

// No reload: the value comes from the tree as last loaded.
qint32 RegistryService::queryValue(RegHandle key, const QString &name, quint32 *type, QByteArray *data) {
    RegHandle root = 0;
    QStringList path;
    bool writable = false;
    const qint32 code = resolve(key, &root, &path, &writable);
    if (code != RegResult::Success)
        return code;
    const RegKeyNode *node = find(root, path);
    if (!node)
        return RegResult::KeyDeleted;
    const auto it = node->values.find(fold(name));
    if (it == node->values.end())
        return RegResult::FileNotFound;
    if (type)
        *type = it->second.type;
    if (data)
        *data = it->second.data;
    return RegResult::Success;
}

// Writability of the handle is checked before any reload, so a read-only handle fails without
// touching the store.
qint32 RegistryService::setValue(RegHandle key, const QString &name, quint32 type, const QByteArray &data) {
    RegHandle root = 0;
    QStringList path;
    bool writable = false;
    const qint32 code = resolve(key, &root, &path, &writable);
    if (code != RegResult::Success)
        return code;
    if (!writable)
        return RegResult::AccessDenied;
    // The file could not hold it: a number that is not four bytes is no number.
    if (type == RegType::Dword && data.size() != 4)
        return RegResult::InvalidParameter;
    return change([&]() -> qint32 {
        RegKeyNode *node = find(root, path);
        if (!node)
            return RegResult::KeyDeleted;
        if (node->refusesWriting)
            return RegResult::AccessDenied;
        // operator[] creates a missing value. Its first spelling is kept: setting "Count" and then
        // "COUNT" leaves the name "Count" with the new data.
        RegValueData &value = node->values[fold(name)];
        if (value.name.isEmpty())
            value.name = name;
        value.type = type;
        value.data = data;
        return RegResult::Success;
    });
}

// A value name that is absent fails with FileNotFound; change then saves nothing.
qint32 RegistryService::deleteValue(RegHandle key, const QString &name) {
    RegHandle root = 0;
    QStringList path;
    bool writable = false;
    const qint32 code = resolve(key, &root, &path, &writable);
    if (code != RegResult::Success)
        return code;
    if (!writable)
        return RegResult::AccessDenied;
    return change([&]() -> qint32 {
        RegKeyNode *node = find(root, path);
        if (!node)
            return RegResult::KeyDeleted;
        if (node->refusesWriting)
            return RegResult::AccessDenied;
        return node->values.erase(fold(name)) ? RegResult::Success : RegResult::FileNotFound;
    });
}

// A sub-key of several parts is split into its parent and its last name. "A\\B" removes B only if
// B has no sub-keys of its own, and A stays.
qint32 RegistryService::deleteKey(RegHandle key, const QString &subKey) {
    RegHandle root = 0;
    QStringList path;
    bool writable = false;
    const qint32 code = resolve(key, &root, &path, &writable);
    if (code != RegResult::Success)
        return code;
    const QStringList names = splitPath(subKey);
    // An empty sub-key is rejected, so a handle cannot delete its own key this way.
    if (names.isEmpty())
        return RegResult::InvalidParameter;
    if (!writable)
        return RegResult::AccessDenied;
    return change([&]() -> qint32 {
        if (!find(root, path))
            return RegResult::KeyDeleted;
        RegKeyNode *parent = find(root, path + names.mid(0, names.size() - 1));
        if (!parent)
            return RegResult::FileNotFound;
        const auto it = parent->subKeys.find(fold(names.last()));
        if (it == parent->subKeys.end())
            return RegResult::FileNotFound;
        if (it->second->refusesWriting || !it->second->subKeys.empty())
            return RegResult::AccessDenied;
        parent->subKeys.erase(it);
        return RegResult::Success;
    });
}

// Counts only the key's direct sub-keys, from the tree as last loaded.
qint32 RegistryService::queryInfoKey(RegHandle key, quint32 *subKeyCount) {
    RegHandle root = 0;
    QStringList path;
    bool writable = false;
    const qint32 code = resolve(key, &root, &path, &writable);
    if (code != RegResult::Success)
        return code;
    const RegKeyNode *node = find(root, path);
    if (!node)
        return RegResult::KeyDeleted;
    if (subKeyCount)
        *subKeyCount = quint32(node->subKeys.size());
    return RegResult::Success;
}

// Sub-keys come in the order of their folded names, so an index picks the same key only while the
// tree is unchanged; each call steps index places from the start.
qint32 RegistryService::enumKey(RegHandle key, quint32 index, QString *name) {
    RegHandle root = 0;
    QStringList path;
    bool writable = false;
    const qint32 code = resolve(key, &root, &path, &writable);
    if (code != RegResult::Success)
        return code;
    const RegKeyNode *node = find(root, path);
    if (!node)
        return RegResult::KeyDeleted;
    if (index >= node->subKeys.size())
        return RegResult::NoMoreItems;
    auto it = node->subKeys.begin();
    std::advance(it, index);
    if (name)
        *name = it->second->name;
    return RegResult::Success;
}

// Writes straight into m_tree without change(). Missing keys along the path are created, and only
// the last one is marked. An empty path marks the root node itself. MemoryRegistry's load keeps
// the tree, so the mark stays.
void MemoryRegistry::refuseWriting(RegHandle root, const QString &path) {
    RegKeyNode *node = &m_tree[root];
    for (const QString &name : splitPath(path)) {
        auto &child = node->subKeys[fold(name)];
        if (!child) {
            child = std::make_unique<RegKeyNode>();
            child->name = name;
        }
        node = child.get();
    }
    node->refusesWriting = true;
}

// ---- the file

namespace {

// Thrown while reading the JSON; load catches it and reports Corrupt with its text.
struct Fault {
    QString text;
};

// Decoding and then re-encoding must give back the same bytes, so only data that survives as a
// JSON text is written as text. A stray 0xFF byte fails, and the value goes to base64.
std::optional<QString> utf8Text(const QByteArray &bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError() || text.toUtf8() != bytes)
        return std::nullopt;
    return text;
}

// The three types whose data the file can hold as text.
bool isTextType(quint32 type) {
    return type == RegType::Sz || type == RegType::ExpandSz || type == RegType::MultiSz;
}

// A text that is exact UTF-8 is written as text, and a four-byte DWORD as a signed number: bytes
// FF FF FF FF are written as -1. Everything else, such as Binary, Qword or a DWORD of another
// size, is written as base64.
QJsonObject valueToJson(const RegValueData &value) {
    QJsonObject out{{QStringLiteral("type"), qint64(value.type)}};
    if (isTextType(value.type)) {
        if (const auto text = utf8Text(value.data)) {
            out.insert(QStringLiteral("data"), *text);
            return out;
        }
    } else if (value.type == RegType::Dword && value.data.size() == 4) {
        out.insert(QStringLiteral("data"), qint64(qFromLittleEndian<qint32>(value.data.constData())));
        return out;
    }
    out.insert(QStringLiteral("base64"), QString::fromLatin1(value.data.toBase64()));
    return out;
}

// Empty maps are left out, so a key with nothing in it is written as {}. Members use the stored
// spelling, not the folded name.
QJsonObject keyToJson(const RegKeyNode &node) {
    QJsonObject out;
    if (!node.subKeys.empty()) {
        QJsonObject keys;
        for (const auto &[folded, child] : node.subKeys)
            keys.insert(child->name, keyToJson(*child));
        out.insert(QStringLiteral("keys"), keys);
    }
    if (!node.values.empty()) {
        QJsonObject values;
        for (const auto &[folded, value] : node.values)
            values.insert(value.name, valueToJson(value));
        out.insert(QStringLiteral("values"), values);
    }
    return out;
}

// Throws Fault; the reading stays inside this file.
RegValueData valueFromJson(const QString &where, const QString &name, const QJsonValue &json) {
    // Every fault names the value and the path of its key, as in value "Count" of
    // HKEY_CLASSES_ROOT\\CLSID\\Demo.
    const QString at = QStringLiteral("value \"%1\" of %2").arg(name, where);
    if (!json.isObject())
        throw Fault{at + QStringLiteral(" is not an object")};
    const QJsonObject object = json.toObject();
    // Any member other than the three known ones is a fault rather than ignored, so a misspelt
    // member is reported.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.key() != QLatin1String("type") && it.key() != QLatin1String("data") &&
            it.key() != QLatin1String("base64"))
            throw Fault{at + QStringLiteral(" has an unknown member \"%1\"").arg(it.key())};
    // The default of -1 makes a missing or non-number type fail the range check. The type must be
    // a whole number from 0 to 0xFFFFFFFF, so 4.5 and -1 are rejected.
    const double type = object.value(QStringLiteral("type")).toDouble(-1);
    if (type < 0 || type > 0xFFFFFFFFu || type != std::floor(type))
        throw Fault{at + QStringLiteral(" has no valid \"type\"")};
    RegValueData value;
    value.name = name;
    value.type = quint32(type);
    const bool hasData = object.contains(QStringLiteral("data"));
    const bool hasBase64 = object.contains(QStringLiteral("base64"));
    // Exactly one of "data" and "base64" must be present; having both or neither is a fault.
    if (hasData == hasBase64)
        throw Fault{at + QStringLiteral(" needs either \"data\" or \"base64\"")};
    if (hasBase64) {
        const QJsonValue b64 = object.value(QStringLiteral("base64"));
        const auto decoded = QByteArray::fromBase64Encoding(b64.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        // The isString test is needed because a non-string gives an empty text, and an empty text
        // decodes without error.
        if (!b64.isString() || !decoded)
            throw Fault{at + QStringLiteral(" has no valid \"base64\"")};
        value.data = *decoded;
    } else if (isTextType(value.type)) {
        const QJsonValue text = object.value(QStringLiteral("data"));
        if (!text.isString())
            throw Fault{at + QStringLiteral(" has a \"data\" that is not a text")};
        value.data = text.toString().toUtf8();
    } else if (value.type == RegType::Dword) {
        const QJsonValue number = object.value(QStringLiteral("data"));
        // The default of 0.5 makes a non-number fail the whole-number test. Both the signed and
        // the unsigned range pass, so -1 and 4294967295 both store FF FF FF FF.
        const double n = number.toDouble(0.5);
        if (!number.isDouble() || n != std::floor(n) || n < -2147483648.0 || n > 4294967295.0)
            throw Fault{at + QStringLiteral(" has a \"data\" that is no 32-bit number")};
        value.data.resize(4);
        // A negative number goes through qint32 to get its two's-complement bits.
        qToLittleEndian<quint32>(n < 0 ? quint32(qint32(n)) : quint32(n), value.data.data());
    } else {
        throw Fault{at + QStringLiteral(" of type %1 must give its bytes as \"base64\"").arg(value.type)};
    }
    // Catches a DWORD given as base64 of the wrong length, such as eight bytes with type 4,
    // matching setValue's rule.
    if (value.type == RegType::Dword && value.data.size() != 4)
        throw Fault{at + QStringLiteral(" is a REG_DWORD of %1 bytes").arg(value.data.size())};
    return value;
}

// Recursive; where grows by "\\name" at each level, so every fault names the full key path.
void keyFromJson(const QString &where, const QJsonValue &json, RegKeyNode &node) {
    if (!json.isObject())
        throw Fault{where + QStringLiteral(" is not an object")};
    const QJsonObject object = json.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const bool keys = it.key() == QLatin1String("keys");
        if (!keys && it.key() != QLatin1String("values"))
            throw Fault{where + QStringLiteral(" has an unknown member \"%1\"").arg(it.key())};
        if (!it.value().isObject())
            throw Fault{where + QStringLiteral(" has a \"%1\" that is not an object").arg(it.key())};
        const QJsonObject members = it.value().toObject();
        for (auto m = members.begin(); m != members.end(); ++m) {
            const QString folded = fold(m.key());
            // operator[] runs only after count finds the entry, so the check inserts nothing.
            const QString clash = keys ? (node.subKeys.count(folded) ? node.subKeys[folded]->name : QString())
                                       : (node.values.count(folded) ? node.values[folded].name : QString());
            // Names equal but for case would share one folded entry in the map, so the file is
            // rejected rather than one of them being dropped.
            if (!clash.isNull())
                throw Fault{where + QStringLiteral(" holds two names equal but for case: \"%1\" and "
                                                   "\"%2\"")
                                        .arg(clash, m.key())};
            if (keys) {
                auto child = std::make_unique<RegKeyNode>();
                child->name = m.key();
                keyFromJson(where + QLatin1Char('\\') + m.key(), m.value(), *child);
                node.subKeys.emplace(folded, std::move(child));
            } else {
                node.values.emplace(folded, valueFromJson(where, m.key(), m.value()));
            }
        }
    }
}

// An unterminated object, array or text is reported as a file that ends early, with the byte
// offset.
QString parseFault(const QJsonParseError &error) {
    switch (error.error) {
    case QJsonParseError::UnterminatedObject:
    case QJsonParseError::UnterminatedArray:
    case QJsonParseError::UnterminatedString:
        return QStringLiteral("it ends too early (at byte %1)").arg(error.offset);
    default:
        return QStringLiteral("it is not JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset);
    }
}

} // namespace

FileRegistry::FileRegistry(QString path) : m_path(std::move(path)) {}

QString FileRegistry::path() const {
    return m_path.isEmpty() ? AppFile(QStringLiteral("Registry.json")) : m_path;
}

// Everything is built in fresh and moved into tree only once the whole file has parsed, so an
// unreadable or corrupt file leaves the tree as it was.
qint32 FileRegistry::load(RegTree &tree, QString &error) {
    const QString file = path();
    RegTree fresh;
    for (const RootName &root : kRoots)
        fresh[root.handle];
    const WholeFile::ReadResult in = WholeFile::read(file);
    // A missing file is an empty registry with five empty roots, not an error.
    if (in.status == WholeFile::ReadStatus::Missing) {
        tree = std::move(fresh);
        return RegResult::Success;
    }
    auto corrupt = [&](const QString &fault) {
        error = QStringLiteral("The registry file %1 is corrupt: %2.").arg(file, fault);
        return RegResult::Corrupt;
    };
    if (in.status != WholeFile::ReadStatus::Read) {
        error = QStringLiteral("The registry file %1 cannot be read: %2.").arg(file, in.reason);
        return RegResult::IoFailed;
    }
    const QByteArray &bytes = in.bytes;
    // A file of only whitespace counts as corrupt, not as an empty registry.
    if (bytes.trimmed().isEmpty())
        return corrupt(QStringLiteral("it is empty"));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return corrupt(parseFault(parseError));
    if (!document.isObject())
        return corrupt(QStringLiteral("it is not one object of root keys"));
    const QJsonObject roots = document.object();
    try {
        // Root names must match exactly, case included, unlike the names below them; an unknown
        // root is a fault.
        for (auto it = roots.begin(); it != roots.end(); ++it) {
            const RootName *root = nullptr;
            for (const RootName &candidate : kRoots)
                if (it.key() == QLatin1String(candidate.name))
                    root = &candidate;
            if (!root)
                throw Fault{QStringLiteral("\"%1\" is no root key").arg(it.key())};
            keyFromJson(it.key(), it.value(), fresh[root->handle]);
        }
    } catch (const Fault &fault) {
        return corrupt(fault.text);
    }
    tree = std::move(fresh);
    return RegResult::Success;
}

// Roots with neither sub-keys nor values are left out, so an empty tree saves as {}. Only roots in
// kRoots are written.
qint32 FileRegistry::save(const RegTree &tree, QString &error) {
    const QString file = path();
    QJsonObject roots;
    for (const RootName &root : kRoots) {
        const auto it = tree.find(root.handle);
        if (it != tree.end() && (!it->second.subKeys.empty() || !it->second.values.empty()))
            roots.insert(QLatin1String(root.name), keyToJson(it->second));
    }
    // A half-written file would lose every key, so it is never written in place.
    QString reason;
    if (!WholeFile::write(file, QJsonDocument(roots).toJson(QJsonDocument::Indented), false, &reason)) {
        error = QStringLiteral("The registry file %1 cannot be written: %2.").arg(file, reason);
        return RegResult::IoFailed;
    }
    return RegResult::Success;
}

// ---- the service in force

namespace {
// Not owned here; a service that is set must stay alive until it is replaced or reset() is called.
RegistryService *g_current = nullptr;
// Made on first use, with an empty path, so its file follows AppFile.
FileRegistry &defaultRegistry() {
    static FileRegistry registry;
    return registry;
}
} // namespace

namespace Registry {
// Each call picks the service again, so setService and reset take effect at the next call.
RegistryService &service() {
    return g_current ? *g_current : defaultRegistry();
}
void setService(RegistryService *service) {
    g_current = service;
}
void reset() {
    g_current = nullptr;
}
} // namespace Registry
