#pragma once
// The yield curve whose nodes are fitted to market quotes.
//
// A piecewise curve holds bootstrap helpers, keeps one node on its fixed
// reference date and one per helper pillar, and has a bootstrap solve the
// node values so that every helper reprices its own quote off the curve. It
// is a template over the bootstrapped quantity (`Discount`, `ZeroYield`,
// `ForwardRate`), the interpolation between nodes and the bootstrap (the
// iterative run, the local windowed fit of the convex-monotone forward
// curve, or the global least-squares fit of a discount curve, alone or with
// the other members of a multi-curve group); the supported combinations
// are the aliases at the bottom. A globally fitted curve also registers
// with its bootstrap's additional helpers, and takes part in joint fits as
// a `MultiCurveContributor`: a member of a group is a global log-linear
// curve whose bootstrap has the group's fit as its parent.
//
// The fit is lazy. Construction only takes the helpers and registers with
// them; the first query runs the bootstrap, and a notification from any
// helper (a changed quote, a relinked quote handle, a helper that rebuilt
// its dates for a new evaluation date) marks the curve stale and is passed
// on to the curve's observers at once, calculated or not. A bootstrap
// failure surfaces from the queries (`max_date` alone swallows it) and the
// next query tries again. The curve counts as calculated while it
// bootstraps, so a helper that prices off it reads the nodes solved so far.
//
// Ownership: the curve holds its helpers strongly; helpers hold the curve
// weakly, and so do the observables it registers with. Curves exist only
// behind the `shared_ptr` that `make` returns.
//
// Past the last node the instantaneous forward of the last node is held
// flat. A lookup on a calculated curve reads one flag, makes the range check
// and evaluates the interpolation once, without allocating.

#include <memory>
#include <optional>
#include <vector>

#include "math/interpolations/cubic.hpp"
#include "math/interpolations/convexmonotone.hpp"
#include "math/interpolations/flat.hpp"
#include "math/interpolations/linear.hpp"
#include "math/interpolations/loglinear.hpp"
#include "patterns/lazyobject.hpp"
#include "termstructures/bootstrapcurve.hpp"
#include "termstructures/bootstraphelper.hpp"
#include "termstructures/bootstraptraits.hpp"
#include "termstructures/globalbootstrap.hpp"
#include "termstructures/interpolatedcurve.hpp"
#include "termstructures/iterativebootstrap/options.hpp"
#include "termstructures/localbootstrap.hpp"
#include "termstructures/yieldtermstructure.hpp"

namespace kestrone {

// The node-by-node run, with `IterativeBootstrapOptions` as its settings
// (termstructures/iterativebootstrap.hpp).
struct IterativeBootstrap;

namespace detail {

template <class Bootstrap>
struct BootstrapSettings {
    using type = typename Bootstrap::settings_type;
};
template <>
struct BootstrapSettings<IterativeBootstrap> {
    using type = IterativeBootstrapOptions;
};

// What a curve is besides a lazily bootstrapped yield curve, by its
// bootstrap: a globally fitted one can be a member of a joint fit.
template <class Bootstrap, class Curve>
struct BootstrapRole {
    struct type {};
};
template <class Curve>
struct BootstrapRole<GlobalBootstrap, Curve> {
    using type = GlobalBootstrapContributor<Curve>;
};

// The extra helpers that a bootstrap links to its curve without giving them
// nodes; none but the global bootstrap's.
template <class Settings>
const std::vector<std::shared_ptr<RateHelper>>* additional_helpers_of(const Settings& settings) noexcept {
    if constexpr (requires { settings.additional_helpers(); })
        return &settings.additional_helpers();
    else
        return nullptr;
}

}  // namespace detail

template <class Quantity, class Interpolator, class Bootstrap = IterativeBootstrap>
class PiecewiseYieldCurve final
    : public YieldTermStructure,
      public LazyObject,
      public detail::BootstrapRole<Bootstrap, PiecewiseYieldCurve<Quantity, Interpolator, Bootstrap>>::type,
      public std::enable_shared_from_this<PiecewiseYieldCurve<Quantity, Interpolator, Bootstrap>> {
    struct Private {};

  public:
    using traits_type = Quantity;
    using interpolator_type = Interpolator;
    using bootstrap_type = Bootstrap;
    using settings_type = typename detail::BootstrapSettings<Bootstrap>::type;
    using helper_type = RateHelper;

    // The tolerance of every bootstrap whose settings carry none.
    static constexpr double default_accuracy = 1e-12;

    // Takes the helpers (in any order) and registers with each; runs no
    // bootstrap. Refuses an empty list with "no bootstrap helpers given";
    // everything else about the helpers is the bootstrap's check, at the
    // first query. The settings are used as given (the iterative run refuses
    // an invalid accuracy itself; `IterativeBootstrapOptions::validated`
    // checks the rest).
    static std::shared_ptr<PiecewiseYieldCurve> make(Date reference_date,
                                                     std::vector<std::shared_ptr<RateHelper>> helpers,
                                                     DayCounter day_counter, settings_type bootstrap = {});
    // The same with the interpolation's settings (the convex-monotone
    // quadraticity, monotonicity and positivity).
    static std::shared_ptr<PiecewiseYieldCurve> make(Date reference_date,
                                                     std::vector<std::shared_ptr<RateHelper>> helpers,
                                                     DayCounter day_counter, Interpolator interpolator,
                                                     settings_type bootstrap = {});

    // For `make` only.
    PiecewiseYieldCurve(Private, Date reference_date, std::vector<std::shared_ptr<RateHelper>> helpers,
                        DayCounter day_counter, Interpolator interpolator, settings_type bootstrap);

    // The lazy state's observable: a helper's notification reaches the
    // curve's observers through it.
    Observable& observable() const override { return LazyObject::observable(); }
    // The curve itself, which observes its helpers.
    std::shared_ptr<Observer> observer() const override;
    // Registers `observer` with every helper, then with every additional
    // helper of the bootstrap.
    void register_with_dependencies(const std::shared_ptr<Observer>& observer) const override;

    // Bootstraps when needed and discards a failure; then the latest pillar
    // or latest-relevant date of the last grid a bootstrap installed (also
    // by a run that failed later), or the reference date before any grid.
    Date max_date() const override;
    double max_time() const override;

    // Bootstraps when needed (a failure is thrown), checks the range, then
    // reads the nodes.
    double discount(double t, bool extrapolate = false) const override {
        if (!lazy_state().calculated) [[unlikely]]
            calculate();
        base().check_range(t, extrapolate, [this] { return grid_max_time(); });
        return discount_impl(t);
    }
    // The nodes' discount factor; no bootstrap and no range check. Throws
    // "curve not bootstrapped: no interpolation available" while the nodes
    // have no interpolation.
    double discount_impl(double t) const override {
        if (!nodes_.has_interpolation()) [[unlikely]]
            detail::fail_no_interpolation();
        return Quantity::discount_impl(nodes_.interpolation(), t);
    }
    const YieldTermStructure* as_any() const override { return this; }

    // Runs the bootstrap unless the curve is calculated.
    using LazyObject::calculate;

    // Copies of the node values and dates after a bootstrap (which may
    // throw), node 0 included: for `Discount` node 0 is 1, for the rate
    // quantities it repeats node 1.
    std::vector<double> data() const;
    std::vector<Date> dates() const;
    // The node dates after a bootstrap, without a copy; valid until the next
    // bootstrap.
    const std::vector<Date>& node_dates() const {
        calculate();
        return nodes_.dates();
    }

    const std::vector<std::shared_ptr<RateHelper>>& helpers() const noexcept { return helpers_; }
    const settings_type& bootstrap() const noexcept { return bootstrap_; }
    const Interpolator& interpolator() const noexcept { return nodes_.interpolator(); }
    double accuracy() const noexcept { return default_accuracy; }

    // The curve as a shared reference, for the bootstrap to hand to the
    // helpers; "curve dropped before bootstrap" once it cannot be had.
    std::shared_ptr<YieldTermStructure> upgrade_self() const;

    // The node record, for the bootstraps only.
    InterpolatedCurve<Interpolator>& nodes(BootstrapAccess) const noexcept { return nodes_; }
    // The lazy flags, for a bootstrap that fits this curve from a query of
    // another curve (a joint fit): calculated and not failed, or neither.
    // Nobody is told.
    void mark_calculated(BootstrapAccess) const noexcept { mark_calculated_quietly(); }
    void mark_not_calculated(BootstrapAccess) const noexcept { forget_results_quietly(); }

  private:
    void perform_calculations() const override;
    // The time of the maximum date of the current grid (the reference date
    // before any), computed once per date.
    double grid_max_time() const {
        const Date date = nodes_.max_date() ? *nodes_.max_date() : reference_date();
        if (date != max_time_date_) [[unlikely]] {
            max_time_ = time_from_reference(date);
            max_time_date_ = date;
        }
        return max_time_;
    }

    std::vector<std::shared_ptr<RateHelper>> helpers_;
    settings_type bootstrap_;
    // Written only by the bootstraps.
    mutable InterpolatedCurve<Interpolator> nodes_;
    mutable Date max_time_date_;
    mutable double max_time_ = 0.0;
};

// The supported combinations.
using PiecewiseLogLinearDiscount = PiecewiseYieldCurve<Discount, LogLinear>;
using PiecewiseLinearDiscount = PiecewiseYieldCurve<Discount, Linear>;
using PiecewiseCubicDiscount = PiecewiseYieldCurve<Discount, Cubic>;
using PiecewiseLinearZero = PiecewiseYieldCurve<ZeroYield, Linear>;
using PiecewiseCubicZero = PiecewiseYieldCurve<ZeroYield, Cubic>;
using PiecewiseLinearForward = PiecewiseYieldCurve<ForwardRate, Linear>;
using PiecewiseFlatForward = PiecewiseYieldCurve<ForwardRate, BackwardFlat>;
using PiecewiseConvexMonotoneForward = PiecewiseYieldCurve<ForwardRate, ConvexMonotone>;
using PiecewiseLocalConvexMonotoneForward = PiecewiseYieldCurve<ForwardRate, ConvexMonotone, LocalBootstrap>;
// Fitted by the global bootstrap, alone or as members of a multi-curve group.
using PiecewiseGlobalLogLinearDiscount = PiecewiseYieldCurve<Discount, LogLinear, GlobalBootstrap>;
using PiecewiseGlobalLinearDiscount = PiecewiseYieldCurve<Discount, Linear, GlobalBootstrap>;

extern template class PiecewiseYieldCurve<Discount, LogLinear>;
extern template class PiecewiseYieldCurve<Discount, Linear>;
extern template class PiecewiseYieldCurve<Discount, Cubic>;
extern template class PiecewiseYieldCurve<ZeroYield, Linear>;
extern template class PiecewiseYieldCurve<ZeroYield, Cubic>;
extern template class PiecewiseYieldCurve<ForwardRate, Linear>;
extern template class PiecewiseYieldCurve<ForwardRate, BackwardFlat>;
extern template class PiecewiseYieldCurve<ForwardRate, ConvexMonotone>;
extern template class PiecewiseYieldCurve<ForwardRate, ConvexMonotone, LocalBootstrap>;
extern template class PiecewiseYieldCurve<Discount, LogLinear, GlobalBootstrap>;
extern template class PiecewiseYieldCurve<Discount, Linear, GlobalBootstrap>;

}  // namespace kestrone
