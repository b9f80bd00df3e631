// tests/values/value_element_rows_test.cpp - element types that are not the
// primitives, through the one compiled implementation: a value too large for
// its handle (held as heap copies) and a small one whose row orders it its
// own way. Uniqueness, membership and removeAll must follow the row, never
// the raw bytes of the handle.
#include <q7r_bx/values/sequence_impls.h>

#include <q7r/generic_sequence.h>
#include <zr/live_counts.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

/// Twelve bytes: held as heap copies. Equal and ordered by `key` only.
struct Wide {
    std::int32_t key, a, b;
};

/// Fits its handle. Equal and ordered by its tens only (12 and 17 are one).
struct Tens {
    std::int32_t v;
};

} // namespace

namespace Q7R::bx {
template <>
struct ElementTraits<Wide> {
    using Value = Wide;
    static constexpr ElementNames names = Q7RBX_ELEMENT_NAMES("Wide");
    static bool equal(const Wide& x, const Wide& y) { return x.key == y.key; }
    static bool less(const Wide& x, const Wide& y) { return x.key < y.key; }
};
template <>
struct ElementTraits<Tens> {
    using Value = Tens;
    static constexpr ElementNames names = Q7RBX_ELEMENT_NAMES("Tens");
    static bool equal(const Tens& x, const Tens& y) { return x.v / 10 == y.v / 10; }
    static bool less(const Tens& x, const Tens& y) { return x.v / 10 < y.v / 10; }
};
} // namespace Q7R::bx

namespace {

using Q7R::Deviant;
using Q7R::Generic::makeValueRef;
using Q7R::Generic::SequenceIntf;
using Q7R::Generic::valueOf;

const Deviant kDev;

static_assert(!Q7R::bx::ValueSequenceInternal::kInlineElement<Wide>, "Wide is held as heap copies");
static_assert(Q7R::bx::ValueSequenceInternal::kInlineElement<Tens>, "Tens sits in its handle");
static_assert(Q7R::bx::ValueSequenceInternal::plainOrderOf<Tens, Q7R::bx::ElementTraits<Tens>>() ==
                  Q7R::bx::ValueSequenceInternal::HandleOrder::ByRow,
              "an order of the row's own is never taken for the raw one");

class ElementRows : public ::testing::Test {
protected:
    void SetUp() override { before_ = zr::liveCountsSnapshot(); }
    void TearDown() override { EXPECT_EQ(zr::liveCountsDiff(before_, zr::liveCountsSnapshot()), ""); }

private:
    std::map<std::string, long> before_;
};

template <class T>
std::vector<T> items(const SequenceIntf& s) {
    std::vector<T> out;
    for (std::int32_t i = 0; i < s.generic_size(kDev); ++i) out.push_back(valueOf<T>(s.generic_at(kDev, i)));
    return out;
}

TEST_F(ElementRows, UniqueSequencesRefuseWhatTheRowCallsEquivalent) {
    Q7R::MultiIndexImpl<Wide, 1> wide;
    wide.generic_push_back(kDev, makeValueRef(Wide{1, 2, 3}));
    wide.generic_push_back(kDev, makeValueRef(Wide{1, 8, 9}));  // same key: refused silently
    wide.generic_push_back(kDev, makeValueRef(Wide{0, 4, 5}));
    const auto w = items<Wide>(wide);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].a, 2);  // the first of the equivalent pair stays, whole
    EXPECT_EQ(w[0].b, 3);
    EXPECT_EQ(w[1].key, 0);

    Q7R::MultiIndexImpl<Tens, 1> tens;
    for (int v : {12, 17, 25, 3}) tens.generic_push_back(kDev, makeValueRef(Tens{v}));
    const auto t = items<Tens>(tens);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].v, 12);
    EXPECT_EQ(t[1].v, 25);
    EXPECT_EQ(t[2].v, 3);
    // replace refuses (keeps) where the new value is equivalent to another element
    tens.generic_replace(kDev, 2, makeValueRef(Tens{29}));
    EXPECT_EQ(items<Tens>(tens)[2].v, 3);
    tens.generic_replace(kDev, 2, makeValueRef(Tens{41}));
    EXPECT_EQ(items<Tens>(tens)[2].v, 41);
}

template <class Impl>
void expectRowEquality() {
    Impl s;
    for (int v : {11, 20, 15, 34, 19}) s.generic_push_back(kDev, makeValueRef(Tens{v}));
    EXPECT_TRUE(s.generic_contains(kDev, makeValueRef(Tens{38})));
    EXPECT_FALSE(s.generic_contains(kDev, makeValueRef(Tens{45})));
    EXPECT_EQ(s.removeAllEqual(makeValueRef(Tens{10})), 3);
    const auto left = items<Tens>(s);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].v, 20);
    EXPECT_EQ(left[1].v, 34);
}

TEST_F(ElementRows, MembershipAndRemovalFollowTheRowInEveryStorage) {
    expectRowEquality<Q7R::ListQImpl<Tens>>();
    expectRowEquality<Q7R::MultiIndexImpl<Tens, 0>>();
}

TEST_F(ElementRows, HeapCopiesAreIndependentAndGivenBack) {
    Q7R::ListQImpl<Wide> list;
    Wide original{7, 1, 1};
    list.generic_push_back(kDev, makeValueRef(original));
    original.a = 99;  // the sequence holds its own copy
    list.generic_insert(kDev, 0, makeValueRef(Wide{6, 2, 2}));
    list.generic_replace(kDev, 1, makeValueRef(Wide{8, 3, 3}));
    const auto w = items<Wide>(list);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].key, 6);
    EXPECT_EQ(w[1].key, 8);
    EXPECT_EQ(w[1].a, 3);
    list.generic_pop_front(kDev);
    EXPECT_EQ(items<Wide>(list)[0].key, 8);
}  // boxes and implementations: the fixture; the heap copies: the leak checker

} // namespace
