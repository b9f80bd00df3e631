// tests/platform/brix/module_object_test.cpp - module-lifetime objects: each
// is destroyed once, with its own deleter, newest first.
#include <brix/module_object.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Destructors and deleters take no argument for a log, so they write through this global. It must
// point at a live vector whenever a Table or the array is destroyed.
std::vector<std::string>* journal = nullptr;

struct Table {
    explicit Table(std::string name) : name(std::move(name)) {}
    ~Table() { journal->push_back("~" + name); }
    std::string name;
};

struct ArrayDeleter {
    void operator()(int* p) const {
        journal->push_back("array");
        delete[] p;
    }
};

TEST(ModuleObjectTest, DeleterDestroysNewestFirstWithEachDeleter) {
    std::vector<std::string> log;
    journal = &log;
    {
        BRIX::ModuleObjectDeleter deleter;
        Table* first = deleter.keep(new Table("first"));
        EXPECT_EQ(first->name, "first");
        // The array needs delete[], so its deleter is kept along with it and does not affect the
        // Table objects on either side.
        deleter.keep(new int[4], ArrayDeleter());
        deleter.add(new BRIX::ModuleObjectImpl<Table>(new Table("third")));
        // A null is ignored, so the size stays at 3.
        deleter.add(nullptr);
        EXPECT_EQ(deleter.size(), 3u);
        EXPECT_TRUE(log.empty()) << "nothing goes before the deleter does";
    }
    EXPECT_EQ(log, (std::vector<std::string>{"~third", "array", "~first"}));
    journal = nullptr;
}

TEST(ModuleObjectTest, DestroyAllEmptiesAndAllowsReuse) {
    std::vector<std::string> log;
    journal = &log;
    BRIX::ModuleObjectDeleter deleter;
    deleter.keep(new Table("a"));
    deleter.destroyAll();
    EXPECT_EQ(deleter.size(), 0u);
    EXPECT_EQ(log, (std::vector<std::string>{"~a"}));
    deleter.keep(new Table("b"));
    deleter.destroyAll();
    deleter.destroyAll();  // nothing left: nothing happens twice
    EXPECT_EQ(log, (std::vector<std::string>{"~a", "~b"}));
    // The deleter is still alive here and is destroyed after the journal is gone. It must be empty
    // by now, since a remaining Table would write through a null pointer.
    journal = nullptr;
}

} // namespace
