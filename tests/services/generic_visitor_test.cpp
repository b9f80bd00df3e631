// tests/services/generic_visitor_test.cpp - "Q7R.GenericVisitor" through the
// host: functions bound to metaclasses, the entry an object's lookup picks,
// and the references of the function handles (every one given back: the
// fixture requires "vplx.functionHandles" with every other counter back at
// its baseline).
#include <q7r_bx/services/generic_visitor.h>

#include "support.h"

#include <map>
#include <string>

namespace {

using vplx::host::CallOptions;
using vplx::host::CallResult;
using vplx::host::Value;

// The snapshot is a map keyed by counter name, so a counter it doesn't hold reads as 0 through
// operator[]. Tests use differences between two readings, which keeps them independent of handles
// alive elsewhere.
long liveFunctionHandles() { return zr::liveCountsSnapshot()["vplx.functionHandles"]; }

// Each test gets its own host visitor. Calls go in through the host, while table() looks behind it
// at the bound C++ object, so a test can compare what a script sees with what is stored.
class GenericVisitorTest : public q7r_bx_services_test::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        model = Q7R::createModel();
        CallResult r = vplx::host::construct("Q7R.GenericVisitor", {});
        // The assertion must come before outputs[0] is read, since a failed construction need not
        // have an output.
        ASSERT_TRUE(r.ok) << r.error;
        visitor = r.outputs[0].share();
    }
    // Releases everything the fixture holds before the counters are compared; a host object or
    // model still held here would show up as a difference. In tests that never fetch, `fetched` is
    // still a default Value, so deleteHostObject is also given one of those.
    void TearDown() override {
        for (Value* v : {&visitor, &fetched}) deleteHostObject(*v);
        model = Q7R::Model();
        checkBalance();
    }
    const Q7R::bx::VisitorTable::Table& table() const {
        // The cast is unchecked: the class name passed to getHandle must be the one the table was
        // bound under. The returned reference points into the bound object and is good only while
        // `visitor` is alive.
        return static_cast<Q7R::bx::VisitorTable*>(visitor.object(0)->getHandle("Q7R.GenericVisitor"))->table();
    }
    CallResult bind(const char* metaclass, const Value& function) {
        Value name = Value::text(metaclass);
        return vplx::host::callMethod(visitor.get(), "bind", {name.get(), function.get()});
    }
    /// fetch of `object`; the announced object is kept for deletion.
    CallResult fetch(const Value& object, int outputCount = -1) {
        CallOptions options;
        options.outputCount = outputCount;
        CallResult r = vplx::host::callMethod(visitor.get(), "fetch", {object.get()}, options);
        // The call result goes out of scope in the tests before TearDown, so the member takes its
        // own share. It keeps the latest announced object only; a second fetch overwrites it.
        if (r.ok && r.outputs.size() > 1) fetched = r.outputs[1].share();
        return r;
    }

    Q7R::Model model;
    Value visitor;
    Value fetched;
};

// Entry 0 is the default and exists from the start, so two new metaclasses give 1 + 2 = 3 entries,
// and binding Q7R.Class again leaves 3.
TEST_F(GenericVisitorTest, EntriesGrowOncePerMetaclassAndRebindingReplaces) {
    EXPECT_EQ(table().numEntries(), 1u);
    EXPECT_EQ(table().numRows(), 0u);
    EXPECT_EQ(table().entryAt(0).handle, nullptr);
    EXPECT_TRUE(table().entryAt(0).name.empty());

    const long handlesBefore = liveFunctionHandles();
    {
        // The inner block ends these Values' own references, so that the count taken after it
        // shows only what the table holds: three handles created, one replaced, two left.
        Value onClass(qvCreateFunctionHandle("onClass")), onProperty(qvCreateFunctionHandle("onProperty"));
        ASSERT_TRUE(bind("Q7R.Class", onClass).ok);
        ASSERT_TRUE(bind("Q7R.Property", onProperty).ok);
        EXPECT_EQ(table().numEntries(), 3u);
        const auto info = Q7R::CooperativeVisitor::internal::GetTagFromName("Q7R.Class").second;
        // Rows are indexed by the domain of a metaclass, hence domain + 1 of them. Binding
        // Q7R.Property as well doesn't raise the number above what Q7R.Class needs.
        EXPECT_EQ(table().numRows(), info.domain + 1);
        Value again(qvCreateFunctionHandle("onClassAgain"));
        ASSERT_TRUE(bind("Q7R.Class", again).ok);
        EXPECT_EQ(table().numEntries(), 3u);
    }
    // The replaced "onClass" is given back; the two bound ones stay.
    EXPECT_EQ(liveFunctionHandles() - handlesBefore, 2);
    Q7R::Class cls = model.create<Q7R::Class>();
    Value object = announce(cls);
    CallResult r = fetch(object);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_STREQ(qvGetFunctionHandleName(r.outputs[0].get()), "onClassAgain");
    deleteHostObject(object);
}

TEST_F(GenericVisitorTest, AnUnknownNameIsRefusedAndItsHandleGivenBack) {
    const long handlesBefore = liveFunctionHandles();
    {
        Value f(qvCreateFunctionHandle("f"));
        CallResult r = bind("NoSuchClass", f);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "cannot find tag for NoSuchClass");
    }
    // `f` has released its reference at the end of the block, so an unchanged count means the
    // refused bind kept none.
    EXPECT_EQ(liveFunctionHandles(), handlesBefore);
    EXPECT_EQ(table().numEntries(), 1u);
}

// One bind writes two places here: the handle of entry 0 and a new entry 1. The name of entry 0
// stays empty, which is what lets the default announce objects under their own class.
TEST_F(GenericVisitorTest, TheRootClassFillsTheDefaultAndItsOwnEntry) {
    Value f(qvCreateFunctionHandle("onObject"));
    ASSERT_TRUE(bind("Q7R.Object", f).ok);
    EXPECT_EQ(table().numEntries(), 2u);
    EXPECT_EQ(table().entryAt(0).handle, f.get());
    EXPECT_TRUE(table().entryAt(0).name.empty());
    EXPECT_EQ(table().entryAt(1).handle, f.get());
    EXPECT_STREQ(table().entryAt(1).name.c_str(), "Q7R.Object");
}

TEST_F(GenericVisitorTest, FetchGivesTheFunctionAndTheObjectUnderTheBoundClass) {
    Value onClass(qvCreateFunctionHandle("onClass"));
    ASSERT_TRUE(bind("Q7R.Class", onClass).ok);
    Q7R::Class cls = model.create<Q7R::Class>();
    Value object = announce(Q7R::Object(cls));
    // Asks for no outputs on purpose: fetch still fills both and sets the count to 2.
    CallResult r = fetch(object, 0);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.outputCount, 2u);
    EXPECT_EQ(r.outputs[0].get(), onClass.get());
    EXPECT_EQ(r.outputs[1].className(), "Q7R.Class");
    deleteHostObject(object);
}

TEST_F(GenericVisitorTest, TheDefaultEntryAnnouncesTheObjectUnderItsOwnClass) {
    // Nothing bound: an empty handle and the object under its own class.
    Q7R::Property property = model.create<Q7R::Property>();
    Value object = announce(Q7R::Object(property));
    CallResult r = fetch(object);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.outputs[0].kind(), qvKindEmpty);
    EXPECT_EQ(r.outputs[1].className(), "Q7R.Property");
    EXPECT_EQ(r.outputs[1].object(0), object.object(0));  // one host object per object
    // Bound for the root class only: entry 0 carries the empty name too.
    Value f(qvCreateFunctionHandle("onObject"));
    ASSERT_TRUE(bind("Q7R.Object", f).ok);
    // The same host object is fetched again: the lookup runs on each call, so a bind made in
    // between takes effect.
    CallResult again = fetch(object);
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.outputs[0].get(), f.get());
    deleteHostObject(object);
}

TEST_F(GenericVisitorTest, AnEmptyObjectIsRefusedAndShortCallsDoNothing) {
    Value empty = Value::empty();
    CallResult r = fetch(empty);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Cannot access NULL ref. Use isValid() before calling methods");

    // The host checks counts itself: the methods' own short-call rule is
    // reached by calling their records directly.
    Q7R::bx::Bind_Wrapper bindRecord;
    Q7R::bx::Fetch_Wrapper fetchRecord;
    Value name = Value::text("Q7R.Class");
    vplx::Slot inputs[2];
    inputs[0].setArray(visitor.get());
    inputs[1].setArray(name.get());
    vplx::Slot outputs[2];
    std::uint32_t outputCount = 0;
    // Each record gets one input too few: bind has the visitor and name but no function, fetch has
    // the visitor but no object. Count, output slot and table must all stay untouched.
    bindRecord.invoke(vplx::PLXClient::host(), &outputCount, outputs, 2, inputs);
    fetchRecord.invoke(vplx::PLXClient::host(), &outputCount, outputs, 1, inputs);
    EXPECT_EQ(outputCount, 0u);
    EXPECT_EQ(outputs[0].array(), nullptr);
    EXPECT_EQ(table().numEntries(), 1u);
}

TEST_F(GenericVisitorTest, ConstructingOnABoundObjectEmptiesItsTable) {
    const long handlesBefore = liveFunctionHandles();
    {
        Value f(qvCreateFunctionHandle("onClass"));
        ASSERT_TRUE(bind("Q7R.Class", f).ok);
        ASSERT_TRUE(bind("Q7R.Object", f).ok);
    }
    // Keeps the address, to tell a reset of the existing table from a replacement by a new one.
    const Q7R::bx::VisitorTable::Table* before = &table();
    q7r_bx_services_test::CapturingClass cls;
    Q7R::bx::GenericVisitorWrapper info;
    info.initializeClass(&cls, nullptr);
    vplx::PLXMethodInfo* constructor = cls.find("Q7R.GenericVisitor", 0);
    ASSERT_NE(constructor, nullptr);
    EXPECT_EQ(q7r_bx_services_test::constructInPlace(constructor, visitor, {}), "");
    EXPECT_EQ(&table(), before);  // the same table, reset in place
    EXPECT_EQ(table().numEntries(), 1u);
    EXPECT_EQ(table().numRows(), 0u);
    EXPECT_EQ(liveFunctionHandles(), handlesBefore);
}

TEST_F(GenericVisitorTest, ConstructionSetsTheOutputCount) {
    CallOptions none;
    none.outputCount = 0;
    CallResult r = vplx::host::construct("Q7R.GenericVisitor", {}, none);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.outputCount, 1u);
    // The fixture doesn't know this second visitor, so the test must delete it itself or the
    // balance check in TearDown would fail.
    Value other = r.outputs[0].share();
    deleteHostObject(other);
}

} // namespace
