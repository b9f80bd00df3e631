// tests/metaclasses/classifier_to_directed_relationship/comment_constraint_relationship_test.cpp
// - the Comment, Constraint and DirectedRelationship bindings through the
// host: what each registers, the comment's one body (set, read, tested,
// removed; refused when it is no text; read back in terminated form), the
// constraint's three references, the relationship's read-only ends, what a
// comment answers through its superclasses, and casts across the classes.
#include "metaclass_session.h"

#include <string>
#include <vector>

namespace metaclass_test {
namespace {

using CommentConstraintRelationshipTest = MetaclassModelTest;

// ---- Comment ----

TEST_F(CommentConstraintRelationshipTest, TheImmutableCommentOnlyReadsItsBody) {
    // The rows are compared as an ordered list, so a member registered in another place fails as
    // surely as a missing one. The immutable class has no setBody or removeBody row and ends in
    // two cast rows, while the mutable class ends in one.
    EXPECT_EQ(memberRows("Q7R.ImmutableComment"),
              (Rows{m("Q7R.ImmutableComment"), m("MetaClass"), m("MetaProperty"), m("getMetaType"), m("hasBody"),
                    m("getBody"), p("body"), m("getAnnotatedElements"), p("annotatedElement"), m("cast"),
                    m("cast")}));
    EXPECT_EQ(memberRows("Q7R.Comment"),
              (Rows{m("Q7R.Comment"), m("MetaClass"), m("MetaProperty"), m("getMetaType"), m("hasBody"),
                    m("removeBody"), m("setBody"), m("getBody"), p("body"), m("getAnnotatedElements"),
                    p("annotatedElement"), m("cast")}));
    // Body is filled in through the library, because the host value made next is the immutable
    // view and has no way to write it.
    Q7R::Object comment = make("Comment", {{"Body", "read only"}});
    Value view = host(comment, true);
    Value other = text("changed");
    EXPECT_FALSE(vplx::host::setProperty(view.get(), "body", other.get()).ok);
    // Reading the body back catches a write that reports failure but still takes effect.
    EXPECT_EQ(textOf(call(view, "getBody")), "read only");
    const vplx::host::ClassDesc imm = describe("Q7R.ImmutableComment");
    // A fatal check on the size must come first, since the next lines index the vector directly.
    ASSERT_EQ(imm.properties.size(), 2u);
    EXPECT_EQ(imm.properties[0].name, "body");
    EXPECT_EQ(imm.properties[0].accessors, (std::vector<std::string>{"get", "has"}));
    EXPECT_EQ(imm.superclasses.at(0).name, "Q7R.ImmutableElement");
}

TEST_F(CommentConstraintRelationshipTest, EveryRoadActsOnTheOneBody) {
    Q7R::Object comment = make("Comment");
    // Without a second argument, host() gives the mutable class; with true it gives the immutable
    // one. Both stand for the same library object, so what is written through one can be read
    // through the other.
    Value commentHost = host(comment);
    EXPECT_FALSE(truthOf(call(commentHost, "hasBody")));

    Value first = text("first");
    vplx::host::CallOptions askOne;
    askOne.outputCount = 1;
    // Called by class and method name, so the comment itself is the first argument and the new
    // text the second. The options ask for one output, which gives the count checked afterwards a
    // known starting value.
    CallResult set = vplx::host::invoke("Q7R.Comment", "setBody", vplx::host::Args{commentHost.get(), first.get()},
                                        askOne);
    ASSERT_TRUE(set.ok) << set.error;
    EXPECT_EQ(set.outputCount, 1u);  // left as the host asked
    EXPECT_EQ(textOf(call(commentHost, "getBody")), "first");
    EXPECT_EQ(result(vplx::host::getProperty(commentHost.get(), "body")).text(), "first");
    EXPECT_TRUE(truthOf(call(commentHost, "hasBody")));

    Value second = text("second");
    ASSERT_TRUE(vplx::host::setProperty(commentHost.get(), "body", second.get()).ok);
    // The text was written through the property on the mutable host value and is read by method
    // from a newly made immutable one, so neither side may keep a body of its own.
    EXPECT_EQ(textOf(call(host(comment, true), "getBody")), "second");
    ASSERT_TRUE(call(commentHost, "removeBody").ok);
    EXPECT_FALSE(truthOf(call(commentHost, "hasBody")));
    // This goes past the host to the library's reflective access, which knows the property as
    // "Body" where the host says "body". Removal has to leave it absent there too, not just hidden
    // from the host.
    EXPECT_FALSE(Q7R::narrowCast<Q7R::ImmutableClassObject>(comment).has(Q7R::String("Body")).value());

    // What follows an embedded NUL does not reach the host.
    Value withNul = text(std::string("ab\0cd", 5));
    // The explicit length 5 keeps all of a, b, NUL, c and d in the string; built from the bare
    // literal it would already stop at "ab" and the test would prove nothing. Both ways of reading
    // must then give "ab".
    ASSERT_TRUE(call(commentHost, "setBody", {withNul.get()}).ok);
    EXPECT_EQ(textOf(call(commentHost, "getBody")), "ab");
    EXPECT_EQ(result(vplx::host::getProperty(commentHost.get(), "body")).text(), "ab");
}

TEST_F(CommentConstraintRelationshipTest, ABodyThatIsNoTextIsRefusedAndChangesNothing) {
    // Starting from "kept" makes a stray write visible, as well as a refused call that clears the
    // body.
    Q7R::Object comment = make("Comment", {{"Body", "kept"}});
    Value commentHost = host(comment);
    Value empty = Value::empty();
    Value number = Value::real(7.5);
    Value flag = Value::logical(true);
    // Three values by two routes make six refusals. An empty array is refused here as no text,
    // unlike the kind-valued setters, where it is accepted as kind 0.
    for (const Value* bad : {&empty, &number, &flag}) {
        EXPECT_FALSE(call(commentHost, "setBody", {bad->get()}).ok);
        EXPECT_FALSE(vplx::host::setProperty(commentHost.get(), "body", bad->get()).ok);
    }
    EXPECT_EQ(Q7R::narrowCast<Q7R::ImmutableComment>(comment).getBody(), Q7R::String("kept"));
}

TEST_F(CommentConstraintRelationshipTest, ACommentAnswersThroughItsSuperclassesAndAnnotatesElements) {
    Q7R::Object owner = make("Class");
    Q7R::Object comment = make("Comment", {{"Body", "note"}});
    // This makes the class the comment's owner, which getOwner below depends on.
    Q7R::narrowCast<Q7R::ClassObject>(owner).setOrAdd(Q7R::String("OwnedComment"), comment);
    Value commentHost = host(comment);
    // getOwner is not among the rows Q7R.Comment registers itself, so this call is answered by a
    // superclass. getOne, further down, takes the library's spelling "Body".
    Value ownerRead = result(call(commentHost, "getOwner"));
    EXPECT_EQ(boundTo(ownerRead).first, owner.getImpl());
    Value name = text("Body");
    Value one = result(call(commentHost, "getOne", {name.get()}));
    EXPECT_FALSE(one.isEmpty());

    Value annotated = result(call(commentHost, "getAnnotatedElements"));
    EXPECT_EQ(annotated.className(), "Q7R.SequenceOfElement");
    Value ownerHost = host(owner);
    // The sequence is live: pushing into it changes the comment, and a fresh immutable view then
    // lists the owner. This is how annotated elements are added, because assigning the whole
    // property is refused.
    ASSERT_TRUE(call(annotated, "push_back", {ownerHost.get()}).ok) << vplx::host::lastError();
    EXPECT_EQ(elementsOf(result(call(host(comment, true), "getAnnotatedElements"))),
              (std::vector<Q7R::ReferenceCountingIntf*>{owner.getImpl()}));
    EXPECT_EQ(vplx::host::setProperty(commentHost.get(), "annotatedElement", annotated.get()).error,
              "You cannot set a multi-valued property");

    const std::vector<std::string> names = metaPropertyNames("Comment");
    // Twelve is the comment's two properties, Body and AnnotatedElement, plus the ten that
    // Q7R.ElementMetaProperty registers, from Persistence to Uri.
    ASSERT_EQ(names.size(), 12u);
    EXPECT_EQ(names.front(), "Body");
    EXPECT_EQ(names.back(), "Uri");
}

// ---- Constraint ----

TEST_F(CommentConstraintRelationshipTest, TheConstraintRegistersExactlyItsReferences) {
    const vplx::host::ClassDesc mut = describe("Q7R.Constraint");
    ASSERT_EQ(mut.superclasses.size(), 1u);
    EXPECT_EQ(mut.superclasses[0].name, "Q7R.PackageableElement");
    // The three references differ in what they offer: constrained elements have just a getter, the
    // specification can be set but has no has or remove, and the context has all four methods.
    EXPECT_EQ(memberRows("Q7R.Constraint"),
              (Rows{m("Q7R.Constraint"), m("MetaClass"), m("MetaProperty"), m("getMetaType"),
                    m("getConstrainedElements"), p("constrainedElement"), m("setSpecification"),
                    m("getSpecification"), p("specification"), m("hasContext"), m("removeContext"), m("setContext"),
                    m("getContext"), p("context"), m("cast")}));
    EXPECT_EQ(memberRows("Q7R.ImmutableConstraint"),
              (Rows{m("Q7R.ImmutableConstraint"), m("MetaClass"), m("MetaProperty"), m("getMetaType"),
                    m("getConstrainedElements"), p("constrainedElement"), m("getSpecification"),
                    p("specification"), m("hasContext"), m("getContext"), p("context"), m("cast"), m("cast")}));
    // Input 0 is the object itself, so the value being set is input 1.
    for (const char* setter : {"setSpecification", "setContext"})
        EXPECT_EQ(methodsNamed(mut, setter).at(0).inputs.at(1).name, "value") << setter;
    const std::vector<std::string> names = metaPropertyNames("Constraint");
    ASSERT_EQ(names.size(), 17u);
    EXPECT_EQ(names[0], "ConstrainedElement");
    EXPECT_EQ(names[2], "Context");
    EXPECT_EQ(names[16], "Uri");
}

TEST_F(CommentConstraintRelationshipTest, ConditionAndContextChangeOnTheMutableClassOnly) {
    Q7R::Object constraint = make("Constraint");
    Q7R::Object condition = make("OpaqueExpression");
    Q7R::Object context = make("Class");
    Value constraintHost = host(constraint);
    Value view = host(constraint, true);
    Value conditionHost = host(condition);
    Value contextHost = host(context);

    ASSERT_TRUE(call(constraintHost, "setSpecification", {conditionHost.get()}).ok) << vplx::host::lastError();
    Value read = result(call(view, "getSpecification"));
    // The host class follows the actual object, not a general specification type: an
    // OpaqueExpression read through the immutable view arrives as its own immutable class.
    EXPECT_EQ(read.className(), "Q7R.ImmutableOpaqueExpression");
    EXPECT_EQ(boundTo(read).first, condition.getImpl());

    EXPECT_FALSE(truthOf(call(view, "hasContext")));
    // Set as a property and removed by method, with the view queried in between, so both routes
    // and both classes must agree on one context.
    ASSERT_TRUE(vplx::host::setProperty(constraintHost.get(), "context", contextHost.get()).ok);
    EXPECT_TRUE(truthOf(call(view, "hasContext")));
    EXPECT_EQ(boundTo(result(call(constraintHost, "getContext"))).first, context.getImpl());
    ASSERT_TRUE(call(constraintHost, "removeContext").ok);
    EXPECT_FALSE(truthOf(call(constraintHost, "hasContext")));

    // The same class object is offered for both properties, because the refusal expected here
    // concerns the view and not the kind of value.
    for (const char* property : {"specification", "context"})
        EXPECT_EQ(vplx::host::setProperty(view.get(), property, contextHost.get()).error,
                  "You cannot set a read-only property")
            << property;
    // The context was removed above, so a refused write that slipped through would turn this true.
    EXPECT_FALSE(truthOf(call(constraintHost, "hasContext")));
    EXPECT_EQ(vplx::host::setProperty(constraintHost.get(), "constrainedElement", contextHost.get()).error,
              "You cannot set a multi-valued property");
    EXPECT_EQ(result(call(constraintHost, "getConstrainedElements")).className(), "Q7R.SequenceOfElement");
}

// ---- DirectedRelationship ----

TEST_F(CommentConstraintRelationshipTest, TheRelationshipsEndsAreReadOnlySequencesOfElements) {
    for (const bool mutableSide : {true, false}) {
        const std::string cls = mutableSide ? "Q7R.DirectedRelationship" : "Q7R.ImmutableDirectedRelationship";
        const vplx::host::ClassDesc desc = describe(cls);
        // Neither class hands out a sequence that can be changed. They differ in the elements
        // inside: the mutable class gives mutable ones, the immutable class immutable ones.
        for (const char* getter : {"getSources", "getTargets"})
            EXPECT_EQ(methodsNamed(desc, getter).at(0).outputs.at(0),
                      mutableSide ? "Q7R.ImmutableSequenceOfElement" : "Q7R.ImmutableSequenceOfImmutableElement")
                << cls << "." << getter;
        // rfind with position 0 returns 0 exactly when the name starts with the prefix. For
        // "getSources" and "set" it returns npos, which passes; a name such as "setSources" would
        // return 0 and fail.
        for (const vplx::host::MethodDesc& method : desc.methods)
            for (const char* prefix : {"set", "has", "remove"})
                EXPECT_NE(method.name.rfind(prefix, 0), 0u) << cls << "." << method.name;
    }
    EXPECT_EQ(describe("Q7R.DirectedRelationship").superclasses.at(0).name, "Q7R.Relationship");
    const std::vector<std::string> names = metaPropertyNames("DirectedRelationship");
    // Source and Target, then RelatedElement, then Element's ten add up to 13.
    ASSERT_EQ(names.size(), 13u);
    EXPECT_EQ(names.front(), "Source");
    EXPECT_EQ(names.back(), "Uri");
}

TEST_F(CommentConstraintRelationshipTest, CastOfADirectedRelationshipKeepsAnImportAndNullsAComment) {
    Q7R::Object import = make("ElementImport");
    Value importHost = host(import);
    Value kept = result(callClass("Q7R.DirectedRelationship", "cast", {importHost.get()}));
    // A successful cast does not reduce the object to the class it was called on. The import keeps
    // its own host class, and the next check shows that the very same host object comes back.
    EXPECT_EQ(kept.className(), "Q7R.ElementImport");
    EXPECT_EQ(kept.object(), importHost.object());
    Value view = result(callClass("Q7R.ImmutableDirectedRelationship", "cast", {importHost.get()}, 1));
    // The argument is a mutable import, yet the answer is on the immutable side and still carries
    // the concrete class.
    EXPECT_EQ(view.className(), "Q7R.ImmutableElementImport");

    Value commentHost = host(make("Comment"));
    // A cast that does not fit is not an error: the call succeeds and gives an object for which
    // isvalid is false. Callers must test the result, not the call.
    Value none = result(callClass("Q7R.DirectedRelationship", "cast", {commentHost.get()}));
    EXPECT_FALSE(truthOf(callClass("Q7R.Object", "isvalid", {none.get()})));
    // The same comment passes Comment's own cast, so the null above comes from the class asked for
    // and not from the argument.
    Value kept2 = result(callClass("Q7R.Comment", "cast", {commentHost.get()}));
    EXPECT_EQ(kept2.object(), commentHost.object());
    Value notComment = result(callClass("Q7R.Comment", "cast", {importHost.get()}));
    EXPECT_FALSE(truthOf(callClass("Q7R.Object", "isvalid", {notComment.get()})));
}

} // namespace
} // namespace metaclass_test
