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
#include <memory>
#include <vector>

#include "termstructures/interpolatedcurve.hpp"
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

}  // namespace kestrone
