#pragma once
// Credit curves whose nodes are fitted to market quotes.
//
// A piecewise default curve holds default-probability helpers (the CDS
// helpers quoted by spread or upfront, or any other), keeps one node on its
// fixed reference date and one per helper pillar, and has the iterative
// bootstrap solve the node values so that every helper reprices its own
// quote off the curve. It is a template over the bootstrapped quantity
// (`HazardRate`, `DefaultDensity`) and the interpolation between nodes; the
// supported combinations are the aliases at the bottom. Node 0 repeats node
// 1, so the curve is flat up to the first pillar, and past the last node the
// last hazard rate (or density) is held. The nodes are read through the
// rules of the interpolated credit curves.
//
// The fit is lazy, as for the piecewise yield curves. Construction only
// takes the helpers and registers with them; the first query runs the
// bootstrap, and a notification from any helper (a changed quote, a helper
// that re-dated its contract for a new evaluation date, a change of a
// helper's discount curve) marks the curve stale and is passed on to the
// curve's observers at once, calculated or not (a frozen curve is marked
// stale and tells nobody). A bootstrap failure surfaces from every query but
// `max_date` and the next query tries again. The curve counts as calculated
// while it bootstraps, so a helper that prices off it reads the nodes solved
// so far.
//
// Ownership: the curve holds its helpers strongly; helpers hold the curve
// weakly. Curves exist only behind the `shared_ptr` that `make` returns.
//
// A lookup on a calculated curve reads one flag, makes the range check and
// evaluates the interpolation once, without allocating.

#include <memory>
#include <utility>
#include <vector>

#include "math/interpolations/flat.hpp"
#include "math/interpolations/linear.hpp"
#include "patterns/lazyobject.hpp"
#include "termstructures/bootstrapcurve.hpp"
#include "termstructures/credit/defaultprobabilityhelpers.hpp"
#include "termstructures/credit/defaulttermstructure.hpp"
#include "termstructures/credit/probabilitytraits.hpp"
#include "termstructures/interpolatedcurve.hpp"
#include "termstructures/iterativebootstrap/options.hpp"
#include "time/daycounter.hpp"

namespace kestrone {

template <class Traits, class Interpolator>
class PiecewiseDefaultProbabilityCurve final
    : public DefaultProbabilityTermStructure,
      public LazyObject,
      public std::enable_shared_from_this<PiecewiseDefaultProbabilityCurve<Traits, Interpolator>> {
    struct Private {};

  public:
    using traits_type = Traits;
    using interpolator_type = Interpolator;
    using helper_type = DefaultProbabilityHelper;

    // The tolerance of the bootstrap, whose options carry none.
    static constexpr double default_accuracy = 1e-12;

    // Takes the helpers (in any order) and registers with each; runs no
    // bootstrap. Refuses an empty list with "no bootstrap helpers given" and
    // a null helper with "bootstrap helper {} is null"; everything else about
    // the helpers is the bootstrap's check, at the first query.
    static std::shared_ptr<PiecewiseDefaultProbabilityCurve> make(
        Date reference_date, std::vector<std::shared_ptr<DefaultProbabilityHelper>> helpers, DayCounter day_counter);

    // For `make` only.
    PiecewiseDefaultProbabilityCurve(Private, Date reference_date,
                                     std::vector<std::shared_ptr<DefaultProbabilityHelper>> helpers,
                                     DayCounter day_counter);

    // The lazy state's observable: a helper's notification reaches the
    // curve's observers through it.
    Observable& observable() const override { return LazyObject::observable(); }
    // The curve itself, which observes its helpers.
    std::shared_ptr<Observer> observer() const override;

    // Bootstraps when needed and discards a failure; then the latest pillar
    // or latest-relevant date of the last grid a bootstrap installed (also
    // by a run that failed later), or the reference date before any grid.
    Date max_date() const override;
    double max_time() const override {
        if (!lazy_state().calculated) [[unlikely]]
            static_cast<void>(max_date());
        return grid_max_time();
    }

    // Each bootstraps when needed (a failure is thrown), then reads the
    // nodes; "curve not bootstrapped: no interpolation available" while they
    // have no interpolation.
    double survival_probability_impl(double t) const override;
    double default_density_impl(double t) const override;
    double hazard_rate_impl(double t) const override;
    // Recognised by the ISDA engine on hazard rates with backward-flat
    // interpolation only.
    const DefaultProbabilityTermStructure* as_any() const override { return this; }

    // Runs the bootstrap unless the curve is calculated.
    using LazyObject::calculate;

    // Copies of the node dates, times (from the reference date under the
    // curve's day counter) and values after a bootstrap (which may throw),
    // node 0 included.
    std::vector<Date> dates() const;
    std::vector<double> times() const;
    std::vector<double> data() const;
    // (date, value) per node.
    std::vector<std::pair<Date, double>> nodes() const;
    // The node dates after a bootstrap, without a copy; valid until the next
    // bootstrap.
    const std::vector<Date>& node_dates() const {
        calculate();
        return nodes_.dates();
    }

    const std::vector<std::shared_ptr<DefaultProbabilityHelper>>& helpers() const noexcept { return helpers_; }
    const IterativeBootstrapOptions& bootstrap() const noexcept { return options_; }
    double accuracy() const noexcept { return default_accuracy; }

    // The curve as a shared reference, for the bootstrap to hand to the
    // helpers; "curve dropped before bootstrap" once it cannot be had.
    std::shared_ptr<DefaultProbabilityTermStructure> upgrade_self() const;

    // The node record, for the bootstraps only.
    InterpolatedCurve<Interpolator>& nodes(BootstrapAccess) const noexcept { return nodes_; }

  private:
    void perform_calculations() const override;
    // The interpolation of a calculated curve.
    const typename Interpolator::interpolation_type& interpolation() const;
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

    std::vector<std::shared_ptr<DefaultProbabilityHelper>> helpers_;
    IterativeBootstrapOptions options_;
    // Written only by the bootstrap.
    mutable InterpolatedCurve<Interpolator> nodes_;
    mutable Date max_time_date_;
    mutable double max_time_ = 0.0;
};

// The supported combinations.
using PiecewiseDefaultCurve = PiecewiseDefaultProbabilityCurve<HazardRate, BackwardFlat>;
template <class Interpolator>
using PiecewiseDefaultDensityCurve = PiecewiseDefaultProbabilityCurve<DefaultDensity, Interpolator>;

extern template class PiecewiseDefaultProbabilityCurve<HazardRate, BackwardFlat>;
extern template class PiecewiseDefaultProbabilityCurve<DefaultDensity, BackwardFlat>;
extern template class PiecewiseDefaultProbabilityCurve<DefaultDensity, Linear>;

}  // namespace kestrone
