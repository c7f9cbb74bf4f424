/*
 * Implements the lazy fitted inflation curves shared by the zero and year-on-year variants. A
 * factory checks the helpers, builds the curve behind a `shared_ptr` and registers it with every
 * helper. Reads call `calculate`, which through `LazyObject` runs `perform_calculations`: first
 * `prepare_fit`, then the iterative bootstrap, which writes `nodes_` using the traits. The zero
 * curve can also resolve its base date at each fit from a copied index that it observes.
 */
#include "termstructures/inflation/piecewisezeroinflationcurve.hpp"

#include "errors.hpp"
#include "termstructures/iterativebootstrap.hpp"

namespace kestrone {

template <class Interface, class Traits>
PiecewiseInflationCurve<Interface, Traits>::PiecewiseInflationCurve(
    Date reference_date, Date base_date, Frequency frequency, DayCounter day_counter, std::optional<double> base_rate,
    std::vector<std::shared_ptr<helper_type>> helpers, std::shared_ptr<const Seasonality> seasonality,
    double accuracy)
    : Interface(TermStructureBase::with_reference_date(reference_date, std::nullopt, day_counter), base_date,
                frequency, base_rate, std::move(seasonality)),
      LazyObject(/*always_forward=*/true, /*defers_when_busy=*/true),
      helpers_(std::move(helpers)),
      accuracy_(accuracy) {}

template <class Interface, class Traits>
void PiecewiseInflationCurve<Interface, Traits>::check_helpers(
    const std::vector<std::shared_ptr<helper_type>>& helpers) {
    // A null helper is reported by its position; a null third helper, for example, gives
    // "bootstrap helper 2 is null".
    KS_REQUIRE(!helpers.empty(), "no bootstrap helpers given");
    for (std::size_t i = 0; i < helpers.size(); ++i)
        KS_REQUIRE(helpers[i] != nullptr, "bootstrap helper {} is null", i);
}

template <class Interface, class Traits>
void PiecewiseInflationCurve<Interface, Traits>::register_with_helpers() {
    const std::shared_ptr<PiecewiseInflationCurve> self = this->shared_from_this();
    // Helpers receive only a weak pointer while the curve holds them strongly, so no ownership
    // cycle forms.
    const std::weak_ptr<const void> weak = self;
    for (const std::shared_ptr<helper_type>& helper : helpers_) {
        helper->register_curve(weak);
        // The curve also observes each helper, so the helper's notification reaches `update` and
        // marks the fit stale.
        helper->observable().register_observer(self);
    }
}

template <class Interface, class Traits>
std::shared_ptr<Observer> PiecewiseInflationCurve<Interface, Traits>::observer() const {
    // `observer()` is const, but an observer is registered as non-const, hence the cast.
    return std::const_pointer_cast<PiecewiseInflationCurve>(this->shared_from_this());
}

template <class Interface, class Traits>
Date PiecewiseInflationCurve<Interface, Traits>::max_date() const {
    try {
        calculate();
    } catch (const KestroneError&) {
        // The failure is reported by the other reads; the layout it may have
        // left still tells the range.
    }
    // With no node layout yet, for instance when the first fit failed before laying out nodes, the
    // reference date stands in.
    return nodes_.max_date() ? *nodes_.max_date() : this->reference_date();
}

template <class Interface, class Traits>
std::vector<Date> PiecewiseInflationCurve<Interface, Traits>::dates() const {
    // The fit's failure propagates here, unlike in `max_date`, and the returned vector is a copy.
    calculate();
    return nodes_.dates();
}

template <class Interface, class Traits>
std::vector<double> PiecewiseInflationCurve<Interface, Traits>::times() const {
    calculate();
    return nodes_.times();
}

template <class Interface, class Traits>
std::vector<std::pair<Date, double>> PiecewiseInflationCurve<Interface, Traits>::nodes() const {
    calculate();
    std::vector<std::pair<Date, double>> pairs;
    pairs.reserve(nodes_.dates().size());
    for (std::size_t i = 0; i < nodes_.dates().size(); ++i) pairs.emplace_back(nodes_.dates()[i], nodes_.data()[i]);
    return pairs;
}

template <class Interface, class Traits>
std::shared_ptr<Interface> PiecewiseInflationCurve<Interface, Traits>::upgrade_self() const {
    // `weak_from_this` yields an empty pointer rather than throwing once no `shared_ptr` owns the
    // curve, which turns that case into the curve's own error.
    std::shared_ptr<const PiecewiseInflationCurve> self = this->weak_from_this().lock();
    if (!self) KS_FAIL("curve dropped before bootstrap");
    return std::const_pointer_cast<PiecewiseInflationCurve>(std::move(self));
}

template <class Interface, class Traits>
void PiecewiseInflationCurve<Interface, Traits>::perform_calculations() const {
    // `prepare_fit` must come first, because the bootstrap's `initial_date` reads `base_date()`,
    // which the zero curve resolves here.
    prepare_fit();
    IterativeBootstrap::calculate<Traits>(*this, options_);
}

// These explicit instantiations pair with the header's `extern` declarations.
template class PiecewiseInflationCurve<ZeroInflationTermStructure, ZeroInflationTraits>;
template class PiecewiseInflationCurve<YoYInflationTermStructure, YoYInflationTraits>;

// ---- PiecewiseZeroInflationCurve

PiecewiseZeroInflationCurve::PiecewiseZeroInflationCurve(Private, Date reference_date, Date base_date,
                                                         Frequency frequency, DayCounter day_counter,
                                                         std::vector<std::shared_ptr<helper_type>> helpers,
                                                         std::shared_ptr<const Seasonality> seasonality,
                                                         std::optional<LastFixingDateProvider> base_date_source)
    : PiecewiseInflationCurve(reference_date, base_date, frequency, std::move(day_counter), std::nullopt,
                              std::move(helpers), std::move(seasonality), default_accuracy),
      base_date_source_(std::move(base_date_source)) {}

// With a fixed base date and no date source, `prepare_fit` does nothing, so the seasonality is
// checked once here.
std::shared_ptr<PiecewiseZeroInflationCurve> PiecewiseZeroInflationCurve::make(
    Date reference_date, Date base_date, Frequency frequency, DayCounter day_counter,
    std::vector<std::shared_ptr<helper_type>> helpers, std::shared_ptr<const Seasonality> seasonality) {
    check_helpers(helpers);
    auto curve = std::make_shared<PiecewiseZeroInflationCurve>(Private{}, reference_date, base_date, frequency,
                                                               std::move(day_counter), std::move(helpers),
                                                               std::move(seasonality), std::nullopt);
    curve->register_with_helpers();
    curve->check_seasonality();
    return curve;
}

std::shared_ptr<PiecewiseZeroInflationCurve> PiecewiseZeroInflationCurve::with_last_fixing_date(
    Date reference_date, const std::shared_ptr<ZeroInflationIndex>& index, Frequency frequency,
    DayCounter day_counter, std::vector<std::shared_ptr<helper_type>> helpers,
    std::shared_ptr<const Seasonality> seasonality) {
    // The index is checked before the helpers, so a null index is reported even when the helper
    // list is also bad.
    KS_STOP_UNLESS(index != nullptr, "a curve on the index's last fixing needs an index");
    check_helpers(helpers);
    // The copy reads the same fixings and forecasts from nothing.
    std::shared_ptr<ZeroInflationIndex> copy =
        index->clone_with_unobserved_curve_handle(Handle<ZeroInflationTermStructure>());
    // A null date is stored for now, because the real base date is set by `prepare_fit` at each
    // fit. For the same reason the seasonality check is left to the fit.
    auto curve = std::make_shared<PiecewiseZeroInflationCurve>(Private{}, reference_date, Date(), frequency,
                                                               std::move(day_counter), std::move(helpers),
                                                               std::move(seasonality),
                                                               LastFixingDateProvider(copy));
    curve->register_with_helpers();
    // Hearing the copy means a new stored fixing marks the curve stale, and the next read resolves
    // a new base date.
    copy->observable().register_observer(curve->observer());
    return curve;
}

Date PiecewiseZeroInflationCurve::try_base_date() const {
    // Inside the fit the curve counts as calculated: the date just resolved.
    if (base_date_source_) calculate();
    return stored_base_date();
}

void PiecewiseZeroInflationCurve::prepare_fit() const {
    if (!base_date_source_) return;
    const Date base = (*base_date_source_)();
    // A provider that returns a null date stops the fit before that date reaches the nodes.
    if (base.is_null()) KS_FAIL("null lazy base date");
    set_stored_base_date(base);
    // The base date may differ from the previous fit, so the seasonality's consistency is checked
    // again each time.
    check_seasonality();
}

}  // namespace kestrone
