// The registry store's file: a file it reads is saved as the same keys and values; a file it cannot
// read is reported and never written over.

#include "FuzzSupport.h"

#include "platform/Registry.h"

namespace {

// The store's own reading and writing, reached as the service reaches them.
class Store : public FileRegistry {
public:
    using FileRegistry::FileRegistry;
    using FileRegistry::load;
    using FileRegistry::save;
};

QString describe(const RegKeyNode &node, const QString &indent = QString()) {
    QString out;
    for (const auto &[folded, value] : node.values)
        out += indent + folded + QStringLiteral(" = ") + value.name + QStringLiteral(" : ") +
               QString::number(value.type) + QLatin1Char(' ') + QString::fromLatin1(value.data.toHex()) +
               QLatin1Char('\n');
    for (const auto &[folded, child] : node.subKeys)
        out += indent + folded + QStringLiteral(" \\ ") + child->name + QStringLiteral(" w") +
               QString::number(child->refusesWriting) + QLatin1Char('\n') +
               describe(*child, indent + QLatin1Char(' '));
    return out;
}

QString describe(const RegTree &tree) {
    QString out;
    for (const auto &[root, node] : tree)
        out += QString::number(root, 16) + QLatin1Char('\n') + describe(node, QStringLiteral(" "));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString path = fuzz::scratchPath(QStringLiteral("Registry.json"));
    const QByteArray bytes = fuzz::bytesOf(data, size);
    fuzz::writeFile(path, bytes);

    Store store(path);
    RegTree tree;
    QString error;
    const qint32 result = store.load(tree, error);
    if (result != RegResult::Success) {
        FUZZ_CHECK(result == RegResult::Corrupt && error.contains(path), error);
        // Every change re-reads the file first, so it is refused and the file stays as it was.
        RegHandle key = 0;
        quint32 disposition = 0;
        FUZZ_CHECK(store.createKey(HKEY_CURRENT_USER, QStringLiteral("Software\\Grayloom"), 0,
                                   RegAccess::AllAccess, &key, &disposition) == RegResult::Corrupt,
                   QString());
        FUZZ_CHECK(fuzz::readFile(path) == bytes, QString());
        return 0;
    }

    // Saved and read again, the tree is the same, and saving that gives the same file.
    FUZZ_CHECK(store.save(tree, error) == RegResult::Success, error);
    const QByteArray saved = fuzz::readFile(path);
    RegTree again;
    FUZZ_CHECK(store.load(again, error) == RegResult::Success,
               error + QLatin1Char('\n') + QString::fromUtf8(saved));
    FUZZ_CHECK(describe(again) == describe(tree), describe(tree) + QStringLiteral("--\n") + describe(again));
    FUZZ_CHECK(store.save(again, error) == RegResult::Success, error);
    FUZZ_CHECK(fuzz::readFile(path) == saved, QString::fromUtf8(saved));

    // The raw calls walk what was read.
    RegHandle key = 0;
    FUZZ_CHECK(store.openKey(HKEY_CLASSES_ROOT, QString(), RegAccess::Read, &key) == RegResult::Success,
               QString());
    QString name;
    for (quint32 i = 0; store.enumKey(key, i, &name) == RegResult::Success; ++i) {
        RegHandle sub = 0;
        FUZZ_CHECK(store.openKey(key, name, RegAccess::Read, &sub) == RegResult::Success ||
                       name.contains(QLatin1Char('\\')) || name.isEmpty(),
                   name);
        store.closeKey(sub);
    }
    store.closeKey(key);
    return 0;
}
