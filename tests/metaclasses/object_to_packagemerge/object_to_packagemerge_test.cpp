// tests/metaclasses/object_to_packagemerge/object_to_packagemerge_test.cpp - the bindings of Object,
// Operation, OpaqueExpression, PackageImport and PackageMerge driven through
// the host: root methods, identity, clones, display, value and reference
// properties, enumeration properties and their refusals.
#include "metaclass_session.h"

#include <q7r_bx/core/core.h>

#include <zr/zr.h>

#include <string>
#include <vector>

namespace metaclass_test {
namespace {

// Drives the bound classes through the host's call and property entry points and checks the
// answers against the library objects behind them. Each test makes library objects, wraps them
// with host or hostAs as mutable or immutable host objects, and then calls either on the host
// object or statically by class name. Where success is expected, result unwraps the returned
// value; refusals are read from the call's ok flag and error text. One library object can have
// both a mutable and an immutable host object, and many checks rest on a change made through one
// being seen through the other or in the library.
class ObjectBindingTest : public MetaclassModelTest {
protected:
    // Any nonzero number counts as true, so logical and numeric answers are read the same way. NaN
    // would also be true, because it compares unequal to zero.
    static bool truth(const Value& v) { return v.number() != 0.0; }
};

// ---- Object ----

TEST_F(ObjectBindingTest, ValidityAndIdentityOfEmptyArrays) {
    // An empty array stands for no object here: it is not valid, yet it equals itself, so the
    // strict order answers false and the non-strict one true.
    Value empty = Value::empty();
    EXPECT_FALSE(truth(result(callClass("Q7R.ImmutableObject", "isvalid", {empty.get()}))));
    EXPECT_TRUE(truth(result(callClass("Q7R.ImmutableObject", "eq", {empty.get(), empty.get()}))));
    EXPECT_FALSE(truth(result(callClass("Q7R.ImmutableObject", "lt", {empty.get(), empty.get()}))));
    EXPECT_TRUE(truth(result(callClass("Q7R.ImmutableObject", "le", {empty.get(), empty.get()}))));
    EXPECT_TRUE(truth(result(callClass("Q7R.Object", "eq", {empty.get(), empty.get()}))));
}

TEST_F(ObjectBindingTest, ComparisonsAreIdentityAndTheSealedNamesAnswerAsEq) {
    Q7R::Object a = make("Operation");
    Q7R::Object b = make("Class");
    Value ha = hostAs(a, true, "Q7R.ImmutableObject"), hb = hostAs(b, true, "Q7R.ImmutableObject");
    // A second wrap of the same object, so that equality is shown to follow the library object and
    // not the Value that carries it.
    Value haAgain = hostAs(a, true, "Q7R.ImmutableObject");
    Value ma = host(a), mb = host(b);
    // The expected order is computed from the implementation addresses, so the test holds
    // whichever of the two objects was allocated lower.
    const bool aBelowB = Q7R::bx::objectAddress(a.getImpl()) < Q7R::bx::objectAddress(b.getImpl());
    EXPECT_TRUE(truth(result(call(ha, "eq", {haAgain.get()}))));
    EXPECT_FALSE(truth(result(call(ha, "eq", {hb.get()}))));
    EXPECT_TRUE(truth(result(call(ha, "ne", {hb.get()}))));
    EXPECT_EQ(truth(result(call(ha, "lt", {hb.get()}))), aBelowB);
    // Negating aBelowB is enough for "gt" only because a and b are different objects and can never
    // be equal.
    EXPECT_EQ(truth(result(call(ha, "gt", {hb.get()}))), !aBelowB);
    EXPECT_EQ(truth(result(callClass("Q7R.Object", "lt", {ma.get(), mb.get()}))), aBelowB);
    EXPECT_TRUE(truth(result(callClass("Q7R.Object", "ge", {ma.get(), ma.get()}))));
    for (const char* name : {"sort", "ctranspose", "notify", "permute", "reshape", "transpose"}) {
        // The answer is compared with what eq gives for the same pair, here false. The next check
        // uses an equal pair, so a method that answers false to everything would not pass.
        EXPECT_EQ(truth(result(call(ha, name, {hb.get()}))), truth(result(call(ha, "eq", {hb.get()})))) << name;
        EXPECT_TRUE(truth(result(call(ha, name, {haAgain.get()})))) << name;
    }
    // On the mutable class too (and "addListener"), with the immutable signature.
    EXPECT_TRUE(truth(result(callClass("Q7R.Object", "addListener", {ha.get(), haAgain.get()}))));
    EXPECT_FALSE(truth(result(callClass("Q7R.Object", "sort", {ha.get(), hb.get()}))));
}

TEST_F(ObjectBindingTest, AsImmutableGivesOneDistinctHostObject) {
    Q7R::Object op = make("Operation");
    Value mutableHost = host(op);
    Value first = result(callClass("Q7R.Object", "asImmutable", {mutableHost.get()}));
    // Asked once through the root class and once through the concrete class; both routes must end
    // at the same immutable host object.
    Value second = result(callClass("Q7R.Operation", "asImmutable", {mutableHost.get()}));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.object(0), mutableHost.object(0));
    // The class name comes from the object's real type, although the first call went through
    // Q7R.Object.
    EXPECT_EQ(first.className(), "Q7R.ImmutableOperation");
    EXPECT_EQ(second.object(0), first.object(0));
    // Two identifiers for one object; announcing again adds no reference.
    EXPECT_NE(handleOf(first), handleOf(mutableHost));
    // The count is read only after the immutable host object exists. Read any earlier, it could
    // miss the reference a new binding takes, and the comparison below would fail without cause.
    const int before = op.getImpl()->numRef();
    Value third = result(callClass("Q7R.Object", "asImmutable", {mutableHost.get()}));
    EXPECT_EQ(op.getImpl()->numRef(), before);
    // Casting the mutable host object to the immutable root finds the existing immutable host
    // object instead of creating another.
    Value fresh = result(callClass("Q7R.ImmutableObject", "cast", {mutableHost.get()}, 1));
    EXPECT_EQ(fresh.object(0), first.object(0));
}

// The table setters and removers reach the object under the package root,
// which immutable host objects answer too; calling the mutable class's
// accessor on an immutable host object must not change the object.
TEST_F(ObjectBindingTest, TableAccessorsOfTheMutableClassRefuseImmutableObjects) {
    Q7R::Object op = make("Operation");
    Q7R::Object cls = make("Class");
    Value immutableOp = host(op, true);
    Value clsHost = host(cls);
    // Calling by class name bypasses the lookup on the object's own class; this is how an accessor
    // of the mutable class gets to meet an immutable host object.
    CallResult set = callClass("Q7R.Operation", "setClass", {immutableOp.get(), clsHost.get()});
    EXPECT_FALSE(set.ok);
    EXPECT_EQ(set.error, "You cannot set a read-only property");
    CallResult remove = callClass("Q7R.Operation", "removeClass", {immutableOp.get()});
    EXPECT_FALSE(remove.ok);
    EXPECT_EQ(remove.error, "You cannot set a read-only property");
    // The error text alone would not prove that nothing was written, so the state of the operation
    // is read back as well.
    EXPECT_FALSE(truth(result(callClass("Q7R.ImmutableOperation", "hasClass", {immutableOp.get()}))));
    // The mutable host object of the same operation still changes it.
    Value mutableOp = host(op);
    // The same call with the same class succeeds here, so the refusal above came from the
    // immutable host object and not from the argument. The immutable side then reports the class,
    // since both host objects stand for one operation.
    EXPECT_TRUE(callClass("Q7R.Operation", "setClass", {mutableOp.get(), clsHost.get()}).ok);
    EXPECT_TRUE(truth(result(callClass("Q7R.ImmutableOperation", "hasClass", {immutableOp.get()}))));
}

TEST_F(ObjectBindingTest, CloneWithAnEmptyKindIsKindZero) {
    Q7R::Object op = make("Operation", {{"Name", "run"}, {"IsQuery", "true"}});
    Value self = host(op, true);
    Value empty = Value::empty();
    // The enumeration value is converted to the general object type so that it can be announced
    // like any other object, under the name of its kind class.
    Value kindZero = hostAs(static_cast<Q7R::Object>(Q7R::CloneKind(0)), false, "Q7R.CloneKind");
    Value plain = result(call(self, "clone", {modelHost.get()}));
    Value withEmpty = result(vplx::host::callMethod(self.get(), "clone", {modelHost.get(), empty.get()}));
    Value withZero = result(vplx::host::callMethod(self.get(), "clone", {modelHost.get(), kindZero.get()}));
    // The three ways of cloning (no kind, empty kind, kind zero) must agree: a new mutable object
    // even though self is immutable, with the same text and the copied IsQuery value.
    for (const Value* v : {&plain, &withEmpty, &withZero}) {
        ASSERT_TRUE(*v);
        EXPECT_EQ(v->className(), "Q7R.Operation");
        EXPECT_NE(v->object(0), self.object(0));
        EXPECT_EQ(result(callClass("Q7R.Object", "toString", {v->get()})).text(), std::string(op.toString()));
        EXPECT_TRUE(truth(result(call(*v, "isQuery"))));
    }
    // Equal kinds still give separate copies; a clone is a new object on each call.
    EXPECT_NE(withEmpty.object(0), withZero.object(0));
    // cloneTo with an empty kind copies into the target and writes nothing.
    Q7R::Object target = make("Operation");
    Value targetHost = host(target);
    vplx::host::CallResult copied = vplx::host::callMethod(self.get(), "cloneTo", {targetHost.get(), empty.get()});
    ASSERT_TRUE(copied.ok) << copied.error;
    EXPECT_EQ(copied.outputCount, 0u);
    EXPECT_TRUE(truth(result(call(targetHost, "isQuery"))));
}

TEST_F(ObjectBindingTest, StaticSizesNeedNoObject) {
    for (const char* cls : {"Q7R.ImmutableObject", "Q7R.Object", "Q7R.Operation", "Q7R.ImmutableOperation"}) {
        Value size = result(callClass(cls, "getInterfaceByteSize"));
        EXPECT_GT(size.number(), 0.0) << cls;
    }
    // The type size can be compared exactly with sizeof on the C++ side, while the interface sizes
    // above are only required to be positive.
    EXPECT_EQ(result(callClass("Q7R.ImmutableOperation", "getTypeByteSize")).number(),
              static_cast<double>(sizeof(Q7R::ImmutableOperation)));
}

TEST_F(ObjectBindingTest, TextAndDeviantsAndDestroy) {
    Q7R::Object op = make("Operation", {{"Name", "run"}});
    Value self = host(op);
    const std::string text = result(callClass("Q7R.Object", "toString", {self.get()})).text();
    EXPECT_EQ(text, std::string(op.toString()));
    Value text1 = Value::text(text);
    // The text made by toString finds the object again. The result is of the immutable class
    // although self is mutable.
    Value back = result(callClass("Q7R.Object", "fromString", {self.get(), text1.get()}));
    EXPECT_EQ(back.className(), "Q7R.ImmutableOperation");
    Value wrong = Value::text("no such");
    // Text that names no object makes the call fail; it does not come back as an empty result.
    EXPECT_FALSE(callClass("Q7R.Object", "fromString", {self.get(), wrong.get()}).ok);
    // The object is viewed through the immutable model, yet the result keeps the mutable class of
    // self.
    Value seen = result(call(self, "asDeviant", {immutableModelHost.get()}));
    EXPECT_EQ(seen.className(), "Q7R.Operation");
    vplx::host::CallResult destroyed = call(self, "destroy");
    ASSERT_TRUE(destroyed.ok) << destroyed.error;
    EXPECT_EQ(destroyed.outputCount, 0u);
    // The call itself must still succeed after destroy and answer false, so a destroyed object can
    // be queried through its host object.
    EXPECT_FALSE(truth(result(call(self, "isvalid"))));  // the host object still holds its reference
}

TEST_F(ObjectBindingTest, DisplayListsOwnedAttributesAligned) {
    Q7R::Object import = make("PackageImport");
    Q7R::Object package = make("Package");
    Q7R::Object merge = make("PackageMerge");
    Value importHost = host(import);
    Value packageHost = host(package);
    ASSERT_TRUE(vplx::host::setProperty(importHost.get(), "importedPackage", packageHost.get()).ok);
    std::string printed;
    {
        // The capture sits in its own block so that it ends before the next one starts, and its
        // text is copied out while it is still alive.
        zr::PrintCapture capture;
        ASSERT_TRUE(callClass("Q7R.Object", "disp", {importHost.get()}).ok);
        printed = capture.text();
    }
    // An attribute that holds one object is shown as that object's library text, so the expected
    // line is built from toString.
    const std::string packageText = std::string(package.toString());
    // The library's attribute names; the widest, "ImportingNamespace" (18),
    // sets the field to 20. An unset attribute shows its count and type.
    const std::string expected = "Q7R.PackageImport\n"
                                 "          Visibility: [0 Q7R::VisibilityKind]\n"
                                 "     ImportedPackage: " + packageText + "\n"
                                 "  ImportingNamespace: [0 Q7R::Namespace]\n"
                                 "\n";
    // Names are right-aligned in the field of 20: "Visibility" has 10 letters and gets 10 spaces,
    // "ImportedPackage" has 15 and gets 5, "ImportingNamespace" has 18 and gets 2. The display
    // closes with an empty line.
    EXPECT_EQ(printed, expected);
    // Announced under the root name on purpose: the heading must still name the real class of the
    // object.
    Value immutableMerge = hostAs(merge, true, "Q7R.ImmutableObject");
    {
        zr::PrintCapture capture;
        ASSERT_TRUE(callClass("Q7R.ImmutableObject", "disp", {immutableMerge.get()}).ok);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(capture.text().rfind("Q7R.ImmutablePackageMerge\n", 0), 0u) << capture.text();
    }
}

TEST_F(ObjectBindingTest, DisplayShowsALibraryErrorInPlaceAndGoesOn) {
    Q7R::Object import = make("PackageImport");
    // The host object has to be made while the import still exists; it is what the display is
    // called on after the destroy.
    Value importHost = host(import);
    import.destroy();  // every attribute read now raises the library's error
    std::string printed;
    {
        zr::PrintCapture capture;
        vplx::host::CallResult r = callClass("Q7R.Object", "disp", {importHost.get()});
        // The display as a whole succeeds. Each of the three attributes fails on its own, and its
        // error text takes the place of the value, in the usual alignment.
        ASSERT_TRUE(r.ok) << r.error;
        printed = capture.text();
    }
    const std::string gone = "This PackageImport does not exist in the given deviant";
    EXPECT_EQ(printed, "Q7R.PackageImport\n"
                       "          Visibility: " + gone + "\n"
                       "     ImportedPackage: " + gone + "\n"
                       "  ImportingNamespace: " + gone + "\n"
                       "\n");
}

TEST_F(ObjectBindingTest, DisplayCountsMultiValuedAttributes) {
    Q7R::Object op = make("Operation");
    Q7R::Object first = make("Parameter");
    Q7R::Object second = make("Parameter");
    // The typed handle refers to the same operation as op, so parameters added through it show up
    // in the display of op's host object.
    Q7R::Operation typed = Q7R::narrowCast<Q7R::Operation>(op);
    typed.getOwnedParameters().push_back(Q7R::narrowCast<Q7R::Parameter>(first));
    typed.getOwnedParameters().push_back(Q7R::narrowCast<Q7R::Parameter>(second));
    Value self = host(op);
    std::string printed;
    {
        zr::PrintCapture capture;
        ASSERT_TRUE(callClass("Q7R.Object", "disp", {self.get()}).ok);
        printed = capture.text();
    }
    EXPECT_EQ(printed.rfind("Q7R.Operation\n", 0), 0u);
    // Only the count is checked, for the two parameters added above; the attribute name and type
    // around it are left open.
    EXPECT_NE(printed.find(": [2 "), std::string::npos) << printed;
    // One newline ends the last attribute line and the other is the closing empty line.
    EXPECT_EQ(printed.substr(printed.size() - 2), "\n\n");
    // A library text with format directives is printed as it stands.
    Q7R::Object odd = make("Package", {{"Name", "%s%n%d"}});
    Q7R::Object import = make("PackageImport");
    Value oddHost = host(odd);
    Value importHost = host(import);
    ASSERT_TRUE(vplx::host::setProperty(importHost.get(), "importedPackage", oddHost.get()).ok);
    zr::PrintCapture capture;
    ASSERT_TRUE(callClass("Q7R.Object", "disp", {importHost.get()}).ok);
    // The directives must appear unchanged. Were the text used as a format, "%s" and "%d" would be
    // replaced or would ask for arguments that do not exist.
    EXPECT_NE(capture.text().find("     ImportedPackage: Q7R.Package %s%n%d\n"), std::string::npos) << capture.text();
}

// ---- Operation ----

TEST_F(ObjectBindingTest, OperationValueProperties) {
    Q7R::Object op = make("Operation");
    Value self = host(op);
    // A number other than 0 or 1 shows that the setter takes a nonzero integer as true.
    Value seven = Value::int32(7);
    ASSERT_TRUE(call(self, "setIsQuery", {seven.get()}).ok);
    EXPECT_TRUE(truth(result(call(self, "isQuery"))));
    EXPECT_TRUE(truth(result(vplx::host::getProperty(self.get(), "isQuery"))));

    // The upper bound crosses as text in both directions, because it can be "*" as well as a
    // number.
    Value three = Value::text("3");
    ASSERT_TRUE(call(self, "setUpper", {three.get()}).ok);
    Value bad = Value::text("abc");
    vplx::host::CallResult refused = call(self, "setUpper", {bad.get()});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "unexpected format for UnlimitedNatural, expected a number or *");
    // The refused "abc" must leave the earlier value in place.
    EXPECT_EQ(result(call(self, "getUpper")).text(), "3");
    // The property route has to parse and refuse in the same way as the setter method, with the
    // same message.
    vplx::host::CallResult refusedProperty = vplx::host::setProperty(self.get(), "q7R_Operation_Upper", bad.get());
    EXPECT_FALSE(refusedProperty.ok);
    EXPECT_EQ(refusedProperty.error, "unexpected format for UnlimitedNatural, expected a number or *");
    Value star = Value::text("*");
    ASSERT_TRUE(call(self, "setUpper", {star.get()}).ok);
    Value upper = result(call(self, "getUpper"));
    EXPECT_TRUE(upper.isText());
    EXPECT_EQ(upper.text(), "*");
    EXPECT_EQ(result(vplx::host::getProperty(self.get(), "q7R_Operation_Upper")).text(), "*");

    // Unlike the upper bound, the lower bound crosses as a number.
    Value two = Value::int32(2);
    ASSERT_TRUE(vplx::host::setProperty(self.get(), "q7R_Operation_Lower", two.get()).ok);
    EXPECT_EQ(result(call(self, "getLower")).number(), 2.0);
    EXPECT_TRUE(truth(result(call(self, "hasLower"))));
    // Removing the bound makes it unset, which hasLower tells apart from a bound that holds a
    // value.
    ASSERT_TRUE(call(self, "removeLower").ok);
    EXPECT_FALSE(truth(result(call(self, "hasLower"))));
}

TEST_F(ObjectBindingTest, OperationReferencePropertyRefusals) {
    Q7R::Object op = make("Operation");
    Q7R::Object cls = make("Class");
    Value self = host(op);
    Value selfImm = host(op, true);
    Value clsHost = host(cls);
    Value empty = Value::empty();
    // Both host objects get the multi-valued message. For the immutable one this fixes which
    // refusal wins: being multi-valued is reported ahead of being read-only.
    for (const Value* v : {&self, &selfImm}) {
        vplx::host::CallResult r = vplx::host::setProperty(v->get(), "q7R_Operation_OwnedParameter", empty.get());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "You cannot set a multi-valued property");
    }
    // With a single-valued property the immutable host object gets the read-only message instead.
    vplx::host::CallResult readOnly = vplx::host::setProperty(selfImm.get(), "class", clsHost.get());
    EXPECT_FALSE(readOnly.ok);
    EXPECT_EQ(readOnly.error, "You cannot set a read-only property");
    ASSERT_TRUE(vplx::host::setProperty(self.get(), "class", clsHost.get()).ok);
    // Reading the reference back gives the very host object that was set, not a second one for the
    // same class.
    EXPECT_EQ(result(call(self, "getClass")).object(0), clsHost.object(0));
    // Mutability follows the object asked: the class was set as a mutable host object but comes
    // back immutable from the immutable operation.
    Value immClass = result(call(selfImm, "getClass"));
    EXPECT_EQ(immClass.className(), "Q7R.ImmutableClass");
    Value params = result(call(self, "getOwnedParameters"));
    EXPECT_EQ(params.className(), "Q7R.SequenceOfParameter");
    Value result0 = result(call(selfImm, "returnResult"));
    EXPECT_EQ(result0.className(), "Q7R.ImmutableSequenceOfImmutableParameter");
}

TEST_F(ObjectBindingTest, ReturnResultGivesExactlyTheReturnParameter) {
    Q7R::Operation op = Q7R::narrowCast<Q7R::Operation>(make("Operation"));
    Q7R::Parameter in = Q7R::narrowCast<Q7R::Parameter>(make("Parameter"));
    Q7R::Parameter ret = Q7R::narrowCast<Q7R::Parameter>(make("Parameter"));
    // The two parameters differ in direction, so a result that simply returned all parameters
    // would have size 2 and fail below.
    in.setDirection(Q7R::ParameterDirectionKind(Q7R::ParameterDirectionKind::In));
    ret.setDirection(Q7R::ParameterDirectionKind(Q7R::ParameterDirectionKind::Return));
    op.getOwnedParameters().push_back(in);
    op.getOwnedParameters().push_back(ret);
    // Both the mutable and the immutable operation must answer with the same immutable sequence
    // class.
    for (bool immutable : {true, false}) {
        Value self = host(op, immutable);
        Value results = result(call(self, "returnResult"));
        const char* sequenceClass = "Q7R.ImmutableSequenceOfImmutableParameter";
        // This must stop the test on failure, because the sequence is read below on the strength
        // of this class name.
        ASSERT_EQ(results.className(), sequenceClass);
        // The Parameter classes are not bound yet: read the sequence the host
        // object stands for from the library's side.
        const auto bound = Q7R::bx::detail::sequenceFromHostObject(*results.object(0), sequenceClass);
        const Q7R::ImmutableSequence<Q7R::ImmutableParameter> parameters(bound.first, bound.second);
        ASSERT_EQ(parameters.size(), 1) << (immutable ? "immutable" : "mutable");
        // The sequence counts from 1, so at(1) is its only element. Comparing it with ret rules
        // out that the "in" parameter was returned.
        EXPECT_TRUE(parameters.at(1) == ret) << (immutable ? "immutable" : "mutable");
    }
}

TEST_F(ObjectBindingTest, OperationIsConsistentWith) {
    Q7R::Object a = make("Operation");
    Q7R::Object b = make("Operation");
    Q7R::Object c = make("Property");  // a redefinable element, no operation
    Value ha = host(a);
    // The arguments are announced as redefinable elements, so that an operation and a property can
    // both be passed to the same method.
    Value hb = hostAs(b, true, "Q7R.ImmutableRedefinableElement");
    Value hc = hostAs(c, true, "Q7R.ImmutableRedefinableElement");
    // Two operations without parameters are consistent.
    EXPECT_TRUE(truth(result(call(ha, "isConsistentWith", {hb.get()}))));
    // An element that is no operation gives a plain false, whereas the empty argument below makes
    // the call fail.
    EXPECT_FALSE(truth(result(call(ha, "isConsistentWith", {hc.get()}))));
    Value empty = Value::empty();
    EXPECT_FALSE(call(ha, "isConsistentWith", {empty.get()}).ok);
    // Now a has one parameter and b has none, so the pair that was consistent above no longer is.
    Q7R::narrowCast<Q7R::Operation>(a).getOwnedParameters().push_back(
        Q7R::narrowCast<Q7R::Parameter>(make("Parameter")));
    EXPECT_FALSE(truth(result(call(ha, "isConsistentWith", {hb.get()}))));
}

TEST_F(ObjectBindingTest, OperationMetaClassCarriesTheOperationClass) {
    // Called without an object. Both the mutable and the immutable class lead to one shared host
    // object, which is always of the immutable class.
    Value fromMutable = result(callClass("Q7R.Operation", "MetaClass"));
    Value fromImmutable = result(callClass("Q7R.ImmutableOperation", "MetaClass"));
    EXPECT_EQ(fromMutable.className(), "Q7R.ImmutableClass");
    EXPECT_EQ(fromMutable.object(0), fromImmutable.object(0));
}

// ---- OpaqueExpression ----

TEST_F(ObjectBindingTest, OpaqueExpressionBodiesCrossAsStringSequences) {
    Q7R::Object expr = make("OpaqueExpression");
    Value self = host(expr);
    Value selfImm = host(expr, true);
    // The sequence class follows the host object asked, immutable here and mutable below, and
    // properties follow the same rule as methods.
    EXPECT_EQ(result(call(selfImm, "getBodies")).className(), "Q7R.ImmutableSequenceOfString");
    Value bodies = result(call(self, "getBodies"));
    EXPECT_EQ(bodies.className(), "Q7R.SequenceOfString");
    EXPECT_EQ(result(vplx::host::getProperty(self.get(), "language")).className(), "Q7R.SequenceOfString");
    EXPECT_EQ(result(vplx::host::getProperty(selfImm.get(), "body")).className(), "Q7R.ImmutableSequenceOfString");
    Value empty = Value::empty();
    // An empty value does not clear the bodies; setting the property is refused and the sequence
    // has to be changed instead.
    EXPECT_FALSE(vplx::host::setProperty(self.get(), "body", empty.get()).ok);
    const std::vector<vplx::host::MethodDesc> metaClass = methodsNamed(describe("Q7R.OpaqueExpression"), "MetaClass");
    // The exact size guards the index below and also shows that the method is described once, not
    // once per base class.
    ASSERT_EQ(metaClass.size(), 1u);
    EXPECT_EQ(metaClass[0].attributes, 520u);
}

// ---- PackageImport and PackageMerge ----

TEST_F(ObjectBindingTest, EnumerationPropertiesAndEmptyKinds) {
    Q7R::Object import = make("PackageImport");
    Q7R::Object merge = make("PackageMerge");
    Value importHost = host(import);
    Value mergeHost = host(merge);
    Value empty = Value::empty();
    // Kind 1 is chosen because it differs from 0, the value that an empty argument stands for
    // below.
    Value privateKind = hostAs(static_cast<Q7R::Object>(Q7R::VisibilityKind(1)), false, "Q7R.VisibilityKind");
    ASSERT_TRUE(call(importHost, "setVisibility", {privateKind.get()}).ok);
    Value visibility = result(call(importHost, "getVisibility"));
    EXPECT_EQ(visibility.className(), "Q7R.VisibilityKind");
    // The kind read back is the same host object that was passed in, so equal enumeration values
    // share one host object.
    EXPECT_EQ(visibility.object(0), privateKind.object(0));
    // The visibility was 1 just before, so reading 0 afterwards proves that the empty argument was
    // written as kind zero and not ignored.
    ASSERT_TRUE(call(importHost, "setVisibility", {empty.get()}).ok);
    EXPECT_EQ(Q7R::narrowCast<Q7R::PackageImport>(import).getVisibility().value(), 0);

    Value define = hostAs(static_cast<Q7R::Object>(Q7R::PackageMergeKind(1)), false, "Q7R.PackageMergeKind");
    // Here the kind goes in through the property and is then reset through the setter, so both
    // routes are covered for the merge type.
    ASSERT_TRUE(vplx::host::setProperty(mergeHost.get(), "mergeType", define.get()).ok);
    EXPECT_EQ(Q7R::narrowCast<Q7R::PackageMerge>(merge).getMergeType().value(), 1);
    ASSERT_TRUE(call(mergeHost, "setMergeType", {empty.get()}).ok);
    EXPECT_EQ(Q7R::narrowCast<Q7R::PackageMerge>(merge).getMergeType().value(), 0);
    EXPECT_EQ(result(vplx::host::getProperty(mergeHost.get(), "mergeType")).className(), "Q7R.PackageMergeKind");
    // A foreign object is the library's refusal, reported to the host.
    EXPECT_FALSE(call(mergeHost, "setMergeType", {importHost.get()}).ok);
}

TEST_F(ObjectBindingTest, PackageReferencesAndReadOnlyImmutableSide) {
    Q7R::Object import = make("PackageImport");
    Q7R::Object package = make("Package");
    Value importHost = host(import);
    // A second host object for the same import: it refuses the write below, but shows the package
    // once the mutable one has set it.
    Value importImm = host(import, true);
    Value packageHost = host(package);
    vplx::host::CallResult refused = vplx::host::setProperty(importImm.get(), "importedPackage", packageHost.get());
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "You cannot set a read-only property");
    ASSERT_TRUE(call(importHost, "setImportedPackage", {packageHost.get()}).ok);
    EXPECT_EQ(result(call(importHost, "getImportedPackage")).object(0), packageHost.object(0));
    // The package was handed over as a mutable host object, yet the immutable import answers with
    // its immutable class.
    EXPECT_EQ(result(call(importImm, "getImportedPackage")).className(), "Q7R.ImmutablePackage");
    // The class must not offer this method at all, unlike the operation classes with their
    // hasClass and hasLower.
    EXPECT_EQ(methodsNamed(describe("Q7R.ImmutablePackageImport"), "hasImportedPackage").size(), 0u);
}

} // namespace
} // namespace metaclass_test
