// tests/values/value_objects_host_test.cpp - value objects as a script sees
// them: the ten classes of the family, the element classes and their host
// objects, the sequences over both views and their iterators, the refusals.
#include "host_fixture.h"

#include <q7r_bx/values/value_objects.h>

#include <q7r_bx/core/registration.h>

#include <algorithm>
#include <climits>
#include <functional>

namespace values_test {
namespace {

// Expected when a method that needs a value, such as toString, is called on an empty one.
const char* const kNullRef = "Cannot access NULL ref. Use isValid() before calling methods";

/// The meta model's primitive type Boolean (the type of "IsReadOnly").
Q7R::ImmutableDataType booleanType() {
    // The lookup goes by number, so it depends on meta property 1 having Boolean as its type.
    // "Type" comes back as a general object and has to be narrowed to a data type before
    // ValueObject::make can use it.
    Q7R::ImmutableTypedElement isReadOnly = Q7R::ImmutableProperty::MetaProperty::internalGetMetaProperty(1);
    return Q7R::narrowCast<Q7R::ImmutableDataType>(Q7R::ImmutableObject(isReadOnly.getOne("Type")));
}

/// A host object of a value object in `deviant`, as the module announces one.
Value hostValueObject(const Q7R::ImmutableValueObject& v, bool immutable, Q7R::Deviant deviant = Q7R::Deviant()) {
    // The identity is made from the object, the deviant and the view. Asking twice with the same
    // three gives the same host object, while the changeable and the immutable view of one value
    // are two host objects.
    Q7R::ReferenceCountingIntf* counted = v.getImpl();
    bool isNew = false;
    Value host(vplx::factory::basic::BindingRegistry::announce(
        Q7R::DeviantRegistry::getId(counted, deviant, immutable),
        immutable ? "Q7R.ImmutableValueObject" : "Q7R.ValueObject", isNew));
    // Only a newly made host object takes a reference. When announce answers with one that already
    // exists, a further incRef would add a count that nothing gives back.
    if (isNew) counted->incRef();
    return host;
}

// Reads the sequence through script calls alone, so the indices run from 1 to n. For a sequence of
// yes, no, yes it returns "true", "false", "true".
std::vector<std::string> textsOf(const Value& sequence) {
    std::vector<std::string> out;
    const int n = sizeOf(sequence);
    for (int i = 1; i <= n; ++i) {
        Value index = Value::int32(i);
        Value element = result(call(sequence, "at", {index.get()}));
        out.push_back(result(call(element, "toString")).text());
    }
    return out;
}

// Gives each test two Boolean value objects, "true" and "false". SetUp runs the base fixture first
// and TearDown runs it last, so the two values exist only inside the base's span.
class ValueObjects : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        yes_ = Q7R::ValueObject::make(booleanType(), "true");
        no_ = Q7R::ValueObject::make(booleanType(), "false");
    }
    void TearDown() override {
        // Assigning empty handles lets go of the values now. As members they would otherwise live
        // until the fixture is destroyed, which is after the base TearDown has run.
        yes_ = Q7R::ValueObject();
        no_ = Q7R::ValueObject();
        HostTest::TearDown();
    }
    Q7R::ValueObject yes_, no_;
};

TEST_F(ValueObjects, TheTenClassesInOrder) {
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Q7R.ImmutableValueObject", ""},
        {"Q7R.ValueObject", ""},
        {"Q7R.SequenceOfValueObject", "A sequence of ValueObject whose values can be changed"},
        {"Q7R.ImmutableSequenceOfImmutableValueObject", "A sequence of ValueObject whose values cannot be changed"},
        {"Q7R.SequenceOfImmutableValueObject", "A sequence of ValueObject whose values can be changed"},
        {"Q7R.ImmutableSequenceOfValueObject", "A sequence of ValueObject whose values cannot be changed"},
        {"Q7R.ValueObjectIterator", "An iterator for traversing a modifiable list of ValueObject objects"},
        {"Q7R.ImmutableValueObjectIterator", "An iterator for traversing a non-modifiable list of ImmutableValueObject objects"},
        {"Q7R.ValueObjectImmutableIterator", "An iterator for traversing a modifiable list of ValueObject objects"},
        {"Q7R.ImmutableValueObjectImmutableIterator", "An iterator for traversing a non-modifiable list of ImmutableValueObject objects"},
    };
    const std::vector<std::string> classes = vplx::host::classNames("Q7R");
    // The ten need not open the package's list: the first is searched for, and the other nine must
    // follow it directly in this order.
    const auto first = std::find(classes.begin(), classes.end(), expected[0].first);
    ASSERT_NE(first, classes.end());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Stops before the read when the package's list ends too early, since the iterator
        // arithmetic below has no bounds check of its own.
        ASSERT_LT(static_cast<std::size_t>(first - classes.begin()) + i, classes.size());
        EXPECT_EQ(*(first + static_cast<long>(i)), expected[i].first);
        vplx::host::ClassDesc desc;
        ASSERT_TRUE(vplx::host::describeClass(expected[i].first, &desc)) << vplx::host::lastError();
        EXPECT_EQ(desc.description, expected[i].second);
    }
    try {
        Q7R::bx::registerValueObjectClasses(nullptr);
        // Reached only when the registration returns normally, so a missing exception fails the
        // test too.
        ADD_FAILURE() << "a null package was taken";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Internal error: ValueObject must be part of a package");
    }
}

TEST_F(ValueObjects, ElementClassesAndTheirHostObjects) {
    vplx::host::ClassDesc desc;
    ASSERT_TRUE(vplx::host::describeClass("Q7R.ImmutableValueObject", &desc));
    ASSERT_EQ(desc.superclasses.size(), 1u);
    EXPECT_EQ(desc.superclasses[0].name, "Q7R.ImmutableObject");
    ASSERT_TRUE(vplx::host::describeClass("Q7R.ValueObject", &desc));
    ASSERT_EQ(desc.superclasses.size(), 1u);
    EXPECT_EQ(desc.superclasses[0].name, "Q7R.Object");
    std::vector<std::string> names;
    for (const auto& m : desc.methods) names.push_back(m.name);
    EXPECT_EQ(names, (std::vector<std::string>{"toString", "isvalid", "getMetaDataType", "getMetaType"}));
    // Index 3 is getMetaType, the last of the four names checked above. Its input is the general
    // Q7R.ImmutableObject and not the class it is listed under.
    EXPECT_EQ(desc.methods[3].attributes, 2u);
    EXPECT_EQ(desc.methods[3].inputs.at(0).type, "Q7R.ImmutableObject");
    ASSERT_TRUE(vplx::host::describeClass("Q7R.ImmutableValueObject", &desc));
    // One fewer than the changeable class, which lists four.
    EXPECT_EQ(desc.methods.size(), 3u);

    Value a = hostValueObject(yes_, false);
    Value b = hostValueObject(yes_, false);
    Value view = hostValueObject(yes_, true);
    // Same value, deviant and view give one host object; changing only the view gives another.
    EXPECT_EQ(a.object(), b.object());
    EXPECT_NE(a.object(), view.object());
    EXPECT_EQ(result(call(a, "toString")).text(), "true");
    EXPECT_EQ(result(call(view, "toString")).text(), "true");
    EXPECT_EQ(result(call(a, "isvalid")).number(), 1);
    Value empty = Value::empty();
    // An empty value has no class from which a method could be found, so the class is named in the
    // call. "isvalid" answers 0 for it where toString is refused.
    EXPECT_EQ(result(vplx::host::invoke("Q7R.ValueObject", "isvalid", {empty.get()})).number(), 0);
    EXPECT_EQ(vplx::host::invoke("Q7R.ValueObject", "toString", {empty.get()}).error, kNullRef);
    EXPECT_EQ(result(call(view, "getMetaDataType")).className(), "Q7R.ImmutablePrimitiveType");
}

TEST_F(ValueObjects, SequenceClassesNameTheirViews) {
    // Each row holds the name, the attributes, the static flag, the outputs and then the inputs,
    // with the sequence itself as first input. The read-only sequence offers seven methods, none
    // of which changes it, yet its elements are of the changeable class: the view of the sequence
    // and the view of the elements are separate choices.
    expectMethods("Q7R.ImmutableSequenceOfValueObject", {
        {"begin", 0, false, {"Q7R.ValueObjectImmutableIterator"}, {"Q7R.ImmutableSequenceOfValueObject"}},
        {"end", 0, false, {"Q7R.ValueObjectImmutableIterator"}, {"Q7R.ImmutableSequenceOfValueObject"}},
        {"back", 0, false, {"Q7R.ValueObject"}, {"Q7R.ImmutableSequenceOfValueObject"}},
        {"isEmpty", 0, false, {"logical scalar"}, {"Q7R.ImmutableSequenceOfValueObject"}},
        {"front", 0, false, {"Q7R.ValueObject"}, {"Q7R.ImmutableSequenceOfValueObject"}},
        {"size", 0, false, {"int32 scalar"}, {"Q7R.ImmutableSequenceOfValueObject"}},
        {"at", 4096, false, {"Q7R.ValueObject"}, {"Q7R.ImmutableSequenceOfValueObject", "int32 scalar"}},
    });
    // Here the elements are immutable while the iterator is the ordinary one, so "item" gives
    // Q7R.ImmutableValueObject.
    const std::string I = "Q7R.ImmutableValueObjectIterator";
    expectMethods(I, {
        {"clone", 4096, false, {I}, {I}},
        {"eq", 0, false, {"logical scalar"}, {I, I}},
        {"ne", 0, false, {"logical scalar"}, {I, I}},
        {"getNext", 4096, false, {}, {I}},
        {"getPrev", 4096, false, {}, {I}},
        {"item", 0, false, {"Q7R.ImmutableValueObject"}, {I}},
    });
    for (const char* cls : {"Q7R.SequenceOfValueObject", "Q7R.SequenceOfImmutableValueObject"}) {
        vplx::host::ClassDesc desc;
        ASSERT_TRUE(vplx::host::describeClass(cls, &desc));
        // The two changeable sequences differ in element class only, so they must offer the same
        // number of methods.
        EXPECT_EQ(desc.methods.size(), 24u);
    }
    vplx::host::ClassDesc desc;
    ASSERT_TRUE(vplx::host::describeClass("Q7R.ImmutableSequenceOfImmutableValueObject", &desc));
    EXPECT_EQ(desc.methods.size(), 7u);
}

// Returns the result unjudged, so that a case in the table can expect a refusal as well as a
// success.
CallResult with(const Value& s, const char* method, std::initializer_list<qvArray*> args) {
    return vplx::host::callMethod(s.get(), method, vplx::host::Args(args));
}

// Runs the whole table once per element view. Each case starts from a new sequence holding yes,
// no, yes, performs one action, and then compares both the error text and the full contents, so a
// refused call must also leave the sequence as it was.
TEST_F(ValueObjects, TableOfCasesOnBothViews) {
    Value i0 = Value::int32(0), i1 = Value::int32(1), i3 = Value::int32(3), i4 = Value::int32(4),
          iMin = Value::int32(INT32_MIN), empty = Value::empty();
    using Texts = std::vector<std::string>;
    for (bool immutable : {false, true}) {
        const std::string cls = immutable ? "Q7R.SequenceOfImmutableValueObject" : "Q7R.SequenceOfValueObject";
        const std::string element = immutable ? "Q7R.ImmutableValueObject" : "Q7R.ValueObject";
        Value y = hostValueObject(yes_, immutable), n = hostValueObject(no_, immutable);
        // A separate object with the same text as yes_. removeAll with it takes out both "true"
        // elements, so removal goes by value, while the unique sequence below tells such objects
        // apart.
        Value equalToY = hostValueObject(Q7R::ValueObject::make(booleanType(), "true"), immutable);
        struct Case {
            const char* name;
            std::function<CallResult(const Value&)> action;
            std::string error;
            Texts after;
        };
        // The lambdas capture the values above by reference, so the table has to stay inside this
        // loop body. With three elements, index 4 shows the difference between reading and
        // inserting: "at" 4 is out of bounds, "insert" at 4 appends. An empty value is refused by
        // append and replace, but removeAll accepts it and removes nothing.
        const std::vector<Case> cases = {
            {"at 1 is front", [&](const Value& s) { return with(s, "at", {i1.get()}); }, "", {"true", "false", "true"}},
            {"at 0", [&](const Value& s) { return with(s, "at", {i0.get()}); }, "sequence index must be positive", {"true", "false", "true"}},
            {"at INT32_MIN", [&](const Value& s) { return with(s, "at", {iMin.get()}); }, "sequence index must be positive", {"true", "false", "true"}},
            {"at 4", [&](const Value& s) { return with(s, "at", {i4.get()}); }, "sequence index out of bounds", {"true", "false", "true"}},
            {"insert at 4 appends", [&](const Value& s) { return with(s, "insert", {i4.get(), n.get()}); }, "", {"true", "false", "true", "false"}},
            {"append []", [&](const Value& s) { return with(s, "append", {empty.get()}); }, "null object while inserting into " + cls, {"true", "false", "true"}},
            {"replace with []", [&](const Value& s) { return with(s, "replace", {i3.get(), empty.get()}); }, "null object while inserting into " + cls, {"true", "false", "true"}},
            {"removeAll", [&](const Value& s) { return with(s, "removeAll", {y.get()}); }, "", {"false"}},
            {"removeAll []", [&](const Value& s) { return with(s, "removeAll", {empty.get()}); }, "", {"true", "false", "true"}},
            {"removeAll of an equal value", [&](const Value& s) { return with(s, "removeAll", {equalToY.get()}); }, "", {"false"}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(cls + ": " + c.name);
            Value model = HostSession::get().modelObject(false);
            Value s = result(callStatic(cls, "make", {model.get()}));
            EXPECT_EQ(s.className(), cls);
            EXPECT_EQ(result(call(s, "isEmpty")).number(), 1);
            // Pointers let the loop push the same two host values without copying them. The yes_
            // object goes in twice, so "make" gives a sequence that accepts repeats.
            for (Value* v : {&y, &n, &y}) EXPECT_TRUE(call(s, "push_back", {v->get()}).ok);
            CallResult r = c.action(s);
            // Success counts as an empty error, so one comparison covers both outcomes and prints
            // the message when a call fails unexpectedly.
            EXPECT_EQ(r.ok ? std::string() : r.error, c.error);
            if (r.ok && std::string(c.name) == "at 1 is front") {
                EXPECT_EQ(r.output().className(), element);
                // "at" 1 and "front" must hand out the very same host object, not two that happen
                // to be equal.
                EXPECT_EQ(r.output().object(), result(call(s, "front")).object());
            }
            // The search limited to position 0 is a test for a prefix. It selects the two cases
            // that remove both yes elements and leaves out "removeAll []", whose count is not 2.
            if (std::string(c.name).rfind("removeAll of", 0) == 0 || std::string(c.name) == "removeAll") {
                EXPECT_EQ(r.output().number(), 2);
            }
            EXPECT_EQ(textsOf(s), c.after);
        }
        // An element read back is the object in the sequence's deviant.
        Value model = HostSession::get().modelObject(false);
        // From here on the sequence is unique, and what it compares is the object: the same one
        // twice stays one element, another object with the text "true" is a second.
        Value s = result(callStatic(cls, "makeUnique", {model.get()}));
        // Announced in the default deviant, while the sequence was made from a model object. The
        // element read back has to carry the model's deviant, not the one it was pushed with.
        Value inOtherDeviant = hostValueObject(yes_, immutable, Q7R::Deviant());
        EXPECT_TRUE(call(s, "push_back", {inOtherDeviant.get()}).ok);
        EXPECT_TRUE(call(s, "push_back", {y.get()}).ok);  // the same object: one element
        EXPECT_EQ(sizeOf(s), 1);
        Value back = result(call(s, "back"));
        EXPECT_EQ(Q7R::DeviantRegistry::getVariantInfo(back.object()->getHandle(element.c_str())).second,
                  HostSession::get().modelDeviant());
        // Another object of the same value is another element.
        Value other = hostValueObject(Q7R::ValueObject::make(booleanType(), "true"), immutable);
        EXPECT_TRUE(call(s, "push_back", {other.get()}).ok);
        EXPECT_EQ(sizeOf(s), 2);
    }
}

TEST_F(ValueObjects, TheImmutableViewsIteratorClassIsAnIteratorClass) {
    // The sequence can be changed although its elements cannot. The iterator's handle is therefore
    // not immutable, while the handle of the item it yields is.
    Value s = makeSequence("ImmutableValueObject", false);
    Value y = hostValueObject(yes_, true);
    EXPECT_TRUE(call(s, "push_back", {y.get()}).ok);
    Value it = result(call(s, "begin"));
    EXPECT_EQ(it.className(), "Q7R.ImmutableValueObjectIterator");
    EXPECT_FALSE(Q7R::DeviantRegistry::isImmutableHandle(it.object()->getHandle("Q7R.Object")));
    Value item = result(call(it, "item"));
    EXPECT_EQ(item.className(), "Q7R.ImmutableValueObject");
    EXPECT_TRUE(Q7R::DeviantRegistry::isImmutableHandle(item.object()->getHandle("Q7R.ImmutableValueObject")));
}

TEST_F(ValueObjects, IteratorsGiveTheElementsOwnHostObject) {
    Value s = makeSequence("ValueObject", false);
    Value y = hostValueObject(yes_, false), n = hostValueObject(no_, false);
    EXPECT_TRUE(call(s, "push_back", {y.get()}).ok);
    EXPECT_TRUE(call(s, "push_back", {n.get()}).ok);
    Value it = result(call(s, "begin"));
    EXPECT_EQ(it.className(), "Q7R.ValueObjectIterator");
    Value first = result(call(it, "item"));
    Value again = result(call(it, "item"));
    EXPECT_EQ(first.className(), "Q7R.ValueObject");
    // Two reads at one position give one host object, since the element's identity decides and not
    // the read.
    EXPECT_EQ(first.object(), again.object());
    Value copy = result(call(it, "clone"));
    EXPECT_EQ(result(call(it, "eq", {copy.get()})).number(), 1);
    // The copy goes from "true" to "false", and the next step takes it to the end position. That
    // step is allowed; only the one after it is refused.
    EXPECT_TRUE(call(copy, "getNext").ok);
    EXPECT_EQ(result(call(it, "eq", {copy.get()})).number(), 0);
    EXPECT_EQ(result(call(result(call(copy, "item")), "toString")).text(), "false");
    EXPECT_TRUE(call(copy, "getNext").ok);
    EXPECT_EQ(call(copy, "getNext").error, "iterator is at the end of its sequence: it cannot advance");
    EXPECT_EQ(call(copy, "item").error, "sequence index out of bounds");
    EXPECT_EQ(call(it, "getPrev").error, "iterator is at the first element of its sequence: it cannot go back");
    // The second input here is a value object and not an iterator; "eq" answers 0 and does not
    // fail.
    EXPECT_EQ(result(call(it, "eq", {y.get()})).number(), 0);
    // An empty second input of "eq" / "ne" is at no position: no failure.
    Value empty = Value::empty();
    EXPECT_EQ(result(call(it, "eq", {empty.get()})).number(), 0);
    EXPECT_EQ(result(call(it, "ne", {empty.get()})).number(), 1);
    // The read-only class: its ImmutableIterator class, changeable elements.
    auto* impl = dynamic_cast<Q7R::Generic::SequenceIntf*>(boundObject(s, "Q7R.SequenceOfValueObject"));
    ASSERT_NE(impl, nullptr);
    // Announces the same implementation again as a read-only sequence, so the elements behind it
    // are those pushed through s.
    Value view = announce(impl, true, "Q7R.ImmutableSequenceOfValueObject");
    Value viewed = result(call(view, "begin"));
    EXPECT_EQ(viewed.className(), "Q7R.ValueObjectImmutableIterator");
    EXPECT_EQ(result(call(viewed, "item")).className(), "Q7R.ValueObject");
    // The elements of the view have the same changeable class and the same deviant as those of s,
    // so its front is the host object that the first iterator gave.
    EXPECT_EQ(result(call(view, "front")).object(), first.object());
    EXPECT_TRUE(Q7R::DeviantRegistry::isImmutableHandle(viewed.object()->getHandle("Q7R.Object")));
    EXPECT_FALSE(Q7R::DeviantRegistry::isImmutableHandle(it.object()->getHandle("Q7R.Object")));
    // An iterator that outlives its sequence.
    ASSERT_TRUE(vplx::host::deleteObject(view.get()));
    ASSERT_TRUE(vplx::host::deleteObject(s.get()));
    EXPECT_EQ(call(it, "item").error, "iterator is no longer valid: its sequence has changed or is gone");
}

} // namespace
} // namespace values_test
