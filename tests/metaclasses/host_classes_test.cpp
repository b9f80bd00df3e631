// tests/metaclasses/host_classes_test.cpp - core/host_classes.txt, the one
// table where each assembled host class name can be found, against the
// host's class listing (names and order) and against the registration row
// that hands each class over.
#include "metaclass_session.h"

#include <q7r_bx/core/registration.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace metaclass_test {
namespace {

struct Entry {
    std::string name;
    std::string row;
};

std::vector<Entry> tableEntries() {
    std::ifstream in(Q7R_BX_HOST_CLASSES);
    EXPECT_TRUE(in.good()) << Q7R_BX_HOST_CLASSES;
    std::vector<Entry> entries;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        Entry e;
        words >> e.name >> e.row;
        entries.push_back(e);
    }
    return entries;
}

class HostClassesTest : public MetaclassTest {};

TEST_F(HostClassesTest, TheTableListsEveryHostClassInRegistrationOrder) {
    std::vector<std::string> listed;
    for (const Entry& e : tableEntries()) listed.push_back(e.name);
    EXPECT_EQ(listed, vplx::host::classNames("Q7R"));
}

TEST_F(HostClassesTest, EachClassComesFromTheRowTheTableNames) {
    std::map<std::string, std::vector<std::string>> byRow;
    for (const Entry& e : tableEntries()) byRow[e.row].push_back(e.name);
    const Q7R::bx::RegistrationTable table = Q7R::bx::classRegistrations();
    for (std::size_t i = 0; i < table.count; ++i) {
        const Q7R::bx::RegistrationRow& row = table.rows[i];
        if (row.function == nullptr) {
            EXPECT_EQ(byRow.count(row.name), 0u) << row.name << " is not built";
            continue;
        }
        RecordingPackage package;
        row.function(&package);
        std::vector<std::string> made;
        for (const auto& info : package.namesAndDescriptions()) made.push_back("Q7R." + info.first);
        EXPECT_EQ(made, byRow[row.name]) << row.name;
    }
}

} // namespace
} // namespace metaclass_test
