// tests/metaclasses/element_to_extension_end/subsystem_rows_test.cpp - the
// fifteen registration rows of the Element-to-ExtensionEnd,
// Association-to-ClassObject and Classifier-to-DirectedRelationship
// bindings: the package initialisation runs them in one fixed order, and
// each hands over its eleven class infos in the frame's order, so the
// package receives 165 class infos in that order.
#include "metaclass_session.h"

#include <q7r_bx/core/registration.h>

#include <string>
#include <utility>
#include <vector>

namespace metaclass_test {
namespace {

using SubsystemRowsTest = MetaclassTest;

TEST_F(SubsystemRowsTest, TheFifteenRowsRunInTheirOrderAndHandOver165ClassInfos) {
    const char* const order[] = {"Enumeration", "EnumerationLiteral", "Element", "ClassObject", "ExtensionEnd",
                                 "Class", "Classifier", "DirectedRelationship", "Association", "DataType",
                                 "Constraint", "BehavioralFeature", "ElementImport", "Expression", "Comment"};
    std::vector<std::string> expected;
    for (const char* x : order)
        for (const auto& info : frameClassInfos(x)) expected.push_back(info.first);

    // Every row of the package table, in table order, recorded; the rows of
    // these fifteen metaclasses kept in the order the package ran them.
    const Q7R::bx::RegistrationTable table = Q7R::bx::classRegistrations();
    std::vector<std::string> handedOver;
    std::vector<std::string> rowsRun;
    for (std::size_t i = 0; i < table.count; ++i) {
        const std::string function = table.rows[i].name;
        for (const char* x : order) {
            if (function != std::string("register") + x + "Classes") continue;
            ASSERT_NE(table.rows[i].function, nullptr) << function << " is not built";
            rowsRun.push_back(x);
            RecordingPackage package;
            table.rows[i].function(&package);
            for (const auto& info : package.namesAndDescriptions()) handedOver.push_back(info.first);
        }
    }
    EXPECT_EQ(rowsRun, std::vector<std::string>(std::begin(order), std::end(order)));
    ASSERT_EQ(handedOver.size(), 165u);
    EXPECT_EQ(handedOver, expected);
}

TEST_F(SubsystemRowsTest, TheNewRowsHandOverTheFrameDescriptions) {
    const struct {
        int number;
        const char* function;
        const char* metaclass;
    } rows[] = {{10, "registerEnumerationLiteralClasses", "EnumerationLiteral"},
                {17, "registerExtensionEndClasses", "ExtensionEnd"},
                {33, "registerDirectedRelationshipClasses", "DirectedRelationship"},
                {45, "registerConstraintClasses", "Constraint"},
                {50, "registerElementImportClasses", "ElementImport"},
                {52, "registerExpressionClasses", "Expression"},
                {53, "registerCommentClasses", "Comment"}};
    for (const auto& row : rows)
        EXPECT_EQ(classInfosOfRow(row.number, row.function), frameClassInfos(row.metaclass)) << row.function;
}

} // namespace
} // namespace metaclass_test
