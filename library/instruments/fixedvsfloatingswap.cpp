/*
 * Builds a swap that pays or receives a fixed leg against a floating leg and passes it to a
 * pricing engine as a column-per-field argument block. The constructor builds the fixed leg from
 * its schedule and defaults, takes the floating leg ready-made, and keeps a `FloatingColumns`
 * routine that fills the floating columns. `setup_arguments` fills the base swap part, the fixed
 * columns from the fixed coupons, then calls that routine, which can use `clear_floating_columns`
 * and `append_floating_coupon` to keep the seven floating columns the same length. `fetch_results`
 * reads the base results, then derives the fair rate and fair spread that `fair_rate` and
 * `fair_spread` return after `calculate`.
 */
#include "instruments/fixedvsfloatingswap.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <typeinfo>
#include <utility>

#include "cashflows/fixedrateleg.hpp"
#include "errors.hpp"
#include "interestrate.hpp"

namespace kestrone {

// Any value other than Payer prints as "Receiver".
std::string_view to_string(SwapType type) noexcept { return type == SwapType::Payer ? "Payer" : "Receiver"; }

void format_value(std::string& out, SwapType type) { out += to_string(type); }

std::ostream& operator<<(std::ostream& out, SwapType type) { return out << to_string(type); }

// The base swap block is checked first. Each fixed column is then compared with the number of
// fixed payment dates, and each floating column with the number of floating payment dates, so the
// first mismatch found is the one reported.
void FixedVsFloatingSwapArguments::validate() const {
    swap.validate();
    const std::size_t fixed = fixed_pay_dates.size();
    KS_REQUIRE(fixed_nominals.size() == fixed, "number of fixed nominals different from number of fixed payment dates");
    KS_REQUIRE(fixed_reset_dates.size() == fixed,
               "number of fixed start dates different from number of fixed payment dates");
    KS_REQUIRE(fixed_coupons.size() == fixed,
               "number of fixed payment dates different from number of fixed coupon amounts");
    const std::size_t floating = floating_pay_dates.size();
    KS_REQUIRE(floating_nominals.size() == floating,
               "number of floating nominals different from number of floating payment dates");
    KS_REQUIRE(floating_reset_dates.size() == floating,
               "number of floating start dates different from number of floating payment dates");
    KS_REQUIRE(floating_fixing_dates.size() == floating,
               "number of floating fixing dates different from number of floating payment dates");
    KS_REQUIRE(floating_accrual_times.size() == floating,
               "number of floating accrual Times different from number of floating payment dates");
    KS_REQUIRE(floating_spreads.size() == floating,
               "number of floating spreads different from number of floating payment dates");
    KS_REQUIRE(floating_coupons.size() == floating,
               "number of floating payment dates different from number of floating coupon amounts");
}

// The Date columns and the double columns are cleared in two loops because one braced list of
// pointers must hold a single pointer type. Reserving `coupons` slots lets the appends that follow
// run without reallocating.
void FixedVsFloatingSwapArguments::clear_floating_columns(std::size_t coupons) {
    for (auto* column : {&floating_reset_dates, &floating_fixing_dates, &floating_pay_dates}) {
        column->clear();
        column->reserve(coupons);
    }
    for (auto* column : {&floating_accrual_times, &floating_spreads, &floating_coupons, &floating_nominals}) {
        column->clear();
        column->reserve(coupons);
    }
}

// Pushes exactly one entry onto each of the seven floating columns, so calling this once per
// coupon after `clear_floating_columns` keeps their lengths equal, as `validate` requires. The
// reset date is the coupon's accrual start, and the coupon column holds the coupon's amount.
void FixedVsFloatingSwapArguments::append_floating_coupon(const Coupon& coupon, Date fixing_date, double spread) {
    floating_reset_dates.push_back(coupon.accrual_start_date());
    floating_pay_dates.push_back(coupon.date());
    floating_nominals.push_back(coupon.nominal());
    floating_fixing_dates.push_back(fixing_date);
    floating_accrual_times.push_back(coupon.accrual_period());
    floating_spreads.push_back(spread);
    floating_coupons.push_back(coupon.amount());
}

namespace {

// Coupons use simple compounding under `day_count`, with one nominal per period taken from
// `nominals`; payment dates are shifted by `payment_lag` on `payment_calendar` and rolled by
// `payment_convention`.
Leg fixed_rate_leg(const Schedule& schedule, const std::vector<double>& nominals, double rate,
                   const DayCounter& day_count, BusinessDayConvention payment_convention, std::int32_t payment_lag,
                   const Calendar& payment_calendar) {
    FixedRateLeg builder(schedule);
    builder.with_notionals(nominals)
        .with_coupon_rate(rate, day_count, Compounding::Simple, Frequency::Annual)
        .with_payment_lag(payment_lag)
        .with_payment_calendar(payment_calendar)
        .with_payment_adjustment(payment_convention);
    return FixedRateLeg::into_leg(builder.build());
}

// The fixed leg goes first and the floating leg second; the flags in the constructor and
// `fixed_leg` depend on this order.
std::vector<Leg> two_legs(Leg first, Leg second) {
    std::vector<Leg> legs;
    legs.reserve(2);
    legs.push_back(std::move(first));
    legs.push_back(std::move(second));
    return legs;
}

// Compared as doubles, so that a NaN nominal makes the lists differ.
bool equal_nominals(const std::vector<double>& a, const std::vector<double>& b) {
    // The four-iterator form of `std::equal` also treats lists of different lengths as different.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](double x, double y) { return x == y; });
}

// An empty list gives true, because `all_of` never calls the lambda and so never reads `front`.
bool one_nominal(const std::vector<double>& nominals) {
    return std::all_of(nominals.begin(), nominals.end(), [&](double x) { return x == nominals.front(); });
}

}  // namespace

// The base `Swap` is built before any member, so it reads the parameters before the member
// initialisers move them. The fixed day counter defaults to the index's day counter, the payment
// convention to the float schedule's convention, and the payment calendar to the fixed schedule's
// calendar. A Payer flags the fixed leg (true, false), a Receiver the floating leg (false, true).
FixedVsFloatingSwap::FixedVsFloatingSwap(SwapType swap_type, std::vector<double> fixed_nominals,
                                         Schedule fixed_schedule, double fixed_rate,
                                         std::optional<DayCounter> fixed_day_count,
                                         std::vector<double> floating_nominals, Schedule float_schedule,
                                         std::shared_ptr<IborIndex> index, double spread,
                                         DayCounter floating_day_count,
                                         std::optional<BusinessDayConvention> payment_convention,
                                         std::int32_t payment_lag, std::optional<Calendar> payment_calendar,
                                         Leg floating_leg, std::shared_ptr<const FloatingColumns> floating_columns,
                                         std::shared_ptr<Settings> settings)
    : Swap(two_legs(fixed_rate_leg(fixed_schedule, fixed_nominals, fixed_rate,
                                   fixed_day_count ? *fixed_day_count : index->day_counter(),
                                   payment_convention.value_or(float_schedule.business_day_convention()),
                                   payment_lag, payment_calendar ? *payment_calendar : fixed_schedule.calendar()),
                    std::move(floating_leg)),
           swap_type == SwapType::Receiver ? std::vector<bool>{false, true} : std::vector<bool>{true, false},
           std::move(settings)),
      fixed_nominals_(std::move(fixed_nominals)),
      floating_nominals_(std::move(floating_nominals)),
      fixed_schedule_(std::move(fixed_schedule)),
      float_schedule_(std::move(float_schedule)),
      fixed_day_count_(fixed_day_count ? std::move(*fixed_day_count) : index->day_counter()),
      floating_day_count_(std::move(floating_day_count)),
      index_(std::move(index)),
      floating_columns_(std::move(floating_columns)),
      fixed_rate_(fixed_rate),
      spread_(spread),
      swap_type_(swap_type),
      payment_convention_(payment_convention.value_or(float_schedule_.business_day_convention())),
      same_nominals_(equal_nominals(fixed_nominals_, floating_nominals_)),
      constant_nominal_(same_nominals_ && one_nominal(fixed_nominals_)) {
    // Checked here so that `fill_arguments` can call the routine without testing it for null.
    KS_STOP_UNLESS(floating_columns_ != nullptr, "a fixed-vs-floating swap needs its floating-column routine");
}

// Only defined when both legs carry the same list of nominals and all of them are equal. For
// example, fixed {100, 100} with floating {100, 100} gives 100, while floating {100, 50} throws.
double FixedVsFloatingSwap::nominal() const {
    KS_REQUIRE(constant_nominal_, "nominal is not constant");
    return fixed_nominals_.front();
}

double FixedVsFloatingSwap::fair_rate() const {
    calculate();
    KS_REQUIRE(fair_rate_.has_value(), "result not available");
    return *fair_rate_;
}

double FixedVsFloatingSwap::fair_spread() const {
    calculate();
    KS_REQUIRE(fair_spread_.has_value(), "result not available");
    return *fair_spread_;
}

// Clears the fair values so that `fair_rate` and `fair_spread` throw "result not available" for an
// expired swap.
void FixedVsFloatingSwap::setup_expired() const {
    Swap::setup_expired();
    fair_rate_.reset();
    fair_spread_.reset();
}

// A plain `SwapArguments` block receives only the base fields. Any other block must be a
// `FixedVsFloatingSwapArguments`, which `argument_block` enforces.
void FixedVsFloatingSwap::setup_arguments(PricingEngineArguments& arguments) const {
    // Exactly a plain block, not one that contains it.
    if (arguments.type_id() == typeid(SwapArguments)) {
        Swap::setup_arguments(arguments);
        return;
    }
    fill_arguments(argument_block<FixedVsFloatingSwapArguments>(arguments));
}

void FixedVsFloatingSwap::fill_arguments(FixedVsFloatingSwapArguments& arguments) const {
    fill_arguments(arguments.swap);
    arguments.swap_type = swap_type_;
    // Engines see `null_real` here unless every nominal on both legs is the same.
    arguments.nominal = constant_nominal_ ? fixed_nominals_.front() : null_real;

    const Leg& fixed = fixed_leg();
    // The Date and double columns are again cleared in separate loops; each is then refilled with
    // one entry per fixed flow. Any flow that is not a coupon throws partway through, leaving the
    // columns partly filled.
    for (auto* column : {&arguments.fixed_reset_dates, &arguments.fixed_pay_dates}) {
        column->clear();
        column->reserve(fixed.size());
    }
    for (auto* column : {&arguments.fixed_coupons, &arguments.fixed_nominals}) {
        column->clear();
        column->reserve(fixed.size());
    }
    for (const auto& flow : fixed) {
        const Coupon* coupon = flow->as_coupon();
        KS_REQUIRE(coupon != nullptr, "non-coupon flow on the fixed leg");
        arguments.fixed_pay_dates.push_back(coupon->date());
        arguments.fixed_reset_dates.push_back(coupon->accrual_start_date());
        arguments.fixed_coupons.push_back(coupon->amount());
        arguments.fixed_nominals.push_back(coupon->nominal());
    }

    // The floating columns come from the routine, which receives the swap itself.
    floating_columns_->fill(*this, arguments);
}

void FixedVsFloatingSwap::fetch_results(const PricingEngineResults& results) const {
    const SwapResults& block = result_block<SwapResults>(results);
    // The fair values are reset before the base fetch, so a fetch that throws leaves them unset
    // rather than stale.
    fair_rate_.reset();
    fair_spread_.reset();
    Swap::fetch_results(block);
    // The fair rate and fair spread are derived from the block's results, using the swap's own
    // fixed rate and spread.
    const FairRateAndSpread fair = fair_rate_and_spread(block, fixed_rate_, spread_);
    fair_rate_ = fair.rate;
    fair_spread_ = fair.spread;
}

}  // namespace kestrone
