// The registry key wrapper over the memory store: holding and releasing keys, the value types written
// and read, the recursive delete and the list of sub-key names.
#include "platform/AutomationError.h"
#include "tools/clsRegKey.h"

#include <QtEndian>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Returns four bytes holding n in little-endian order, the layout the store keeps a Dword in. For
// example, dword(-300) is 0xFFFFFED4, which gives the bytes D4 FE FF FF.
QByteArray dword(qint32 n) {
    QByteArray bytes(4, '\0');
    qToLittleEndian<qint32>(n, bytes.data());
    return bytes;
}

// Each int is truncated to one char, so 255 and 0xFF both become the byte 0xFF. This lets the
// tables write bytes above 127 without casts.
QByteArray bytesOf(std::initializer_list<int> values) {
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return bytes;
}

// A minimal automation object whose only override is its type name. It serves as an object value
// that SetValue has no form to write.
class Gadget : public AutomationObject {
public:
    QString typeName() const override { return QStringLiteral("Gadget"); }
};

// Every test gets its own empty MemoryRegistry, installed as the service before the test body
// runs. TearDown runs before the fixture's members are destroyed, so the service is reset while
// reg still exists.
class RegKeyTest : public ::testing::Test {
protected:
    void SetUp() override { Registry::setService(&reg); }
    void TearDown() override { Registry::reset(); }

    // A key opened straight from the store, for setting up and looking behind the wrapper.
    RegHandle raw(const QString &path, quint32 access = RegAccess::AllAccess) {
        // If the create fails, EXPECT_EQ records the failure without stopping the test and the
        // returned handle stays 0. The caller owns the open handle and closes it when that
        // matters.
        RegHandle key = 0;
        quint32 disposition = 0;
        EXPECT_EQ(reg.createKey(HKEY_CURRENT_USER, path, 0, access, &key, &disposition), 0)
            << path.toStdString();
        return key;
    }
    // A handle counts as open only if queryInfoKey accepts it. A closed handle and a number the
    // store never issued both fail here.
    bool isOpen(RegHandle key) {
        quint32 count = 0;
        return reg.queryInfoKey(key, &count) == 0;
    }
    // The out-handle is null, so no key is left open by this check; only the result code is used.
    bool exists(const QString &path) {
        return reg.openKey(HKEY_CURRENT_USER, path, RegAccess::Read, nullptr) == 0;
    }

    MemoryRegistry reg;
};

// Which key is held after each call, and what closing the one before it answers.
TEST_F(RegKeyTest, HoldsOneKeyAndClosesItWhenReplacedOrDestroyed) {
    // Creates both App and App\Sub. The returned handle is deliberately left open and unused.
    raw("App\\Sub");
    RegHandle first = 0;
    {
        clsRegKey key;
        // Closing with nothing held answers 0 and keeps m_hKey at 0.
        EXPECT_EQ(key.CloseReg(), 0);
        EXPECT_EQ(key.m_hKey, 0u);

        ASSERT_EQ(key.OpenReg(HKEY_CURRENT_USER, "App", RegAccess::Read), 0);
        first = key.m_hKey;
        EXPECT_NE(first, 0u);
        // A key that does not exist: the registry's code, and the held key stays open and held.
        EXPECT_EQ(key.OpenReg(HKEY_CURRENT_USER, "App\\None", RegAccess::Read), RegResult::FileNotFound);
        EXPECT_EQ(key.m_hKey, first);
        EXPECT_TRUE(isOpen(first));

        // Success closes the held key.
        ASSERT_EQ(key.OpenReg(HKEY_CURRENT_USER, "App\\Sub", RegAccess::Read), 0);
        EXPECT_NE(key.m_hKey, first);
        EXPECT_FALSE(isOpen(first));

        // Attach does not close what is held; Detach gives back the same handle, still open.
        const RegHandle sub = key.m_hKey;
        const RegHandle other = raw("Other");
        key.Attach(other);
        EXPECT_TRUE(isOpen(sub));
        EXPECT_EQ(key.Detach(), other);
        EXPECT_EQ(key.m_hKey, 0u);
        EXPECT_TRUE(isOpen(other));
        // Attach dropped sub without closing it, so the test closes it here. A result of 0
        // confirms it was still open until now.
        EXPECT_EQ(reg.closeKey(sub), 0);

        // Attaching other again gives the object ownership back, so leaving the scope must close
        // it. first records it for the check after the block.
        key.Attach(other);
        first = other;
    }
    EXPECT_FALSE(isOpen(first)) << "the destructor closes the held key";

    // A detached key survives its object.
    RegHandle kept = 0;
    {
        clsRegKey key;
        ASSERT_EQ(key.OpenReg(HKEY_CURRENT_USER, "App", RegAccess::Read), 0);
        // Detach clears m_hKey, so the destructor has nothing to close and kept stays valid.
        kept = key.Detach();
    }
    EXPECT_TRUE(isOpen(kept));
}

// Any number written into m_hKey that the store never gave, or that is closed, answers 6 and changes
// nothing; an open or create over it still takes the new key and answers the failed close.
TEST_F(RegKeyTest, AStaleHandleAnswersInvalidHandle) {
    // Kept is written before the handle is closed. The check at the end of the test can then show
    // that no call through a stale handle reached the stored value.
    const RegHandle closed = raw("App");
    ASSERT_EQ(reg.setValue(closed, "Kept", RegType::Sz, "old"), 0);
    ASSERT_EQ(reg.closeKey(closed), 0);
    for (const RegHandle stale : {closed, RegHandle(0x1234), RegHandle(0x80000009)}) {
        SCOPED_TRACE(stale);
        clsRegKey key;
        key.m_hKey = stale;
        Variant value("unchanged");
        Variant names("unchanged");
        EXPECT_EQ(key.SetValue(Variant("x"), "Kept"), RegResult::InvalidHandle);
        // QueryValue answers -1 rather than the store's own code, and it does not touch the
        // Variant passed in.
        EXPECT_EQ(key.QueryValue(value, "Kept"), -1);
        EXPECT_EQ(value, Variant("unchanged"));
        EXPECT_EQ(key.DeleteValue("Kept"), RegResult::InvalidHandle);
        EXPECT_EQ(key.DeleteSubKey("App"), RegResult::InvalidHandle);
        EXPECT_EQ(key.RecurseDeleteKey("App"), RegResult::InvalidHandle);
        EXPECT_EQ(key.EnumSubKeyNames(names), RegResult::InvalidHandle);
        EXPECT_EQ(names, Variant("unchanged"));
        // The close is reported as failed, but m_hKey is still cleared to 0.
        EXPECT_EQ(key.CloseReg(), RegResult::InvalidHandle);
        EXPECT_EQ(key.m_hKey, 0u);

        key.m_hKey = stale;
        // The new key is opened and held even though the answer is the code of the failed close of
        // the stale handle.
        EXPECT_EQ(key.OpenReg(HKEY_CURRENT_USER, "App", RegAccess::AllAccess), RegResult::InvalidHandle);
        EXPECT_TRUE(isOpen(key.m_hKey));
        key.m_hKey = stale;
        quint32 disposition = 99;
        // App already exists, so the disposition comes back as OpenedExistingKey while the result
        // still carries the failed close.
        EXPECT_EQ(key.CreateKey(HKEY_CURRENT_USER, "App", 0, RegAccess::AllAccess, disposition),
                  RegResult::InvalidHandle);
        EXPECT_EQ(disposition, RegDisposition::OpenedExistingKey);
        EXPECT_TRUE(isOpen(key.m_hKey));
    }
    QByteArray data;
    // The value is still the bytes written before the loop. This shows that each SetValue of "x"
    // through a stale handle wrote nothing.
    EXPECT_EQ(reg.queryValue(raw("App"), "Kept", nullptr, &data), 0);
    EXPECT_EQ(data, "old");
}

TEST_F(RegKeyTest, CreateKeyWritesTheDispositionEveryTime) {
    // Marks Locked in the memory store, so creating anything beneath it is refused.
    reg.refuseWriting(HKEY_CURRENT_USER, "Locked");
    clsRegKey key;
    quint32 disposition = 99;
    ASSERT_EQ(key.CreateKey(HKEY_CURRENT_USER, "App\\New", 0, RegAccess::AllAccess, disposition), 0);
    EXPECT_EQ(disposition, RegDisposition::CreatedNewKey);
    const RegHandle created = key.m_hKey;

    disposition = 99;
    // The path differs from App\New only in case and still finds the same key, so key names
    // compare without case. The earlier handle is closed once this open succeeds.
    ASSERT_EQ(key.CreateKey(HKEY_CURRENT_USER, "app\\NEW", 0, RegAccess::Read, disposition), 0);
    EXPECT_EQ(disposition, RegDisposition::OpenedExistingKey);
    EXPECT_FALSE(isOpen(created));
    const RegHandle opened = key.m_hKey;

    // Each failure case must answer its code, write 0 into the disposition instead of leaving 99,
    // and keep the key opened above.
    const struct {
        const char *name;
        RegHandle parent;
        const char *path;
        qint32 expected;
    } failures[] = {
        {"a key that refuses writing", HKEY_CURRENT_USER, "Locked\\Sub", RegResult::AccessDenied},
        {"under a read-only key", opened, "Child", RegResult::AccessDenied},
        {"under an unknown handle", 0x1234, "Child", RegResult::InvalidHandle},
    };
    for (const auto &f : failures) {
        disposition = 99;
        EXPECT_EQ(key.CreateKey(f.parent, f.path, 0, RegAccess::AllAccess, disposition), f.expected)
            << f.name;
        EXPECT_EQ(disposition, 0u) << f.name;
        EXPECT_EQ(key.m_hKey, opened) << f.name;
    }
    // None of the failed creates closed the held key.
    EXPECT_TRUE(isOpen(opened));
}

// The registry type and bytes each kind of value is stored as, read behind the wrapper.
TEST_F(RegKeyTest, SetValueChoosesTheTypeFromTheValue) {
    const QDateTime when(QDate(2024, 1, 2), QTime(3, 4, 5));
    // The second argument gives the array a lower bound of 1. The case below shows that the bytes
    // written ignore the bound.
    VariantArray fromOne = VariantArray::fromBytes(bytesOf({7, 8, 9}), 1);
    // Reals and currency are rounded half to even into a Dword: 2.5 gives 2, 3.5 gives 4 and -2.5
    // gives -2. Currency 15000 counts ten-thousandths, so it is 1.5 and rounds to 2. True is
    // stored as all bits set. Empty text and no value are both stored as a single NUL byte, while
    // other text is stored without one. A single byte and an unsigned number above the signed
    // range go as decimal text.
    const struct {
        const char *name;
        Variant value;
        quint32 type;
        QByteArray data;
    } cases[] = {
        {"16-bit integer", Variant(qint16(-300)), RegType::Dword, dword(-300)},
        {"32-bit integer", Variant(qint32(0x01020304)), RegType::Dword, bytesOf({4, 3, 2, 1})},
        {"32-bit real, half to even", Variant(2.5f), RegType::Dword, dword(2)},
        {"64-bit real, half to even", Variant(3.5), RegType::Dword, dword(4)},
        {"negative half", Variant(-2.5), RegType::Dword, dword(-2)},
        {"64-bit real at the top", Variant(2147483647.0), RegType::Dword, dword(2147483647)},
        {"currency 1.5", Variant::fromCurrency(15000), RegType::Dword, dword(2)},
        {"True", Variant(true), RegType::Dword, bytesOf({0xFF, 0xFF, 0xFF, 0xFF})},
        {"False", Variant(false), RegType::Dword, dword(0)},
        {"byte array", Variant::fromBytes(bytesOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 255})), RegType::Binary,
         bytesOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 255})},
        {"byte array from 1", Variant(fromOne), RegType::Binary, bytesOf({7, 8, 9})},
        {"no value", Variant(), RegType::Sz, QByteArray(1, '\0')},
        {"empty text", Variant(""), RegType::Sz, QByteArray(1, '\0')},
        {"text", Variant("DefaultCamera=1, ImageMax=300"), RegType::Sz, "DefaultCamera=1, ImageMax=300"},
        {"text beyond ASCII", Variant(QStringLiteral("Gr\u00fc\u00dfe")), RegType::Sz,
         "Gr\xc3\xbc\xc3\x9f"
         "e"},
        {"numeric text", Variant("12"), RegType::Sz, "12"},
        {"single byte", Variant(quint8(65)), RegType::Sz, "65"},
        {"date", Variant::fromDateTime(when), RegType::Sz, "2024/01/02 03:04:05"},
        {"unsigned 32-bit beyond the signed range", Variant(quint32(4000000000u)), RegType::Sz, "4000000000"},
    };
    // This raw handle reads what the wrapper wrote. The query uses "v" although the wrapper writes
    // "V", so value names also match without case.
    const RegHandle stored = raw("App");
    clsRegKey key;
    ASSERT_EQ(key.OpenReg(HKEY_CURRENT_USER, "App", RegAccess::AllAccess), 0);
    for (const auto &c : cases) {
        // Each case overwrites the same value V, so the read below sees only that case's type and
        // bytes.
        ASSERT_EQ(key.SetValue(c.value, "V"), 0) << c.name;
        quint32 type = 0;
        QByteArray data;
        ASSERT_EQ(reg.queryValue(stored, "v", &type, &data), 0) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(data, c.data) << c.name;
    }

    // Bytes written come back as the same ten-element array.
    const Variant ten = Variant::fromBytes(bytesOf({10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    ASSERT_EQ(key.SetValue(ten, "Bytes"), 0);
    Variant back;
    EXPECT_EQ(key.QueryValue(back, "Bytes"), 0);
    EXPECT_EQ(back, ten);
    // Ten elements with an upper bound of 9 means the read-back array starts at 0.
    EXPECT_EQ(back.array().uBound(), 9);

    // Through a key opened for reading the store refuses the write.
    clsRegKey reader;
    ASSERT_EQ(reader.OpenReg(HKEY_CURRENT_USER, "App", RegAccess::Read), 0);
    // The wrapper passes on the store's refusal as its result code instead of raising.
    EXPECT_EQ(reader.SetValue(Variant("x"), "V"), RegResult::AccessDenied);
}

// A value with no form to write raises and leaves the stored value as it was.
TEST_F(RegKeyTest, SetValueRaisesForWhatItCannotWriteAndWritesNothing) {
    // Null raises InvalidUseOfNull. Arrays that are not byte arrays, and objects, raise
    // TypeMismatch. Reals and currency outside the signed 32-bit range raise Overflow:
    // 2147483647.5 + 1 is 2147483648.5, above the top, and 30000000000000 ten-thousandths is 3e9.
    // Not-a-number also raises Overflow.
    const struct {
        const char *name;
        Variant value;
        qint32 error;
    } cases[] = {
        {"Null", Variant::null(), ErrNo::InvalidUseOfNull},
        {"array of 32-bit integers", Variant(VariantArray::fromList(VT_I4, {qint32(1), qint32(2)})),
         ErrNo::TypeMismatch},
        {"array of values", Variant(VariantArray::fromList(VT_VARIANT, {quint8(1)})), ErrNo::TypeMismatch},
        {"array of texts", Variant(VariantArray(VT_BSTR, 2)), ErrNo::TypeMismatch},
        {"object", Variant(std::shared_ptr<AutomationObject>(std::make_shared<Gadget>())),
         ErrNo::TypeMismatch},
        {"real beyond 32 bits", Variant(2147483647.5 + 1), ErrNo::Overflow},
        {"real below 32 bits", Variant(-3e9), ErrNo::Overflow},
        {"currency beyond 32 bits", Variant::fromCurrency(30000000000000LL), ErrNo::Overflow},
        {"not a number", Variant(std::nan("")), ErrNo::Overflow},
    };
    const RegHandle stored = raw("App");
    // The old text gives each case something to leave untouched.
    ASSERT_EQ(reg.setValue(stored, "V", RegType::Sz, "old"), 0);
    clsRegKey key;
    ASSERT_EQ(key.OpenReg(HKEY_CURRENT_USER, "App", RegAccess::AllAccess), 0);
    for (const auto &c : cases) {
        // SetValue must throw. ADD_FAILURE is reached only when it returns normally.
        try {
            key.SetValue(c.value, "V");
            ADD_FAILURE() << c.name << " did not raise";
        } catch (const AutomationError &e) {
            EXPECT_EQ(e.number(), c.error) << c.name;
        }
        // After every raise, both the stored type and its bytes are still the old ones.
        quint32 type = 0;
        QByteArray data;
        ASSERT_EQ(reg.queryValue(stored, "V", &type, &data), 0) << c.name;
        EXPECT_EQ(type, RegType::Sz) << c.name;
        EXPECT_EQ(data, "old") << c.name;
    }
}

// Each stored type and its bytes, read through the wrapper: the value it gives and the code.
TEST_F(RegKeyTest, QueryValueReadsByTheStoredType) {
    // The variable exists only so that the ExpandSz cases have a reference to expand. It is
    // removed at the end of the test.
    qputenv("GRAYLOOM_REGKEY_HOME", "/home/grey");
    const Variant before("before");
    // Sz text ends at the first NUL or at the end of the data. ExpandSz is also cut at the first
    // NUL before references are expanded, and a reference to an unset variable is kept as written.
    // A Dword is read as a signed little-endian number. MultiSz, Qword and unknown types answer -1
    // and leave the value as it was before.
    const struct {
        const char *name;
        quint32 type;
        QByteArray data;
        Variant expected;
        qint32 result;
    } cases[] = {
        {"text without NUL", RegType::Sz, "abc", Variant("abc"), 0},
        {"text with its NUL", RegType::Sz, QByteArray("abc", 4), Variant("abc"), 0},
        {"embedded NUL", RegType::Sz, QByteArray("ab\0cd", 5), Variant("ab"), 0},
        {"empty", RegType::Sz, QByteArray(), Variant(""), 0},
        {"UTF-8", RegType::Sz,
         "Gr\xc3\xbc\xc3\x9f"
         "e",
         Variant(QStringLiteral("Gr\u00fc\u00dfe")), 0},
        {"expanded", RegType::ExpandSz, QByteArray("%GRAYLOOM_REGKEY_HOME%\\x", 25), Variant("/home/grey\\x"),
         0},
        {"NUL before a reference", RegType::ExpandSz, QByteArray("a\0%GRAYLOOM_REGKEY_HOME%", 24),
         Variant("a"), 0},
        {"unknown reference stays", RegType::ExpandSz, "%GRAYLOOM_REGKEY_NONE%",
         Variant("%GRAYLOOM_REGKEY_NONE%"), 0},
        {"bytes", RegType::Binary, bytesOf({0, 1, 0, 255}), Variant::fromBytes(bytesOf({0, 1, 0, 255})), 0},
        {"no bytes", RegType::Binary, QByteArray(), Variant::fromBytes(QByteArray()), 0},
        {"number", RegType::Dword, dword(-7), Variant(qint32(-7)), 0},
        {"all bits set", RegType::Dword, bytesOf({0xFF, 0xFF, 0xFF, 0xFF}), Variant(qint32(-1)), 0},
        {"little-endian", RegType::Dword, bytesOf({4, 3, 2, 1}), Variant(qint32(0x01020304)), 0},
        {"multi-string", RegType::MultiSz, QByteArray("a\0b\0\0", 5), before, -1},
        {"64-bit number", RegType::Qword, QByteArray(8, '\1'), before, -1},
        {"unknown type", 99, "x", before, -1},
    };
    const RegHandle stored = raw("App");
    clsRegKey key;
    ASSERT_EQ(key.OpenReg(HKEY_CURRENT_USER, "App", RegAccess::Read), 0);
    for (const auto &c : cases) {
        // Replaces V with this case's type and bytes through the raw handle, which the wrapper
        // then reads.
        ASSERT_EQ(reg.setValue(stored, "V", c.type, c.data), 0) << c.name;
        Variant value = before;
        EXPECT_EQ(key.QueryValue(value, "v"), c.result) << c.name;
        EXPECT_EQ(value, c.expected) << c.name;
        // The type tag is compared as well as the value. For example, the Dword cases must come
        // back as 32-bit integers and the byte cases as byte arrays.
        EXPECT_EQ(value.vt(), c.expected.vt()) << c.name;
    }
    Variant value = before;
    // A missing value answers -1 and leaves the Variant as it was.
    EXPECT_EQ(key.QueryValue(value, "Missing"), -1);
    EXPECT_EQ(value, before);
    qunsetenv("GRAYLOOM_REGKEY_HOME");
}

// Three levels go whole; below a key that refuses writing the walk stops with that code, and what
// it deleted before stays deleted.
TEST_F(RegKeyTest, RecurseDeleteKeyGoesDepthFirst) {
    // Builds Top with A (holding B1 with C1 and C2, plus b2) and a sibling Keep. Each raw handle
    // is closed at once, so only the wrapper holds a key.
    for (const char *path : {"Top\\A\\B1\\C1", "Top\\A\\B1\\C2", "Top\\A\\b2", "Top\\Keep"})
        reg.closeKey(raw(path));
    clsRegKey key;
    ASSERT_EQ(key.OpenReg(HKEY_CURRENT_USER, "Top", RegAccess::AllAccess), 0);
    // The lower-case name still matches A, and all three levels under it are removed.
    EXPECT_EQ(key.RecurseDeleteKey("a"), 0);
    EXPECT_FALSE(exists("Top\\A"));
    EXPECT_TRUE(exists("Top\\Keep"));
    // Deleting the same key again answers FileNotFound.
    EXPECT_EQ(key.RecurseDeleteKey("A"), RegResult::FileNotFound);
    EXPECT_EQ(key.RecurseDeleteKey("Keep"), 0);
    EXPECT_FALSE(exists("Top\\Keep"));

    // Rebuilds A with B1, B2 holding C1, and B3 holding D. Locked is added under B2 just after
    // this.
    for (const char *path : {"Top\\A\\B1\\C1", "Top\\A\\B2\\C1", "Top\\A\\B3\\D"})
        reg.closeKey(raw(path));
    reg.refuseWriting(HKEY_CURRENT_USER, "Top\\A\\B2\\Locked");
    // The walk reaches B1 and B2 before B3. B1 goes whole, B2 loses C1, and then Locked refuses.
    // That stops the whole walk, so B3 is never visited and A remains.
    EXPECT_EQ(key.RecurseDeleteKey("A"), RegResult::AccessDenied);
    EXPECT_FALSE(exists("Top\\A\\B1"));
    EXPECT_FALSE(exists("Top\\A\\B2\\C1"));
    EXPECT_TRUE(exists("Top\\A\\B2\\Locked"));
    EXPECT_TRUE(exists("Top\\A\\B3"));

    // Through a key opened for reading the last step is refused, after its sub-keys went.
    clsRegKey reader;
    ASSERT_EQ(reader.OpenReg(HKEY_CURRENT_USER, "Top\\A", RegAccess::Read), 0);
    // D under B3 is removed, but deleting B3 itself through the key opened only for reading is
    // refused.
    EXPECT_EQ(reader.RecurseDeleteKey("B3"), RegResult::AccessDenied);
    EXPECT_TRUE(exists("Top\\A\\B3"));
    EXPECT_FALSE(exists("Top\\A\\B3\\D"));
}

TEST_F(RegKeyTest, EnumSubKeyNamesListsWithoutCaseFromZero) {
    // Five sub-keys whose names differ in case, plus a grandchild under delta that must not be
    // listed.
    for (const char *name : {"beta", "Alpha", "GAMMA", "delta", "_x"})
        reg.closeKey(raw(QStringLiteral("Top\\") + QLatin1String(name)));
    reg.closeKey(raw("Top\\delta\\Below"));
    clsRegKey key;
    ASSERT_EQ(key.OpenReg(HKEY_CURRENT_USER, "Top", RegAccess::Read), 0);
    Variant names;
    ASSERT_EQ(key.EnumSubKeyNames(names), 0);
    EXPECT_EQ(names.vt(), VT_ARRAY | VT_BSTR);
    EXPECT_EQ(names.array().lBound(), 0);
    // The names are sorted without regard to case, with the underscore name first. Only direct
    // children appear.
    EXPECT_EQ(names.array().toList(), (QList<Variant>{Variant("_x"), Variant("Alpha"), Variant("beta"),
                                                      Variant("delta"), Variant("GAMMA")}));

    // The second open replaces the held Top key with beta, which has no sub-keys.
    ASSERT_EQ(key.OpenReg(HKEY_CURRENT_USER, "Top\\beta", RegAccess::Read), 0);
    // A text value stands in the Variant first, to show the call replaces it even when there is
    // nothing to list.
    names = Variant("unchanged");
    ASSERT_EQ(key.EnumSubKeyNames(names), 0);
    EXPECT_EQ(names.vt(), VT_ARRAY | VT_BSTR);
    // With no sub-keys the result is still a text array. It is empty, with a lower bound of 0 and
    // an upper bound of -1.
    EXPECT_EQ(names.array().size(), 0);
    EXPECT_EQ(names.array().lBound(), 0);
    EXPECT_EQ(names.array().uBound(), -1);
}

} // namespace
