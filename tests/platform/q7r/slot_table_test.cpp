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

/// A table beside the lists it should read as, changed step by step. Its
/// values are all different (numbers, every fifth a text too long to be kept
/// inside a string), so a slot read from the wrong place shows.
struct Checked {
    explicit Checked(std::size_t count) : table(count), lists(count) {}

    std::vector<Value> fresh(std::size_t n) {
        std::vector<Value> values;
        for (std::size_t k = 0; k < n; ++k, ++made) {
            if (made % 5 == 0) values.emplace_back(std::string(40, 'v') + std::to_string(made));
            else values.emplace_back(static_cast<std::int64_t>(made));
        }
        return values;
    }
    std::size_t total() const {
        std::size_t n = 0;
        for (const auto& list : lists) n += list.size();
        return n;
    }

    SlotTable table;
    Lists lists;
    std::size_t made = 0;
};

/// Every slot of `table` against `lists`; false at the first that differs.
bool sameSlots(const SlotTable& table, const Lists& lists, const std::string& where) {
    if (table.size() != lists.size()) {
        ADD_FAILURE() << where << ": " << table.size() << " slots";
        return false;
    }
    for (std::size_t s = 0; s < lists.size(); ++s) {
        const auto got = table[s];
        if (got.size() != lists[s].size() || !std::equal(got.begin(), got.end(), lists[s].begin())) {
            ADD_FAILURE() << where << ": slot " << s << " holds " << got.size() << " values, expected "
                          << lists[s].size() << (got.size() == lists[s].size() ? " (others)" : "");
            return false;
        }
    }
    return true;
}

/// One change of a table: `n` values inserted into or erased from slot
/// `slot` (from its value `at`, kEnd its end) `times` over; slots set at once
/// to lists of the given sizes; the table made anew from lists of the given
/// sizes in one fill (in an object arena, or not); or the table replaced by
/// a copy or a move of itself.
struct Step {
    enum Kind { Insert, Erase, SetMany, Fill, FillInArena, Copy, Move } kind;
    std::size_t slot = 0;
    std::size_t at = 0;
    std::size_t n = 0;
    std::size_t times = 1;
    std::vector<std::pair<std::size_t, std::size_t>> sizes = {};  ///< slot, size (ascending slots)
};
constexpr std::size_t kEnd = ~std::size_t{0};
constexpr std::size_t kMiddle = kEnd - 1;

std::size_t placeIn(std::size_t at, std::size_t size) { return at == kEnd ? size : at == kMiddle ? size / 2 : std::min(at, size); }

/// Makes `step` once in `c` (and its lists); false when the table read wrong.
bool apply(Checked& c, const Step& step, Q7R::internal::ObjectArena* arena, const std::string& where) {
    switch (step.kind) {
    case Step::Insert: {
        auto& list = c.lists[step.slot];
        const std::size_t at = placeIn(step.at, list.size());
        std::vector<Value> values = c.fresh(step.n);
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), values.begin(), values.end());
        c.table.insertAt(step.slot, at, values.data(), values.size());
        break;
    }
    case Step::Erase: {
        auto& list = c.lists[step.slot];
        const std::size_t at = placeIn(step.at, list.size() - step.n);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(at), list.begin() + static_cast<std::ptrdiff_t>(at + step.n));
        c.table.eraseAt(step.slot, at, step.n);
        break;
    }
    case Step::SetMany: {
        std::vector<std::size_t> slots;
        Lists lists;
        for (const auto& [slot, size] : step.sizes) {
            slots.push_back(slot);
            lists.push_back(c.fresh(size));
            c.lists[slot] = lists.back();
        }
        c.table.setMany(slots.size(), slots.data(), lists.data());
        break;
    }
    case Step::Fill:
    case Step::FillInArena: {
        c.table = SlotTable(c.lists.size());
        std::vector<std::size_t> slotOf;
        std::vector<Value> values;
        for (auto& list : c.lists) list.clear();
        for (const auto& [slot, size] : step.sizes) {
            c.lists[slot] = c.fresh(size);
            slotOf.insert(slotOf.end(), size, slot);
            values.insert(values.end(), c.lists[slot].begin(), c.lists[slot].end());
        }
        c.table.fillEmpty(
            values.size(), [&](std::size_t k) { return slotOf[k]; }, [&](std::size_t k) { return std::move(values[k]); },
            step.kind == Step::FillInArena ? arena : nullptr);
        break;
    }
    case Step::Copy: {
        SlotTable copy(c.table);
        if (!sameSlots(copy, c.lists, where + " (the copy)")) return false;
        // A copy is apart from its original.
        const std::size_t s = c.lists.size() - 1;
        copy.set(s, c.fresh(1));
        if (!sameSlots(c.table, c.lists, where + " (the original beside a changed copy)")) return false;
        copy.set(s, c.lists[s]);
        c.table = copy;
        break;
    }
    case Step::Move: {
        SlotTable moved(std::move(c.table));
        if (!sameSlots(c.table, Lists(c.lists.size()), where + " (moved from)")) return false;
        c.table = std::move(moved);
        break;
    }
    }
    return sameSlots(c.table, c.lists, where);
}

// A slot's end takes less room while the table holds few values, and more
// once it holds many: each case crosses where one width gives way to the
// other (255 and 256 values, 65535 and 65536), both ways, by every change.
TEST_F(SlotTableTest, EveryWidthOfTheSlotEndsReadsBackAsOneListPerSlotWould) {
    using S = Step;
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"one value at a time past 256 and back",
         {{S::Fill, 0, 0, 0, 1, {{0, 1}, {5, 2}, {30, 1}}},
          {S::Insert, 5, kMiddle, 1, 254},
          {S::Copy},
          {S::Insert, 0, 0, 1, 4},
          {S::Erase, 5, 0, 1, 250},
          {S::Copy},
          {S::Erase, 0, kEnd, 1, 4},
          {S::Erase, 5, kMiddle, 1, 4}}},
        {"thousands at a time past 65536 and back",
         {{S::Insert, 3, kEnd, 1000, 66},
          {S::Insert, 30, 0, 1000, 1},
          {S::Insert, 0, 0, 535, 1},
          {S::Insert, 3, kMiddle, 1, 1},
          {S::Move},
          {S::Copy},
          {S::Erase, 3, kMiddle, 1000, 66},
          {S::Erase, 30, kMiddle, 500, 2},
          {S::Erase, 0, 0, 535, 1},
          {S::Copy},
          {S::Erase, 3, 0, 1, 1}}},
        {"slots set at once to 255, 256 and 65536 values in all",
         {{S::SetMany, 0, 0, 0, 1, {{2, 200}, {7, 55}}},
          {S::SetMany, 0, 0, 0, 1, {{7, 56}}},
          {S::Copy},
          {S::SetMany, 0, 0, 0, 1, {{2, 199}, {7, 56}}},
          {S::SetMany, 0, 0, 0, 1, {{0, 65000}, {30, 281}}},
          {S::SetMany, 0, 0, 0, 1, {{0, 65000}, {30, 280}}},
          {S::SetMany, 0, 0, 0, 1, {{0, 1}, {2, 2}, {7, 3}, {30, 4}}},
          {S::Insert, 7, 1, 250, 1},
          {S::SetMany, 0, 0, 0, 1, {{7, 3}}},
          {S::SetMany, 0, 0, 0, 1, {{0, 0}, {2, 0}, {7, 0}, {30, 0}}}}},
        {"a table that shrinks in a large block, copied",
         {{S::Insert, 10, kEnd, 1, 300},
          {S::Erase, 10, 0, 1, 100},
          {S::Copy},
          {S::Insert, 10, kMiddle, 1, 56},
          {S::Move},
          {S::Erase, 10, kEnd, 1, 1},
          {S::Copy}}},
        {"filled with 255, 256, 65535 and 65536 values, then changed",
         {{S::Fill, 0, 0, 0, 1, {{0, 100}, {10, 155}}},
          {S::Insert, 10, kEnd, 1, 1},
          {S::Fill, 0, 0, 0, 1, {{10, 256}}},
          {S::Erase, 10, kMiddle, 1, 1},
          {S::Copy},
          {S::Fill, 0, 0, 0, 1, {{0, 65535}}},
          {S::Insert, 30, 0, 1, 1},
          {S::Fill, 0, 0, 0, 1, {{1, 60000}, {29, 5536}}},
          {S::Erase, 1, 0, 1, 1},
          {S::Copy}}},
        {"filled in an object arena at the limit and one beyond",
         {{S::FillInArena, 0, 0, 0, 1, {{3, 255}}},
          {S::Copy},
          {S::FillInArena, 0, 0, 0, 1, {{3, 254}, {30, 2}}},
          {S::Move},
          {S::Erase, 30, 0, 1, 1},
          {S::FillInArena, 0, 0, 0, 1, {{3, 255}}},
          {S::Insert, 3, 0, 1, 1},
          {S::FillInArena, 0, 0, 0, 1, {{0, 1}, {30, 65535}}},
          {S::SetMany, 0, 0, 0, 1, {{0, 0}}},
          {S::SetMany, 0, 0, 0, 1, {{30, 255}}}}},
    };
    for (const Case& c : cases) {
        auto* arena = new Q7R::internal::ObjectArena;
        {
            Checked checked(31);
            bool ok = true;
            for (std::size_t k = 0; k < c.steps.size() && ok; ++k)
                for (std::size_t t = 0; t < c.steps[k].times && ok; ++t)
                    ok = apply(checked, c.steps[k], arena,
                               std::string(c.name) + ", step " + std::to_string(k) + " (" + std::to_string(t + 1) +
                                   " of " + std::to_string(c.steps[k].times) + "), " +
                                   std::to_string(checked.total()) + " values before");
            // A long slot answers whether it holds a value from the hashes of its values.
            for (std::size_t s = 0; s < checked.lists.size() && ok; ++s) {
                const auto& list = checked.lists[s];
                for (std::size_t i : {std::size_t{0}, list.size() / 2, list.size() - 1}) {
                    if (i >= list.size()) continue;
                    EXPECT_TRUE(checked.table.contains(s, list[i])) << c.name << ", slot " << s;
                }
                EXPECT_FALSE(checked.table.contains(s, Value(std::int64_t{-1}))) << c.name << ", slot " << s;
            }
        }
        arena->release();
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
