#pragma once
// What a bootstrap needs of the curve it fits, as a concept, and the key
// that lets only the bootstraps write a curve's node record.
//
// A bootstrapped curve offers its helpers (in the user's order), its own
// accuracy, the time of a date (year fraction from its reference date under
// its day counter), a shared reference to itself as the kind of curve its
// helpers price on (throwing "curve dropped before bootstrap" when it can no
// longer be had), and its node record. The record is the curve's lazily
// built state, so it is handed out from a const curve; only a holder of a
// `BootstrapAccess` key, which only the bootstraps can make, can ask for it.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "termstructures/changescope.hpp"
#include "termstructures/interpolatedcurve.hpp"
#include "termstructures/termstructure.hpp"
#include "time/date.hpp"

namespace kestrone {

class BootstrapAccess {
    BootstrapAccess() = default;
    friend struct IterativeBootstrap;
    friend struct LocalBootstrap;
    friend class GlobalBootstrap;
};

template <class C>
concept BootstrapCurve =
    requires(const C& curve, BootstrapAccess key, Date date) {
        typename C::helper_type;
        typename C::interpolator_type;
        { curve.helpers() } -> std::same_as<const std::vector<std::shared_ptr<typename C::helper_type>>&>;
        { curve.accuracy() } -> std::convertible_to<double>;
        { curve.time_from_reference(date) } -> std::convertible_to<double>;
        { curve.upgrade_self() } -> std::convertible_to<std::shared_ptr<typename C::helper_type::curve_type>>;
        { curve.nodes(key) } -> std::same_as<InterpolatedCurve<typename C::interpolator_type>&>;
    };

// Whether a curve of these traits takes its value at a time from the
// interpolation at that time alone (up to the last node), rather than from
// an integral from the reference date.
template <class Traits>
constexpr bool local_values() {
    if constexpr (requires { Traits::local_values; })
        return Traits::local_values;
    else
        return false;
}

// The scope of states that differ from the base state in node `m` alone,
// on a local interpolation over nodes 0..k of `curve` (each node shapes the
// curve between its neighbours only; past node k the curve extrapolates
// from the last interval). Node m moves the values at times in
// [t(m-1), t(m+1)], and everywhere past t(k-1) once m + 1 >= k; everywhere
// past t(m-1) when the values are not `local` (a discount factor that
// integrates a forward from the reference date). Dates map to
// times without ever going back, but two dates can share a time (a 30/360
// month end, a business-day count over a holiday): the window ends at node
// m + 1's date when the day after it has a later time, else at node m + 2's,
// whose time is later; and likewise at its start.
template <class Curve>
ChangeScope local_change_scope(const Curve& curve, std::span<const Date> dates, std::span<const double> times,
                               std::size_t m, std::size_t k, bool local, std::uint64_t stamp, std::uint64_t base) {
    ChangeScope scope{stamp, base, Date::min_date(), Date::max_date()};
    if (m >= 1 && dates[m - 1] > Date::min_date()) {
        Date before = dates[m - 1];
        before -= 1;
        if (curve.time_from_reference(before) < times[m - 1])
            scope.first = dates[m - 1];
        else if (m >= 2)
            scope.first = dates[m - 2];
    }
    if (local && m + 1 < k && dates[m + 1] < Date::max_date()) {
        Date after = dates[m + 1];
        after += 1;
        scope.last = curve.time_from_reference(after) > times[m + 1] ? dates[m + 1] : dates[m + 2];
    }
    return scope;
}

// Opens a scope on a curve for the guard's life and closes it (stamp 0)
// however the guard's owner leaves; a curve that is not a term structure
// has no readers that reuse anything.
class ChangeScopeGuard {
  public:
    template <class Curve>
    ChangeScopeGuard(BootstrapAccess key, const Curve& curve, const ChangeScope& scope) noexcept : key_(key) {
        if constexpr (std::is_base_of_v<TermStructure, Curve>) {
            curve_ = &curve;
            curve_->set_change_scope(key_, scope);
        }
    }
    ~ChangeScopeGuard() {
        if (curve_) curve_->set_change_scope(key_, ChangeScope{});
    }
    ChangeScopeGuard(const ChangeScopeGuard&) = delete;
    ChangeScopeGuard& operator=(const ChangeScopeGuard&) = delete;

  private:
    BootstrapAccess key_;
    const TermStructure* curve_ = nullptr;
};

}  // namespace kestrone
