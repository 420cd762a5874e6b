#pragma once

// The registry the system keeps its settings in, reached by raw calls with Windows' numbers: roots,
// value types, access masks, handles and result codes. Every call returns a result code (0 success)
// and throws nothing.
//
// Two stores sit behind one service: MemoryRegistry (tests) and FileRegistry, a file "Registry.json"
// beside the settings file. The file is one JSON object whose members are root names
// ("HKEY_CLASSES_ROOT", ...), each a key. A key is an object with two optional members: "keys", an
// object of sub-keys by name, and "values", an object of values by name. A value is
// {"type": n, "data": d} where d is the text for REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ (NULs as
// \u0000) and the signed number for REG_DWORD; or {"type": n, "base64": b} with the raw bytes, which
// every type may use and the store writes for the others and for texts that are not UTF-8:
//
//   {"HKEY_CLASSES_ROOT": {"keys": {"CLSID": {"keys": {"Demo": {"values": {
//       "Parameter": {"type": 1, "data": "DefaultCamera=1"}, "Count": {"type": 4, "data": 3}}}}}}}}

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

using RegHandle = quint32;

// The predefined roots; each is always a valid handle that closing leaves open.
constexpr RegHandle HKEY_CLASSES_ROOT = 0x80000000u;
constexpr RegHandle HKEY_CURRENT_USER = 0x80000001u;
constexpr RegHandle HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr RegHandle HKEY_USERS = 0x80000003u;
constexpr RegHandle HKEY_CURRENT_CONFIG = 0x80000005u;

namespace RegType {
constexpr quint32 Sz = 1;
constexpr quint32 ExpandSz = 2;
constexpr quint32 Binary = 3;
constexpr quint32 Dword = 4; // little-endian
constexpr quint32 MultiSz = 7;
constexpr quint32 Qword = 11;
} // namespace RegType

namespace RegAccess {
constexpr quint32 SetValue = 0x0002;
constexpr quint32 CreateSubKey = 0x0004;
constexpr quint32 Read = 0x20019;
constexpr quint32 Write = 0x20006;
constexpr quint32 AllAccess = 0xF003F;
} // namespace RegAccess

namespace RegDisposition {
constexpr quint32 CreatedNewKey = 1;
constexpr quint32 OpenedExistingKey = 2;
} // namespace RegDisposition

namespace RegResult {
constexpr qint32 Success = 0;
constexpr qint32 FileNotFound = 2;
constexpr qint32 AccessDenied = 5;
constexpr qint32 InvalidHandle = 6;
constexpr qint32 InvalidParameter = 87;
constexpr qint32 NoMoreItems = 259;
constexpr qint32 Corrupt = 1015;
constexpr qint32 IoFailed = 1016;
constexpr qint32 KeyDeleted = 1018;
} // namespace RegResult

// The meaning of a result code, as a sentence.
QString registryResultText(qint32 result);

// "%NAME%" replaced by the environment variable NAME; a reference to an unknown name, and a "%"
// without its partner, stay as written.
QString expandEnvironmentStrings(const QString &text);

// The image provider's class identifier and its key under HKEY_CLASSES_ROOT.
constexpr const char *kOzarProviderClsid = "{6B1D3F2A-8C47-4E59-9A0B-3D5E7F21C864}";
QString ozarProviderKeyPath();

// The tree of keys both stores hold. Names are kept as written and matched without case.
struct RegValueData {
    QString name;
    quint32 type = RegType::Sz;
    QByteArray data;
};
struct RegKeyNode {
    QString name;
    bool refusesWriting = false;
    std::map<QString, RegValueData> values;                 // by folded name
    std::map<QString, std::unique_ptr<RegKeyNode>> subKeys; // by folded name, so listed without case

    RegKeyNode() = default;
    RegKeyNode(const RegKeyNode &other);
    RegKeyNode &operator=(const RegKeyNode &other);
};
using RegTree = std::map<RegHandle, RegKeyNode>; // a node per root

// The raw calls over a tree that a store loads and saves.
class RegistryService {
public:
    virtual ~RegistryService() = default;

    qint32 openKey(RegHandle parent, const QString &subKey, quint32 access, RegHandle *result);
    // disposition: 1 created new, 2 opened existing, 0 when the call failed.
    qint32 createKey(RegHandle parent, const QString &subKey, quint32 options, quint32 access,
                     RegHandle *result, quint32 *disposition);
    qint32 closeKey(RegHandle key);
    // type and data may be null, to ask for the type (and data.size()) only.
    qint32 queryValue(RegHandle key, const QString &name, quint32 *type, QByteArray *data);
    qint32 setValue(RegHandle key, const QString &name, quint32 type, const QByteArray &data);
    qint32 deleteValue(RegHandle key, const QString &name);
    // Refuses (5) a key that has sub-keys of its own.
    qint32 deleteKey(RegHandle key, const QString &subKey);
    qint32 queryInfoKey(RegHandle key, quint32 *subKeyCount);
    // 259 past the last sub-key.
    qint32 enumKey(RegHandle key, quint32 index, QString *name);

    // What went wrong in the last call that failed with 1015 or 1016, naming the file.
    QString lastErrorDescription() const { return m_lastError; }

protected:
    // Replaces the tree with the store's content, or leaves it as it was when the store cannot be
    // read; a store in memory keeps what it has.
    virtual qint32 load(RegTree &tree, QString &error) = 0;
    virtual qint32 save(const RegTree &tree, QString &error) = 0;

    RegTree m_tree;

private:
    struct Handle {
        RegHandle root = 0;
        QStringList path;
        bool writable = false;
    };
    qint32 resolve(RegHandle key, RegHandle *root, QStringList *path, bool *writable);
    RegKeyNode *find(RegHandle root, const QStringList &path);
    qint32 refresh();
    // Re-reads the store, applies change to a copy and saves it; the tree changes only when saved.
    template<typename Change>
    qint32 change(Change &&apply);
    RegHandle newHandle(RegHandle root, QStringList path, bool writable);

    std::map<RegHandle, Handle> m_handles;
    RegHandle m_next = 0x100;
    QString m_lastError;
};

class MemoryRegistry : public RegistryService {
public:
    // A key (created if needed) that opening for writing refuses with 5.
    void refuseWriting(RegHandle root, const QString &path);

protected:
    qint32 load(RegTree &, QString &) override { return RegResult::Success; }
    qint32 save(const RegTree &, QString &) override { return RegResult::Success; }
};

class FileRegistry : public RegistryService {
public:
    // An empty path means AppFile("Registry.json"), looked up at each access.
    explicit FileRegistry(QString path = {});
    QString path() const;

protected:
    qint32 load(RegTree &tree, QString &error) override;
    qint32 save(const RegTree &tree, QString &error) override;

private:
    QString m_path;
};

// The registry in force: a FileRegistry until a test puts its own in place (and puts it back, or
// calls reset()).
namespace Registry {
RegistryService &service();
void setService(RegistryService *service);
void reset();
} // namespace Registry
