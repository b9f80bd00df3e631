// platform/brix/src/any.cpp - the holder base (counted as "brix.holders") and
// the text of bad_any_cast.
#include <brix/any.h>

#include <zr/live_counts.h>

namespace BRIX {

namespace {
zr::LiveCounter& holderCounter() {
    static zr::LiveCounter counter("brix.holders");
    return counter;
}
[[maybe_unused]] const zr::LiveCounter& registeredAtLoad = holderCounter();
} // namespace

const char* bad_any_cast::what() const noexcept {
    return "BRIX::bad_any_cast: failed conversion using BRIX::any_cast";
}

any::placeholder::placeholder() noexcept { holderCounter().inc(); }
any::placeholder::placeholder(const placeholder&) noexcept { holderCounter().inc(); }
any::placeholder::~placeholder() { holderCounter().dec(); }

} // namespace BRIX
