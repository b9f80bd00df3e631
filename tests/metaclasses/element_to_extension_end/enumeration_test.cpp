// tests/metaclasses/element_to_extension_end/enumeration_test.cpp - the
// Enumeration binding through the host: the owned literals (a changeable
// sequence behind a read-only property), the meta-property list and cast
// through the data type class.
#include "metaclass_session.h"

#include <string>
#include <vector>

namespace metaclass_test {
namespace {

using EnumerationTest = MetaclassModelTest;

TEST_F(EnumerationTest, EnumerationLiteralsAndCast) {
    Q7R::Object enumeration = make("Enumeration");
    Value enumerationHost = host(enumeration);
    Value literals = result(call(enumerationHost, "getOwnedLiterals"));
    EXPECT_EQ(literals.className(), "Q7R.SequenceOfEnumerationLiteral");
    EXPECT_EQ(result(call(host(enumeration, true), "getOwnedLiterals")).className(),
              "Q7R.ImmutableSequenceOfImmutableEnumerationLiteral");
    EXPECT_EQ(vplx::host::setProperty(enumerationHost.get(), "ownedLiteral", literals.get()).error,
              "You cannot set a multi-valued property");

    const std::vector<std::string> names = metaPropertyNames("Enumeration");
    ASSERT_EQ(names.size(), 28u);
    EXPECT_EQ(names[26], "Uri");
    EXPECT_EQ(names[27], "Package");

    Value cast = result(callClass("Q7R.DataType", "cast", {enumerationHost.get()}));
    EXPECT_EQ(cast.className(), "Q7R.Enumeration");
    EXPECT_EQ(cast.object(), enumerationHost.object());
    Value comment = host(make("Comment"));
    Value wrong = result(callClass("Q7R.DataType", "cast", {comment.get()}));
    EXPECT_EQ(numberOf(callClass("Q7R.Object", "isvalid", {wrong.get()})), 0.0);
}

} // namespace
} // namespace metaclass_test
