#pragma once
// What a fit promises the readers of the curve it is fitting about the
// states it tries: while a scope is open, every state under its stamp has
// the curve's values at dates outside [first, last] exactly equal (bit for
// bit) to their values in the state in which the base stamp was opened.
// A reader that kept what it computed from the curve in a state under the
// base stamp may reuse each piece that read the curve only outside the
// window, and must compute the rest afresh. A scope whose stamp equals its
// base is a reference: the reader refills what it keeps.
//
// Stamps come from one process-wide counter and are never reused, so what
// a reader kept under a closed scope can never match a later one. Stamp 0
// is no scope: nothing may be reused.

#include <cstdint>

#include "time/date.hpp"

namespace kestrone {

struct ChangeScope {
    std::uint64_t stamp = 0;
    std::uint64_t base = 0;
    Date first = Date::min_date();
    Date last = Date::max_date();

    bool is_open() const noexcept { return stamp != 0; }
    bool is_reference() const noexcept { return stamp != 0 && stamp == base; }
    // Whether the curve's values at some date of [from, to] may differ from
    // the base state's.
    bool may_move(Date from, Date to) const noexcept { return !(to < first || last < from); }

    // A stamp never handed out before.
    static std::uint64_t next_stamp() noexcept;
};

}  // namespace kestrone
