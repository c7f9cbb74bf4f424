/*
 * Builds year-on-year inflation caps, floors and collars over a shared coupon leg and fills the
 * engine's argument block from them. Every factory goes through `make`, which passes the private
 * tag to the constructor. The constructor checks the leg and the strike lists, records the payment
 * dates for the expiry test, and registers for the coupons' and the evaluation date's
 * notifications. `setup_arguments` writes one entry per coupon into each list of the block, and
 * `validate` checks that those lists have equal lengths. The start date, maturity and ATM rate
 * work on the coupons seen as a plain `Leg`.
 */
#include "instruments/inflationcapfloor.hpp"

#include <utility>

#include "cashflows/cashflows.hpp"
#include "errors.hpp"
#include "event.hpp"
#include "null.hpp"

namespace kestrone {

// Each list is compared with `start_dates`, and the first mismatch is the one reported. A block
// whose lists are all empty passes once the type and the index are set.
void YoYInflationCapFloorArguments::validate() const {
    KS_REQUIRE(type.has_value(), "cap/floor type not set");
    KS_REQUIRE(index != nullptr, "no inflation index given");
    const std::size_t n = start_dates.size();
    KS_REQUIRE(payment_dates.size() == n, "pay-date count mismatch");
    KS_REQUIRE(fixing_dates.size() == n, "fixing-date count mismatch");
    KS_REQUIRE(accrual_times.size() == n, "accrual-time count mismatch");
    KS_REQUIRE(cap_rates.size() == n, "cap-rate count mismatch");
    KS_REQUIRE(floor_rates.size() == n, "floor-rate count mismatch");
    KS_REQUIRE(gearings.size() == n, "gearing count mismatch");
    KS_REQUIRE(spreads.size() == n, "spread count mismatch");
    KS_REQUIRE(nominals.size() == n, "nominal count mismatch");
    KS_REQUIRE(observations.size() == n, "observation count mismatch");
}

namespace {

// Copies only the shared pointers, so the resulting leg refers to the same coupon objects.
Leg leg_of(const YoYInflationCouponLeg& coupons) { return Leg(coupons.begin(), coupons.end()); }

// Called inside the member initializers, so the emptiness check runs before `coupons_.front()` is
// read for the lag and the index.
YoYInflationCouponLeg non_empty(YoYInflationCouponLeg coupons) {
    KS_REQUIRE(!coupons.empty(), "no coupons given");
    return coupons;
}

}  // namespace

double yoy_leg_atm_rate(const YoYInflationCouponLeg& coupons, const YieldTermStructure& curve,
                        const Settings& settings) {
    // The curve's own reference date, not the evaluation date, is the date at which the flows are
    // valued.
    const Date reference = curve.reference_date();
    return CashFlows::atm_rate(leg_of(coupons), curve, settings, false, reference);
}

struct YoYInflationCapFloor::Private {};

// The member order matters: `coupons_` comes first, so the strike checks and `front()` see a
// non-empty leg, and cap rates are checked before floor rates.
YoYInflationCapFloor::YoYInflationCapFloor(const Private&, CapFloorType type, YoYInflationCouponLeg coupons,
                                           std::vector<double> cap_rates, std::vector<double> floor_rates,
                                           std::shared_ptr<Settings> settings)
    : coupons_(non_empty(std::move(coupons))),
      cap_rates_(checked_cap_rates(type, std::move(cap_rates), coupons_.size())),
      floor_rates_(checked_floor_rates(type, std::move(floor_rates), coupons_.size())),
      observation_lag_(coupons_.front()->observation_lag()),
      index_(coupons_.front()->index()),
      settings_(std::move(settings)),
      type_(type) {
    payment_dates_.reserve(coupons_.size());
    for (const std::shared_ptr<YoYInflationCoupon>& coupon : coupons_) {
        payment_dates_.push_back(coupon->date());
        // Each coupon notifies the instrument, so a change to one of them invalidates the cached
        // results.
        coupon->observable().register_observer(observer());
    }
    settings_->evaluation_date_observable().register_observer(observer());
}

std::shared_ptr<YoYInflationCapFloor> YoYInflationCapFloor::make(CapFloorType type, YoYInflationCouponLeg coupons,
                                                                 std::vector<double> cap_rates,
                                                                 std::vector<double> floor_rates,
                                                                 std::shared_ptr<Settings> settings) {
    return std::make_shared<YoYInflationCapFloor>(Private{}, type, std::move(coupons), std::move(cap_rates),
                                                  std::move(floor_rates), std::move(settings));
}

std::shared_ptr<YoYInflationCapFloor> YoYInflationCapFloor::cap(YoYInflationCouponLeg coupons,
                                                                std::vector<double> strikes,
                                                                std::shared_ptr<Settings> settings) {
    // The empty floor list is not checked for a cap, because `make` checks only the lists that the
    // kind uses.
    return make(CapFloorType::Cap, std::move(coupons), std::move(strikes), {}, std::move(settings));
}

std::shared_ptr<YoYInflationCapFloor> YoYInflationCapFloor::floor(YoYInflationCouponLeg coupons,
                                                                  std::vector<double> strikes,
                                                                  std::shared_ptr<Settings> settings) {
    return make(CapFloorType::Floor, std::move(coupons), {}, std::move(strikes), std::move(settings));
}

std::shared_ptr<YoYInflationCapFloor> YoYInflationCapFloor::collar(YoYInflationCouponLeg coupons,
                                                                   std::vector<double> cap_rates,
                                                                   std::vector<double> floor_rates,
                                                                   std::shared_ptr<Settings> settings) {
    return make(CapFloorType::Collar, std::move(coupons), std::move(cap_rates), std::move(floor_rates),
                std::move(settings));
}

std::shared_ptr<YoYInflationCapFloor> YoYInflationCapFloor::with_strikes(CapFloorType type,
                                                                         YoYInflationCouponLeg coupons,
                                                                         std::vector<double> strikes,
                                                                         std::shared_ptr<Settings> settings) {
    // Checked before the kind, so a collar with no strikes reports "no strikes given" rather than
    // the type error.
    KS_REQUIRE(!strikes.empty(), "no strikes given");
    switch (type) {
        case CapFloorType::Cap:
            return cap(std::move(coupons), std::move(strikes), std::move(settings));
        case CapFloorType::Floor:
            return floor(std::move(coupons), std::move(strikes), std::move(settings));
        case CapFloorType::Collar:
            break;
    }
    // Reached only for `Collar`, which needs two strike lists and cannot be built from one.
    KS_FAIL("only Cap/Floor types allowed in this constructor");
}

Leg YoYInflationCapFloor::as_leg() const { return leg_of(coupons_); }

Date YoYInflationCapFloor::start_date() const { return CashFlows::start_date(as_leg()); }

Date YoYInflationCapFloor::maturity_date() const { return CashFlows::maturity_date(as_leg()); }

double YoYInflationCapFloor::atm_rate(const YieldTermStructure& curve) const {
    return yoy_leg_atm_rate(coupons_, curve, *settings_);
}

bool YoYInflationCapFloor::is_expired() const { return cap_floor_is_expired(payment_dates_, *settings_); }

void YoYInflationCapFloor::setup_arguments(PricingEngineArguments& arguments) const {
    YoYInflationCapFloorArguments& a = argument_block<YoYInflationCapFloorArguments>(arguments);
    a.type = type_;
    a.index = index_;
    a.observation_lag = observation_lag_;
    const std::size_t n = coupons_.size();
    // The date lists and the number lists are reset to hold `n` entries; `observations` has
    // another element type and is reset separately below.
    reset_argument_lists(n, {&a.start_dates, &a.fixing_dates, &a.payment_dates},
                         {&a.accrual_times, &a.cap_rates, &a.floor_rates, &a.gearings, &a.spreads, &a.nominals});
    a.observations.clear();
    a.observations.reserve(n);
    // The stored strikes are read at index `i` only for a kind that uses them, so a list left
    // empty is never indexed.
    const bool caps = uses_cap_rates(type_);
    const bool floors = uses_floor_rates(type_);
    for (std::size_t i = 0; i < n; ++i) {
        const YoYInflationCoupon& coupon = *coupons_[i];
        const double gearing = coupon.gearing();
        const double spread = coupon.spread();
        a.start_dates.push_back(coupon.accrual_start_date());
        const Date fixing = coupon.fixing_date();
        a.fixing_dates.push_back(fixing);
        a.payment_dates.push_back(coupon.date());
        a.accrual_times.push_back(coupon.accrual_period());
        a.nominals.push_back(coupon.nominal());
        a.gearings.push_back(gearing);
        a.spreads.push_back(spread);
        // Without fixing days, and with the reference period ending with
        // the accrual, the fixing date is the lagged accrual end.
        const Date end = coupon.accrual_end_date();
        // With a lag of three months, the lagged date is the accrual end less three months, unless
        // the fixing date already equals that date.
        const bool at_fixing = coupon.fixing_days() == 0 && coupon.reference_period_end() == end;
        a.observations.push_back({end, at_fixing ? fixing : end - coupon.observation_lag(),
                                  coupon.observation_lag(), coupon.interpolation()});
        // The fixing level at which gearing × fixing + spread reaches the strike: with a strike of
        // 0.03, a spread of 0.005 and a gearing of 0.5, (0.03 - 0.005) / 0.5 gives 0.05.
        a.cap_rates.push_back(caps ? (cap_rates_[i] - spread) / gearing : null_real);
        a.floor_rates.push_back(floors ? (floor_rates_[i] - spread) / gearing : null_real);
    }
}

}  // namespace kestrone
