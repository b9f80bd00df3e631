// tests/core/registration_test.cpp - the registration rows against what is
// linked: exactly the rows listed in rows_not_built.def register nothing.
#include <q7r_bx/core/registration.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Checks in both directions that the not-built list and the linked registration functions agree.
// One test walks the rows of both tables and expects a null function exactly where rowNotBuiltYet
// answers true. The other walks the list itself, so an entry that matches no row, or that appears
// twice, is reported too.
const char* const kNotBuilt[] = {
#define Q7RBX_NOT_BUILT(Function) #Function,
#include <q7r_bx/core/rows_not_built.def>
};

std::set<std::string> allRowNames() {
    std::set<std::string> names;
    // Both tables feed one set, so a name found in each counts once and a later count() gives 0 or
    // 1.
    for (const Q7R::bx::RegistrationTable& table : {Q7R::bx::classRegistrations(), Q7R::bx::serviceSteps()})
        for (std::size_t i = 0; i < table.count; ++i) names.insert(table.rows[i].name);
    return names;
}

TEST(RegistrationRows, ARowIsLinkedExactlyWhenItIsNotListedAsNotBuilt) {
    for (const Q7R::bx::RegistrationTable& table : {Q7R::bx::classRegistrations(), Q7R::bx::serviceSteps()}) {
        for (std::size_t i = 0; i < table.count; ++i) {
            const Q7R::bx::RegistrationRow& row = table.rows[i];
            if (Q7R::bx::rowNotBuiltYet(row.name))
                EXPECT_EQ(row.function, nullptr) << row.name << " is linked: take it off rows_not_built.def";
            else
                EXPECT_NE(row.function, nullptr) << row.name << " is built but not linked into the module";
        }
    }
}

TEST(RegistrationRows, TheNotBuiltListNamesOnlyRowsAndEachOnce) {
    const std::set<std::string> rows = allRowNames();
    std::set<std::string> seen;
    for (const char* name : kNotBuilt) {
        EXPECT_EQ(rows.count(name), 1u) << name << " is no registration row";
        EXPECT_TRUE(seen.insert(name).second) << name << " is listed twice";
        EXPECT_TRUE(Q7R::bx::rowNotBuiltYet(name)) << name;
    }
    // A predicate that answered true for everything would pass the loop above; these two calls
    // rule that out.
    EXPECT_FALSE(Q7R::bx::rowNotBuiltYet("registerOperationClasses"));
    EXPECT_FALSE(Q7R::bx::rowNotBuiltYet(nullptr));
}

} // namespace
