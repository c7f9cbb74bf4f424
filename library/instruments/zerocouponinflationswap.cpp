/*
 * Checks an inflation observation lag against the index's availability lag, and implements a cash
 * flow whose growth is the ratio of two lagged index fixings. It also builds the zero-coupon
 * inflation swap: one fixed cash flow against one indexed flow. `make` keeps the indexed flow, so
 * `growth`, `fair_rate` and `inflation_fixing_date` read it directly. A swap built over given legs
 * instead recovers growth from the inflation leg's amount and the nominal. `fixed_leg_bps` and
 * `fair_rate` recompute the year fraction from the stored terms.
 */
#include "instruments/zerocouponinflationswap.hpp"

#include <cmath>
#include <utility>
#include <vector>

#include "cashflows/simplecashflow.hpp"
#include "errors.hpp"

namespace kestrone {

namespace {

// A <= B in the partial order of periods: A shorter, or neither shorter
// (12M and 1Y). Undecidable (1M against 30D) is not.
bool not_longer(Period a, Period b) { return Period::less_than(a, b) == true || Period::eq(a, b); }

// Periods whose units convert into each other (days and weeks, months and
// years), or where one is zero, can be subtracted.
bool subtractable(Period a, Period b) {
    // A zero-length period can be subtracted from any period. For example, 3M against 1Y is
    // month-based on both sides and passes, while 2M against 10D mixes the two families and fails.
    if (a.length() == 0 || b.length() == 0 || a.unit() == b.unit()) return true;
    const auto day_based = [](TimeUnit u) { return u == TimeUnit::Days || u == TimeUnit::Weeks; };
    const auto month_based = [](TimeUnit u) { return u == TimeUnit::Months || u == TimeUnit::Years; };
    return (day_based(a.unit()) && day_based(b.unit())) || (month_based(a.unit()) && month_based(b.unit()));
}

}  // namespace

// With flat interpolation the availability lag must not exceed the observation lag. Otherwise the
// lag less one index period must still cover availability. For example, with a monthly index and a
// 2M availability lag, a 3M lag gives 3M − 1M = 2M and passes, while a 2M lag gives 1M and fails.
void check_observation_lag(Period observation_lag, const InflationIndex& index, CpiInterpolationType interpolation,
                           std::source_location where) {
    const Period available = index.availability_lag();
    if (interpolation == CpiInterpolationType::Flat) {
        if (!not_longer(available, observation_lag))
            fail_at(where,
                    "index tries to observe inflation fixings that do not yet exist: availability lag {} versus obs "
                    "lag = {}",
                    available, observation_lag);
        return;
    }
    // The index period comes from the frequency, so a monthly index gives 1M.
    const Period period = Period::from_frequency(index.frequency());
    // A lag that cannot be reduced by the index period cannot be shown to
    // wait for publication.
    if (!subtractable(observation_lag, period) || !not_longer(available, observation_lag - period))
        fail_at(where,
                "inconsistency between swap observation lag {}, interpolated index period {} and index availability "
                "{}: need (obsLag-index period) >= availLag",
                observation_lag, period, available);
}

ZeroInflationCashFlow::ZeroInflationCashFlow(double notional, std::shared_ptr<ZeroInflationIndex> index,
                                             CpiInterpolationType interpolation, Date start_date, Date end_date,
                                             Period observation_lag, Date fixing_date, Date payment_date)
    : observable_(std::make_shared<Observable>()),
      observer_(CallbackObserver::forwarding(observable_)),
      index_(std::move(index)),
      notional_(notional),
      start_date_(start_date),
      end_date_(end_date),
      fixing_date_(fixing_date),
      payment_date_(payment_date),
      observation_lag_(observation_lag),
      interpolation_(interpolation) {
    // Tested before the next line dereferences the index.
    KS_STOP_UNLESS(index_ != nullptr, "an indexed flow needs an index");
    // The forwarding observer passes the index's notifications on to this flow's own observable.
    index_->observable().register_observer(observer_);
}

// Both dates use the same lag and interpolation. For example, fixings of 100 at the start and 105
// at the end give a growth of 1.05.
double ZeroInflationCashFlow::growth() const {
    const double start = index_->lagged_fixing(start_date_, observation_lag_, interpolation_);
    const double end = index_->lagged_fixing(end_date_, observation_lag_, interpolation_);
    return end / start;
}

// The inflation leg is always paid the opposite way to the fixed leg.
ZeroCouponInflationSwap::ZeroCouponInflationSwap(Leg fixed_leg, Leg inflation_leg, bool fixed_leg_paid,
                                                 ZeroCouponInflationSwapTerms terms,
                                                 std::shared_ptr<Settings> settings)
    : Swap({std::move(fixed_leg), std::move(inflation_leg)}, {fixed_leg_paid, !fixed_leg_paid},
           std::move(settings)),
      terms_(std::move(terms)) {}

std::shared_ptr<ZeroCouponInflationSwap> ZeroCouponInflationSwap::make(
    SwapType type, double nominal, Date start_date, Date maturity, Calendar fixed_calendar,
    BusinessDayConvention fixed_convention, DayCounter day_counter, double fixed_rate,
    std::shared_ptr<ZeroInflationIndex> index, Period observation_lag, CpiInterpolationType interpolation,
    std::optional<Calendar> inflation_calendar, std::optional<BusinessDayConvention> inflation_convention,
    std::shared_ptr<Settings> settings) {
    // Tested before `check_observation_lag` dereferences it.
    KS_STOP_UNLESS(index != nullptr, "a zero-coupon inflation swap needs an index");
    check_observation_lag(observation_lag, *index, interpolation);

    // The inflation payment falls back to the fixed calendar, and to the fixed convention, when
    // either is not given.
    const Calendar& indexed_calendar = inflation_calendar ? *inflation_calendar : fixed_calendar;
    const Date inflation_payment = indexed_calendar.adjust(maturity, inflation_convention.value_or(fixed_convention));
    const Date fixed_payment = fixed_calendar.adjust(maturity, fixed_convention);
    // The fixing date is taken from the unadjusted maturity, not from either payment date.
    const Date fixing_date = maturity - observation_lag;
    // Checked before anything is built or registered with the index.
    KS_REQUIRE(std::isfinite(nominal), "non-finite nominal ({})", nominal);
    KS_REQUIRE(!std::isnan(fixed_rate), "fixed rate is NaN");
    // This keeps the base of the power below positive. A rate of -1.5 would give a base of -0.5,
    // and raising that to a fractional year fraction has no real value.
    KS_REQUIRE(fixed_rate > -1.0, "non-positive compounding base ({}) for fixed rate {}", 1.0 + fixed_rate,
               fixed_rate);
    auto indexed_flow = std::make_shared<ZeroInflationCashFlow>(nominal, index, interpolation, start_date, maturity,
                                                                observation_lag, fixing_date, inflation_payment);

    // For example, a nominal of 1,000,000 at 2% over t = 5 gives 1,000,000 × (1.02^5 − 1) =
    // 104,080.80 as the single fixed amount.
    const double t = day_counter.year_fraction(start_date, maturity);
    const double fixed_amount = nominal * (std::pow(1.0 + fixed_rate, t) - 1.0);
    Leg fixed_leg{std::make_shared<SimpleCashFlow>(fixed_amount, fixed_payment)};

    // A payer swap pays inflation, so it receives the fixed leg.
    const bool fixed_leg_paid = type == SwapType::Receiver;
    auto swap = std::make_shared<ZeroCouponInflationSwap>(
        std::move(fixed_leg), Leg{indexed_flow}, fixed_leg_paid,
        ZeroCouponInflationSwapTerms{nominal, fixed_rate, start_date, maturity, std::move(day_counter)},
        std::move(settings));
    // These members are set only here, so a swap built over given legs keeps a null indexed flow.
    swap->indexed_flow_ = std::move(indexed_flow);
    swap->index_ = std::move(index);
    swap->type_ = type;
    swap->observation_lag_ = observation_lag;
    swap->interpolation_ = interpolation;
    return swap;
}

// The change in the fixed amount for a one-basis-point rise in the rate, discounted and signed by
// whether leg 0 is paid. For example, with k = 2%, t = 5 and a nominal of 1,000,000, the bracket
// is 1.0201^5 − 1.02^5 ≈ 0.000541, or about 541 per unit discount.
double ZeroCouponInflationSwap::fixed_leg_bps() const {
    const double discount = end_discount(0);
    const double sign = payer()[0] < 0.0 ? -1.0 : 1.0;
    const double t = terms_.day_counter.year_fraction(terms_.start_date, terms_.maturity_date);
    const double k = terms_.fixed_rate;
    return (std::pow((k + 1.0) + 0.0001, t) - std::pow(k + 1.0, t)) * (sign * discount * terms_.nominal);
}

// Inverts the fixed amount's compounding. A growth of 1.1040808 over t = 5 gives 1.1040808^(1/5) −
// 1 = 2%.
double ZeroCouponInflationSwap::fair_rate() const {
    const double t = terms_.day_counter.year_fraction(terms_.start_date, terms_.maturity_date);
    // G^(1/T) has no finite value: report it rather than return an infinity.
    KS_REQUIRE(t != 0.0, "fair rate undefined: zero year fraction from start date ({}) to maturity ({})",
               terms_.start_date, terms_.maturity_date);
    return std::pow(growth(), 1.0 / t) - 1.0;
}

// A flow built by `make` supplies the growth from its index fixings.
double ZeroCouponInflationSwap::growth() const {
    if (indexed_flow_) return indexed_flow_->growth();
    // Over given legs the indexed amount is all there is to read.
    const Leg& indexed = leg(1);
    KS_REQUIRE(indexed.size() == 1, "a zero-coupon inflation swap pays one indexed flow, its inflation leg holds {}",
               indexed.size());
    KS_REQUIRE(terms_.nominal != 0.0, "fair rate undefined: zero nominal, the indexed amount gives no growth");
    // The amount is taken as nominal × (growth − 1). For example, 104,080.80 on a nominal of
    // 1,000,000 gives a growth of 1.1040808.
    return indexed.front()->amount() / terms_.nominal + 1.0;
}

Date ZeroCouponInflationSwap::inflation_fixing_date() const {
    // Only swaps from `make` have an indexed flow to read the date from.
    KS_REQUIRE(indexed_flow_ != nullptr, "no indexed flow: the swap was built over given legs");
    return indexed_flow_->fixing_date();
}

}  // namespace kestrone
