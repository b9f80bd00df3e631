// tests/platform/q7r/slot_table_test.cpp - an object's states as the model
// keeps them: the slot table of one state (every change read back as a list
// per slot would read it, values counted while held) and the states of one
// object across deviants.
#include "live_counts_fixture.h"

#include <q7r/model_core.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using Q7R::internal::ObjectBase;
using Q7R::internal::ObjectState;
using Q7R::internal::SlotRef;
using Q7R::internal::SlotTable;
using Q7R::internal::Value;
using Lists = std::vector<std::vector<Value>>;

class SlotTableTest : public LiveCountsTest {};

void expectSame(const SlotTable& table, const Lists& expected, const std::string& where) {
    ASSERT_EQ(expected.size(), table.size()) << where;
    for (std::size_t s = 0; s < expected.size(); ++s) {
        const std::vector<Value> got = table[s];
        EXPECT_EQ(expected[s], got) << where << ", slot " << s;
    }
}

/// A random list of 0 to 3 values: numbers, short texts and texts too long
/// to be kept inside a string (so a moved or copied value that is read
/// after it went shows under the address checker).
std::vector<Value> randomList(std::mt19937& rng) {
    std::vector<Value> list;
    const int n = static_cast<int>(rng() % 4);
    for (int i = 0; i < n; ++i) {
        switch (rng() % 3) {
        case 0: list.emplace_back(static_cast<std::int64_t>(rng() % 5)); break;
        case 1: list.emplace_back(std::string(1, static_cast<char>('a' + rng() % 3))); break;
        default: list.emplace_back(std::string(40, static_cast<char>('A' + rng() % 3))); break;
        }
    }
    return list;
}

TEST_F(SlotTableTest, EveryChangeReadsBackAsOneListPerSlotWould) {
    std::mt19937 rng(23);
    for (std::size_t count : {1u, 2u, 5u, 17u}) {
        SlotTable table(count);
        Lists expected(count);
        expectSame(table, expected, "fresh");
        for (int step = 0; step < 300; ++step) {
            const std::string where = std::to_string(count) + " slots, step " + std::to_string(step);
            switch (rng() % 5) {
            case 0: {  // one slot
                const std::size_t s = rng() % count;
                std::vector<Value> list = randomList(rng);
                expected[s] = list;
                table.set(s, std::move(list));
                break;
            }
            case 1: {  // several slots at once, ascending
                std::vector<std::size_t> slots;
                Lists lists;
                for (std::size_t s = 0; s < count; ++s)
                    if (rng() % 2 == 0) {
                        slots.push_back(s);
                        lists.push_back(randomList(rng));
                        expected[s] = lists.back();
                    }
                table.setMany(slots.size(), slots.data(), lists.data());
                break;
            }
            case 2: {  // the same sizes again: values replaced where they lie
                std::vector<std::size_t> slots;
                Lists lists;
                for (std::size_t s = 0; s < count; ++s) {
                    slots.push_back(s);
                    lists.emplace_back();
                    for (std::size_t k = 0; k < expected[s].size(); ++k)
                        lists.back().emplace_back(static_cast<std::int64_t>(rng() % 5));
                    expected[s] = lists.back();
                }
                table.setMany(slots.size(), slots.data(), lists.data());
                break;
            }
            case 3: {  // drop the values equal to one number
                const std::size_t s = rng() % count;
                const Value drop(static_cast<std::int64_t>(rng() % 5));
                auto& e = expected[s];
                const bool had = std::find(e.begin(), e.end(), drop) != e.end();
                e.erase(std::remove(e.begin(), e.end(), drop), e.end());
                EXPECT_EQ(had, table.removeIf(s, [&](const Value& v) { return v == drop; })) << where;
                break;
            }
            default: {  // a copy is independent of its original; a move empties the source
                SlotTable copy = table;
                const std::size_t s = rng() % count;
                copy.set(s, {Value(std::string(50, 'z'))});
                expectSame(table, expected, where + " (original beside a changed copy)");
                Lists changed = expected;
                changed[s] = {Value(std::string(50, 'z'))};
                expectSame(copy, changed, where + " (copy)");
                SlotTable moved = std::move(copy);
                expectSame(moved, changed, where + " (moved)");
                for (std::size_t k = 0; k < count; ++k) EXPECT_TRUE(copy[k].empty()) << where;
                if (rng() % 2 == 0) {
                    table = moved;
                    expected = changed;
                }
                break;
            }
            }
            expectSame(table, expected, where);
        }
        table.setMany(0, nullptr, nullptr);
        expectSame(table, expected, "nothing changed");
        for (std::size_t s = 0; s < count; ++s) table.set(s, {});
        EXPECT_EQ(nullptr, table.block()) << "a table of empty slots holds no block";
    }
}

long liveObjects() { return zr::liveCountsSnapshot()["q7r.objects"]; }

TEST_F(SlotTableTest, SlotValuesHoldTheirObjectsUntilEveryCopyLetsGo) {
    const long before = liveObjects();
    SlotTable table(3);
    {
        Q7R::Model model = Q7R::createModel();
        Q7R::Operation op = model.create<Q7R::Operation>();
        table.set(1, {Value(std::int64_t{7}), Value(SlotRef(&op.base()))});
    }
    // The model is gone; the object lives on in the table's value.
    EXPECT_EQ(before + 1, liveObjects());
    SlotTable copy = table;
    table.set(1, {});
    EXPECT_EQ(before + 1, liveObjects()) << "the copy still holds it";
    SlotTable moved = std::move(copy);
    EXPECT_EQ(before + 1, liveObjects());
    {
        const std::vector<Value> values = moved[1];
        ASSERT_EQ(2u, values.size());
        EXPECT_EQ(Value(std::int64_t{7}), values[0]);
        EXPECT_TRUE(moved.removeIf(1, [](const Value& v) { return std::holds_alternative<SlotRef>(v); }));
        EXPECT_EQ(1u, moved[1].size());
        EXPECT_EQ(before + 1, liveObjects()) << "the list read out above holds it";
    }
    EXPECT_EQ(before, liveObjects());
}

TEST_F(SlotTableTest, AnObjectKeepsOneStateOfItsOwnPerDeviant) {
    Q7R::Model model = Q7R::createModel();
    const Q7R::Deviant root = model.getDeviant();
    const Q7R::Deviant d1 = model.createDeviantWithName("one").getDeviant();
    const Q7R::Deviant d2 = model.createDeviantWithName("two").getDeviant();
    Q7R::Operation op = model.create<Q7R::Operation>();
    ObjectBase& o = op.base();
    const int slot = o.slotForName("Name");
    auto stateWithName = [&](const char* name) {
        ObjectState s = o.makeEmptyState();
        s.slots.set(static_cast<std::size_t>(slot), {Value(std::string(name))});
        return s;
    };
    auto nameIn = [&](Q7R::Deviant d) -> std::string {
        const ObjectState* s = o.ownState(d.getId());
        if (s == nullptr) return "(none)";
        const std::vector<Value> v = s->slots[static_cast<std::size_t>(slot)];
        return v.empty() ? "(empty)" : std::get<std::string>(v.front());
    };
    EXPECT_EQ("(empty)", nameIn(root));
    EXPECT_EQ("(none)", nameIn(d1));
    // Added out of order, found by deviant; a state's address stays put while others come and go.
    o.putOwnState(d2.getId(), stateWithName("in two"));
    ObjectState* two = o.ownState(d2.getId());
    o.putOwnState(d1.getId(), stateWithName("in one"));
    EXPECT_EQ(two, o.ownState(d2.getId()));
    EXPECT_EQ("in one", nameIn(d1));
    EXPECT_EQ("in two", nameIn(d2));
    // The root's state goes and comes back; the others stay.
    o.eraseOwnState(root.getId());
    EXPECT_EQ("(none)", nameIn(root));
    EXPECT_FALSE(o.hasOwnState(root.getId()));
    EXPECT_EQ("in one", nameIn(d1));
    o.putOwnState(root.getId(), stateWithName("at root"));
    EXPECT_EQ("at root", nameIn(root));
    // Replacing a state keeps its place.
    o.putOwnState(d2.getId(), stateWithName("two again"));
    EXPECT_EQ(two, o.ownState(d2.getId()));
    EXPECT_EQ("two again", nameIn(d2));
    o.eraseOwnState(d1.getId());
    o.eraseOwnState(d1.getId());  // twice: nothing more happens
    EXPECT_EQ("(none)", nameIn(d1));
    EXPECT_EQ("two again", nameIn(d2));
    EXPECT_EQ("at root", nameIn(root));
    // What the library reads through the deviants follows: d1 shows the root again.
    EXPECT_EQ("at root", std::string(Q7R::Operation(op.getImpl(), d1).getName()));
    EXPECT_EQ("two again", std::string(Q7R::Operation(op.getImpl(), d2).getName()));
    o.eraseOwnState(d2.getId());
    EXPECT_EQ("at root", std::string(Q7R::Operation(op.getImpl(), d2).getName()));
}

} // namespace
