#pragma once
// Inflation curves whose nodes are fitted to quoted inflation swaps.
//
// A piecewise inflation curve holds bootstrap helpers (in practice the
// inflation swap helpers of inflationhelpers.hpp) and keeps node 0 on its
// base date, before its reference date (so its time is negative), and one
// node per alive helper at its pillar. The iterative bootstrap solves the
// nodes with the inflation traits (inflationtraits.hpp): a zero curve's node
// 0 repeats node 1, so it is flat in rate up to the first pillar; a
// year-on-year curve's node 0 stays at its base rate. Rates are linear in
// time between nodes and continue past the last node along the last
// segment's slope.
//
// The fit is lazy, as for piecewise yield curves: construction takes the
// helpers and registers with them; the first read fits, and a notification
// from a helper (a moved quote, a rebuilt swap after the evaluation date
// moved), from the index of a curve whose base date follows its fixings, or
// from `set_seasonality` marks the curve stale and is passed on at once.
// Every read runs the fit first and reports its failure before any range
// check; `max_date` and `base_date` alone swallow it. While it fits the
// curve counts as calculated, so the helpers read the nodes solved so far
// and the traits read the base date just resolved.
//
// The zero curve's base date is given, or resolved at every fit as the
// start of the period of the index's last stored fixing
// (`with_last_fixing_date`); its seasonality is then checked at each fit.
//
// Ownership: the curve holds its helpers; they hold it weakly. Curves exist
// only behind the `shared_ptr` that their factories return.

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "indexes/inflationindex.hpp"
#include "math/interpolations/linear.hpp"
#include "patterns/lazyobject.hpp"
#include "termstructures/bootstrapcurve.hpp"
#include "termstructures/bootstraphelper.hpp"
#include "termstructures/inflation/inflationtermstructure.hpp"
#include "termstructures/inflation/inflationtraits.hpp"
#include "termstructures/inflation/seasonality.hpp"
#include "termstructures/interpolatedcurve.hpp"
#include "termstructures/iterativebootstrap/options.hpp"
#include "time/daycounter.hpp"

namespace kestrone {

// What the two piecewise inflation curves share, over their interface
// (`ZeroInflationTermStructure` or `YoYInflationTermStructure`) and the
// bootstrap traits of their quantity.
template <class Interface, class Traits>
class PiecewiseInflationCurve : public Interface,
                                public LazyObject,
                                public std::enable_shared_from_this<PiecewiseInflationCurve<Interface, Traits>> {
  public:
    using traits_type = Traits;
    using interpolator_type = Linear;
    using helper_type = BootstrapHelper<Interface>;

    // The lazy state's observable: a helper's notification reaches the
    // curve's observers through it.
    Observable& observable() const override { return LazyObject::observable(); }
    // The curve itself, which observes its helpers.
    std::shared_ptr<Observer> observer() const override;
    // Forgets the fit and tells the curve's observers (`LazyObject`'s rule).
    void update() override { LazyObject::update(); }
    // Fits unless calculated, throwing the fit's failure.
    void calculate() const override { LazyObject::calculate(); }

    // Fits when needed and discards a failure; then the later of the last
    // alive helper's pillar and latest-relevant date of the last node layout
    // (also of a fit that failed after laying it out), or the reference date
    // before any layout.
    Date max_date() const override;
    double max_time() const override { return this->time_from_reference(max_date()); }

    // Copies after a fit (whose failure is thrown), node 0 included.
    std::vector<Date> dates() const;
    std::vector<double> times() const;
    std::vector<std::pair<Date, double>> nodes() const;

    const std::vector<std::shared_ptr<helper_type>>& helpers() const noexcept { return helpers_; }
    const IterativeBootstrapOptions& bootstrap() const noexcept { return options_; }
    double accuracy() const noexcept { return accuracy_; }
    // The curve as a shared reference, for the bootstrap to hand to the
    // helpers; "curve dropped before bootstrap" once it cannot be had.
    std::shared_ptr<Interface> upgrade_self() const;
    // The node record, for the bootstrap only.
    InterpolatedCurve<Linear>& nodes(BootstrapAccess) const noexcept { return nodes_; }

  protected:
    PiecewiseInflationCurve(Date reference_date, Date base_date, Frequency frequency, DayCounter day_counter,
                            std::optional<double> base_rate, std::vector<std::shared_ptr<helper_type>> helpers,
                            std::shared_ptr<const Seasonality> seasonality, double accuracy);

    // Refuses an empty helper list ("no bootstrap helpers given") and a null
    // helper ("bootstrap helper {} is null") before anything is built.
    static void check_helpers(const std::vector<std::shared_ptr<helper_type>>& helpers);
    // Registers the curve with every helper, in list order.
    void register_with_helpers();

    // The fitted rate at `t` after a fit: the nodes' linear interpolation,
    // continued past the last node; "curve not bootstrapped: no
    // interpolation available" before any.
    double node_rate(double t) const {
        if (!lazy_state().calculated) [[unlikely]]
            calculate();
        if (!nodes_.has_interpolation()) [[unlikely]]
            detail::fail_no_interpolation();
        return continued_inflation_rate(nodes_, t);
    }

    // Runs first in every fit; the zero curve resolves its base date here.
    virtual void prepare_fit() const {}

  private:
    void perform_calculations() const override;

    std::vector<std::shared_ptr<helper_type>> helpers_;
    IterativeBootstrapOptions options_;
    double accuracy_;
    // Written only by the bootstrap.
    mutable InterpolatedCurve<Linear> nodes_;
};

extern template class PiecewiseInflationCurve<ZeroInflationTermStructure, ZeroInflationTraits>;
extern template class PiecewiseInflationCurve<YoYInflationTermStructure, YoYInflationTraits>;

class PiecewiseZeroInflationCurve final
    : public PiecewiseInflationCurve<ZeroInflationTermStructure, ZeroInflationTraits> {
    struct Private {};

  public:
    using helper_type = BootstrapHelper<ZeroInflationTermStructure>;

    // The solver's accuracy.
    static constexpr double default_accuracy = 1e-14;

    // On a fixed base date. Refuses a seasonality inconsistent with the
    // curve ("Seasonality inconsistent with inflation term structure").
    static std::shared_ptr<PiecewiseZeroInflationCurve> make(Date reference_date, Date base_date,
                                                             Frequency frequency, DayCounter day_counter,
                                                             std::vector<std::shared_ptr<helper_type>> helpers,
                                                             std::shared_ptr<const Seasonality> seasonality = nullptr);
    // With its base date taken at each fit from `index`'s last stored fixing,
    // through a copy of the index on an empty curve handle (so the curve can
    // never forecast through itself), whose notifications the curve hears: a
    // new fixing marks it stale. The fit fails with "no fixings stored for
    // {}" while there is none; the seasonality is checked at each fit.
    static std::shared_ptr<PiecewiseZeroInflationCurve> with_last_fixing_date(
        Date reference_date, const std::shared_ptr<ZeroInflationIndex>& index, Frequency frequency,
        DayCounter day_counter, std::vector<std::shared_ptr<helper_type>> helpers,
        std::shared_ptr<const Seasonality> seasonality = nullptr);

    // For the factories only.
    PiecewiseZeroInflationCurve(Private, Date reference_date, Date base_date, Frequency frequency,
                                DayCounter day_counter, std::vector<std::shared_ptr<helper_type>> helpers,
                                std::shared_ptr<const Seasonality> seasonality,
                                std::optional<LastFixingDateProvider> base_date_source);

    double zero_rate_impl(double t) const override { return node_rate(t); }
    // The given base date; with a base date source, the one the fit
    // resolves (its failure thrown).
    Date try_base_date() const override;

  private:
    void prepare_fit() const override;

    std::optional<LastFixingDateProvider> base_date_source_;
};

}  // namespace kestrone
