#include "termstructures/yields/overnightfutureratehelpers.hpp"

#include <optional>
#include <utility>

#include "errors.hpp"
#include "indexes/ibor/overnight.hpp"
#include "termstructures/yields/ratehelpers.hpp"

namespace kestrone {

namespace {

struct ReferencePeriod {
    Date value_date;
    Date maturity_date;
};

// The listed contract's period; any failure of the date arithmetic (a year or
// a period end outside 1901-2199) is reported in the contract's terms.
ReferencePeriod sofr_reference_period(Month month, int year, Frequency frequency) {
    try {
        if (frequency == Frequency::Monthly) {
            const Date first(1, month, year);
            return {first, first + Period(1, TimeUnit::Months)};
        }
        const Date start = Date::nth_weekday(3, Weekday::Wednesday, month, year);
        const Date three_months_on = start + Period(3, TimeUnit::Months);
        return {start, Date::nth_weekday(3, Weekday::Wednesday, three_months_on.month(), three_months_on.year())};
    } catch (const KestroneError&) {
        KS_FAIL("SOFR reference period outside supported date range");
    }
}

// The fixing date of the future's last day and the end of the last
// forecast its price makes. Past 2199 they cannot be had, and then no price
// that forecasts the last day can be either: the maturity stands in for
// both.
OvernightIndexFuture::LastDay last_day(const OvernightIndexFuture& future) {
    try {
        return future.last_day();
    } catch (const KestroneError&) {
        return {future.maturity_date(), future.maturity_date()};
    }
}

}  // namespace

OvernightIndexFutureRateHelper::OvernightIndexFutureRateHelper(Private, QuoteHandle price, Date value_date,
                                                               Date maturity_date, const OvernightIndex& index,
                                                               QuoteHandle convexity_adjustment,
                                                               RateAveraging averaging, Pillar pillar,
                                                               Date custom_pillar_date)
    : RateHelper(BootstrapHelperBase::with_fixed_dates(std::move(price))) {
    const std::shared_ptr<Observer>& observer = base().observer();
    convexity_adjustment.register_observer(observer);
    future_ = std::make_shared<OvernightIndexFuture>(index.clone_with_forwarding(term_structure_handle_), value_date,
                                                     maturity_date, std::move(convexity_adjustment), averaging);
    // The private copy shares the index's settings, so these are the fixings
    // and the evaluation date that the future reads.
    const std::shared_ptr<Settings>& settings = index.settings();
    settings->register_with_fixings(index.core().fixings_key(), observer);
    settings->evaluation_date_observable().register_observer(observer);

    // The curve must reach every date the price reads, and a node on the
    // maturity of a contract whose last forecast reads past it moves that
    // forecast's end: such a contract's latest relevant date is where its
    // last forecast ends, the node of its default pillar too.
    const auto [last_fixing, latest_relevant] = last_day(*future_);
    last_fixing_date_ = last_fixing;
    BootstrapHelperBase& base = mutable_base();
    base.set_earliest_date(value_date);
    base.set_latest_date(latest_relevant);
    base.set_maturity_date(maturity_date);
    base.set_latest_relevant_date(latest_relevant);
    base.set_pillar_date(pillar == Pillar::CustomDate       ? custom_pillar_date
                         : pillar == Pillar::MaturityDate ? maturity_date
                                                          : latest_relevant);
}

std::shared_ptr<OvernightIndexFutureRateHelper> OvernightIndexFutureRateHelper::make(
    QuoteHandle price, Date value_date, Date maturity_date, const OvernightIndex& index,
    QuoteHandle convexity_adjustment, RateAveraging averaging, Pillar pillar, Date custom_pillar_date) {
    KS_REQUIRE(!price.is_empty(), "futures price handle is empty");
    if (pillar == Pillar::CustomDate) {
        KS_REQUIRE(!custom_pillar_date.is_null(), "custom pillar date must be provided");
        KS_REQUIRE(custom_pillar_date >= value_date, "custom pillar date before start of reference period");
        KS_REQUIRE(custom_pillar_date <= maturity_date, "custom pillar date after end of reference period");
    }
    return std::make_shared<OvernightIndexFutureRateHelper>(Private{}, std::move(price), value_date, maturity_date,
                                                            index, std::move(convexity_adjustment), averaging,
                                                            pillar, custom_pillar_date);
}

Date OvernightIndexFutureRateHelper::within_period(Date date) const {
    const Date maturity = future_->maturity_date();
    if (!(date > maturity)) return date;
    const std::optional<Date> today = future_->index()->settings()->evaluation_date();
    if (!today || *today < last_fixing_date_) return date;
    const bool fixed = *today > last_fixing_date_ || future_->index()->past_fixing(*today).has_value();
    return fixed ? maturity : date;
}

double OvernightIndexFutureRateHelper::implied_quote() const {
    // The curve being fitted changes without notifying the future.
    const RepricingGuard repricing(repricing_, *term_structure(), *future_);
    return future_->npv();
}

void OvernightIndexFutureRateHelper::set_term_structure(const std::shared_ptr<YieldTermStructure>& curve) {
    term_structure_handle_.link_to_weak(curve);
    RateHelper::set_term_structure(curve);
}

std::shared_ptr<OvernightIndexFutureRateHelper> SofrFutureRateHelper::make(
    QuoteHandle price, Month reference_month, int reference_year, Frequency reference_frequency,
    std::shared_ptr<Settings> settings, QuoteHandle convexity_adjustment, Pillar pillar, Date custom_pillar_date) {
    KS_REQUIRE(reference_frequency == Frequency::Monthly || reference_frequency == Frequency::Quarterly,
               "only monthly and quarterly SOFR futures accepted");
    const auto [value_date, maturity_date] =
        sofr_reference_period(reference_month, reference_year, reference_frequency);
    const std::shared_ptr<OvernightIndex> sofr = Sofr::make(Handle<YieldTermStructure>(), std::move(settings));
    // Monthly contracts settle on the arithmetic average of the month's
    // rates, quarterly ones on the compounded rate.
    const RateAveraging averaging =
        reference_frequency == Frequency::Monthly ? RateAveraging::Simple : RateAveraging::Compound;
    return OvernightIndexFutureRateHelper::make(std::move(price), value_date, maturity_date, *sofr,
                                                std::move(convexity_adjustment), averaging, pillar,
                                                custom_pillar_date);
}

}  // namespace kestrone
