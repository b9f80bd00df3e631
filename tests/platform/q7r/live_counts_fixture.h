// tests/platform/q7r/live_counts_fixture.h - a fixture that requires every
// live counter to be back at its value from before the test, failing paths
// included.
#pragma once

#include <q7r/q7r.h>
#include <zr/live_counts.h>

#include <gtest/gtest.h>

class LiveCountsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Q7R::initialize();
        before_ = zr::liveCountsSnapshot();
    }
    void TearDown() override { EXPECT_EQ("", zr::liveCountsDiff(before_, zr::liveCountsSnapshot())); }

private:
    std::map<std::string, long> before_;
};

/// Expects `body` to raise a Q7R::Exception whose message is exactly `message`.
#define EXPECT_Q7R_ERROR(body, message)                                   \
    do {                                                                  \
        try {                                                             \
            body;                                                         \
            ADD_FAILURE() << "no error raised, expected: " << (message);  \
        } catch (const Q7R::Exception& e) {                               \
            EXPECT_EQ(std::string(message), e.what());                    \
        }                                                                 \
    } while (0)

/// A new named element of type T in `model`.
template <class T>
T makeNamed(const Q7R::Model& model, const char* name) {
    T element = model.create<T>();
    element.setName(name);
    return element;
}
