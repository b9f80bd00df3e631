// platform/q7r/include/q7r/comparator.h - deep structural comparison of two
// objects.
//
// Two objects are equal when they are of the same class and every stored
// property holds equal values in the same order: values compare by value,
// references by the structure they lead to, followed recursively (a model
// also by the objects nothing contains). Identity, UUIDs, deviants and the
// model's Uri play no part. References are paired as they are met: an object
// reached twice on one side must meet the same partner both times.
#pragma once

#include <q7r/refs.h>

namespace Q7R {

class Comparator {
public:
    Comparator(const ImmutableObject& first, const ImmutableObject& second);
    ~Comparator();
    Comparator(const Comparator&) = delete;
    Comparator& operator=(const Comparator&) = delete;

    /// Compares anew; after a difference the failed pair is the first pair
    /// of objects (breadth first from the two given) found to differ.
    bool compare();
    ImmutableObject getFirst() const { return first_; }
    ImmutableObject getSecond() const { return second_; }
    /// Null before compare and after a comparison that found no difference.
    ImmutableClassObject getFailedFirst() const { return failedFirst_; }
    ImmutableClassObject getFailedSecond() const { return failedSecond_; }

private:
    ImmutableObject first_;
    ImmutableObject second_;
    ImmutableClassObject failedFirst_;
    ImmutableClassObject failedSecond_;
};

/// Comparator(first, second).compare().
bool compare(const ImmutableObject& first, const ImmutableObject& second);

} // namespace Q7R
