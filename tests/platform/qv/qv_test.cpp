// tests/platform/qv/qv_test.cpp - host arrays: kinds, counts, texts,
// sharing, object elements and the guard.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include <qv/qv.h>
#include <zr/zr.h>

namespace {

/// A qvObject that counts its references.
struct Probe : qvObject {
    Probe() = default;
    explicit Probe(std::uint32_t tag) : qvObject(tag) {}
    // Net references: each array that takes the probe adds one and gives it back when it lets go.
    // Release never deletes, so a probe can live on the test's stack.
    int references = 0;
    void qvAddRef() noexcept override { ++references; }
    void qvRelease() noexcept override { --references; }
    const char* qvClassName() const noexcept override { return "Probe"; }
};

// Takes the live counts before each test and compares them afterwards, so a test that leaves a
// counted object behind fails even if its own checks pass.
class QvTest : public ::testing::Test {
protected:
    void SetUp() override { before_ = zr::liveCountsSnapshot(); }
    // Runs after the locals of the test body are gone, so whatever a guard frees in its destructor
    // is already off the counts.
    void TearDown() override { EXPECT_EQ(zr::liveCountsDiff(before_, zr::liveCountsSnapshot()), ""); }
    std::map<std::string, long> before_;
};

TEST_F(QvTest, KindsAndElementCounts) {
    // The arrays are created in the table itself, and each one is destroyed at the end of its turn
    // in the loop. The checks there are EXPECTs, so a failing row still reaches its destroy call.
    struct Row {
        qvArray* a;
        qvKind kind;
        std::size_t n;
        const char* name;
    } rows[] = {
        {qvCreateEmptyArray(), qvKindEmpty, 0, "empty"},
        {qvCreateLogicalScalar(true), qvKindLogical, 1, "logical scalar"},
        {qvCreateInt32Scalar(-1), qvKindInt32, 1, "int32 scalar"},
        {qvCreateUInt32Scalar(7), qvKindUInt32, 1, "uint32 scalar"},
        {qvCreateDoubleScalar(0.5), qvKindDouble, 1, "double scalar"},
        {qvCreateSingleScalar(0.5f), qvKindSingle, 1, "single scalar"},
        {qvCreateString("abc"), qvKindCharVector, 3, "char vector"},
        {qvCreateCharArray(""), qvKindChar, 0, "char"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(qvGetKind(r.a), r.kind) << r.name;
        EXPECT_EQ(qvGetNumberOfElements(r.a), r.n) << r.name;
        EXPECT_STREQ(qvKindName(r.kind), r.name);
        qvDestroyArray(r.a);
    }
    // A null array reads as an empty one: no elements, kind empty.
    EXPECT_EQ(qvGetNumberOfElements(nullptr), 0u);
    EXPECT_EQ(qvGetKind(nullptr), qvKindEmpty);
}

TEST_F(QvTest, ScalarValuesKeepTheirWidth) {
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so the minimum cannot
    // be spelled as one negated int literal.
    qvArray* i = qvCreateInt32Scalar(-2147483647 - 1);
    EXPECT_EQ(qvGetInt32Value(i), -2147483647 - 1);
    EXPECT_EQ(qvGetScalarValue(i), -2147483648.0);
    qvArray* s = qvCreateSingleScalar(0.1f);
    EXPECT_EQ(qvGetSingleValue(s), 0.1f);
    // The expected value is the widened float, about 0.10000000149, not the double 0.1: widening
    // does not bring back the digits lost in single.
    EXPECT_EQ(qvGetDoubleValue(s), static_cast<double>(0.1f));
    qvArray* t = qvCreateString("12");
    EXPECT_FALSE(qvIsNumericScalar(t));
    // A text is not parsed as a number: "12" gives 0.0, not 12.
    EXPECT_EQ(qvGetScalarValue(t), 0.0);
    for (qvArray* a : {i, s, t}) qvDestroyArray(a);
}

TEST_F(QvTest, TextsConvertAndNonTextsDoNot) {
    qvArray* abc = qvCreateString("abc");
    char* text = qvArray2String(abc);
    EXPECT_STREQ(text, "abc");
    // The two conversions are released differently: qvArray2String results go to qvFree,
    // qvCreateCStrFromArray results to qvFreeEx.
    qvFree(text);
    qvArray* empty = qvCreateString("");
    text = qvArray2String(empty);
    ASSERT_NE(text, nullptr) << "an empty text is \"\", not null";
    EXPECT_STREQ(text, "");
    qvFree(text);
    qvArray* number = qvCreateInt32Scalar(1);
    EXPECT_EQ(qvArray2String(number), nullptr);
    EXPECT_EQ(qvArray2String(nullptr), nullptr);
    // Unlike qvArray2String, which gives null for a number, this conversion gives an empty string
    // that still has to be freed.
    char* c = qvCreateCStrFromArray(number, &qvMallocEx);
    EXPECT_STREQ(c, "");
    qvFreeEx(c);
    c = qvCreateCStrFromArray(abc, nullptr);
    EXPECT_STREQ(c, "abc");
    qvFreeEx(c);
    // The length is passed because the text holds a NUL; counting up to the first NUL would give 1
    // element instead of 3.
    qvArray* embedded = qvCreateStringN("a\0b", 3);
    EXPECT_EQ(qvGetNumberOfElements(embedded), 3u);
    for (qvArray* a : {abc, empty, number, embedded}) qvDestroyArray(a);
}

TEST_F(QvTest, SharingAndObjectElements) {
    Probe p, q;
    qvObject* objects[] = {&p, &q};
    qvArray* a = qvCreateObjectArray(objects, 2);
    EXPECT_EQ(p.references, 1);
    EXPECT_EQ(qvGetObjectElement(a, 1), &q);
    EXPECT_EQ(qvGetObjectElement(a, 2), nullptr);
    // Sharing returns the same pointer and adds a holder, so two destroy calls are needed before
    // the elements are released.
    EXPECT_EQ(qvShareArray(a), a);
    qvDestroyArray(a);
    EXPECT_EQ(p.references, 1) << "still shared";
    qvDestroyArray(a);
    EXPECT_EQ(p.references, 0);
    EXPECT_EQ(q.references, 0);
    // With a count of 0 the result is an ordinary empty array, and the probes are not referenced.
    qvArray* none = qvCreateObjectArray(objects, 0);
    EXPECT_EQ(qvGetKind(none), qvKindEmpty);
    EXPECT_EQ(qvGetObjectElement(none, 0), nullptr);
    qvDestroyArray(none);
    qvDestroyArray(nullptr);
}

TEST_F(QvTest, OneObjectArraysHoldTheirElementAndReleaseItOnce) {
    Probe p;
    qvObject* one[] = {&p};
    // Two separate arrays over one object, not one shared array: each takes its own reference,
    // hence the count of 2.
    qvArray* a = qvCreateObjectArray(one, 1);
    qvArray* b = qvCreateObjectArray(one, 1);
    EXPECT_EQ(p.references, 2);
    EXPECT_EQ(qvGetNumberOfElements(a), 1u);
    EXPECT_EQ(qvGetObjectElement(a, 0), &p);
    EXPECT_EQ(qvGetObjectElement(a, 1), nullptr);
    EXPECT_EQ(qvGetTextData(a), nullptr) << "an object array has no text";
    // Adds a holder and drops it again, which must leave the array and its element untouched.
    qvDestroyArray(qvShareArray(a));
    EXPECT_EQ(p.references, 2) << "a shared array releases nothing while shared";
    qvDestroyArray(a);
    EXPECT_EQ(p.references, 1);
    qvDestroyArray(b);
    EXPECT_EQ(p.references, 0);
}

TEST_F(QvTest, TextsKeepEveryByteAndEndInNul) {
    qvArray* embedded = qvCreateStringN("a\0b\0", 4);
    ASSERT_EQ(qvGetNumberOfElements(embedded), 4u);
    // Compares five bytes: the four of the text, both NULs included, and the terminator stored
    // after them, which the element count leaves out.
    EXPECT_EQ(std::memcmp(qvGetTextData(embedded), "a\0b\0\0", 5), 0);
    qvArray* none = qvCreateStringN(nullptr, 5);
    EXPECT_EQ(qvGetNumberOfElements(none), 0u) << "no text gives the empty text";
    EXPECT_STREQ(qvGetTextData(none), "");
    const std::string longText(1000, 'x');
    qvArray* chars = qvCreateCharArray(longText.c_str());
    EXPECT_EQ(qvGetKind(chars), qvKindChar);
    EXPECT_EQ(qvGetTextData(chars), longText);
    for (qvArray* a : {embedded, none, chars}) qvDestroyArray(a);
}

TEST_F(QvTest, ObjectsCarryTheTypeTagTheyWereMadeWith) {
    Probe plain, tagged(0x1234u);
    EXPECT_EQ(plain.qvTypeTag(), 0u);
    EXPECT_EQ(tagged.qvTypeTag(), 0x1234u);
}

TEST_F(QvTest, GuardOwnsWhatItLocalizes) {
    Vprotected_qvArray guard;
    qvArray* a = guard.myLocalize(qvCreateString("one"));
    EXPECT_EQ(guard.get(), a);
    // From here on the pointer in a is dangling and must not be used; the guard now owns "two" and
    // frees it at the end of the test.
    guard.myLocalize(qvCreateString("two"));  // "one" is destroyed here
    qvArray* kept = nullptr;
    {
        Vprotected_qvArray inner(qvCreateEmptyArray());
        // After release the guard no longer owns the array, so it outlives the inner scope and
        // must be destroyed by hand below.
        kept = inner.release();
    }
    qvDestroyArray(kept);
}

} // namespace

TEST_F(QvTest, FunctionHandlesNameTheirFunctionAndAreCountedWhileHeld) {
    // Reads a fresh snapshot on each call. A key missing from the snapshot reads as 0, because
    // operator[] adds a zero entry to the temporary map.
    auto handles = [] { return zr::liveCountsSnapshot()["vplx.functionHandles"]; };
    const long before = handles();
    qvArray* f = qvCreateFunctionHandle("onChange");
    EXPECT_EQ(qvGetKind(f), qvKindFunctionHandle);
    EXPECT_STREQ(qvKindName(qvGetKind(f)), "function_handle");
    EXPECT_EQ(qvGetNumberOfElements(f), 1u);
    EXPECT_TRUE(qvIsFunctionHandle(f));
    EXPECT_STREQ(qvGetFunctionHandleName(f), "onChange");
    // Not a text: it converts to none.
    EXPECT_FALSE(qvIsText(f));
    EXPECT_EQ(qvArray2String(f), nullptr);
    EXPECT_EQ(handles() - before, 1);
    // Sharing adds a holder, not a handle: the count stays at 1 after the first destroy and falls
    // only with the second.
    qvArray* kept = qvShareArray(f);  // a reference of whoever keeps it
    qvDestroyArray(f);
    EXPECT_EQ(handles() - before, 1);
    qvDestroyArray(kept);
    EXPECT_EQ(handles(), before);
    qvArray* unnamed = qvCreateFunctionHandle(nullptr);
    EXPECT_STREQ(qvGetFunctionHandleName(unnamed), "");
    qvDestroyArray(unnamed);
    qvArray* text = qvCreateString("onChange");
    EXPECT_FALSE(qvIsFunctionHandle(text));
    // Null means "not a function handle", which keeps it apart from a handle without a name, whose
    // name is the empty text.
    EXPECT_EQ(qvGetFunctionHandleName(text), nullptr);
    qvDestroyArray(text);
}
