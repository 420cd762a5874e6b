// The row and its collection: the value conversions by TypeID, caption keys without regard to case,
// positions from 0, and the errors the callers get.
#include "platform/AutomationError.h"
#include "propgrid/clsPropertyGridItems.h"
#include "tests/support/ErrorOf.h"

#include <gtest/gtest.h>

namespace {

// Wraps the values in a VT_VARIANT array, used both as input that the scalar kinds must refuse and
// as the value that pgtCustom keeps as it is.
Variant arrayOf(const QList<Variant> &values) {
    return Variant(VariantArray::fromList(VT_VARIANT, values));
}

// One row of the conversion table; name becomes the generated test name through the lambda that
// ends the instantiation.
struct ValueCase {
    const char *name;
    qint32 typeId;
    Variant given;
    Variant stored; // Empty with error != 0: the old value stays
    // The error number errorOf should report, 0 for a case where setValue succeeds.
    qint32 error;
};

class ValueLet : public ::testing::TestWithParam<ValueCase> {};

// The setter converts by the TypeID at the time of the call; a failure keeps the old value.
TEST_P(ValueLet, ConvertsByTypeIdOrRaisesAndKeepsTheOldValue) {
    const ValueCase &c = GetParam();
    clsPropertyGridItem item;
    item.setTypeID(c.typeId);
    // Seeds 7 in the variant type the kind stores (VT_BSTR for pgtString, VT_BOOL for pgtBoolean,
    // VT_I4 otherwise), so a failing case has a known old value to compare against.
    item.setValue(Variant(qint32(7)).convert(c.typeId == pgtString    ? VT_BSTR
                                             : c.typeId == pgtBoolean ? VT_BOOL
                                                                      : VT_I4));
    const Variant before = item.Value();
    // A marker text, so the last check shows that setValue leaves Text alone whether it succeeds
    // or raises.
    item.setText(QStringLiteral("untouched"));
    const qint32 error = errorOf([&] { item.setValue(c.given); });
    EXPECT_EQ(error, c.error);
    if (c.error == 0) {
        // The variant type is checked as well as the value, so LongFromText must hold VT_I4 12 and
        // not the text "12".
        EXPECT_EQ(item.Value().vt(), c.stored.vt());
        EXPECT_TRUE(item.Value() == c.stored);
    } else {
        EXPECT_TRUE(item.Value() == before);
    }
    EXPECT_EQ(item.Text(), QStringLiteral("untouched"));
}

// The rounding cases show half to even: 2.5 gives 2 and 3.5 gives 4; 3e9 is above 2147483647, so
// it overflows a 32-bit long; TypeID 0 keeps even the qint16 type as given.
INSTANTIATE_TEST_SUITE_P(
    Item, ValueLet,
    ::testing::Values(
        ValueCase{"LongFromText", pgtLong, Variant("12"), Variant(qint32(12)), 0},
        ValueCase{"LongHalfToEvenDown", pgtLong, Variant(2.5), Variant(qint32(2)), 0},
        ValueCase{"LongHalfToEvenUp", pgtLong, Variant(3.5), Variant(qint32(4)), 0},
        ValueCase{"LongFromLetters", pgtLong, Variant("abc"), Variant(), ErrNo::TypeMismatch},
        ValueCase{"LongBeyond32Bits", pgtLong, Variant(3e9), Variant(), ErrNo::Overflow},
        ValueCase{"HexFromText", pgtHex, Variant("255"), Variant(qint32(255)), 0},
        ValueCase{"LongFromArray", pgtLong, arrayOf({Variant(1)}), Variant(), ErrNo::TypeMismatch},
        ValueCase{"StringFromNumber", pgtString, Variant(qint32(12)), Variant("12"), 0},
        ValueCase{"StringFromArray", pgtString, arrayOf({Variant(1)}), Variant(), ErrNo::TypeMismatch},
        ValueCase{"BooleanFromText", pgtBoolean, Variant("True"), Variant(true), 0},
        ValueCase{"BooleanFromWord", pgtBoolean, Variant("maybe"), Variant(), ErrNo::TypeMismatch},
        ValueCase{"DoubleFromLong", pgtDouble, Variant(qint32(3)), Variant(3.0), 0},
        ValueCase{"DoubleFromLetters", pgtDouble, Variant("x"), Variant(), ErrNo::TypeMismatch},
        ValueCase{"ListKeepsText", pgtList, Variant("B"), Variant("B"), 0},
        ValueCase{"CustomKeepsArray", pgtCustom, arrayOf({Variant(1.5), Variant(2.5)}),
                  arrayOf({Variant(1.5), Variant(2.5)}), 0},
        ValueCase{"KindZeroKeepsValue", 0, Variant(qint16(3)), Variant(qint16(3)), 0}),
    [](const ::testing::TestParamInfo<ValueCase> &p) { return std::string(p.param.name); });

// Defaults: position 0, TypeID 0, and empty caption, text, description, value, tag and contents.
TEST(Item, ANewItemHoldsZerosAndEmpties) {
    clsPropertyGridItem item;
    EXPECT_EQ(item.Index(), 0);
    EXPECT_EQ(item.TypeID(), 0);
    EXPECT_TRUE(item.Caption().isEmpty() && item.Text().isEmpty() && item.Description().isEmpty());
    EXPECT_TRUE(item.Value().isEmpty() && item.Tag().isEmpty() && item.Contents().isEmpty());
}

// setTypeID alone leaves the string "12" as VT_BSTR; only the next setValue, even of the same
// value, converts it to VT_I4 under the new kind.
TEST(Item, ChangingTheTypeIdDoesNotConvertTheStoredValueAgain) {
    clsPropertyGridItem item;
    item.setTypeID(pgtString);
    item.setValue(Variant("12"));
    item.setTypeID(pgtLong);
    EXPECT_EQ(item.Value().vt(), VT_BSTR);
    item.setValue(item.Value());
    EXPECT_EQ(item.Value().vt(), VT_I4);
}

// Changing element 0 of the returned array to 9.0 leaves the stored element at 1.0.
TEST(Item, AGetReturnsACopyOfAnArray) {
    clsPropertyGridItem item;
    item.setTypeID(pgtCustom);
    item.setValue(arrayOf({Variant(1.0), Variant(2.0)}));
    Variant copy = item.Value();
    copy.array().set(0, Variant(9.0));
    EXPECT_EQ(item.Value().array().at(0).toR8(), 1.0);
}

// Each test gets a fresh, empty collection.
class Items : public ::testing::Test {
protected:
    clsPropertyGridItems items;
};

// Adding "x" after "X" is refused with DuplicateKey, and the count stays 1.
TEST_F(Items, CaptionKeysIgnoreCaseAndADuplicateIsRefused) {
    const auto x = items.Add(QStringLiteral("X"));
    EXPECT_EQ(items.Item(Variant("x")), x);
    EXPECT_EQ(errorOf([&] { items.Add(QStringLiteral("x")); }), ErrNo::DuplicateKey);
    EXPECT_EQ(items.Count(), 1);
}

// An integer argument is a 0-based position; a position outside 0..2, an unknown key, null or an
// array all give nullptr instead of raising, unlike Remove.
TEST_F(Items, ItemByPositionCountsFromZeroAndNeverRaises) {
    EXPECT_EQ(items.Item(Variant(qint32(0))), nullptr);
    const auto a = items.Add(QStringLiteral("A"));
    items.Add(QStringLiteral("B"));
    const auto c = items.Add(QStringLiteral("C"));
    EXPECT_EQ(items.Item(Variant(qint32(0))), a);
    EXPECT_EQ(items.Item(Variant(qint32(2))), c);
    EXPECT_EQ(items.Item(Variant(qint32(3))), nullptr);
    EXPECT_EQ(items.Item(Variant(qint32(-1))), nullptr);
    EXPECT_EQ(items.Item(Variant("missing")), nullptr);
    EXPECT_EQ(items.Item(Variant::null()), nullptr);
    EXPECT_EQ(items.Item(arrayOf({Variant(1)})), nullptr);
}

// Text is always taken as a caption key, so "0" finds nothing although position 0 exists.
TEST_F(Items, ANumericTextIsAKeyNotAPosition) {
    items.Add(QStringLiteral("A"));
    const auto three = items.Add(QStringLiteral("3"));
    EXPECT_EQ(items.Item(Variant("3")), three);
    EXPECT_EQ(items.Item(Variant("0")), nullptr);
}

// Text comes from the value after conversion: 2.5 becomes 2 and so the text "2". A custom array
// gets no text, and an Add without a value leaves both empty.
TEST_F(Items, AddSetsTheTextFromTheConvertedValue) {
    EXPECT_EQ(items.Add(QStringLiteral("B"), pgtBoolean, Variant("True"))->Text(), QStringLiteral("True"));
    EXPECT_EQ(items.Add(QStringLiteral("L"), pgtLong, Variant(2.5))->Text(), QStringLiteral("2"));
    const auto custom = items.Add(QStringLiteral("P"), pgtCustom, arrayOf({Variant(1.0), Variant(2.0)}));
    EXPECT_TRUE(custom->Text().isEmpty());
    EXPECT_EQ(custom->Value().vt(), VT_ARRAY | VT_VARIANT);
    const auto none = items.Add(QStringLiteral("N"), pgtLong);
    EXPECT_TRUE(none->Value().isEmpty());
    EXPECT_TRUE(none->Text().isEmpty());
}

// The arguments run caption, TypeID, value, description, contents, tag.
TEST_F(Items, AddStoresDescriptionContentsAndTag) {
    const auto item = items.Add(QStringLiteral("L"), pgtList, Variant(qint32(1)), QStringLiteral("help"),
                                arrayOf({Variant("A"), Variant("B")}), Variant("tag"));
    EXPECT_EQ(item->Caption(), QStringLiteral("L"));
    EXPECT_EQ(item->TypeID(), pgtList);
    EXPECT_EQ(item->Description(), QStringLiteral("help"));
    EXPECT_EQ(item->Contents().array().size(), 2);
    EXPECT_EQ(item->Tag().rawString(), QStringLiteral("tag"));
}

// The conversion fails before anything is inserted, so the caption "L" is still free for the next
// Add.
TEST_F(Items, AValueTheTypeIdRefusesAddsNothing) {
    EXPECT_EQ(errorOf([&] { items.Add(QStringLiteral("L"), pgtLong, Variant("abc")); }), ErrNo::TypeMismatch);
    EXPECT_EQ(items.Count(), 0);
    EXPECT_NE(items.Add(QStringLiteral("L"), pgtLong, Variant(1)), nullptr);
}

// Removing position 1 drops B, so the enumeration holds A then C, and B's key no longer resolves.
TEST_F(Items, EnumerationAfterRemovingPositionOneYieldsFirstAndThird) {
    const auto a = items.Add(QStringLiteral("A"));
    items.Add(QStringLiteral("B"));
    const auto c = items.Add(QStringLiteral("C"));
    items.Remove(Variant(qint32(1)));
    const auto all = items.NewEnum();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0], a);
    EXPECT_EQ(all[1], c);
    EXPECT_EQ(items.Item(Variant("b")), nullptr);
}

// Removal matches the key regardless of case and frees it for a new item with the same caption.
TEST_F(Items, RemoveByKeyIgnoresCaseAndFreesTheKey) {
    items.Add(QStringLiteral("Alpha"));
    items.Remove(Variant("ALPHA"));
    EXPECT_EQ(items.Count(), 0);
    EXPECT_NE(items.Add(QStringLiteral("alpha")), nullptr);
}

// With one item, position 1 is as much out of range as -1; a missing key raises
// InvalidProcedureCall instead.
TEST_F(Items, RemoveOfAMissingKeyOrPositionRaisesAndRemovesNothing) {
    items.Add(QStringLiteral("A"));
    EXPECT_EQ(errorOf([&] { items.Remove(Variant("missing")); }), ErrNo::InvalidProcedureCall);
    EXPECT_EQ(errorOf([&] { items.Remove(Variant(qint32(1))); }), ErrNo::SubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { items.Remove(Variant(qint32(-1))); }), ErrNo::SubscriptOutOfRange);
    EXPECT_EQ(items.Count(), 1);
}

// The handle Add returned still reads 5 after Clear, and the caption becomes available again.
TEST_F(Items, ClearLeavesItemsOthersHoldValid) {
    const auto kept = items.Add(QStringLiteral("A"), pgtLong, Variant(5));
    items.Clear();
    EXPECT_EQ(items.Count(), 0);
    EXPECT_EQ(kept->Value().toI4(), 5);
    EXPECT_NE(items.Add(QStringLiteral("A")), nullptr);
}

} // namespace
