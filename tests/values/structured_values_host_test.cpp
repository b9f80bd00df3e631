// tests/values/structured_values_host_test.cpp - Argument and TestDefaultValue
// as a script sees them: the ten classes and their place in the package, the
// value classes' members and copy semantics, the refusals of inputs that own
// no value, and the sequences and iterators over both element types.
#include "host_fixture.h"

#include <q7r_bx/values/structured_values.h>

#include <algorithm>
#include <climits>
#include <functional>

namespace values_test {
namespace {

// The refusal expected when an empty array stands where a bound host object is needed, be it the
// object itself or an argument.
const char* const kNullRef = "Cannot access NULL ref. Use isValid() before calling methods";

// Read as a difference against an earlier reading, since values made elsewhere may still be alive.
long structuredValues() { return zr::liveCountsSnapshot()["q7r_bx.structuredValues"]; }

/// A new "Q7R.Argument" host object named `name`, its value the model.
Value argument(const std::string& name) {
    Value text = Value::text(name);
    // The session hands out one model object, so arguments made here with the same name are equal
    // and the model can be compared by identity.
    Value model = HostSession::get().modelObject(false);
    return result(vplx::host::construct("Q7R.Argument", {text.get(), model.get()}));
}

/// A new "Q7R.TestDefaultValue" host object whose argument is named `name`.
Value testDefaultValue(const std::string& name) {
    Value made = result(vplx::host::construct("Q7R.TestDefaultValue", {}));
    // The host object `a` ends with this function; the result stays usable because setArgument
    // takes a copy of the value.
    Value a = argument(name);
    EXPECT_TRUE(call(made, "setArgument", {a.get()}).ok) << vplx::host::lastError();
    return made;
}

/// The name an Argument or TestDefaultValue host object carries.
std::string nameOf(const Value& v) {
    // The recursion goes one level deep: getArgument answers a Q7R.Argument, which takes the other
    // path.
    if (v.className() == "Q7R.TestDefaultValue") return nameOf(result(call(v, "getArgument")));
    return result(call(v, "getName")).text();
}

// Reads through size and "at", as a script would, and copies the names out, so that whole
// sequences can be compared in one check.
std::vector<std::string> namesOf(const Value& sequence) {
    std::vector<std::string> out;
    const int n = sizeOf(sequence);
    for (int i = 1; i <= n; ++i) {
        Value index = Value::int32(i);
        out.push_back(nameOf(result(call(sequence, "at", {index.get()}))));
    }
    return out;
}

using StructuredValues = HostTest;

TEST_F(StructuredValues, TwoFamiliesOfFiveAfterTheUnlimitedNaturalSequences) {
    const std::vector<std::string> classes = vplx::host::classNames("Q7R");
    // The last class registered before the two families serves as the anchor; the ten classes must
    // follow it without a gap.
    const auto after = std::find(classes.begin(), classes.end(), "Q7R.ImmutableSequenceOfUnlimitedNatural");
    ASSERT_NE(after, classes.end());
    std::vector<std::pair<std::string, std::string>> expected = familyClasses("Argument", true, "");
    for (auto& c : familyClasses("TestDefaultValue", true, "")) expected.push_back(c);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Checked before the iterator is advanced and read. If the package ends early, the test
        // stops here instead of reading past the end of the vector.
        ASSERT_LT(static_cast<std::size_t>(after - classes.begin()) + i + 1, classes.size());
        EXPECT_EQ(*(after + static_cast<long>(i) + 1), expected[i].first);
        vplx::host::ClassDesc desc;
        ASSERT_TRUE(vplx::host::describeClass(expected[i].first, &desc)) << vplx::host::lastError();
        EXPECT_EQ(desc.description, expected[i].second);
    }
}

TEST_F(StructuredValues, WithoutAPackageTheFamiliesAreGlobalClasses) {
    // A null package puts the classes under global names. The registration has to come first, as
    // the lookups below use those names.
    Q7R::bx::registerArgumentClasses(nullptr);
    Q7R::bx::registerTestDefaultValueClasses(nullptr);
    for (const char* t : {"Argument", "TestDefaultValue"})
        for (const auto& [name, description] : familyClasses(t, false, "")) {
            vplx::host::ClassDesc desc;
            ASSERT_TRUE(vplx::host::describeClass(name, &desc)) << name << ": " << vplx::host::lastError();
            EXPECT_EQ(desc.description, description);
        }
}

// One expected row of a class's member list. Methods leave isProperty and type at their defaults;
// type is compared for properties alone.
struct Member {
    std::string name;
    std::uint32_t attributes;
    bool isProperty = false;
    std::string type = "";  // a property's type
};

// Compares a class's members with the table position by position. desc.members holds the order
// across both kinds; each entry's index points into desc.properties or desc.methods, where the
// details are.
void expectMembers(const std::string& cls, const std::vector<Member>& expected) {
    vplx::host::ClassDesc desc;
    ASSERT_TRUE(vplx::host::describeClass(cls, &desc)) << vplx::host::lastError();
    EXPECT_TRUE(desc.superclasses.empty());
    // Fatal, because the loop indexes desc.members by the positions of the expected table.
    ASSERT_EQ(desc.members.size(), expected.size()) << cls;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(cls + " member " + std::to_string(i + 1));
        const auto& m = desc.members[i];
        // Also fatal: the kind decides which vector m.index belongs to, and the wrong one could be
        // read out of range.
        ASSERT_EQ(m.kind == vplx::host::MemberDesc::Property, expected[i].isProperty);
        if (expected[i].isProperty) {
            const auto& p = desc.properties[m.index];
            EXPECT_EQ(p.name, expected[i].name);
            EXPECT_EQ(p.attributes, expected[i].attributes);
            EXPECT_EQ(p.type, expected[i].type);
            EXPECT_EQ(p.description, "");
        } else {
            const auto& method = desc.methods[m.index];
            EXPECT_EQ(method.name, expected[i].name);
            EXPECT_EQ(method.attributes, expected[i].attributes);
            EXPECT_EQ(method.description, "");
        }
    }
}

TEST_F(StructuredValues, ValueClassesRegisterTheirMembersInOrder) {
    // The eight members both value classes share. They stand between the constructors and the
    // accessors, so each table is put together in three steps.
    const std::vector<Member> common = {{"isvalid", 0},     {"MetaDataType", 8}, {"getMetaDataType", 0},
                                        {"toString", 0},    {"fromString", 8},   {"toQ7RObject", 0},
                                        {"eq", 0},          {"ne", 0}};
    // Constructors are listed as methods under the full class name, one entry per overload. The
    // tests here build an Argument from nothing, from another Argument, and from a name with a
    // value.
    std::vector<Member> argument = {{"Q7R.Argument", 0}, {"Q7R.Argument", 0}, {"Q7R.Argument", 0}};
    argument.insert(argument.end(), common.begin(), common.end());
    argument.insert(argument.end(), {{"setName", 512},
                                     {"getName", 512},
                                     {"name", 64, true, "char vector"},
                                     {"setValue", 512},
                                     {"getValue", 512},
                                     {"value", 64, true, "Q7R.Object"}});
    // Checks the table itself: 3 constructors, 8 shared members and 6 for the two fields make 17.
    // For TestDefaultValue it is 2 + 8 + 3 = 13.
    EXPECT_EQ(argument.size(), 17u);
    expectMembers("Q7R.Argument", argument);
    std::vector<Member> tdv = {{"Q7R.TestDefaultValue", 0}, {"Q7R.TestDefaultValue", 0}};
    tdv.insert(tdv.end(), common.begin(), common.end());
    tdv.insert(tdv.end(), {{"setArgument", 512}, {"getArgument", 512}, {"argument", 64, true, "Q7R.Argument"}});
    EXPECT_EQ(tdv.size(), 13u);
    expectMembers("Q7R.TestDefaultValue", tdv);
}

TEST_F(StructuredValues, ArgumentsAreCopiedAcrossTheBorder) {
    // The baseline must be read before the first object is made. A temporary value left over from
    // building `a` would then show as before + 2.
    const long before = structuredValues();
    Value a = argument("first");
    EXPECT_EQ(structuredValues(), before + 1);  // one live value: the bound one
    Value copy = result(vplx::host::construct("Q7R.Argument", {a.get()}));
    EXPECT_EQ(structuredValues(), before + 2);
    // eq compares content: the copy is another host object with its own value, yet equal until one
    // of them is renamed.
    EXPECT_EQ(result(call(copy, "eq", {a.get()})).number(), 1);
    Value renamed = Value::text("second");
    EXPECT_TRUE(call(copy, "setName", {renamed.get()}).ok);
    EXPECT_EQ(nameOf(a), "first");
    EXPECT_EQ(nameOf(copy), "second");
    EXPECT_EQ(result(call(copy, "ne", {a.get()})).number(), 1);
    // The property and the accessors are one field.
    Value third = Value::text("third");
    EXPECT_TRUE(vplx::host::setProperty(copy.get(), "name", third.get()).ok);
    EXPECT_EQ(nameOf(copy), "third");
    EXPECT_EQ(result(vplx::host::getProperty(copy.get(), "name")).text(), "third");
    // The value is the object's own class; [] sets null.
    EXPECT_EQ(result(call(a, "getValue")).className(), "Q7R.Model");
    // Copying stops at the Argument. The model it refers to is shared, so the very same host
    // object comes back.
    EXPECT_EQ(result(call(a, "toQ7RObject")).object(), HostSession::get().modelObject(false).object());
    // Here [] is a legal input meaning null, unlike the places that expect an Argument, where it
    // is refused.
    Value empty = Value::empty();
    EXPECT_TRUE(call(a, "setValue", {empty.get()}).ok);
    EXPECT_TRUE(result(call(a, "getValue")).isEmpty());
    EXPECT_TRUE(result(vplx::host::getProperty(a.get(), "value")).isEmpty());
    Value model = HostSession::get().modelObject(false);
    EXPECT_TRUE(vplx::host::setProperty(a.get(), "value", model.get()).ok);
    EXPECT_EQ(result(call(a, "getValue")).object(), model.object());
    EXPECT_EQ(result(call(a, "isvalid")).number(), 1);
    Value unnamed = result(vplx::host::construct("Q7R.Argument", {}));
    EXPECT_EQ(result(call(unnamed, "isvalid")).number(), 0);
    EXPECT_EQ(result(call(a, "getMetaDataType")).className(), "Q7R.ImmutablePrimitiveType");
    // The static and the instance way lead to one and the same type object, not merely to equal
    // ones.
    EXPECT_EQ(result(callStatic("Q7R.Argument", "MetaDataType", {})).object(),
              result(call(a, "getMetaDataType")).object());
}

TEST_F(StructuredValues, TextFormReadsBack) {
    Value a = result(vplx::host::construct("Q7R.Argument", {}));
    // Quotes inside the name test the escaping: toString writes each as \" so that fromString can
    // find the end of the name.
    Value name = Value::text("say \"hi\"");
    EXPECT_TRUE(call(a, "setName", {name.get()}).ok);
    const std::string text = result(call(a, "toString")).text();
    EXPECT_EQ(text, "Argument(\"say \\\"hi\\\"\", null)");
    Value t = Value::text(text);
    Value read = result(callStatic("Q7R.Argument", "fromString", {t.get()}));
    Value again = result(callStatic("Q7R.Argument", "fromString", {t.get()}));
    // Each fromString call makes a new host object, even for the same text; the equality below is
    // one of content.
    EXPECT_NE(read.object(), again.object());
    EXPECT_EQ(result(call(read, "eq", {a.get()})).number(), 1);
    // The closing parenthesis is missing; a text that breaks off must be refused, not read as far
    // as it goes.
    Value bad = Value::text("Argument(\"x\"");
    EXPECT_FALSE(callStatic("Q7R.Argument", "fromString", {bad.get()}).ok);

    Value tdv = testDefaultValue("p");
    Value tdvText = result(call(tdv, "toString"));
    // The argument's own text form is nested inside. A model is written by its class name alone,
    // which does not tell which model it was.
    EXPECT_EQ(tdvText.text(), "TestDefaultValue(Argument(\"p\", object Q7R.Model))");
    // A model object does not read back from its text.
    EXPECT_FALSE(callStatic("Q7R.TestDefaultValue", "fromString", {tdvText.get()}).ok);
    Value plain = Value::text("TestDefaultValue(Argument(\"p\", null))");
    Value readTdv = result(callStatic("Q7R.TestDefaultValue", "fromString", {plain.get()}));
    EXPECT_EQ(nameOf(readTdv), "p");
}

TEST_F(StructuredValues, GetArgumentGivesACopy) {
    Value tdv = testDefaultValue("kept");
    // Taken before any change, so it shows at the end that later edits of tdv do not reach an
    // earlier copy.
    Value copy = result(vplx::host::construct("Q7R.TestDefaultValue", {tdv.get()}));
    Value got = result(call(tdv, "getArgument"));
    Value other = result(call(tdv, "getArgument"));
    EXPECT_NE(got.object(), other.object());
    Value changed = Value::text("changed");
    // Renaming what getArgument returned does not touch tdv; the change arrives when the argument
    // is set again. A script must therefore read, change and write back.
    EXPECT_TRUE(call(got, "setName", {changed.get()}).ok);
    EXPECT_EQ(nameOf(tdv), "kept");
    EXPECT_TRUE(call(tdv, "setArgument", {got.get()}).ok);
    EXPECT_EQ(nameOf(tdv), "changed");
    EXPECT_EQ(nameOf(copy), "kept");
    EXPECT_EQ(result(call(tdv, "ne", {copy.get()})).number(), 1);
    Value viaProperty = result(vplx::host::getProperty(copy.get(), "argument"));
    EXPECT_EQ(viaProperty.className(), "Q7R.Argument");
    // Puts the copy's argument, still named "kept", into tdv. Name and model agree again, so the
    // two objects compare equal after having differed.
    EXPECT_TRUE(vplx::host::setProperty(tdv.get(), "argument", viaProperty.get()).ok);
    EXPECT_EQ(result(call(tdv, "eq", {copy.get()})).number(), 1);
    // A TestDefaultValue has no model of its own; the one answered is that of its argument.
    EXPECT_EQ(result(call(tdv, "toQ7RObject")).className(), "Q7R.Model");
}

TEST_F(StructuredValues, InputsOwningNoValueAreRefused) {
    Value empty = Value::empty();
    Value model = HostSession::get().modelObject(false);
    Value a = argument("a");
    // An empty input is a null value; a host object of another class is
    // refused as such.
    for (qvArray* bad : {empty.get(), model.get()}) {
        // Picks the message for the input of this round. For the model and "Q7R.Argument" it is "A
        // Q7R.Model cannot be taken where a Q7R.Argument is expected".
        auto refusal = [&](const std::string& wanted) {
            return bad == empty.get() ? std::string(kNullRef)
                                      : "A Q7R.Model cannot be taken where a " + wanted + " is expected";
        };
        // invoke names the class explicitly, so the bad input can stand in the place of the object
        // itself. The calls further down put it in the place of an argument.
        EXPECT_EQ(vplx::host::invoke("Q7R.Argument", "getName", {bad}).error, refusal("Q7R.Argument"));
        EXPECT_EQ(vplx::host::invoke("Q7R.TestDefaultValue", "toString", {bad}).error, refusal("Q7R.TestDefaultValue"));
        EXPECT_EQ(call(a, "eq", {bad}).error, refusal("Q7R.Argument"));
        EXPECT_EQ(vplx::host::construct("Q7R.Argument", {bad}).error, refusal("Q7R.Argument"));
        Value tdv = testDefaultValue("t");
        EXPECT_EQ(call(tdv, "setArgument", {bad}).error, refusal("Q7R.Argument"));
        EXPECT_EQ(vplx::host::setProperty(tdv.get(), "argument", bad).error, refusal("Q7R.Argument"));
        // A refused setArgument or property write leaves the earlier argument in place.
        EXPECT_EQ(nameOf(tdv), "t");
    }
    // What the host refuses itself (a number, a deleted object) never
    // reaches the value.
    Value number = Value::int32(1);
    // The wording of this refusal belongs to the host, so the failure alone is checked.
    EXPECT_FALSE(call(a, "eq", {number.get()}).ok);
    Value gone = argument("gone");
    // A second handle to the same object, taken before the deletion, gives the eq call below an
    // object that has already ended.
    Value stale = gone.share();
    ASSERT_TRUE(vplx::host::deleteObject(gone.get()));
    EXPECT_FALSE(call(a, "eq", {stale.get()}).ok);
    EXPECT_EQ(nameOf(a), "a");
}

/// The case table of one element type, on a non-unique sequence holding a, b, a.
void runSequenceTable(const std::string& type, const std::function<Value(const std::string&)>& make) {
    // The sequence under test holds three elements, so 0 and INT32_MIN lie below the range, 1 and
    // 3 are its ends, and 4 is one past it: valid for insert, refused by "at".
    Value i0 = Value::int32(0), i1 = Value::int32(1), i3 = Value::int32(3), i4 = Value::int32(4),
          iMin = Value::int32(INT32_MIN), empty = Value::empty();
    Value a = make("a"), b = make("b"), c = make("c");
    using Names = std::vector<std::string>;
    // One row: the call to make, the error it must give (empty for success), the names left
    // afterwards, and the name of the returned element, or empty where no element is checked.
    struct Case {
        const char* name;
        std::function<CallResult(const Value&)> action;
        std::string error;
        Names after;
        std::string output = "";  // the name of an element result
    };
    // Builds a deferred call. The arguments are copied into a vector because the storage of an
    // initializer_list ends with the call to `on`. The pointers are borrowed: the Values declared
    // above must outlive the table.
    auto on = [](const char* method, std::initializer_list<qvArray*> args) {
        std::vector<qvArray*> kept(args);
        return [method, kept](const Value& s) { return vplx::host::callMethod(s.get(), method, vplx::host::Args(kept)); };
    };
    const std::string cls = "Q7R.SequenceOf" + type;
    const std::vector<Case> cases = {
        {"at 1 is front", on("at", {i1.get()}), "", {"a", "b", "a"}, "a"},
        {"at size is back", on("at", {i3.get()}), "", {"a", "b", "a"}, "a"},
        {"front", on("front", {}), "", {"a", "b", "a"}, "a"},
        {"at 0", on("at", {i0.get()}), "sequence index must be positive", {"a", "b", "a"}},
        {"at INT32_MIN", on("at", {iMin.get()}), "sequence index must be positive", {"a", "b", "a"}},
        {"at size+1", on("at", {i4.get()}), "sequence index out of bounds", {"a", "b", "a"}},
        {"insert at size+1 appends", on("insert", {i4.get(), c.get()}), "", {"a", "b", "a", "c"}},
        {"insert at 1", on("insert", {i1.get(), c.get()}), "", {"c", "a", "b", "a"}},
        {"append []", on("append", {empty.get()}), kNullRef, {"a", "b", "a"}},
        {"push_back []", on("push_back", {empty.get()}), kNullRef, {"a", "b", "a"}},
        {"removeAll a", on("removeAll", {a.get()}), "", {"b"}},
        {"replace 2", on("replace", {i1.get(), c.get()}), "", {"c", "b", "a"}},
    };
    // Each row starts from a new sequence, so the rows do not depend on their order. a, b and c
    // are shared by all rows, which works because push_back and insert store copies.
    for (const Case& k : cases) {
        SCOPED_TRACE(type + ": " + k.name);
        Value s = makeSequence(type, false);
        EXPECT_EQ(s.className(), cls);
        EXPECT_EQ(sizeOf(s), 0);
        EXPECT_EQ(result(call(s, "isEmpty")).number(), 1);
        for (Value* v : {&a, &b, &a}) EXPECT_TRUE(call(s, "push_back", {v->get()}).ok) << vplx::host::lastError();
        CallResult r = k.action(s);
        // Folds success into an empty text, so one comparison catches a wrong message, an
        // unexpected failure and an unexpected success.
        EXPECT_EQ(r.ok ? std::string() : r.error, k.error);
        // The output is read after a successful call alone; a failed one has already been reported
        // by the check above.
        if (!k.output.empty() && r.ok) {
            EXPECT_EQ(r.output().className(), "Q7R." + type);
            EXPECT_EQ(nameOf(r.output()), k.output);
        }
        // Checked for refused calls too: an error must leave a, b, a as they were.
        EXPECT_EQ(namesOf(s), k.after);
    }
    // removeAll of an element held three times: 3, the others kept in order.
    Value s = makeSequence(type, false);
    // Here a stands at 1, 3 and 5, so the removal has to go on past elements it keeps and up to
    // the last one.
    for (Value* v : {&a, &b, &a, &c, &a}) EXPECT_TRUE(call(s, "push_back", {v->get()}).ok);
    EXPECT_EQ(result(call(s, "removeAll", {a.get()})).number(), 3);
    EXPECT_EQ(namesOf(s), (Names{"b", "c"}));
    // An equal value is a duplicate of a unique sequence.
    Value u = makeSequence(type, true);
    // Another host object with the same name and model as `a`. It is dropped without an error,
    // which shows that uniqueness goes by value and not by identity.
    Value alsoA = make("a");
    for (Value* v : {&a, &b, &alsoA}) EXPECT_TRUE(call(u, "push_back", {v->get()}).ok);
    EXPECT_EQ(sizeOf(u), 2);
    // An element read out is a copy: changing it leaves the sequence.
    Value first = result(call(u, "front"));
    Value firstAgain = result(call(u, "front"));
    EXPECT_NE(first.object(), firstAgain.object());
    // The way to change the name depends on the type: an Argument has setName, while a
    // TestDefaultValue takes its name from the argument set into it.
    if (type == "Argument") {
        Value z = Value::text("z");
        EXPECT_TRUE(call(first, "setName", {z.get()}).ok);
    } else {
        Value zArg = argument("z");
        EXPECT_TRUE(call(first, "setArgument", {zArg.get()}).ok);
    }
    EXPECT_EQ(nameOf(first), "z");
    EXPECT_EQ(namesOf(u), (Names{"a", "b"}));
}

// The maker function is passed along with the type name, so the shared table can build elements
// without knowing their class.
TEST_F(StructuredValues, SequenceTableOfArguments) { runSequenceTable("Argument", &argument); }
TEST_F(StructuredValues, SequenceTableOfTestDefaultValues) { runSequenceTable("TestDefaultValue", &testDefaultValue); }

TEST_F(StructuredValues, IteratorClassesCarryEmptyMethodDescriptions) {
    // One iterator class of each kind, each from a different family; both must list the same
    // methods in the same order.
    for (const char* cls : {"Q7R.ArgumentIterator", "Q7R.TestDefaultValueImmutableIterator"}) {
        vplx::host::ClassDesc desc;
        ASSERT_TRUE(vplx::host::describeClass(cls, &desc));
        std::vector<std::string> names;
        for (const auto& m : desc.methods) {
            names.push_back(m.name);
            EXPECT_EQ(m.description, "") << cls << "." << m.name;
        }
        EXPECT_EQ(names, (std::vector<std::string>{"clone", "eq", "ne", "getNext", "getPrev", "item"}));
    }
    vplx::host::ClassDesc desc;
    ASSERT_TRUE(vplx::host::describeClass("Q7R.SequenceOfArgument", &desc));
    EXPECT_EQ(desc.methods.size(), 24u);
    ASSERT_TRUE(vplx::host::describeClass("Q7R.ImmutableSequenceOfTestDefaultValue", &desc));
    EXPECT_EQ(desc.methods.size(), 7u);
}

void runIterators(const std::string& type, const std::function<Value(const std::string&)>& make) {
    SCOPED_TRACE(type);
    Value s = makeSequence(type, false);
    Value a = make("a"), b = make("b");
    EXPECT_TRUE(call(s, "push_back", {a.get()}).ok);
    EXPECT_TRUE(call(s, "push_back", {b.get()}).ok);
    Value it = result(call(s, "begin"));
    EXPECT_EQ(it.className(), "Q7R." + type + "Iterator");
    // Whether an iterator is read-only is recorded on the handle its host object carries, not just
    // in its class name. The view's iterator further down gives the opposite answer.
    EXPECT_FALSE(Q7R::DeviantRegistry::isImmutableHandle(it.object()->getHandle("Q7R.Object")));
    // The clone has a position of its own: equal at first, different once it has moved, while `it`
    // stays on the first element for the getPrev check.
    Value copy = result(call(it, "clone"));
    EXPECT_NE(copy.object(), it.object());
    EXPECT_EQ(result(call(it, "eq", {copy.get()})).number(), 1);
    EXPECT_EQ(result(call(it, "ne", {copy.get()})).number(), 0);
    Value item = result(call(it, "item"));
    Value itemAgain = result(call(it, "item"));
    EXPECT_EQ(item.className(), "Q7R." + type);
    EXPECT_NE(item.object(), itemAgain.object());
    EXPECT_EQ(nameOf(item), "a");
    EXPECT_TRUE(call(copy, "getNext").ok);
    EXPECT_EQ(result(call(it, "eq", {copy.get()})).number(), 0);
    EXPECT_EQ(nameOf(result(call(copy, "item"))), "b");
    // From b this steps to the end position, which is allowed. The next step is refused, and so is
    // reading there: with two elements the iterator then stands at index 3.
    EXPECT_TRUE(call(copy, "getNext").ok);
    EXPECT_EQ(call(copy, "getNext").error, "iterator is at the end of its sequence: it cannot advance");
    EXPECT_EQ(call(copy, "item").error, "sequence index out of bounds");
    EXPECT_EQ(call(it, "getPrev").error, "iterator is at the first element of its sequence: it cannot go back");
    // "eq" with something that is no iterator is false; an unbound iterator is refused.
    EXPECT_EQ(result(call(it, "eq", {a.get()})).number(), 0);
    Value empty = Value::empty();
    const std::string I = "Q7R." + type + "Iterator";
    for (const char* m : {"clone", "getNext", "getPrev", "item"})
        EXPECT_EQ(vplx::host::invoke(I, m, {empty.get()}).error, kNullRef) << m;
    // The unbound iterator stands in the object's place and a good one in the argument's, so it is
    // the former that must be refused.
    for (const char* m : {"eq", "ne"}) EXPECT_EQ(vplx::host::invoke(I, m, {empty.get(), it.get()}).error, kNullRef) << m;
    for (const char* m : {"size", "begin", "front"})
        EXPECT_EQ(vplx::host::invoke("Q7R.SequenceOf" + type, m, {empty.get()}).error, kNullRef) << m;
    // The read-only class hands out its ImmutableIterator class.
    auto* impl = dynamic_cast<Q7R::Generic::SequenceIntf*>(boundObject(s, ("Q7R.SequenceOf" + type).c_str()));
    ASSERT_NE(impl, nullptr);
    Value view = announce(impl, true, ("Q7R.ImmutableSequenceOf" + type).c_str());
    Value viewed = result(call(view, "begin"));
    EXPECT_EQ(viewed.className(), "Q7R." + type + "ImmutableIterator");
    EXPECT_TRUE(Q7R::DeviantRegistry::isImmutableHandle(viewed.object()->getHandle("Q7R.Object")));
    EXPECT_EQ(nameOf(result(call(viewed, "item"))), "a");
    // A change of the sequence invalidates its iterators; so does its end.
    EXPECT_TRUE(call(s, "clear").ok);
    EXPECT_EQ(call(viewed, "item").error, "iterator is no longer valid: its sequence has changed or is gone");
    // begin works on the emptied sequence too, and this iterator is newer than the change; what
    // invalidates it is the deletion that follows.
    Value last = result(call(s, "begin"));
    // Both host objects of the sequence are deleted before the iterator is used, so the refusal
    // below has to come without reaching the sequence.
    ASSERT_TRUE(vplx::host::deleteObject(view.get()));
    ASSERT_TRUE(vplx::host::deleteObject(s.get()));
    EXPECT_EQ(call(last, "getNext").error, "iterator is no longer valid: its sequence has changed or is gone");
}

TEST_F(StructuredValues, IteratorsOfArguments) { runIterators("Argument", &argument); }
TEST_F(StructuredValues, IteratorsOfTestDefaultValues) { runIterators("TestDefaultValue", &testDefaultValue); }

} // namespace
} // namespace values_test
