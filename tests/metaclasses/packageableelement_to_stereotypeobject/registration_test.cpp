// tests/metaclasses/packageableelement_to_stereotypeobject/registration_test.cpp
// - the rows of these bindings in the package initialisation: each of the
// six hands over its eleven class infos in the frame's order, the rows of
// the metaclass subsystems run in the core table's order, and the two
// metaclass-frame subsystems together hand over 145 class infos.
#include "support.h"

#include "../../../metaclasses/packageableelement_to_stereotypeobject/bindings.h"

#include <q7r_bx/core/registration.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace metaclass_test {
namespace {

using RegistrationTest = MetaclassTest;

/// The eleven class infos of metaclass X in the frame's order, with their
/// descriptions.
std::vector<std::pair<std::string, std::string>> frameInfos(const std::string& x) {
    const std::string changeable = "A sequence of " + x + " whose values can be changed";
    const std::string fixed = "A sequence of " + x + " whose values cannot be changed";
    const std::string modifiable = "An iterator for traversing a modifiable list of " + x + " objects";
    const std::string readOnly = "An iterator for traversing a non-modifiable list of Immutable" + x + " objects";
    return {{"Immutable" + x, ""},
            {x, ""},
            {x + "MetaProperty", "This class has static methods to access meta properties"},
            {"SequenceOf" + x, changeable},
            {"SequenceOfImmutable" + x, changeable},
            {"ImmutableSequenceOf" + x, fixed},
            {"ImmutableSequenceOfImmutable" + x, "A sequence of Immutable" + x + " whose values cannot be changed"},
            {x + "Iterator", modifiable},
            {"Immutable" + x + "Iterator", readOnly},
            {x + "ImmutableIterator", modifiable},
            {"Immutable" + x + "ImmutableIterator", readOnly}};
}

TEST_F(RegistrationTest, EachRowHandsOverItsElevenClassInfosInTheFrameOrder) {
    const std::pair<int, const char*> rows[] = {{48, "Parameter"},   {8, "PrimitiveType"}, {16, "Stereotype"},
                                                {18, "Profile"},     {15, "StereotypeObject"}, {39, "Relationship"}};
    for (const auto& [number, x] : rows) {
        const std::string function = std::string("register") + x + "Classes";
        EXPECT_EQ(classInfosOfRow(number, function.c_str()), frameInfos(x)) << x;
    }
    // Nothing for no package, and no crash.
    for (void (*create)(vplx::PLXPackage*) :
         {&Q7R::bx::createParameterClassInfos, &Q7R::bx::createPrimitiveTypeClassInfos,
          &Q7R::bx::createStereotypeClassInfos, &Q7R::bx::createProfileClassInfos,
          &Q7R::bx::createStereotypeObjectClassInfos, &Q7R::bx::createRelationshipClassInfos})
        create(nullptr);
}

TEST_F(RegistrationTest, TheMetaclassRowsRunInTheCoreTablesOrder) {
    ensureSession();
    const std::vector<std::string> registered = vplx::host::classNames("Q7R");
    const Q7R::bx::RegistrationTable table = Q7R::bx::classRegistrations();
    std::size_t last = 0;
    std::size_t infos1011 = 0;
    for (std::size_t i = 0; i < table.count; ++i) {
        const Q7R::bx::RegistrationRow& row = table.rows[i];
        if (row.subsystem < 7 || row.subsystem > 11) continue;
        if (row.subsystem >= 10) {
            ASSERT_NE(row.function, nullptr) << row.name;
        }
        if (row.function == nullptr) continue;  // a subsystem 7 row not built here
        const auto infos = classInfosOfRow(row.number, row.name);
        ASSERT_FALSE(infos.empty()) << row.name;
        if (row.subsystem >= 10) infos1011 += infos.size();
        // The row's classes stand together, after those of the rows before.
        const auto first = std::find(registered.begin(), registered.end(), "Q7R." + infos.front().first);
        ASSERT_NE(first, registered.end()) << row.name;
        const std::size_t at = static_cast<std::size_t>(first - registered.begin());
        EXPECT_GE(at, last) << row.name;
        for (std::size_t k = 0; k < infos.size(); ++k)
            EXPECT_EQ(registered.at(at + k), "Q7R." + infos[k].first) << row.name;
        last = at + infos.size();
    }
    EXPECT_EQ(infos1011, 13u * 11u + 2u);
}

} // namespace
} // namespace metaclass_test
