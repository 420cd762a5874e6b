// The registry's raw calls, on the memory store and on the file beside the settings.
#include "platform/Registry.h"

#include "platform/ozar/sim/SimEngine.h"
#include "tests/support/NotAFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Packs n as four little-endian bytes, the form every REG_DWORD value in these tests takes;
// dword(-1) gives four 0xFF bytes, which the file store later writes as the JSON number -1.
QByteArray dword(qint32 n) {
    QByteArray bytes(4, '\0');
    qToLittleEndian<qint32>(n, bytes.data());
    return bytes;
}

// Asks enumKey for index 0, 1, 2 and so on and stops at the first nonzero answer, so the list ends
// after the last sub-key and comes back empty for a handle the store refuses; names keep the order
// and spelling enumKey gives.
QStringList subKeys(RegistryService &registry, RegHandle key) {
    QStringList names;
    QString name;
    for (quint32 i = 0; registry.enumKey(key, i, &name) == 0; ++i)
        names << name;
    return names;
}

// Uses EXPECT rather than ASSERT, so a failed create is reported with its path and the test goes
// on with whatever createKey left in key, 0 if it wrote nothing.
RegHandle create(RegistryService &registry, RegHandle parent, const QString &path,
                 quint32 access = RegAccess::AllAccess) {
    RegHandle key = 0;
    quint32 disposition = 0;
    EXPECT_EQ(registry.createKey(parent, path, 0, access, &key, &disposition), 0) << path.toStdString();
    return key;
}

// Each call and the code it answers, on one small tree: the same sequence a caller walks.
TEST(MemoryRegistry, CallsAnswerWindowsCodes) {
    MemoryRegistry reg;
    RegHandle app = 0;
    // Starts at 99 so the check below proves createKey wrote a disposition rather than leaving it
    // alone.
    quint32 disposition = 99;
    EXPECT_EQ(reg.createKey(HKEY_CLASSES_ROOT, "Soft\\App", 0, RegAccess::AllAccess, &app, &disposition), 0);
    EXPECT_EQ(disposition, RegDisposition::CreatedNewKey);
    RegHandle again = 0;
    // Another spelling of the same path, asked with Read access, reaches the existing key; the
    // next check shows each open still gets its own handle number.
    EXPECT_EQ(reg.createKey(HKEY_CLASSES_ROOT, "soft\\APP", 0, RegAccess::Read, &again, &disposition), 0);
    EXPECT_EQ(disposition, RegDisposition::OpenedExistingKey);
    EXPECT_NE(again, app);
    RegHandle ro = 0;
    // ro is the read-only handle that the refusal cases below go through.
    ASSERT_EQ(reg.openKey(HKEY_CLASSES_ROOT, "Soft\\App", RegAccess::Read, &ro), 0);
    ASSERT_EQ(reg.setValue(app, "Count", RegType::Dword, dword(-1)), 0);
    // Child gives App exactly one sub-key, which is why deleting Soft\App below is refused, the
    // count comes to 1 and enumerating index 1 runs past the end.
    RegHandle child = create(reg, app, "Child");

    quint32 type = 0;
    QByteArray data;
    quint32 count = 0;
    // Each result is computed while the array is built, and a braced list runs its elements in
    // order, so the calls happen top to bottom; the COUNT query fills type and data, the refused
    // create resets disposition and queryInfoKey fills count, all checked after the loop.
    const struct {
        const char *call;
        qint32 result;
        qint32 expected;
    } cases[] = {
        {"open missing", reg.openKey(HKEY_CLASSES_ROOT, "Soft\\None", RegAccess::Read, nullptr), 2},
        {"open under an unknown handle", reg.openKey(0x1234, "x", RegAccess::Read, nullptr), 6},
        {"query missing value", reg.queryValue(ro, "None", &type, &data), 2},
        {"query with another case", reg.queryValue(ro, "COUNT", &type, &data), 0},
        {"set through a read-only handle", reg.setValue(ro, "X", RegType::Sz, "a"), 5},
        {"delete value through a read-only handle", reg.deleteValue(ro, "Count"), 5},
        {"create new under a read-only handle",
         reg.createKey(ro, "New", 0, RegAccess::AllAccess, nullptr, &disposition), 5},
        {"a REG_DWORD of 3 bytes", reg.setValue(app, "Bad", RegType::Dword, "abc"), 87},
        {"delete a key that has sub-keys", reg.deleteKey(HKEY_CLASSES_ROOT, "Soft\\App"), 5},
        {"delete missing key", reg.deleteKey(app, "None"), 2},
        {"delete missing value", reg.deleteValue(app, "None"), 2},
        {"count sub-keys", reg.queryInfoKey(app, &count), 0},
        {"enumerate past the end", reg.enumKey(app, 1, nullptr), 259},
        {"close a root", reg.closeKey(HKEY_CLASSES_ROOT), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.result, c.expected) << c.call;
    // type and data come from the query spelled COUNT, so a value set as Count is found in another
    // case and returns its type and bytes unchanged.
    EXPECT_EQ(type, RegType::Dword);
    EXPECT_EQ(data, dword(-1));
    EXPECT_EQ(count, 1u);
    // The refused create ran after the two successful ones, so 0 here shows a failure overwrites
    // the earlier OpenedExistingKey.
    EXPECT_EQ(disposition, 0u) << "a failed create reports no disposition";

    // A failed change leaves the tree as it was.
    EXPECT_EQ(reg.queryValue(app, "Bad", nullptr, nullptr), 2);
    // Child has no sub-keys, so unlike App it can be deleted; its handle stays open, but a call
    // through it now answers KeyDeleted.
    EXPECT_EQ(reg.deleteKey(app, "Child"), 0);
    EXPECT_EQ(reg.queryInfoKey(child, &count), RegResult::KeyDeleted) << "a handle of a deleted key";
    // Deleting through app with the name in lower case removes Count, and ro, opened separately on
    // the same key, sees it gone.
    EXPECT_EQ(reg.deleteValue(app, "count"), 0);
    EXPECT_EQ(reg.queryValue(ro, "Count", nullptr, nullptr), 2);
}

// Handles that were never given or are closed answer 6 to every call, and numbers are not reused.
TEST(MemoryRegistry, StaleHandlesAnswerInvalidHandle) {
    MemoryRegistry reg;
    const RegHandle key = create(reg, HKEY_CURRENT_USER, "A");
    // Closing and re-creating the same key must hand out a new number, so the closed one can never
    // name a key again.
    EXPECT_EQ(reg.closeKey(key), 0);
    const RegHandle next = create(reg, HKEY_CURRENT_USER, "A");
    EXPECT_NE(next, key);
    // The closed handle, 0 and two numbers never handed out are each tried on all eight calls;
    // closeKey answering 6 for the closed handle shows a second close is refused.
    for (const RegHandle stale : {key, RegHandle(0), RegHandle(0xDEADBEEF), RegHandle(0x80000004)}) {
        quint32 count = 0;
        QString name;
        EXPECT_EQ(reg.closeKey(stale), 6) << stale;
        EXPECT_EQ(reg.queryValue(stale, "v", nullptr, nullptr), 6);
        EXPECT_EQ(reg.setValue(stale, "v", RegType::Sz, "x"), 6);
        EXPECT_EQ(reg.deleteValue(stale, "v"), 6);
        EXPECT_EQ(reg.deleteKey(stale, "v"), 6);
        EXPECT_EQ(reg.queryInfoKey(stale, &count), 6);
        EXPECT_EQ(reg.enumKey(stale, 0, &name), 6);
        EXPECT_EQ(reg.createKey(stale, "v", 0, RegAccess::AllAccess, nullptr, nullptr), 6);
    }
}

TEST(MemoryRegistry, NamesMatchWithoutCaseAndListInThatOrderKeepingTheirCase) {
    MemoryRegistry reg;
    const RegHandle root = create(reg, HKEY_LOCAL_MACHINE, "Root");
    for (const char *name : {"beta", "Alpha", "GAMMA", "alpha2", "_x"})
        reg.closeKey(create(reg, root, name));
    reg.closeKey(create(reg, root, "ALPHA")); // the same key: the first spelling stays
    // Sorting ignores case, yet _x comes first: '_' lies between the upper- and lower-case
    // letters, so names are compared as if lower-cased, and Alpha precedes alpha2 as its prefix.
    EXPECT_EQ(subKeys(reg, root), (QStringList{"_x", "Alpha", "alpha2", "beta", "GAMMA"}));
    ASSERT_EQ(reg.setValue(root, "Mixed", RegType::Sz, "1"), 0);
    // The second spelling replaces the same value instead of adding another, so a read in a third
    // spelling gets "2".
    ASSERT_EQ(reg.setValue(root, "MIXED", RegType::Sz, "2"), 0);
    QByteArray data;
    EXPECT_EQ(reg.queryValue(root, "mixed", nullptr, &data), 0);
    EXPECT_EQ(data, "2");
}

// A key marked to refuse writing opens for reading only, and neither it nor anything new beneath it
// can be changed.
TEST(MemoryRegistry, AKeyThatRefusesWriting) {
    MemoryRegistry reg;
    // The path does not exist yet; the read-only open at the end succeeds, so marking it also
    // makes it.
    reg.refuseWriting(HKEY_CLASSES_ROOT, "Locked\\Key");
    RegHandle key = 0;
    // Asking for all access on the marked key is refused with 5 rather than quietly granted as
    // read-only.
    EXPECT_EQ(reg.openKey(HKEY_CLASSES_ROOT, "Locked\\Key", RegAccess::AllAccess, &key), 5);
    EXPECT_EQ(reg.createKey(HKEY_CLASSES_ROOT, "Locked\\Key", 0, RegAccess::AllAccess, &key, nullptr), 5);
    // A sub-key that does not exist yet cannot be created beneath the marked key either.
    EXPECT_EQ(reg.createKey(HKEY_CLASSES_ROOT, "Locked\\Key\\Sub", 0, RegAccess::AllAccess, &key, nullptr),
              5);
    EXPECT_EQ(reg.deleteKey(HKEY_CLASSES_ROOT, "Locked\\Key"), 5);
    EXPECT_EQ(reg.openKey(HKEY_CLASSES_ROOT, "Locked\\Key", RegAccess::Read, &key), 0);
}

TEST(Registry, EnvironmentReferencesExpandAndUnknownOnesStay) {
    qputenv("GRAYLOOM_REG_A", "alpha");
    // Set but empty: its reference expands to nothing, while a name that is not set at all stays
    // as written with its percent signs.
    qputenv("GRAYLOOM_REG_B", "");
    // In the fourth case the unknown name keeps its opening percent sign and its closing one is
    // read as the opening of the next reference, so the unknown part stays as text and the A
    // reference becomes alpha; a lone % or %% is kept as written.
    const struct {
        const char *text, *expected;
    } cases[] = {
        {"%GRAYLOOM_REG_A%\\x", "alpha\\x"},
        {"a%GRAYLOOM_REG_B%b", "ab"},
        {"%GRAYLOOM_REG_NONE%", "%GRAYLOOM_REG_NONE%"},
        {"%GRAYLOOM_REG_NONE%GRAYLOOM_REG_A%", "%GRAYLOOM_REG_NONEalpha"},
        {"100%", "100%"},
        {"%%", "%%"},
        {"%GRAYLOOM_REG_A%%GRAYLOOM_REG_A%", "alphaalpha"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(expandEnvironmentStrings(c.text), QString(c.expected)) << c.text;
    // Unset so no later test in the same process sees the two variables.
    qunsetenv("GRAYLOOM_REG_A");
    qunsetenv("GRAYLOOM_REG_B");
}

// Each test gets a fresh temporary folder, so Registry.json starts absent; read() returns empty
// bytes when the file cannot be opened, so a missing file and an empty one look alike to it.
class FileRegistryTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file() const { return dir.filePath("Registry.json"); }
    void write(const QByteArray &bytes) {
        QFile out(file());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    QByteArray read() const {
        QFile in(file());
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
};

// Every type written goes through the file and comes back byte for byte to a fresh store.
TEST_F(FileRegistryTest, AFreshStoreReadsWhatWasWritten) {
    // Covers text with a trailing NUL, an empty string of one NUL, bytes that are no UTF-8, binary
    // holding 0x00 and 0xFF, a negative REG_DWORD, a multi-string and a REG_QWORD; each must
    // return with its type and bytes equal.
    const struct {
        const char *name;
        quint32 type;
        QByteArray data;
    } values[] = {
        {"Parameter", RegType::Sz, "DefaultCamera=1, ImageMax=300"},
        {"WithNul", RegType::Sz, QByteArray("abc\0", 4)},
        {"Empty", RegType::Sz, QByteArray(1, '\0')},
        {"Path", RegType::ExpandSz, "%TEMP%\\x"},
        {"Latin1", RegType::Sz, "caf\xE9"}, // not UTF-8: kept as bytes
        {"Bytes", RegType::Binary, QByteArray("\x00\x01\xFF", 3)},
        {"Minus", RegType::Dword, dword(-1)},
        {"Multi", RegType::MultiSz, QByteArray("a\0b\0\0", 5)},
        {"Big", RegType::Qword, QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
    };
    {
        // The inner scope ends this store before fresh is made, so the values can reach fresh only
        // through the file.
        FileRegistry reg(file());
        const RegHandle key = create(reg, HKEY_CLASSES_ROOT, "CLSID\\Demo");
        for (const auto &v : values)
            ASSERT_EQ(reg.setValue(key, v.name, v.type, v.data), 0) << v.name;
    }
    FileRegistry fresh(file());
    RegHandle key = 0;
    // The path in lower case still finds the key written as CLSID\Demo.
    ASSERT_EQ(fresh.openKey(HKEY_CLASSES_ROOT, "clsid\\demo", RegAccess::Read, &key), 0);
    for (const auto &v : values) {
        quint32 type = 0;
        QByteArray data;
        EXPECT_EQ(fresh.queryValue(key, v.name, &type, &data), 0) << v.name;
        EXPECT_EQ(type, v.type) << v.name;
        EXPECT_EQ(data, v.data) << v.name;
    }
    // Plain text is stored as readable JSON text and a REG_DWORD as a signed JSON number; the
    // other types are checked only for their round trip, not their form in the file.
    const QByteArray text = read();
    EXPECT_TRUE(text.contains("\"data\": \"DefaultCamera=1, ImageMax=300\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("\"data\": -1")) << text.toStdString();
}

TEST_F(FileRegistryTest, AMissingFileIsAnEmptyRegistry) {
    FileRegistry reg(file());
    // With no file every path below a root is missing and answers 2, not a file error.
    EXPECT_EQ(reg.openKey(HKEY_CLASSES_ROOT, "CLSID", RegAccess::Read, nullptr), 2);
    RegHandle root = HKEY_CLASSES_ROOT;
    // Preset to 9 so the 0 below shows queryInfoKey wrote the count.
    quint32 count = 9;
    EXPECT_EQ(reg.queryInfoKey(root, &count), 0);
    EXPECT_EQ(count, 0u);
    // Reading alone never creates the file.
    EXPECT_FALSE(QFile::exists(file()));
}

// Changes made by another store (another run of the program) are seen at the next open and change.
TEST_F(FileRegistryTest, EachOpenFromARootAndEachChangeRereadsTheFile) {
    FileRegistry first(file());
    FileRegistry second(file());
    const RegHandle a = create(first, HKEY_CLASSES_ROOT, "A");
    // second must reread the file before writing B or it would drop A, and first must reread
    // before setting v or it would drop B; the listing below shows both keys survived.
    const RegHandle b = create(second, HKEY_CLASSES_ROOT, "B");
    ASSERT_EQ(first.setValue(a, "v", RegType::Sz, "1"), 0);
    RegHandle key = 0;
    EXPECT_EQ(second.openKey(HKEY_CLASSES_ROOT, "A", RegAccess::Read, &key), 0);
    EXPECT_EQ(subKeys(second, HKEY_CLASSES_ROOT), (QStringList{"A", "B"}));
    second.closeKey(b);
}

// A bad file answers 1015 naming the file and its fault, and is never rewritten.
TEST_F(FileRegistryTest, ABadFileIsCorruptAndKeepsItsBytes) {
    const struct {
        const char *what;
        QByteArray bytes;
        const char *fault;
    } cases[] = {
        {"not JSON", "registry", "not JSON"},
        {"truncated", R"({"HKEY_CLASSES_ROOT": {"keys": {"A": {)", "ends too early"},
        {"empty", "", "empty"},
        {"blank", " \n", "empty"},
        {"an array", "[]", "not one object"},
        {"an unknown root", R"({"HKEY_NOWHERE": {}})", "HKEY_NOWHERE"},
        {"keys not an object", R"({"HKEY_CLASSES_ROOT": {"keys": 3}})", "not an object"},
        {"an unknown member", R"({"HKEY_CLASSES_ROOT": {"subkeys": {}}})", "subkeys"},
        {"a value without type", R"({"HKEY_CLASSES_ROOT": {"values": {"v": {"data": "x"}}}})", "\"type\""},
        {"a REG_DWORD of 3 bytes",
         R"({"HKEY_CLASSES_ROOT": {"values": {"v": {"type": 4, "base64": "AQID"}}}})",
         "REG_DWORD of 3 bytes"},
        {"a REG_DWORD beyond 32 bits",
         R"({"HKEY_CLASSES_ROOT": {"values": {"v": {"type": 4, "data": 4294967296}}}})", "32-bit"},
        {"bad base64", R"({"HKEY_CLASSES_ROOT": {"values": {"v": {"type": 3, "base64": "@@"}}}})", "base64"},
        {"two keys equal but for case", R"({"HKEY_CLASSES_ROOT": {"keys": {"CLSID": {}, "clsid": {}}}})",
         "equal but for case"},
        {"two values equal but for case",
         R"({"HKEY_CLASSES_ROOT": {"keys": {"K": {"values": {"V": {"type": 1, "data": ""},
            "v": {"type": 1, "data": ""}}}}}})",
         "equal but for case"},
    };
    // Each case overwrites the same file and gets a new store, so no earlier case's tree or error
    // carries over.
    for (const auto &c : cases) {
        write(c.bytes);
        FileRegistry reg(file());
        // The open must fail with 1015 and leave a description naming both the file and the fault
        // given in the table.
        EXPECT_EQ(reg.openKey(HKEY_CLASSES_ROOT, "K", RegAccess::Read, nullptr), 1015) << c.what;
        EXPECT_TRUE(reg.lastErrorDescription().contains(file())) << c.what;
        EXPECT_TRUE(reg.lastErrorDescription().contains(c.fault))
            << c.what << ": " << reg.lastErrorDescription().toStdString();
        // Preset to 7 so the 0 below shows a refused create clears the disposition.
        quint32 disposition = 7;
        EXPECT_EQ(reg.createKey(HKEY_CLASSES_ROOT, "New", 0, RegAccess::AllAccess, nullptr, &disposition),
                  1015)
            << c.what;
        EXPECT_EQ(disposition, 0u);
        // Even a change on a root handle, which needs no key from the file, is refused, and the
        // file keeps its exact bytes.
        EXPECT_EQ(reg.setValue(HKEY_CLASSES_ROOT, "v", RegType::Sz, "x"), 1015) << c.what;
        EXPECT_EQ(read(), c.bytes) << c.what;
    }
}

// A path that holds no regular file answers 1016 at once, saying why, and is never replaced.
TEST_F(FileRegistryTest, AFileThatIsNoRegularFileCannotBeRead) {
    // Each kind in kNotAFileKinds is made in turn at the registry's own file path.
    for (const NotAFileKind kind : kNotAFileKinds) {
        const NotAFile special(kind, file());
        const std::string what = special.what();
        ASSERT_TRUE(special.made()) << what;
        FileRegistry reg(file());
        // The open runs inside finishesWithin, whose result is checked as the open's own; the
        // description must then match word for word, naming the file.
        EXPECT_EQ(finishesWithin(
                      what, [&] { return reg.openKey(HKEY_CLASSES_ROOT, "K", RegAccess::Read, nullptr); }),
                  1016)
            << what;
        EXPECT_EQ(reg.lastErrorDescription().toStdString(),
                  QStringLiteral("The registry file %1 cannot be read: Not a regular file.")
                      .arg(file())
                      .toStdString())
            << what;
        // A create, which would write, is refused with 1016 too, leaving the special file where it
        // was.
        EXPECT_EQ(finishesWithin(what,
                                 [&] {
                                     quint32 disposition = 0;
                                     return reg.createKey(HKEY_CLASSES_ROOT, "New", 0, RegAccess::AllAccess,
                                                          nullptr, &disposition);
                                 }),
                  1016)
            << what;
        EXPECT_FALSE(special.blocked()) << what;
        EXPECT_TRUE(special.stillThere()) << what;
        // Removed so the next kind can be made at the same path.
        QFile::remove(file());
    }
}

// A file gone bad under an open handle stops changes through it as well.
TEST_F(FileRegistryTest, AChangeRereadsAndRefusesAFileGoneBad) {
    FileRegistry reg(file());
    // Creating K writes a valid file before it is spoiled below.
    const RegHandle key = create(reg, HKEY_CLASSES_ROOT, "K");
    write("{");
    // The change rereads the file first, so even a handle opened while the file was valid is
    // refused with 1015, as is the delete, and the bad bytes stay.
    EXPECT_EQ(reg.setValue(key, "v", RegType::Sz, "x"), 1015);
    EXPECT_EQ(reg.deleteKey(HKEY_CLASSES_ROOT, "K"), 1015);
    EXPECT_EQ(read(), "{");
}

// A change that cannot be written answers 1016 and the store stays as it was.
TEST(FileRegistry, AnUnwritableFolderChangesNothing) {
    QTemporaryDir dir;
    // The folder named missing is never made, so every write of the file fails.
    const QString path = dir.filePath("missing/Registry.json");
    FileRegistry reg(path);
    RegHandle key = 0;
    quint32 disposition = 7;
    EXPECT_EQ(reg.createKey(HKEY_CLASSES_ROOT, "K", 0, RegAccess::AllAccess, &key, &disposition), 1016);
    EXPECT_EQ(disposition, 0u);
    EXPECT_TRUE(reg.lastErrorDescription().contains(path)) << reg.lastErrorDescription().toStdString();
    // The failed create left no K behind in the store either, so a refused write changes nothing
    // in memory.
    EXPECT_EQ(reg.openKey(HKEY_CLASSES_ROOT, "K", RegAccess::Read, &key), 2);
    EXPECT_EQ(reg.setValue(HKEY_CLASSES_ROOT, "v", RegType::Sz, "x"), 1016);
    EXPECT_EQ(reg.queryValue(HKEY_CLASSES_ROOT, "v", nullptr, nullptr), 2);
    EXPECT_FALSE(QFile::exists(path));
}

// Creating the simulated engine registers its provider's key once, without a value.
TEST(Registry, CreatingTheEngineRegistersTheProvider) {
    MemoryRegistry reg;
    // Routes the global Registry calls to reg; the checks below read reg directly.
    Registry::setService(&reg);
    ozarsim::CreateSimEngine();
    // A second creation must leave the tree as one creation did.
    ozarsim::CreateSimEngine();
    Registry::reset();
    RegHandle key = 0;
    ASSERT_EQ(reg.openKey(HKEY_CLASSES_ROOT, ozarProviderKeyPath(), RegAccess::Read, &key), 0);
    // Preset to 1 so 0 shows the provider key has no sub-keys; the root then holds CLSID alone.
    quint32 count = 1;
    EXPECT_EQ(reg.queryInfoKey(key, &count), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(subKeys(reg, HKEY_CLASSES_ROOT), QStringList{"CLSID"});

    // A registry that refuses writing leaves the engine to be created all the same.
    MemoryRegistry locked;
    // Refusing writes at CLSID also covers any new key beneath it, as the locked-key test showed,
    // so the provider key cannot be made.
    locked.refuseWriting(HKEY_CLASSES_ROOT, "CLSID");
    Registry::setService(&locked);
    EXPECT_TRUE(ozarsim::CreateSimEngine());
    Registry::reset();
    EXPECT_EQ(locked.openKey(HKEY_CLASSES_ROOT, ozarProviderKeyPath(), RegAccess::Read, nullptr), 2);
}

} // namespace
