// tests/platform/zr/pointer_map_test.cpp - the open-addressing pointer map
// against std::unordered_map under a long random mix of inserts and erases
// (removal shifts entries back; a wrong shift loses or hides keys), and the
// set form.
#include <gtest/gtest.h>

#include <zr/pointer_map.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

const void* keyOf(std::uint32_t n) { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(n) * 16 + 16); }

TEST(PointerMap, AgreesWithAReferenceMapUnderRandomInsertsAndErases) {
    zr::PointerMap<int> map;
    std::unordered_map<const void*, int> reference;
    std::mt19937 random(7);
    // Few distinct keys (collisions and long probe runs), many operations.
    for (int step = 0; step < 200000; ++step) {
        const void* key = keyOf(random() % 3000);
        if (random() % 3 == 0) {
            EXPECT_EQ(map.erase(key), reference.erase(key) == 1);
        } else {
            map[key] = step;
            reference[key] = step;
        }
        ASSERT_EQ(map.size(), reference.size());
    }
    for (std::uint32_t n = 0; n < 3000; ++n) {
        const void* key = keyOf(n);
        auto it = reference.find(key);
        const int* found = map.find(key);
        ASSERT_EQ(found != nullptr, it != reference.end()) << n;
        if (found) {
            EXPECT_EQ(*found, it->second) << n;
        }
    }
    std::size_t visited = 0;
    map.forEach([&](const void* key, int value) {
        ++visited;
        EXPECT_EQ(reference.at(key), value);
    });
    EXPECT_EQ(visited, reference.size());
}

TEST(PointerMap, NullKeyIsNeverFoundAndEmptyMapAnswersNothing) {
    zr::PointerMap<int> map;
    EXPECT_EQ(map.find(keyOf(1)), nullptr);
    EXPECT_FALSE(map.erase(keyOf(1)));
    map[keyOf(1)] = 5;
    EXPECT_EQ(map.find(nullptr), nullptr);
    EXPECT_FALSE(map.erase(nullptr));
    map.clear();
    EXPECT_EQ(map.size(), 0u);
    EXPECT_EQ(map.find(keyOf(1)), nullptr);
}

TEST(PointerSet, InsertsOnceAndForgetsErasedKeys) {
    zr::PointerMap<void> set;
    std::vector<const void*> keys;
    for (std::uint32_t n = 0; n < 1000; ++n) keys.push_back(keyOf(n * 7));
    for (const void* k : keys) EXPECT_TRUE(set.insert(k));
    for (const void* k : keys) EXPECT_FALSE(set.insert(k));
    EXPECT_EQ(set.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); i += 2) EXPECT_TRUE(set.erase(keys[i]));
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(set.contains(keys[i]), i % 2 == 1) << i;
    EXPECT_EQ(set.size(), keys.size() / 2);
}

} // namespace
