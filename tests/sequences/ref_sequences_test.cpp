// tests/sequences/ref_sequences_test.cpp - the reference sequences and
// iterators: the creation routine and proxies, the multi-index and list
// implementations at the generic interface, the method tables of the class
// infos the eight factories make, and the sequence and iterator classes
// driven through the host as a script drives them.
//
// The module is loaded as the host loads it. The metaclass bindings that
// normally register the Object and Model families are not part of it yet, so
// the suite makes those class infos with the factories under their full
// names outside the package (plus a root class that gives back what
// announcement-only element host objects hold). Every test requires every
// live counter back at its value from before the test, failures included.
#include <q7r_bx/sequences/ref_conversions.h>
#include <q7r_bx/sequences/ref_elements.h>
#include <q7r_bx/sequences/ref_sequence_classes.h>

#include <q7r_bx/core/core.h>

#include <q7r/q7r.h>
#include <q7r/testing.h>
#include <vplx/host_api.h>
#include <zr/live_counts.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using vplx::host::CallOptions;
using vplx::host::CallResult;
using vplx::host::Value;

// ---------------------------------------------------------------------------
// Session

/// Gives back what host objects of classes no package registers hold (the
/// element objects, announced under their dynamic class names).
class RootRelease final : public Q7R::bx::ClassMetaData {
public:
    // Registered under the root name, the same one boundObject uses to ask a host object for its
    // handle.
    RootRelease() : ClassMetaData("Q7R.Object", "") {}
    // Adds no methods, because the element objects are only passed around, compared and released
    // here, never called.
    void initializeClass(vplx::PLXClass*, const vplx::PLXClient*) override {}
};

/// The eight class infos of metaclass X, made with the factories as a
/// metaclass binding makes them, under their full names.
void registerFamily(const std::string& x) {
    // Turns a text built at run time into a C string that stays valid until the process ends, so
    // the class infos and their descriptions can be given plain pointers.
    auto keep = [](std::string text) {
        // The vector is shared by every call and never freed. It holds pointers to strings rather
        // than strings, because growing a vector of strings would move short texts and invalidate
        // the c_str() results already handed out.
        static auto* texts = new std::vector<std::unique_ptr<std::string>>();
        texts->push_back(std::make_unique<std::string>(std::move(text)));
        return texts->back()->c_str();
    };
    const char* mod = keep("An iterator for traversing a modifiable list of " + x + " objects");
    const char* nonMod = keep("An iterator for traversing a non-modifiable list of Immutable" + x + " objects");
    std::vector<vplx::PLXClassInfo*> infos = {
        Q7R::bx::createSequenceOfRefClassInfo(keep("Q7R.SequenceOf" + x), keep("A sequence of " + x + " whose values can be changed"),
                                              keep("Q7R.SequenceOf" + x), keep("Q7R." + x), keep("Q7R." + x + "Iterator")),
        Q7R::bx::createSequenceOfImmutableRefClassInfo(
            keep("Q7R.SequenceOfImmutable" + x), keep("A sequence of " + x + " whose values can be changed"),
            keep("Q7R.SequenceOfImmutable" + x), keep("Q7R.Immutable" + x), keep("Q7R.Immutable" + x + "Iterator")),
        Q7R::bx::createImmutableSequenceOfRefClassInfo(
            keep("Q7R.ImmutableSequenceOf" + x), keep("A sequence of " + x + " whose values cannot be changed"),
            keep("Q7R.ImmutableSequenceOf" + x), keep("Q7R." + x), keep("Q7R." + x + "ImmutableIterator")),
        Q7R::bx::createImmutableSequenceOfImmutableRefClassInfo(
            keep("Q7R.ImmutableSequenceOfImmutable" + x),
            keep("A sequence of Immutable" + x + " whose values cannot be changed"),
            keep("Q7R.ImmutableSequenceOfImmutable" + x), keep("Q7R.Immutable" + x),
            keep("Q7R.Immutable" + x + "ImmutableIterator")),
        Q7R::bx::createIteratorOfRefClassInfo(keep("Q7R." + x + "Iterator"), mod, keep("Q7R." + x + "Iterator"),
                                              keep("Q7R." + x)),
        Q7R::bx::createIteratorOfImmutableRefClassInfo(keep("Q7R.Immutable" + x + "Iterator"), nonMod,
                                                       keep("Q7R.Immutable" + x + "Iterator"),
                                                       keep("Q7R.Immutable" + x)),
        Q7R::bx::createImmutableIteratorOfRefClassInfo(keep("Q7R." + x + "ImmutableIterator"), mod,
                                                       keep("Q7R." + x + "ImmutableIterator"), keep("Q7R." + x)),
        Q7R::bx::createImmutableIteratorOfImmutableRefClassInfo(
            keep("Q7R.Immutable" + x + "ImmutableIterator"), nonMod, keep("Q7R.Immutable" + x + "ImmutableIterator"),
            keep("Q7R.Immutable" + x)),
    };
    // A class the package already provides wins over the one made here. Only an info that is not
    // registered is deleted in this loop; a registered one is left to the class system.
    for (vplx::PLXClassInfo* info : infos) {
        if (vplx::host::hasClass(info->getName())) {
            // Comes before the delete, as with every class info the suite destroys itself.
            info->markHostOwned();  // the package has the class already
            delete info;
        } else {
            vplx::PLXClass::addGlobalClass(info);
        }
    }
}

const char* const kWarmClasses[] = {"Q7R.SequenceOfObject", "Q7R.SequenceOfImmutableObject",
                                    "Q7R.ImmutableSequenceOfObject", "Q7R.ImmutableSequenceOfImmutableObject",
                                    "Q7R.ObjectIterator", "Q7R.ImmutableObjectIterator",
                                    "Q7R.ObjectImmutableIterator", "Q7R.ImmutableObjectImmutableIterator",
                                    "Q7R.SequenceOfModel", "Q7R.ImmutableSequenceOfModel", "Q7R.ModelIterator"};

/// Loads the module once, registers the two families and keeps one model.
struct Session {
    // Runs in dependency order: the module is loaded, then its package initialised, and only then
    // is hasClass asked which classes are still to be added. Failures are recorded without
    // stopping the constructor, so later steps still run and may fail as well.
    Session() {
        if (!vplx::host::loadModule(Q7R_BX_MODULE)) ADD_FAILURE() << vplx::host::lastError();
        if (!vplx::host::initializePackage("Q7R")) ADD_FAILURE() << vplx::host::lastError();
        // Added only when the package has no root class, since a second class of the same name
        // must not be registered.
        if (!vplx::host::hasClass("Q7R.Object")) vplx::PLXClass::addGlobalClass(new RootRelease());
        registerFamily("Object");
        registerFamily("Model");
        vplx::host::ClassDesc warm;
        // The descriptions are thrown away. The calls matter because they run before any fixture
        // takes its snapshot, so whatever describing a class leaves alive belongs to the baseline
        // and is not blamed on the first test that uses the class.
        for (const char* c : kWarmClasses) vplx::host::describeClass(c, &warm);
        model = Q7R::testing::makeModel();
        (void)Q7R::CooperativeVisitor::internal::GetTagFromName("Model");
    }
    Q7R::Model model;
};

// Built on the first call and shared by both fixtures. Each SetUp calls it before taking its
// snapshot, which keeps the one-time registrations and the model out of the live-count difference.
Session& session() {
    static Session* s = new Session();  // never destroyed: the host's statics may be gone at exit
    return *s;
}

// ---------------------------------------------------------------------------
// Helpers

CallResult call(const Value& object, const char* method, std::initializer_list<qvArray*> args = {},
                CallOptions options = {}) {
    // The options select an overload and an output count. The first number is the zero-based
    // position among the records of the same name and the second the number of outputs asked for;
    // -1 leaves either open.
    return vplx::host::callMethod(object.get(), method, vplx::host::Args(args), options);
}
CallResult callStatic(const char* cls, const char* method, std::initializer_list<qvArray*> args,
                      CallOptions options = {}) {
    // Names the class explicitly instead of finding it from an object, which is what "make" and
    // "makeUnique" need, as there is no sequence yet.
    return vplx::host::invoke(cls, method, vplx::host::Args(args), options);
}
// Takes the first output of a call. A failed call is recorded with its error text and gives an
// empty Value, so the test goes on to its remaining checks.
Value out(CallResult r) {
    EXPECT_TRUE(r.ok) << r.error;
    if (!r.ok || r.outputs.empty()) return Value();
    return std::move(r.outputs[0]);
}
// Host numbers arrive as doubles. The callers use this for int32 results such as sizes and removal
// counts, which a double holds exactly.
int number(CallResult r) { return static_cast<int>(out(std::move(r)).number()); }
// The counterpart of out: it records a failure when the call succeeded, then returns the error
// text for an exact comparison.
std::string errorOf(const CallResult& r) {
    EXPECT_FALSE(r.ok);
    return r.error;
}

/// The object behind a host object (under the package root).
Q7R::ReferenceCountingIntf* boundObject(const Value& v) {
    // Goes from host object to handle under the root class, and from handle through the registry
    // to the implementation. The result is a borrowed pointer for identity checks and null when
    // the value holds no host object.
    vplx::PLXInterface* object = v.object();
    if (object == nullptr) return nullptr;
    return Q7R::DeviantRegistry::getVariantInfo(object->getHandle("Q7R.Object")).first;
}
// Tests compare this count with an earlier reading, never with a fixed number, because the fixture
// and its host objects hold references of their own.
int refs(const Q7R::ImmutableObject& o) { return o.getImpl()->numRef(); }

// The one text for every missing object: an empty host value passed as self and an invalid
// sequence handle both produce it.
const std::string kNullRef = "Cannot access NULL ref. Use isValid() before calling methods";
/// The refusal of a host object of another class at an object input.
std::string otherClass(const std::string& given, const std::string& wanted) {
    // The wanted name comes from the method's signature and not from the class it was called on,
    // so callers must pass the name the method's own table record uses.
    return "A " + given + " cannot be taken where a " + wanted + " is expected";
}

class RefSequences : public ::testing::Test {
protected:
    // The order matters. Session, elements and their host objects are created before the snapshot
    // because they are members, which are destroyed only after TearDown. Created later, they would
    // be reported as left behind.
    void SetUp() override {
        session();
        a = Q7R::testing::makeObject(session().model, "Operation");
        b = Q7R::testing::makeObject(session().model, "Class");
        c = Q7R::testing::makeObject(session().model, "Package");
        plain = Q7R::testing::makeObject(session().model, "Object");  // of the root class only
        // Announcing up front gives each element one host object that lives through the whole
        // test, so elements read back from a sequence can be compared with it by identity.
        hostA = Value(Q7R::testing::announce(a));
        hostB = Value(Q7R::testing::announce(b));
        hostC = Value(Q7R::testing::announce(c));
        // Must stay the last statement: anything created after it counts as a leak unless the test
        // releases it.
        before_ = zr::liveCountsSnapshot();
    }
    // Runs after the test body's locals are gone, also when an ASSERT ended the body early, so
    // only what really outlived the test shows up in the difference.
    void TearDown() override {
        EXPECT_EQ(zr::liveCountsDiff(before_, zr::liveCountsSnapshot()), "") << "live objects left behind";
    }

    /// "make" of "Q7R.SequenceOfObject" with the session's model.
    Value makeSequence(bool unique = false, const char* cls = "Q7R.SequenceOfObject") {
        // The host object for the model is temporary and disappears when this function returns.
        // The sequence made from it does not need it any more.
        Value model(Q7R::testing::announce(session().model));
        // Option 1 picks the second record of the name, which takes a Q7R.Model. The first record
        // takes a Q7R.ImmutableModel. "make" and "makeUnique" are laid out alike, so one option
        // serves both.
        return out(callStatic(cls, unique ? "makeUnique" : "make", {model.get()}, {1, -1}));
    }
    // Elements are added through the host method, one call each. With unique set, a duplicate is
    // skipped silently and its call still succeeds, so the result can be shorter than the list.
    Value sequenceOf(std::initializer_list<const Value*> elements, bool unique = false) {
        Value s = makeSequence(unique);
        for (const Value* e : elements) EXPECT_TRUE(call(s, "push_back", {e->get()}).ok) << vplx::host::lastError();
        return s;
    }
    /// The elements' dynamic class names, in order, read with "at".
    std::vector<Q7R::ReferenceCountingIntf*> contents(const Value& s) {
        // Collects borrowed implementation pointers, meant for comparison with rc(). Each host
        // value is released at the end of its round, so reading the contents does not add lasting
        // references.
        std::vector<Q7R::ReferenceCountingIntf*> items;
        const int n = number(call(s, "size"));
        for (int i = 1; i <= n; ++i) {
            // Host indexes count from 1, hence the loop from 1 up to and including the size.
            Value index = Value::int32(i);
            Value e = out(call(s, "at", {index.get()}));
            items.push_back(boundObject(e));
        }
        return items;
    }
    // Gives the element pointer in the type contents() returns, so expected lists can be written
    // as {rc(a), rc(b)}.
    Q7R::ReferenceCountingIntf* rc(const Q7R::Object& o) { return o.getImpl(); }

    Q7R::Object a, b, c, plain;
    Value hostA, hostB, hostC;

private:
    // Live counters by name as they stood at the end of SetUp.
    std::map<std::string, long> before_;
};

// ---------------------------------------------------------------------------
// Creation and proxies

Q7R::bx::SequenceImplRequest request(Q7R::SequenceImplKind kind, bool unique, bool proxy, Q7R::Deviant d = {}) {
    // Fills the creation request. Without a deviant argument the sequence is made with a default
    // one; with proxy set the result is a reference-counted wrapper, otherwise the bare
    // implementation, which nobody frees automatically.
    Q7R::bx::SequenceImplRequest r;
    r.deviant = d;
    r.kind = kind;
    r.aIsUnique = unique;
    r.aIsReferenceCounted = proxy;
    return r;
}

// Runs the callback and returns the text of what it threw. The fixed text for "no exception" can
// match no expected message, so a missing refusal fails the comparison.
std::string errorText(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nothing raised)";
}

TEST_F(RefSequences, MultiIndexNotUniqueHoldsEveryOccurrence) {
    const Q7R::Deviant d = session().model.getDeviant();
    Q7R::Sequence<Q7R::Object> s;
    Q7R::bx::createSequenceImpl(request(Q7R::bx::MULTIINDEX, false, true, d), s);
    ASSERT_TRUE(s.isValid());
    // The only reference to the new proxy is the one in s; creation leaves no extra count that
    // would keep the sequence alive.
    EXPECT_EQ(s.getImpl()->numRef(), 1);
    EXPECT_EQ(s.getDeviant(), d);
    const int before = refs(a);
    s.push_back(a);
    s.push_back(a);
    EXPECT_EQ(s.size(), 2);
    // Each occurrence holds its own reference, so the same object stored twice counts twice.
    EXPECT_EQ(refs(a), before + 2);
    // Drops the last reference to the proxy, which must take the implementation with it and
    // release both occurrences.
    s = Q7R::Sequence<Q7R::Object>();
    EXPECT_EQ(refs(a), before);
}

TEST_F(RefSequences, MultiIndexOverReferencesIsCountedUnderItsOwnNames) {
    // A counter that has no entry in the snapshot reads as 0, so names not yet counted can still
    // be compared before and after.
    auto live = [](const char* name) {
        const auto counts = zr::liveCountsSnapshot();
        const auto found = counts.find(name);
        return found == counts.end() ? 0L : found->second;
    };
    const char* const names[] = {"q7r_bx.refSequences", "q7r_bx.refIterators", "q7r_bx.valueSequences",
                                 "q7r_bx.valueIterators"};
    long before[4];
    for (int i = 0; i < 4; ++i) before[i] = live(names[i]);
    {
        // Lives on the stack without a proxy, so exactly one sequence is counted and its end is
        // fixed by the enclosing block.
        Q7R::MultiIndexImpl<Q7R::Object, 0> impl;
        impl.generic_push_back(Q7R::Deviant(), Q7R::Generic::makeCountedRef(a.getImpl(), Q7R::Deviant()));
        // Declared after impl and therefore destroyed before it, so the iterator never outlives
        // its sequence.
        Q7R::Generic::IteratorPtr first = impl.generic_begin(Q7R::Deviant());
        EXPECT_EQ(Q7R::Generic::ElementTraits<Q7R::Object>::fromRef(first->generic_item(Q7R::Deviant()),
                                                                    Q7R::Deviant())
                      .getImpl(),
                  a.getImpl());
        // One sequence and one iterator are alive at this point, and only the two reference
        // counters may show them. The value counters must stay where they were.
        const long expected[4] = {before[0] + 1, before[1] + 1, before[2], before[3]};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(live(names[i]), expected[i]) << names[i];
    }
    // The block has ended, so all four counters must be back at their first reading.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(live(names[i]), before[i]) << names[i];
}

TEST_F(RefSequences, MultiIndexUniqueRefusesSilently) {
    Q7R::Sequence<Q7R::Object> s;
    Q7R::bx::createSequenceImpl(request(Q7R::bx::MULTIINDEX, true, true), s);
    const int before = refs(a);
    s.push_back(a);
    s.push_back(a);
    // The second push is dropped without an error, and the reference count below shows that the
    // refused element was not retained either.
    EXPECT_EQ(s.size(), 1);
    EXPECT_EQ(refs(a), before + 1);
    // Inserting by iterator what it holds answers the held occurrence.
    s.push_back(b);
    // The sequence holds a and b. Inserting a at the end neither adds nor moves it; the returned
    // iterator designates the position it already has, which is the first.
    auto at = s.insert(s.end(), a);
    EXPECT_TRUE(at == s.begin());
    EXPECT_EQ(s.size(), 2);
}

TEST_F(RefSequences, CreationRefusals) {
    Q7R::Sequence<Q7R::Object> s;
    // The cast gives a kind the creation routine does not know, which it must report instead of
    // falling back to one of its implementations.
    EXPECT_EQ(errorText([&] { Q7R::bx::createSequenceImpl(request(static_cast<Q7R::SequenceImplKind>(2), false, true), s); }),
              "unknown sequence implementation requested");
    EXPECT_EQ(errorText([&] { Q7R::bx::createSequenceImpl(request(Q7R::BLIST, true, true), s); }),
              "cannot use BLIST and aIsUnique together");
    // Both refusals happened before the target was assigned, so the handle is still invalid.
    EXPECT_FALSE(s.isValid());
    // Wrapping an invalid handle raises the same text as calling a method on one, rather than
    // producing a proxy around nothing.
    EXPECT_EQ(errorText([&] { (void)Q7R::bx::makeSequenceProxy(Q7R::Sequence<Q7R::Object>()); }), kNullRef);
}

TEST_F(RefSequences, WithoutProxyTheResultHoldsTheImplementation) {
    Q7R::Sequence<Q7R::ImmutableObject> s;
    Q7R::bx::createSequenceImpl(request(Q7R::bx::MULTIINDEX, false, false), s);
    // With the proxy flag off, getImpl() gives the implementation itself, which is why the cast on
    // the next line can find the multi-index type.
    Q7R::Generic::SequenceIntf* impl = s.getImpl();
    EXPECT_NE((dynamic_cast<Q7R::MultiIndexImpl<Q7R::ImmutableObject, 0>*>(impl)), nullptr);
    s.push_back(Q7R::ImmutableObject(a));
    // One proxy per implementation: wrapping twice gives the same proxy.
    Q7R::Sequence<Q7R::ImmutableObject> p1 = Q7R::bx::makeSequenceProxy(s);
    Q7R::Sequence<Q7R::ImmutableObject> p2 = Q7R::bx::makeSequenceProxy(s);
    EXPECT_EQ(p1.getImpl(), p2.getImpl());
    // The two references are p1 and p2. The handle s is not among them, because it refers to the
    // implementation behind the proxy.
    EXPECT_EQ(p1.getImpl()->numRef(), 2);
    // Wrapping a counted sequence answers the sequence itself.
    EXPECT_EQ(Q7R::bx::makeSequenceProxy(p1).getImpl(), p1.getImpl());
    s = Q7R::Sequence<Q7R::ImmutableObject>();
    p1 = Q7R::Sequence<Q7R::ImmutableObject>();
    EXPECT_EQ(p2.size(), 1);  // the implementation lives while a holder remains
}

TEST_F(RefSequences, ListOfReferences) {
    Q7R::Sequence<Q7R::Object> s;
    Q7R::bx::createSequenceImpl(request(Q7R::BLIST, false, true), s);
    // With the proxy flag on, a list is wrapped in the library's generic proxy, so the handle does
    // not point at the list directly.
    EXPECT_NE(dynamic_cast<Q7R::GenericReferenceCountingSequenceProxy*>(s.getImpl()), nullptr);
    s.push_back(a);
    s.push_back(a);
    EXPECT_EQ(s.size(), 2);
    // A null element is refused with the sequence class in the message, and the size check that
    // follows shows that nothing was inserted.
    EXPECT_EQ(errorText([&] { s.push_back(Q7R::Object()); }), "null object while inserting into Q7R.SequenceOfObject");
    EXPECT_EQ(s.size(), 2);
    // The return value is the number of occurrences removed, here both.
    EXPECT_EQ(s.removeAll(a), 2);

    // A list of class objects refuses an object that is no class object.
    Q7R::Sequence<Q7R::ClassObject> classObjects;
    Q7R::bx::createSequenceImpl(request(Q7R::BLIST, false, true), classObjects);
    const Q7R::Object& literal = plain;
    // Precondition of the refusal below: the element exists, but narrowing it to a class object
    // gives null. Without this check the test could pass for another reason.
    ASSERT_EQ(Q7R::bx::narrowCast<Q7R::ClassObject>(literal).getImpl(), nullptr);
    // The typed push_back takes class objects only, so the mismatched element has to be handed in
    // as a base pointer through the generic interface.
    auto* element = static_cast<Q7R::ReferenceCountingIntf*>(literal.getImpl());
    // The reference itself is not null. It becomes null when the list narrows it to its element
    // type, hence the "null object" text for an object of the wrong class.
    EXPECT_EQ(errorText([&] {
                  classObjects.getImpl()->generic_push_back(Q7R::Deviant(),
                                                            Q7R::Generic::makeCountedRef(element, Q7R::Deviant()));
              }),
              "null object while inserting into Q7R.SequenceOfClassObject");
    // An "Operation" does narrow to a class object, so the same list accepts it, and the size of 1
    // confirms that the refused element left no trace.
    classObjects.push_back(Q7R::narrowCast<Q7R::ClassObject>(a));
    EXPECT_EQ(classObjects.size(), 1);
    // A fresh list behind its proxy (as the lists of a change report are made).
    Q7R::Sequence<Q7R::ClassObject> fresh;
    Q7R::bx::createSequenceImpl(request(Q7R::BLIST, false, true), fresh);
    EXPECT_EQ(fresh.getImpl()->numRef(), 1);
    EXPECT_TRUE(fresh.empty());
}

// ---------------------------------------------------------------------------
// The multi-index implementation at the generic interface

TEST_F(RefSequences, IndexChecksAndMessages) {
    Q7R::Sequence<Q7R::Object> s;
    Q7R::bx::createSequenceImpl(request(Q7R::bx::MULTIINDEX, false, true), s);
    // Borrowed from s, which has to stay valid for as long as this reference is used.
    Q7R::Generic::SequenceIntf& impl = *s.getImpl();
    const Q7R::Deviant d;
    auto ref = [](const Q7R::Object& o) { return Q7R::Generic::makeCountedRef(o.getImpl(), Q7R::Deviant()); };
    // Each access that needs an element reports an empty sequence in its own words instead of as
    // an index out of bounds.
    EXPECT_EQ(errorText([&] { impl.generic_front(d); }), "sequence is empty");
    EXPECT_EQ(errorText([&] { impl.generic_back(d); }), "sequence is empty");
    EXPECT_EQ(errorText([&] { impl.generic_pop_back(d); }), "sequence is empty");
    EXPECT_EQ(errorText([&] { impl.generic_pop_front(d); }), "sequence is empty");
    impl.generic_push_front(d, ref(a));
    // Generic indexes count from 0, so with one element the size, 1, is the position just past the
    // end, and inserting there is allowed.
    impl.generic_insert(d, impl.generic_size(d), ref(b));  // the size appends
    // The typed at() counts from 1: generic index 1 is position 2 here.
    EXPECT_EQ(s.at(2), b);
    // One past the append position is refused, which marks the upper limit for insert: indexes 0
    // to size are accepted.
    EXPECT_EQ(errorText([&] { impl.generic_insert(d, impl.generic_size(d) + 1, ref(c)); }),
              "sequence index out of bounds");
    // The message speaks in the host's one-based terms: generic index -1 is host index 0, the
    // highest index that is not positive.
    EXPECT_EQ(errorText([&] { impl.generic_at(d, -1); }), "sequence index must be positive");
    // Unlike insert, these three need an existing element, so an index equal to the size is
    // already out of bounds. Only one of them runs in each round.
    for (auto op : {0, 1, 2}) {
        SCOPED_TRACE(op);
        const std::int32_t size = impl.generic_size(d);
        EXPECT_EQ(errorText([&] {
                      if (op == 0) impl.generic_at(d, size);
                      if (op == 1) impl.generic_erase(d, size);
                      if (op == 2) impl.generic_replace(d, size, ref(c));
                  }),
                  "sequence index out of bounds");
    }
    const int before = refs(a);
    // The null reference must be found before the sequence is changed. The checks that follow look
    // at the size, the first element and its count to show that push and replace left everything
    // in place.
    EXPECT_EQ(errorText([&] { impl.generic_push_back(d, Q7R::Generic::Ref()); }),
              "null object while inserting into Q7R.SequenceOfObject");
    EXPECT_EQ(errorText([&] { impl.generic_replace(d, 0, Q7R::Generic::Ref()); }),
              "null object while inserting into Q7R.SequenceOfObject");
    EXPECT_EQ(impl.generic_size(d), 2);
    EXPECT_EQ(s.at(1), a);
    EXPECT_EQ(refs(a), before);
    impl.generic_replace(d, 0, ref(a));  // by itself: no reference changes
    EXPECT_EQ(refs(a), before);
    EXPECT_TRUE(impl.generic_contains(d, ref(b)));
    impl.generic_erase(d, 1);
    EXPECT_FALSE(impl.generic_contains(d, ref(b)));
    // No name is bound to this sequence, so the default passed in comes back.
    EXPECT_EQ(std::string(impl.generic_getVplxName(true, true, "Q7R.Default")), "Q7R.Default");
}

TEST_F(RefSequences, UniqueReplaceEraseRangeAndDestruction) {
    Q7R::Sequence<Q7R::Object> s;
    Q7R::bx::createSequenceImpl(request(Q7R::bx::MULTIINDEX, true, true), s);
    s.push_back(a);
    s.push_back(b);
    s.push_back(c);
    // Read after the three pushes, so each number already includes the reference held by this
    // sequence. That is why the erase below must bring each one down by exactly one.
    const int ra = refs(a), rb = refs(b), rc = refs(c);
    // Carrying out the replacement would leave b in the sequence twice. Neither the positions nor
    // the two counts may change.
    s.replace(1, b);  // b is held at position 2: refused silently
    EXPECT_EQ(s.at(1), a);
    EXPECT_EQ(s.at(2), b);
    EXPECT_EQ(refs(a), ra);
    EXPECT_EQ(refs(b), rb);

    auto last = s.end();
    auto first = s.begin();
    // The range from begin to end empties the sequence, and the result is the position after the
    // last removed element, which is now the end.
    auto after = s.erase(first, last);
    EXPECT_TRUE(after == s.end());
    EXPECT_EQ(s.size(), 0);
    EXPECT_EQ(refs(a), ra - 1);
    EXPECT_EQ(refs(b), rb - 1);
    EXPECT_EQ(refs(c), rc - 1);

    // The destructor releases every element and retracts the sequence from
    // both registries: a host object bound to it finds nothing any more.
    Q7R::Sequence<Q7R::Object> bare;
    // Made without a proxy, so no reference count governs the implementation and the test must
    // delete it itself.
    Q7R::bx::createSequenceImpl(request(Q7R::bx::MULTIINDEX, false, false), bare);
    bare.push_back(a);
    bare.push_back(a);
    // Kept because the handle is cleared before the object is deleted, and the pointer is needed
    // for the delete.
    Q7R::Generic::SequenceIntf* impl = bare.getImpl();
    void* handle = Q7R::DeviantRegistry::getId(impl, Q7R::Deviant(), false);
    // Binds a host object to the sequence's handle without a proxy that would keep the sequence
    // alive, so the deletion below happens under a live host object.
    Value host(vplx::factory::basic::BindingRegistry::announce(handle, "Q7R.SequenceOfObject"));
    // Shows that the handle resolves while the sequence exists. The null result after the delete
    // would prove nothing without this.
    ASSERT_NE(host.object()->getHandle("Q7R.Object"), nullptr);
    // Clears the typed handle first, so that it does not refer to freed storage once the
    // implementation is deleted.
    bare = Q7R::Sequence<Q7R::Object>();
    delete impl;
    // Still one below the first reading: bare added two references to a and its destructor gave
    // both back.
    EXPECT_EQ(refs(a), ra - 1);
    EXPECT_EQ(host.object()->getHandle("Q7R.Object"), nullptr);
    EXPECT_EQ(Q7R::DeviantRegistry::getVariantInfo(handle).first, nullptr);
}

// ---------------------------------------------------------------------------
// Method tables

/// The class-info tests: every live counter back where it was, too.
class RefSequenceClasses : public ::testing::Test {
protected:
    // Needs no elements, so only the shared session comes before the snapshot.
    void SetUp() override {
        session();
        before_ = zr::liveCountsSnapshot();
    }
    void TearDown() override { EXPECT_EQ(zr::liveCountsDiff(before_, zr::liveCountsSnapshot()), ""); }

private:
    std::map<std::string, long> before_;
};

/// A host class being built that only records what it is given.
class RecordingClass final : public vplx::PLXClass {
public:
    // Stores the pointer without copying, so the name must outlive the object. The tests pass
    // string literals.
    explicit RecordingClass(const char* name) : name_(name) {}
    // The recorded methods belong to this class and are released here, which the live-count check
    // in TearDown depends on.
    ~RecordingClass() {
        for (vplx::PLXMethodInfo* m : methods) delete m;
    }
    const char* getName() const override { return name_; }
    void addSuperclass(vplx::PLXNameID const&, bool, bool, bool) override { ++superclasses; }
    void addMethod(vplx::PLXMethodInfo* method) override {
        // Marks the method before taking it over, so that the delete in the destructor is this
        // class's to make.
        method->markHostOwned();
        methods.push_back(method);
    }
    // Properties are only counted. Each one is deleted at once, since it was handed over and
    // nothing reads it later.
    void addProperty(vplx::PLXPropInfo* property) override {
        ++properties;
        delete property;
    }
    // Throws on an index past the recorded methods or on a method of another type, so a wrong
    // table fails the test instead of being misread.
    const Q7R::bx::GenericRefMethod& at(std::size_t i) const {
        return dynamic_cast<const Q7R::bx::GenericRefMethod&>(*methods.at(i));
    }
    std::vector<vplx::PLXMethodInfo*> methods;
    int superclasses = 0;
    int properties = 0;

private:
    const char* name_;
};

/// "result <- self, inputs" with "null" for no self.
std::string signatureText(const vplx::PLXMethodSignature& s, bool nullSelf) {
    // Writes only the first output, or "void" when there is none, then the input types in order.
    // An index lookup reads "Q7R.Object <- null Q7R.SequenceOfObject int32 scalar". The word
    // "null" is added on the caller's request and is not read from the signature.
    std::string text = s.outputs().empty() ? "void" : s.outputs()[0].type.c_str();
    text += " <-";
    if (nullSelf) text += " null";
    for (const auto& in : s.inputs()) text += std::string(" ") + in.type.c_str();
    return text;
}

// Makes a class info for Model without registering it, so its method table can be replayed into a
// RecordingClass. The class name is given without the package prefix, the host names with it.
std::unique_ptr<vplx::PLXClassInfo> sequenceInfo(bool immutableSequence) {
    auto* info = immutableSequence
                     ? Q7R::bx::createImmutableSequenceOfRefClassInfo(
                           "ImmutableSequenceOfModel", "A sequence of Model whose values cannot be changed",
                           "Q7R.ImmutableSequenceOfModel", "Q7R.Model", "Q7R.ModelImmutableIterator")
                     : Q7R::bx::createSequenceOfRefClassInfo("SequenceOfModel",
                                                             "A sequence of Model whose values can be changed",
                                                             "Q7R.SequenceOfModel", "Q7R.Model", "Q7R.ModelIterator");
    // Comes before the pointer is wrapped, because the unique_ptr will delete the info.
    info->markHostOwned();
    return std::unique_ptr<vplx::PLXClassInfo>(info);
}

TEST_F(RefSequenceClasses, ChangeableSetHasTheTwentyFourRecords) {
    auto info = sequenceInfo(false);
    EXPECT_STREQ(info->getName(), "SequenceOfModel");
    EXPECT_STREQ(info->getDescription(), "A sequence of Model whose values can be changed");
    RecordingClass cls("Q7R.SequenceOfModel");
    // Replays the method table: every record the class info would add to a real host class ends up
    // in cls.methods, in the order of adding.
    info->initializeClass(&cls, vplx::PLXClient::host());
    // The specific text is the first signature, in the names of the class itself. The generic text
    // is the second one, in the names of the Object family, which lets one implementation serve
    // every metaclass.
    struct Expected {
        const char* name;
        std::uint32_t word;
        const char* specific;
        const char* generic;
    };
    // Compared by position, and the order among equal names is part of the contract: callers pick
    // an overload by it. The erase rows are 0 for one iterator, 1 for a range and 2 for an index.
    // The reading rows back, isEmpty, front and size name the immutable sequence as self in their
    // generic signature, so they accept read-only sequences too.
    const Expected rows[] = {
        {"append", 0, "void <- Q7R.SequenceOfModel Q7R.Model", "void <- Q7R.SequenceOfObject Q7R.Object"},
        {"clear", 0, "void <- Q7R.SequenceOfModel", "void <- Q7R.SequenceOfObject"},
        {"pop_back", 0, "void <- Q7R.SequenceOfModel", "void <- Q7R.SequenceOfObject"},
        {"pop_front", 0, "void <- Q7R.SequenceOfModel", "void <- Q7R.SequenceOfObject"},
        {"push_back", 0, "void <- Q7R.SequenceOfModel Q7R.Model", "void <- Q7R.SequenceOfObject Q7R.Object"},
        {"push_front", 0, "void <- Q7R.SequenceOfModel Q7R.Model", "void <- Q7R.SequenceOfObject Q7R.Object"},
        {"removeAll", 0, "int32 scalar <- Q7R.SequenceOfModel Q7R.Model",
         "int32 scalar <- Q7R.SequenceOfObject Q7R.Object"},
        {"begin", 0, "Q7R.ModelIterator <- Q7R.SequenceOfModel", "Q7R.ObjectIterator <- Q7R.SequenceOfObject"},
        {"end", 0, "Q7R.ModelIterator <- Q7R.SequenceOfModel", "Q7R.ObjectIterator <- Q7R.SequenceOfObject"},
        {"erase", 0, "Q7R.ModelIterator <- Q7R.SequenceOfModel Q7R.ModelIterator",
         "Q7R.ObjectIterator <- Q7R.SequenceOfObject Q7R.ObjectIterator"},
        {"erase", 0, "Q7R.ModelIterator <- Q7R.SequenceOfModel Q7R.ModelIterator Q7R.ModelIterator",
         "Q7R.ObjectIterator <- Q7R.SequenceOfObject Q7R.ObjectIterator Q7R.ObjectIterator"},
        {"erase", 4096, "void <- Q7R.SequenceOfModel int32 scalar", "void <- null Q7R.SequenceOfObject int32 scalar"},
        {"insert", 4096, "Q7R.ModelIterator <- Q7R.SequenceOfModel Q7R.ModelIterator Q7R.Model",
         "Q7R.ObjectIterator <- Q7R.SequenceOfObject Q7R.ObjectIterator Q7R.Object"},
        {"insert", 4096, "void <- Q7R.SequenceOfModel int32 scalar Q7R.Model",
         "void <- null Q7R.SequenceOfObject int32 scalar Q7R.Object"},
        {"replace", 4096, "void <- Q7R.SequenceOfModel int32 scalar Q7R.Model",
         "void <- null Q7R.SequenceOfObject int32 scalar Q7R.Object"},
        {"back", 0, "Q7R.Model <- Q7R.SequenceOfModel", "Q7R.Object <- Q7R.ImmutableSequenceOfObject"},
        {"isEmpty", 0, "logical scalar <- Q7R.SequenceOfModel", "logical scalar <- Q7R.ImmutableSequenceOfObject"},
        {"front", 0, "Q7R.Model <- Q7R.SequenceOfModel", "Q7R.Object <- Q7R.ImmutableSequenceOfObject"},
        {"size", 0, "int32 scalar <- Q7R.SequenceOfModel", "int32 scalar <- Q7R.ImmutableSequenceOfObject"},
        {"at", 4096, "Q7R.Model <- Q7R.SequenceOfModel int32 scalar",
         "Q7R.Object <- null Q7R.SequenceOfObject int32 scalar"},
        {"make", 8, "Q7R.SequenceOfModel <- Q7R.ImmutableModel", "Q7R.SequenceOfObject <- null Q7R.ImmutableModel"},
        {"make", 8, "Q7R.SequenceOfModel <- Q7R.Model", "Q7R.SequenceOfObject <- null Q7R.Model"},
        {"makeUnique", 8, "Q7R.SequenceOfModel <- Q7R.ImmutableModel",
         "Q7R.SequenceOfObject <- null Q7R.ImmutableModel"},
        {"makeUnique", 8, "Q7R.SequenceOfModel <- Q7R.Model", "Q7R.SequenceOfObject <- null Q7R.Model"},
    };
    // Has to stop the test on a mismatch, because the loop below indexes both lists by the same
    // counter.
    ASSERT_EQ(cls.methods.size(), std::size(rows));
    EXPECT_EQ(cls.superclasses, 0);
    EXPECT_EQ(cls.properties, 0);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(std::to_string(i + 1) + " " + rows[i].name);
        const Q7R::bx::GenericRefMethod& m = cls.at(i);
        EXPECT_STREQ(m.getName(), rows[i].name);
        EXPECT_STREQ(m.getDescription(), "");
        EXPECT_EQ(m.attributes().word(), rows[i].word);
        ASSERT_EQ(m.signatureCount(), 2u);
        EXPECT_EQ(signatureText(m.signatureAt(0), false), rows[i].specific);
        // The expected text doubles as the flag. This works because none of the type names in the
        // table contains "null".
        const bool nullSelf = std::string(rows[i].generic).find("null") != std::string::npos;
        EXPECT_EQ(signatureText(m.signatureAt(1), nullSelf), rows[i].generic);
        if (nullSelf) {
            // A signature marked "null" has no self, so its first input is an ordinary argument
            // and must not carry that name.
            EXPECT_TRUE(m.signatureAt(1).inputs().empty() || m.signatureAt(1).inputs()[0].name != "self");
        }
    }
}

TEST_F(RefSequenceClasses, UnchangeableSetHasSevenRecords) {
    auto info = sequenceInfo(true);
    RecordingClass cls("Q7R.ImmutableSequenceOfModel");
    info->initializeClass(&cls, vplx::PLXClient::host());
    // Begin and end come first here, then the readers, with "front" before "isEmpty". The
    // changeable set has those two the other way round, so the lists cannot be compared directly.
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {
        {"begin", 0}, {"end", 0}, {"back", 0}, {"front", 0}, {"isEmpty", 0}, {"size", 0}, {"at", 4096}};
    ASSERT_EQ(cls.methods.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(cls.methods[i]->getName(), expected[i].first);
        EXPECT_EQ(cls.at(i).attributes().word(), expected[i].second);
    }
    EXPECT_EQ(signatureText(cls.at(0).signatureAt(0), false), "Q7R.ModelImmutableIterator <- Q7R.ImmutableSequenceOfModel");
    EXPECT_EQ(signatureText(cls.at(0).signatureAt(1), false),
              "Q7R.ObjectImmutableIterator <- Q7R.ImmutableSequenceOfObject");
    EXPECT_EQ(signatureText(cls.at(5).signatureAt(1), false), "int32 scalar <- Q7R.ImmutableSequenceOfObject");
    // Index 6 is "at", the only record checked here whose generic signature lists the sequence as
    // an ordinary input instead of as self.
    EXPECT_EQ(signatureText(cls.at(6).signatureAt(1), true),
              "Q7R.Object <- null Q7R.ImmutableSequenceOfObject int32 scalar");
}

TEST_F(RefSequenceClasses, ClassInfosKeepTheirOwnCopiesOfTheNames) {
    std::string name = "SequenceOfModel", host = "Q7R.SequenceOfModel", element = "Q7R.Model",
                iterator = "Q7R.ModelIterator";
    // The names come from local strings rather than literals, so the test can change the storage
    // behind the pointers afterwards.
    auto* info = Q7R::bx::createSequenceOfRefClassInfo(name.c_str(), "d", host.c_str(), element.c_str(),
                                                       iterator.c_str());
    info->markHostOwned();
    std::unique_ptr<Q7R::bx::GenericRefSequenceWrapper> owned(info);
    // Overwrites the source texts with something longer than any of them. Whether a string reuses
    // its buffer or moves to a new one, the pointers handed in above no longer lead to the names.
    name.assign(40, 'x');
    host.assign(40, 'x');
    element.assign(40, 'x');
    iterator.assign(40, 'x');
    // Copied only after the sources were overwritten, so the copy can get the names from nowhere
    // but the first info.
    Q7R::bx::GenericRefSequenceWrapper copy(*info);
    // The copy is a local destroyed with the test, and it needs its own mark just like the
    // original.
    copy.markHostOwned();
    // Both objects must answer the same: the original shows that creation copied the texts, the
    // second that copying a class info keeps them.
    for (const Q7R::bx::GenericRefSequenceWrapper* w : {owned.get(), &copy}) {
        EXPECT_STREQ(w->getName(), "SequenceOfModel");
        EXPECT_STREQ(w->hostName(), "Q7R.SequenceOfModel");
        EXPECT_STREQ(w->elementHostName(), "Q7R.Model");
        EXPECT_STREQ(w->iteratorHostName(), "Q7R.ModelIterator");
        EXPECT_FALSE(w->immutableSequence());
        EXPECT_FALSE(w->immutableElements());
    }
}

TEST_F(RefSequenceClasses, IteratorClassesHaveSixDescribedRecords) {
    struct Case {
        const char* cls;
        const char* description;
        const char* itemGeneric;
    };
    const Case cases[] = {
        {"Q7R.ModelIterator", "An iterator for traversing a modifiable list of Model objects",
         "Q7R.Object <- Q7R.ObjectIterator"},
        {"Q7R.ImmutableObjectImmutableIterator",
         "An iterator for traversing a non-modifiable list of ImmutableObject objects",
         "Q7R.ImmutableObject <- Q7R.ImmutableObjectIterator"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.cls);
        vplx::host::ClassDesc desc;
        // Describes the registered class through the host, so this part checks what a script would
        // see and not only what the factory built.
        ASSERT_TRUE(vplx::host::describeClass(k.cls, &desc)) << vplx::host::lastError();
        EXPECT_EQ(desc.description, k.description);
        const std::vector<std::tuple<std::string, std::uint32_t, std::string>> expected = {
            {"clone", 4096, "Creates a new copy of an iterator just like this one"},
            {"eq", 0, "Are two iterators at the same point in the sequence"},
            {"ne", 0, "Are two iterators NOT at the same point in the sequence"},
            {"getNext", 4096, "Advance to the next field in the sequence if possible."},
            {"getPrev", 4096, "Go to the previous field in the sequence if possible."},
            {"item", 0, "Return the element at the current position."}};
        ASSERT_EQ(desc.methods.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(desc.methods[i].name, std::get<0>(expected[i]));
            EXPECT_EQ(desc.methods[i].attributes, std::get<1>(expected[i]));
            EXPECT_EQ(desc.methods[i].description, std::get<2>(expected[i]));
            EXPECT_FALSE(desc.methods[i].isStatic);
            // The first input of each method is the iterator itself, typed with the class being
            // described and not with a common iterator class.
            EXPECT_EQ(desc.methods[i].inputs.at(0).type, k.cls);
        }
    }
    // The second signatures, in the names of the Object family.
    auto* info = Q7R::bx::createIteratorOfImmutableRefClassInfo(
        "ImmutableModelIterator", "An iterator for traversing a non-modifiable list of ImmutableModel objects",
        "Q7R.ImmutableModelIterator", "Q7R.ImmutableModel");
    info->markHostOwned();
    std::unique_ptr<vplx::PLXClassInfo> owned(info);
    RecordingClass cls("Q7R.ImmutableModelIterator");
    info->initializeClass(&cls, vplx::PLXClient::host());
    ASSERT_EQ(cls.methods.size(), 6u);
    // Clone, the comparisons and the steps use Q7R.ObjectIterator in their generic signature even
    // for immutable elements, as they hand out no element. Only "item" names the immutable family,
    // which keeps an immutable element from being returned as a changeable one.
    EXPECT_EQ(signatureText(cls.at(0).signatureAt(1), true), "Q7R.ObjectIterator <- null Q7R.ObjectIterator");
    EXPECT_EQ(signatureText(cls.at(1).signatureAt(1), false),
              "logical scalar <- Q7R.ObjectIterator Q7R.ObjectIterator");
    EXPECT_EQ(signatureText(cls.at(3).signatureAt(1), true), "void <- null Q7R.ObjectIterator");
    EXPECT_EQ(signatureText(cls.at(5).signatureAt(0), false), "Q7R.ImmutableModel <- Q7R.ImmutableModelIterator");
    EXPECT_EQ(signatureText(cls.at(5).signatureAt(1), false), "Q7R.ImmutableObject <- Q7R.ImmutableObjectIterator");
}

// ---------------------------------------------------------------------------
// Sequence classes through the host

TEST_F(RefSequences, MakeGivesAnEmptySequenceOfObject) {
    Value s = makeSequence();
    EXPECT_EQ(s.className(), "Q7R.SequenceOfObject");
    // The registry answers a pair, the implementation and the deviant it was bound with.
    const auto bound = Q7R::DeviantRegistry::getVariantInfo(s.object()->getHandle("Q7R.SequenceOfObject"));
    EXPECT_EQ(bound.second, session().model.getDeviant());  // the model's deviant
    EXPECT_EQ(bound.first->numRef(), 1);                      // held by the host object only
    EXPECT_EQ(number(call(s, "size")), 0);
    EXPECT_EQ(out(call(s, "isEmpty")).number(), 1.0);
    Value t = makeSequence();
    EXPECT_NE(s.object(), t.object());  // two calls, two sequences
    // An empty model is accepted by "make" and still gives a sequence.
    Value model = Value::empty();
    Value u = out(callStatic("Q7R.SequenceOfModel", "make", {model.get()}));
    // The call went to the Model class, but the shared method makes its result in the Object
    // family, so the class name is not the one that was called.
    EXPECT_EQ(u.className(), "Q7R.SequenceOfObject");
    Value v = out(callStatic("Q7R.SequenceOfImmutableObject", "make", {model.get()}));
    EXPECT_EQ(v.className(), "Q7R.SequenceOfImmutableObject");
}

TEST_F(RefSequences, AtGivesElementsUnderTheirDynamicClass) {
    Value s = sequenceOf({&hostA, &hostB});
    Value one = Value::int32(1), zero = Value::int32(0), three = Value::int32(3);
    Value first = out(call(s, "at", {one.get()}));
    EXPECT_EQ(first.className(), "Q7R.Operation");
    // Not merely an equal element: reading it back yields the very host object the fixture
    // announced.
    EXPECT_EQ(first.object(), hostA.object());
    EXPECT_EQ(out(call(s, "back")).className(), "Q7R.Class");
    EXPECT_EQ(out(call(s, "front")).object(), hostA.object());
    EXPECT_EQ(errorOf(call(s, "at", {zero.get()})), "sequence index must be positive");
    EXPECT_EQ(errorOf(call(s, "at", {three.get()})), "sequence index out of bounds");
    // Turning a one-based index into a zero-based one by subtracting 1 would overflow for this
    // value, so the sign has to be tested first.
    Value lowest = Value::int32(INT32_MIN);
    EXPECT_EQ(errorOf(call(s, "at", {lowest.get()})), "sequence index must be positive");
}

/// "at" and the iterator methods read every implementation a reference
/// sequence class may be handed alike, and leave every count as it was: the
/// module's own multi-index sequences (read in place), a library list and a
/// read-only view of a multi-index sequence (read through the generic
/// interface).
TEST_F(RefSequences, AtAndIteratorsReadEveryImplementationAlike) {
    struct Case {
        const char* name;
        Q7R::SequenceImplKind kind;
        bool unique;
        bool readOnly;
    };
    const Case cases[] = {
        {"multi-index", Q7R::bx::MULTIINDEX, false, false},
        {"unique multi-index", Q7R::bx::MULTIINDEX, true, false},
        {"library list", Q7R::BLIST, false, false},
        {"read-only view", Q7R::bx::MULTIINDEX, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Q7R::Sequence<Q7R::Object> seq;
        // The view case also starts as a plain multi-index sequence. It becomes read-only only by
        // the way it is passed to the host below.
        Q7R::bx::createSequenceImpl(request(k.kind, k.unique, true), seq);
        seq.push_back(a);
        seq.push_back(b);
        // A unique sequence would drop the second a, so it is left out there and the expected list
        // is one shorter.
        if (!k.unique) seq.push_back(a);
        const std::vector<const Value*> expected =
            k.unique ? std::vector<const Value*>{&hostA, &hostB} : std::vector<const Value*>{&hostA, &hostB, &hostA};
        vplx::Slot slot;
        // The same sequence goes out under a read-only or a changeable class; the methods called
        // below are the same for both.
        if (k.readOnly) Q7R::bx::immutableSequenceToHost(seq, slot, "Q7R.ImmutableSequenceOfObject");
        else Q7R::bx::sequenceToHost(seq, slot, "Q7R.SequenceOfObject");
        Value s(slot.array());
        // Read once the host object exists, so its reference to the sequence is included and the
        // comparison at the end covers only what the calls themselves leave.
        const int elementCount = refs(a), sequenceCount = seq.getImpl()->numRef();

        for (std::size_t i = 0; i < expected.size(); ++i) {
            Value index = Value::int32(static_cast<std::int32_t>(i + 1));
            Value e = out(call(s, "at", {index.get()}));
            EXPECT_EQ(boundObject(e), boundObject(*expected[i])) << "at " << i + 1;
            EXPECT_EQ(e.className(), expected[i]->className());
        }
        Value zero = Value::int32(0), past = Value::int32(static_cast<std::int32_t>(expected.size() + 1));
        EXPECT_EQ(errorOf(call(s, "at", {zero.get()})), "sequence index must be positive");
        EXPECT_EQ(errorOf(call(s, "at", {past.get()})), "sequence index out of bounds");

        Value it = out(call(s, "begin")), end = out(call(s, "end"));
        std::vector<Q7R::ReferenceCountingIntf*> walked;
        // Walks as a script would, comparing with the end iterator before every read. "eq" is
        // checked alongside to show that the two comparisons are opposites.
        while (out(call(it, "ne", {end.get()})).number() == 1.0) {
            EXPECT_EQ(out(call(it, "eq", {end.get()})).number(), 0.0);
            walked.push_back(boundObject(out(call(it, "item"))));
            ASSERT_TRUE(call(it, "getNext").ok) << vplx::host::lastError();
            // Ends the test if the iterator runs past the expected length; otherwise an end that
            // is never reached would loop forever.
            ASSERT_LE(walked.size(), expected.size());
        }
        std::vector<Q7R::ReferenceCountingIntf*> wanted;
        for (const Value* e : expected) wanted.push_back(boundObject(*e));
        EXPECT_EQ(walked, wanted);
        // The walk left the iterator at the end. The refused step must not move it, because the
        // following step back has to land on the last element.
        EXPECT_EQ(errorOf(call(it, "getNext")), "iterator is at the end of its sequence: it cannot advance");
        ASSERT_TRUE(call(it, "getPrev").ok) << vplx::host::lastError();
        EXPECT_EQ(boundObject(out(call(it, "item"))), wanted.back());

        // The two iterators and the host sequence are still alive here, yet neither count has
        // changed: iterators hold no reference to the sequence or to its elements.
        EXPECT_EQ(refs(a), elementCount);
        EXPECT_EQ(seq.getImpl()->numRef(), sequenceCount);
    }
}

TEST_F(RefSequences, InsertReplaceAndNullElements) {
    Value s = sequenceOf({&hostA});
    Value two = Value::int32(2), three = Value::int32(3), one = Value::int32(1);
    // Selects the second "insert" record, the one that takes an index. The first takes an
    // iterator.
    CallOptions insertAtIndex{1, -1};
    // With one element, host index 2 is the append position, the one-based form of inserting at
    // the size.
    ASSERT_TRUE(call(s, "insert", {two.get(), hostB.get()}, insertAtIndex).ok) << vplx::host::lastError();
    EXPECT_EQ(contents(s), (std::vector<Q7R::ReferenceCountingIntf*>{rc(a), rc(b)}));
    // The size is 2 by now, so 3 would append and 4 is the first index refused.
    EXPECT_EQ(errorOf(call(s, "insert", {Value::int32(4).get(), hostC.get()}, insertAtIndex)),
              "sequence index out of bounds");
    // Replace has no append position: index 3 is refused although insert would take it.
    EXPECT_EQ(errorOf(call(s, "replace", {three.get(), hostC.get()})), "sequence index out of bounds");
    ASSERT_TRUE(call(s, "replace", {one.get(), hostC.get()}).ok);
    EXPECT_EQ(contents(s), (std::vector<Q7R::ReferenceCountingIntf*>{rc(c), rc(b)}));
    // An empty host value stands for a null object.
    Value empty = Value::empty();
    const int before = refs(a);
    EXPECT_EQ(errorOf(call(s, "push_back", {empty.get()})), "null object while inserting into Q7R.SequenceOfObject");
    EXPECT_EQ(errorOf(call(s, "replace", {one.get(), empty.get()})),
              "null object while inserting into Q7R.SequenceOfObject");
    EXPECT_EQ(number(call(s, "size")), 2);
    EXPECT_EQ(refs(a), before);
    // "append" is "push_back"; "push_front" prepends; the pops and erase at an index remove.
    ASSERT_TRUE(call(s, "append", {hostA.get()}).ok);
    ASSERT_TRUE(call(s, "push_front", {hostA.get()}).ok);
    EXPECT_EQ(contents(s), (std::vector<Q7R::ReferenceCountingIntf*>{rc(a), rc(c), rc(b), rc(a)}));
    ASSERT_TRUE(call(s, "pop_front").ok);
    ASSERT_TRUE(call(s, "pop_back").ok);
    // Option 2 is the erase record that takes an index. After the two pops the contents are c, b,
    // so erasing index 1 leaves b.
    ASSERT_TRUE(call(s, "erase", {one.get()}, {2, -1}).ok) << vplx::host::lastError();
    EXPECT_EQ(contents(s), (std::vector<Q7R::ReferenceCountingIntf*>{rc(b)}));
    ASSERT_TRUE(call(s, "clear").ok);
    EXPECT_EQ(errorOf(call(s, "pop_back")), "sequence is empty");
    EXPECT_EQ(errorOf(call(s, "front")), "sequence is empty");
}

TEST_F(RefSequences, RemoveAllRemovesEveryOccurrenceAndKeepsTheOrder) {
    // The three occurrences of a stand first, in the middle and last, so removal is tried at both
    // ends and between elements that stay.
    Value s = sequenceOf({&hostA, &hostB, &hostA, &hostC, &hostA});
    const int before = refs(a);
    EXPECT_EQ(number(call(s, "removeAll", {hostA.get()})), 3);
    // Each removed occurrence gives back one reference, which matches the returned count of 3.
    EXPECT_EQ(refs(a), before - 3);
    EXPECT_EQ(contents(s), (std::vector<Q7R::ReferenceCountingIntf*>{rc(b), rc(c)}));
    // Removing what is no longer there is no error; the count is simply 0.
    EXPECT_EQ(number(call(s, "removeAll", {hostA.get()})), 0);
    Value empty = Value::empty();
    // A null element is accepted here, unlike in push_back: it matches nothing, so nothing is
    // removed.
    EXPECT_EQ(number(call(s, "removeAll", {empty.get()})), 0);
    EXPECT_EQ(contents(s), (std::vector<Q7R::ReferenceCountingIntf*>{rc(b), rc(c)}));
}

TEST_F(RefSequences, SizeAndIsEmptySetAnOutputCountOfZeroToOne) {
    Value s = sequenceOf({&hostA});
    for (const char* method : {"size", "isEmpty"}) {
        SCOPED_TRACE(method);
        // Asks for zero outputs, as a script statement that ignores the result does. The method
        // still sets one output and raises the count to 1.
        CallResult r = call(s, method, {}, {-1, 0});
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.outputCount, 1u);
    }
    EXPECT_EQ(number(call(s, "size", {}, {-1, 0})), 1);
}

TEST_F(RefSequences, UniqueSequenceThroughTheHost) {
    // Built with "makeUnique": the second push of hostA succeeds as a call but adds nothing.
    Value s = sequenceOf({&hostA, &hostA, &hostB}, true);
    EXPECT_EQ(number(call(s, "size")), 2);
}

TEST_F(RefSequences, NullAndForeignSequencesAreRefused) {
    Value empty = Value::empty();
    for (const char* method : {"size", "clear", "begin", "front"}) {
        SCOPED_TRACE(method);
        // Called by class name, because an empty value has no object through which a method could
        // be found.
        EXPECT_EQ(errorOf(vplx::host::invoke("Q7R.SequenceOfObject", method, {empty.get()})), kNullRef);
    }
    // An element object is no sequence.
    EXPECT_EQ(errorOf(vplx::host::invoke("Q7R.SequenceOfObject", "size", {hostA.get()})),
              otherClass("Q7R.Operation", "Q7R.ImmutableSequenceOfObject"));
    // A read-only sequence cannot be changed through a changeable class.
    Q7R::Sequence<Q7R::Object> seq;
    Q7R::bx::createSequenceImpl(request(Q7R::bx::MULTIINDEX, false, true), seq);
    seq.push_back(a);
    vplx::Slot slot;
    // Passes the changeable sequence to the host as a read-only one. The C++ handle seq stays
    // changeable and is used at the end to look at the real size.
    Q7R::bx::immutableSequenceToHost(seq, slot, "Q7R.ImmutableSequenceOfModel");
    Value readOnly(slot.array());
    EXPECT_EQ(number(call(readOnly, "size")), 1);
    // Push_back wants the changeable class, so the read-only object is refused even though the
    // implementation behind it could be changed.
    EXPECT_EQ(errorOf(vplx::host::invoke("Q7R.SequenceOfObject", "push_back", {readOnly.get(), hostA.get()})),
              otherClass("Q7R.ImmutableSequenceOfModel", "Q7R.SequenceOfObject"));
    EXPECT_EQ(seq.size(), 1);
}

TEST_F(RefSequences, OtherSequencesAndIteratorsAreNotTakenForReferenceOnes) {
    // A value sequence and its iterator never reach the reference methods.
    Value model = Value::empty();
    Value integers = out(callStatic("Q7R.SequenceOfInteger", "make", {model.get()}));
    Value seven = Value::int32(7);
    // Gives the sequence one element, so the final size check can tell whether a refused call
    // altered it.
    ASSERT_TRUE(call(integers, "push_back", {seven.get()}).ok) << vplx::host::lastError();
    // Must be refused on the class alone. Treating an integer sequence as one of references would
    // read its values as object pointers.
    EXPECT_EQ(errorOf(vplx::host::invoke("Q7R.SequenceOfObject", "push_back", {integers.get(), hostA.get()})),
              otherClass("Q7R.SequenceOfInteger", "Q7R.SequenceOfObject"));
    EXPECT_EQ(errorOf(vplx::host::invoke("Q7R.ImmutableSequenceOfObject", "front", {integers.get()})),
              otherClass("Q7R.SequenceOfInteger", "Q7R.ImmutableSequenceOfObject"));
    // An iterator gets the same treatment as its sequence: both reading through it and cloning it
    // are refused for the wrong class.
    Value integerIterator = out(call(integers, "begin"));
    EXPECT_EQ(errorOf(vplx::host::invoke("Q7R.ObjectIterator", "item", {integerIterator.get()})),
              otherClass("Q7R.IntegerIterator", "Q7R.ObjectIterator"));
    EXPECT_EQ(errorOf(vplx::host::invoke("Q7R.ObjectIterator", "clone", {integerIterator.get()})),
              otherClass("Q7R.IntegerIterator", "Q7R.ObjectIterator"));
    EXPECT_EQ(number(call(integers, "size")), 1);

    // A sequence of immutable elements does not hand them out as mutable ones.
    Q7R::Sequence<Q7R::ImmutableObject> seq;
    Q7R::bx::createSequenceImpl(request(Q7R::bx::MULTIINDEX, false, true), seq);
    seq.push_back(Q7R::ImmutableObject(a));
    vplx::Slot slot;
    // Announced under a Model name while the C++ type is the general one. The refusals below
    // therefore show the announced name.
    Q7R::bx::sequenceToHost(seq, slot, "Q7R.SequenceOfImmutableModel");
    Value immutableElements(slot.array());
    // "front" would return the element as a changeable object, so the elements' immutability is
    // enforced when the sequence is taken in.
    EXPECT_EQ(errorOf(vplx::host::invoke("Q7R.SequenceOfObject", "front", {immutableElements.get()})),
              otherClass("Q7R.SequenceOfImmutableModel", "Q7R.ImmutableSequenceOfObject"));
    // Even "size", which hands out no element, is refused: the check concerns the class of the
    // sequence and not what the method does with it.
    EXPECT_EQ(errorOf(vplx::host::invoke("Q7R.SequenceOfObject", "size", {immutableElements.get()})),
              otherClass("Q7R.SequenceOfImmutableModel", "Q7R.ImmutableSequenceOfObject"));
    // The class family for immutable elements accepts the same object, so the refusals above are
    // not caused by a damaged binding.
    EXPECT_EQ(number(vplx::host::invoke("Q7R.SequenceOfImmutableObject", "size", {immutableElements.get()})), 1);
    Value it = out(vplx::host::invoke("Q7R.SequenceOfImmutableObject", "begin", {immutableElements.get()}));
    EXPECT_EQ(it.className(), "Q7R.ImmutableObjectIterator");
    EXPECT_EQ(errorOf(vplx::host::invoke("Q7R.ObjectIterator", "item", {it.get()})),
              otherClass("Q7R.ImmutableObjectIterator", "Q7R.ObjectIterator"));
    // The element appears under its dynamic class in the immutable form, not under the name the
    // sequence was announced with.
    EXPECT_EQ(out(call(it, "item")).className(), "Q7R.ImmutableOperation");
}

TEST_F(RefSequences, FromHostConversions) {
    Q7R::Sequence<Q7R::ImmutableObject> seq;
    Q7R::bx::createSequenceImpl(request(Q7R::bx::MULTIINDEX, false, true, session().model.getDeviant()), seq);
    // Announces seq under the given name and returns the host value. The slot is local to the
    // call, so the Value is what keeps the host object for the test.
    auto hostUnder = [&](const char* name, bool readOnly) {
        vplx::Slot slot;
        if (readOnly) Q7R::bx::immutableSequenceToHost(seq, slot, name);
        else Q7R::bx::sequenceToHost(seq, slot, name);
        return Value(slot.array());
    };
    // Announced read-only twice under one name: one host object, one reference.
    Value first = hostUnder("Q7R.ImmutableSequenceOfImmutableProperty", true);
    Value again = hostUnder("Q7R.ImmutableSequenceOfImmutableProperty", true);
    EXPECT_EQ(first.object(), again.object());
    // One reference is seq itself, the other is the single host object that first and again share.
    EXPECT_EQ(seq.getImpl()->numRef(), 2);
    // The same sequence announced as changeable gets a host object of its own, which holds the
    // third reference.
    Value changeable = hostUnder("Q7R.SequenceOfExtensionEnd", false);
    EXPECT_NE(changeable.object(), first.object());
    EXPECT_EQ(seq.getImpl()->numRef(), 3);

    // Unwrapping twice into one reference holds one reference.
    Q7R::ImmutableSequence<Q7R::ImmutableProperty> properties;
    Q7R::bx::immutableSequenceOfImmutablePropertyFromHost(properties, *first.object());
    // Assigning the same sequence a second time must not add a reference. The total of 4 is made
    // up of seq, the two host objects and properties.
    Q7R::bx::immutableSequenceOfImmutablePropertyFromHost(properties, *first.object());
    EXPECT_EQ(properties.getImpl(), seq.getImpl());
    EXPECT_EQ(properties.getDeviant(), session().model.getDeviant());
    EXPECT_EQ(seq.getImpl()->numRef(), 4);
    // A sequence of a subclass fits; one of another metaclass does not.
    properties = Q7R::ImmutableSequence<Q7R::ImmutableProperty>();
    // Two conversions happen at once: a changeable sequence goes into a read-only target, and its
    // element class is a subclass of the wanted one. Both are allowed.
    Q7R::bx::immutableSequenceOfImmutablePropertyFromHost(properties, *changeable.object());
    EXPECT_EQ(properties.getImpl(), seq.getImpl());
    // (another sequence: a second announcement of one handle answers its first host object)
    Q7R::Sequence<Q7R::ImmutableObject> other;
    Q7R::bx::createSequenceImpl(request(Q7R::bx::MULTIINDEX, false, true), other);
    vplx::Slot slot;
    Q7R::bx::immutableSequenceToHost(other, slot, "Q7R.ImmutableSequenceOfImmutableClass");
    Value classes(slot.array());
    // What does not fit is refused, the target left as it was.
    auto refusalOf = [](auto convert) -> std::string {
        // Works like errorText, but accepts any callable directly instead of through
        // std::function.
        try {
            convert();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "no refusal";
    };
    // Starts from an invalid handle, so the check after the refusal can tell whether the target
    // was touched.
    properties = Q7R::ImmutableSequence<Q7R::ImmutableProperty>();
    EXPECT_EQ(refusalOf([&] { Q7R::bx::immutableSequenceOfImmutablePropertyFromHost(properties, *classes.object()); }),
              otherClass("Q7R.ImmutableSequenceOfImmutableClass", "Q7R.ImmutableSequenceOfImmutableProperty"));
    EXPECT_FALSE(properties.isValid());
    // A changeable target takes no read-only sequence.
    Q7R::Sequence<Q7R::ImmutableClass> changeableClasses;
    // The element class is right this time. Only the missing permission to change the sequence
    // causes the refusal.
    EXPECT_EQ(refusalOf([&] { Q7R::bx::sequenceOfImmutableClassFromHost(changeableClasses, *classes.object()); }),
              otherClass("Q7R.ImmutableSequenceOfImmutableClass", "Q7R.SequenceOfImmutableClass"));
    EXPECT_FALSE(changeableClasses.isValid());
    Q7R::ImmutableSequence<Q7R::ImmutableNamedElement> named;
    // The sequence refused for properties is accepted for named elements, because the element
    // class is a subclass of that type.
    Q7R::bx::immutableSequenceOfImmutableNamedElementFromHost(named, *classes.object());
    EXPECT_EQ(named.getImpl(), other.getImpl());
    // Other objects are refused too.
    EXPECT_EQ(refusalOf([&] { Q7R::bx::immutableSequenceOfImmutableNamedElementFromHost(named, *hostA.object()); }),
              otherClass("Q7R.Operation", "Q7R.ImmutableSequenceOfImmutableNamedElement"));
    // This time the target was valid before the refused conversion, and it must keep the sequence
    // it had.
    EXPECT_EQ(named.getImpl(), other.getImpl());
}

TEST_F(RefSequences, AMetaclassSequenceReachesTheGenericMethods) {
    Q7R::Sequence<Q7R::Object> seq;
    Q7R::bx::createSequenceImpl(request(Q7R::bx::MULTIINDEX, false, true), seq);
    vplx::Slot slot;
    Q7R::bx::sequenceToHost(seq, slot, "Q7R.SequenceOfModel");
    Value s(slot.array());
    // Gives up the C++ reference, so from here on the host object alone keeps the sequence alive.
    seq = Q7R::Sequence<Q7R::Object>();
    Value model(Q7R::testing::announce(Q7R::Object(session().model)));
    ASSERT_TRUE(call(s, "push_back", {model.get()}).ok) << vplx::host::lastError();
    EXPECT_EQ(number(call(s, "size")), 1);
    Value one = Value::int32(1);
    Value element = out(call(s, "at", {one.get()}));
    EXPECT_EQ(element.className(), "Q7R.Model");
    EXPECT_EQ(boundObject(element), boundObject(model));
    // The sequence was announced as a Model sequence, but the generic methods answer with the
    // iterator class of the Object family.
    EXPECT_EQ(out(call(s, "begin")).className(), "Q7R.ObjectIterator");
}

// ---------------------------------------------------------------------------
// Iterators through the host

TEST_F(RefSequences, IteratorsWalkCompareAndStop) {
    Value empty = makeSequence();
    // For an empty sequence begin and end are the same position, which the two comparisons confirm
    // before stepping and reading are tried.
    Value b0 = out(call(empty, "begin")), e0 = out(call(empty, "end"));
    EXPECT_EQ(b0.className(), "Q7R.ObjectIterator");
    EXPECT_EQ(out(call(b0, "eq", {e0.get()})).number(), 1.0);
    EXPECT_EQ(out(call(b0, "ne", {e0.get()})).number(), 0.0);
    EXPECT_EQ(errorOf(call(b0, "getNext")), "iterator is at the end of its sequence: it cannot advance");
    // Reading at the end is reported as an index error, while stepping from the end has a message
    // of its own.
    EXPECT_EQ(errorOf(call(b0, "item")), "sequence index out of bounds");

    Value s = sequenceOf({&hostA, &hostB});
    Value it = out(call(s, "begin")), end = out(call(s, "end"));
    EXPECT_EQ(errorOf(call(it, "getPrev")), "iterator is at the first element of its sequence: it cannot go back");
    EXPECT_EQ(out(call(it, "item")).className(), "Q7R.Operation");
    // Stays at the first element while the original moves on, so the later comparisons show that
    // the two do not share a position.
    Value copy = out(call(it, "clone"));
    EXPECT_EQ(copy.className(), "Q7R.ObjectIterator");
    EXPECT_EQ(out(call(it, "eq", {copy.get()})).number(), 1.0);
    ASSERT_TRUE(call(it, "getNext").ok);
    EXPECT_EQ(out(call(it, "eq", {copy.get()})).number(), 0.0);  // the clone did not move
    EXPECT_EQ(out(call(it, "item")).object(), hostB.object());
    ASSERT_TRUE(call(it, "getNext").ok);  // from the last element to the end
    EXPECT_EQ(out(call(it, "eq", {end.get()})).number(), 1.0);
    ASSERT_TRUE(call(it, "getPrev").ok);
    EXPECT_EQ(out(call(it, "item")).object(), hostB.object());
    // "eq" with a non-iterator is false; an empty iterator array is a null ref.
    EXPECT_EQ(out(call(it, "eq", {hostA.get()})).number(), 0.0);
    Value none = Value::empty();
    // The class has to be named in the call, since an empty value has none of its own.
    EXPECT_EQ(errorOf(vplx::host::invoke("Q7R.ObjectIterator", "item", {none.get()})), kNullRef);
    EXPECT_EQ(errorOf(vplx::host::invoke("Q7R.ObjectIterator", "getNext", {none.get()})), kNullRef);
    // An element or a sequence handed in as an iterator is refused.
    EXPECT_EQ(errorOf(vplx::host::invoke("Q7R.ObjectIterator", "item", {s.get()})),
              otherClass("Q7R.SequenceOfObject", "Q7R.ObjectIterator"));
}

TEST_F(RefSequences, EraseAndInsertWorkOnClonesOfTheHostIterators) {
    Value s = sequenceOf({&hostA, &hostB, &hostC});
    Value first = out(call(s, "begin"));
    ASSERT_TRUE(call(first, "getNext").ok);  // at b
    // Option 0 is the erase record for a single iterator. The result designates the element that
    // followed the erased one.
    Value after = out(call(s, "erase", {first.get()}, {0, -1}));
    EXPECT_EQ(out(call(after, "item")).object(), hostC.object());
    EXPECT_EQ(out(call(first, "eq", {after.get()})).number(), 0.0);  // the passed iterator did not move
    // Its element is gone: the iterator no longer designates a position.
    EXPECT_EQ(errorOf(call(first, "item")), "iterator is no longer valid: its sequence has changed or is gone");
    EXPECT_EQ(contents(s), (std::vector<Q7R::ReferenceCountingIntf*>{rc(a), rc(c)}));

    // Taken before the insertion and used after it. The iterator must still designate a when the
    // range is erased.
    Value begin = out(call(s, "begin"));
    // Inserts before the given position and answers an iterator at the new element.
    Value inserted = out(call(s, "insert", {after.get(), hostB.get()}));
    EXPECT_EQ(out(call(inserted, "item")).object(), hostB.object());
    // The passed iterator stays with its element: c has moved from position 2 to 3, and the
    // iterator still reads c.
    EXPECT_EQ(out(call(after, "item")).object(), hostC.object());
    EXPECT_EQ(contents(s), (std::vector<Q7R::ReferenceCountingIntf*>{rc(a), rc(b), rc(c)}));

    const int rb = refs(b), ra = refs(a);
    // Option 1 is the range form. The end of the range is not erased, so a and b go and c remains.
    Value rest = out(call(s, "erase", {begin.get(), after.get()}, {1, -1}));  // [a, b)
    // The result is the position after the range, which is where the passed end iterator stands.
    EXPECT_EQ(out(call(rest, "eq", {after.get()})).number(), 1.0);
    EXPECT_EQ(refs(a), ra - 1);
    EXPECT_EQ(refs(b), rb - 1);
    EXPECT_EQ(contents(s), (std::vector<Q7R::ReferenceCountingIntf*>{rc(c)}));

    // An iterator of another sequence is refused and changes nothing.
    Value other = sequenceOf({&hostA});
    Value foreign = out(call(other, "begin"));
    // The owner is checked before anything is removed, so the size stays at 1.
    EXPECT_EQ(errorOf(call(s, "erase", {foreign.get()}, {0, -1})), "iterator does not belong to this sequence");
    EXPECT_EQ(number(call(s, "size")), 1);
}

TEST_F(RefSequences, IteratorsOutliveTheirSequenceSafely) {
    Value it;
    {
        Value s = sequenceOf({&hostA});
        it = out(call(s, "begin"));
        // The host object holds the only reference to the sequence, so deleting it ends the
        // sequence while the iterator, declared outside the block, is still held.
        ASSERT_TRUE(vplx::host::deleteObject(s.get()));
    }
    // The iterator must notice that its sequence is gone without reading from it, for "item" as
    // well as for a step.
    EXPECT_EQ(errorOf(call(it, "item")), "iterator is no longer valid: its sequence has changed or is gone");
    EXPECT_EQ(errorOf(call(it, "getNext")), "iterator is no longer valid: its sequence has changed or is gone");
}

TEST_F(RefSequences, ClonesKeepTheirFlavour) {
    Q7R::Sequence<Q7R::ImmutableObject> seq;
    Q7R::bx::createSequenceImpl(request(Q7R::bx::MULTIINDEX, false, true), seq);
    seq.push_back(Q7R::ImmutableObject(a));
    vplx::Slot slot;
    Q7R::bx::immutableSequenceToHost(seq, slot, "Q7R.ImmutableSequenceOfImmutableObject");
    Value s(slot.array());
    // From here the host object is the only holder, as it is for a sequence that a script
    // received.
    seq = Q7R::Sequence<Q7R::ImmutableObject>();
    Value it = out(call(s, "begin"));
    // The class name carries both properties: immutable elements and a read-only sequence. A clone
    // made by the generic method must keep both and not fall back to Q7R.ObjectIterator.
    EXPECT_EQ(it.className(), "Q7R.ImmutableObjectImmutableIterator");
    Value copy = out(call(it, "clone"));
    EXPECT_EQ(copy.className(), "Q7R.ImmutableObjectImmutableIterator");
    EXPECT_EQ(out(call(copy, "item")).className(), "Q7R.ImmutableOperation");
    EXPECT_EQ(out(call(it, "eq", {copy.get()})).number(), 1.0);
}

// A list sequence (the library's own kind) deleted by the host leaves its
// iterators refusing every use instead of reading freed storage.
TEST_F(RefSequences, ListIteratorsOutliveTheirSequenceSafely) {
    Value it;
    {
        Q7R::Sequence<Q7R::Object> seq;
        Q7R::bx::createSequenceImpl(request(Q7R::BLIST, false, true), seq);
        seq.push_back(a);
        vplx::Slot slot;
        Q7R::bx::sequenceToHost(seq, slot, vplx::PLXNameID("Q7R.SequenceOfObject"));
        Value s(slot.array());
        // Without this the C++ handle would keep the list alive after deleteObject, and the
        // iterator would still be valid.
        seq = Q7R::Sequence<Q7R::Object>();
        it = out(call(s, "begin"));
        ASSERT_TRUE(vplx::host::deleteObject(s.get()));
    }
    // The same text as for the module's own iterators, so a script cannot tell which
    // implementation was behind the sequence.
    const std::string gone = "iterator is no longer valid: its sequence has changed or is gone";
    EXPECT_EQ(errorOf(call(it, "item")), gone);
    EXPECT_EQ(errorOf(call(it, "getNext")), gone);
    EXPECT_EQ(errorOf(call(it, "getPrev")), gone);
}

// Steps at the ends are refused with the same messages whichever
// implementation holds the elements (the module's multi-index iterators tell
// it themselves, the library's list is probed on a copy), and a refused step
// leaves the iterator where it was.
TEST_F(RefSequences, StepsAtTheEndsAreRefusedForEveryImplementation) {
    const std::string pastEnd = "iterator is at the end of its sequence: it cannot advance";
    const std::string beforeFirst = "iterator is at the first element of its sequence: it cannot go back";
    // Runs the same steps on both implementations, since they find the ends in different ways but
    // must agree in message and position.
    for (Q7R::SequenceImplKind kind : {Q7R::BLIST, Q7R::bx::MULTIINDEX}) {
        SCOPED_TRACE(kind == Q7R::BLIST ? "list" : "multi-index");
        Q7R::Sequence<Q7R::Object> seq;
        Q7R::bx::createSequenceImpl(request(kind, false, true, session().model.getDeviant()), seq);
        seq.push_back(a);
        seq.push_back(b);
        vplx::Slot slot;
        Q7R::bx::sequenceToHost(seq, slot, vplx::PLXNameID("Q7R.SequenceOfObject"));
        Value s(slot.array());
        Value it = out(call(s, "begin"));
        Value end = out(call(s, "end"));
        EXPECT_EQ(errorOf(call(it, "getPrev")), beforeFirst);
        // The refused step back must leave the iterator on the first element.
        EXPECT_EQ(boundObject(out(call(it, "item"))), rc(a));
        ASSERT_TRUE(call(it, "getNext").ok);
        EXPECT_EQ(boundObject(out(call(it, "item"))), rc(b));
        ASSERT_TRUE(call(it, "getNext").ok);
        EXPECT_EQ(out(call(it, "eq", {end.get()})).number(), 1.0);
        EXPECT_EQ(errorOf(call(it, "getNext")), pastEnd);
        // The refused advance has not moved it beyond the end: it still equals the end iterator,
        // and one step back reaches b.
        EXPECT_EQ(out(call(it, "eq", {end.get()})).number(), 1.0);
        ASSERT_TRUE(call(it, "getPrev").ok);
        EXPECT_EQ(boundObject(out(call(it, "item"))), rc(b));
        // An iterator obtained directly from "end" refuses in the same way as one that walked
        // there.
        EXPECT_EQ(errorOf(call(end, "getNext")), pastEnd);
    }
}

// A module iterator whose element was erased refuses to step, forward and
// back, before anything else is said about its position.
TEST_F(RefSequences, StaleIteratorsRefuseToStep) {
    Value s = sequenceOf({&hostA, &hostB});
    Value it = out(call(s, "begin"));
    Value one = Value::int32(1);
    // Option 2 erases by index. Index 1 is a, the element on which the iterator stands.
    ASSERT_TRUE(call(s, "erase", {one.get()}, {2, -1}).ok) << vplx::host::lastError();
    const std::string stale = "iterator is no longer valid: its sequence has changed or is gone";
    // The iterator stood on the first element, so a step back would also break the rule about the
    // first position. The message about the lost element takes precedence in both directions.
    EXPECT_EQ(errorOf(call(it, "getNext")), stale);
    EXPECT_EQ(errorOf(call(it, "getPrev")), stale);
}

// Value and reference sequence classes are made from one method table: the
// same names, words and order; their read-only sets differ only where
// "isEmpty" and "front" change places.
TEST_F(RefSequences, ValueAndReferenceClassesShareOneMethodTable) {
    // Reads a registered class through the host and keeps only method names and attribute words,
    // in order. Descriptions and types differ between the families and are left out.
    auto listing = [](const char* cls) {
        vplx::host::ClassDesc desc;
        EXPECT_TRUE(vplx::host::describeClass(cls, &desc)) << vplx::host::lastError();
        std::vector<std::pair<std::string, std::uint32_t>> methods;
        for (const auto& m : desc.methods) methods.emplace_back(m.name, m.attributes);
        return methods;
    };
    // Compares whole lists, so a changed name, word or position in either family fails here.
    EXPECT_EQ(listing("Q7R.SequenceOfInteger"), listing("Q7R.SequenceOfModel"));
    EXPECT_EQ(listing("Q7R.SequenceOfString").size(), 24u);
    auto values = listing("Q7R.ImmutableSequenceOfInteger");
    const auto references = listing("Q7R.ImmutableSequenceOfModel");
    ASSERT_EQ(values.size(), 7u);
    // Fixes which of the two lists has "isEmpty" at index 3 before they are exchanged. Without it
    // the swap would accept the opposite arrangement without naming it.
    EXPECT_EQ(values[3].first, "isEmpty");
    // Exchanging "isEmpty" and "front" removes the one permitted difference, so the comparison
    // below can demand full equality.
    std::swap(values[3], values[4]);
    EXPECT_EQ(values, references);
}

} // namespace
