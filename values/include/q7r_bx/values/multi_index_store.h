// values/include/q7r_bx/values/multi_index_store.h - element storage of the
// multi-index value sequences: the values in sequence order (random access)
// and ordered by value, unique on request.
//
// Knows nothing of the generic interfaces or of iterators; the sequence
// adapter (value_sequence_impl.h) puts those on top. Positions are container
// entries: they survive changes elsewhere in the sequence (kStablePositions)
// and die with their element, which the adapter enforces.
#pragma once

#include <boost/multi_index/identity.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/random_access_index.hpp>
#include <boost/multi_index_container.hpp>

#include <cstdint>
#include <iterator>
#include <type_traits>

namespace Q7R::ValueSequenceInternal {

template <class T, class Traits>
struct TraitsLess {
    bool operator()(const T& a, const T& b) const { return Traits::less(a, b); }
};

/// U = true: no two equivalent values. KeyExtractor is the element itself.
template <class T, class Traits, bool U, class KeyExtractor = boost::multi_index::identity<T>>
class MultiIndexStore {
    using Less = TraitsLess<T, Traits>;
    // One ordered index serves both the uniqueness test and membership.
    using ByValue = std::conditional_t<U, boost::multi_index::ordered_unique<KeyExtractor, Less>,
                                       boost::multi_index::ordered_non_unique<KeyExtractor, Less>>;
    using Container = boost::multi_index_container<
        T, boost::multi_index::indexed_by<boost::multi_index::random_access<>, ByValue>>;
    using Sequenced = typename Container::template nth_index<0>::type;

public:
    using Position = typename Sequenced::const_iterator;
    static constexpr bool kStablePositions = true;
    /// Whether generic_getVplxName answers the element type's own class names.
    static constexpr bool kNamesItself = true;

    std::int64_t size() const noexcept { return static_cast<std::int64_t>(items_.size()); }
    const T& at(std::int64_t i) const noexcept { return seq()[static_cast<std::size_t>(i)]; }

    Position begin() const noexcept { return seq().begin(); }
    Position end() const noexcept { return seq().end(); }
    Position positionAt(std::int64_t i) const noexcept { return seq().begin() + i; }
    std::int64_t indexOf(Position p) const noexcept { return p - seq().begin(); }
    bool isEnd(Position p) const noexcept { return p == seq().end(); }
    const T& valueAt(Position p) const noexcept { return *p; }
    Position next(Position p) const noexcept { return p == seq().end() ? p : std::next(p); }
    Position prev(Position p) const noexcept { return p == seq().begin() ? p : std::prev(p); }

    /// Inserts a copy of v before p; when U and an equivalent value is held,
    /// nothing is added and the held element's position is answered.
    Position insertBefore(Position p, const T& v) {
        auto added = mseq().push_back(v);
        if (added.second && p != seq().end()) mseq().relocate(p, added.first);
        return added.first;
    }

    Position erase(Position p) { return mseq().erase(p); }
    Position eraseRange(Position first, Position last) { return mseq().erase(first, last); }

    /// Replaces the element at i in place; false (nothing changed) when U and
    /// v is equivalent to another element.
    bool replace(std::int64_t i, const T& v) { return mseq().replace(positionAt(i), v); }

    bool contains(const T& v) const {
        const auto& byValue = items_.template get<1>();
        auto it = byValue.lower_bound(v);
        return it != byValue.end() && !Traits::less(v, *it);
    }

    /// Removes every element for which pred is true in one pass over the
    /// sequence, keeping the others in order; answers how many went.
    template <class Pred>
    std::int64_t removeIf(Pred&& pred) {
        const std::int64_t before = size();
        mseq().remove_if(pred);
        return before - size();
    }

    void clear() noexcept { items_.clear(); }

private:
    const Sequenced& seq() const noexcept { return items_.template get<0>(); }
    Sequenced& mseq() noexcept { return items_.template get<0>(); }

    Container items_;
};

} // namespace Q7R::ValueSequenceInternal
