/*
 * Implements the cap/floor instrument and its helpers: kind names, argument checks, strike padding
 * and the filling of the engine's argument block. The constructor pads the strike lists its kind
 * uses to the leg's length. It also records each coupon's payment date for the expiry test and
 * observes every coupon and the evaluation date. `setup_arguments` passes the block to
 * `fill_arguments`, which clears every list and rebuilds one entry per coupon, moving strikes and
 * forwards from coupon rates onto fixing rates.
 */
#include "instruments/capfloor.hpp"

#include <ostream>
#include <utility>

#include "errors.hpp"
#include "event.hpp"
#include "null.hpp"

namespace kestrone {

std::string_view to_string(CapFloorType type) noexcept {
    switch (type) {
        case CapFloorType::Cap:
            return "Cap";
        case CapFloorType::Floor:
            return "Floor";
        case CapFloorType::Collar:
            return "Collar";
    }
    // Reached only for a value outside the three enumerators, such as one cast from a raw byte.
    return "CapFloorType(?)";
}

void format_value(std::string& out, CapFloorType type) { out += to_string(type); }

std::ostream& operator<<(std::ostream& out, CapFloorType type) { return out << to_string(type); }

void CapFloorArguments::validate() const {
    KS_REQUIRE(cap_floor_type.has_value(), "cap/floor type not set");
    // `end_dates` sets the expected count. The type is checked first, then each list in a fixed
    // order.
    const std::size_t n = end_dates.size();
    KS_REQUIRE(start_dates.size() == n, "start-date count mismatch");
    KS_REQUIRE(fixing_dates.size() == n, "fixing-date count mismatch");
    KS_REQUIRE(accrual_times.size() == n, "accrual-time count mismatch");
    KS_REQUIRE(cap_rates.size() == n, "cap-rate count mismatch");
    KS_REQUIRE(floor_rates.size() == n, "floor-rate count mismatch");
    KS_REQUIRE(forwards.size() == n, "forward count mismatch");
    KS_REQUIRE(gearings.size() == n, "gearing count mismatch");
    KS_REQUIRE(nominals.size() == n, "nominal count mismatch");
}

namespace {

// Pads with the last rate up to one per coupon; refuses an empty list.
std::vector<double> padded(std::vector<double> rates, std::size_t coupons, const char* empty_message) {
    // The message goes in as a format argument, never as the format string itself.
    KS_REQUIRE(!rates.empty(), "{}", empty_message);
    // Rates {0.03} over 4 coupons become {0.03, 0.03, 0.03, 0.03}, while 5 rates over 4 coupons
    // stay as 5.
    if (rates.size() < coupons) rates.resize(coupons, rates.back());
    return rates;
}

}  // namespace

std::vector<double> checked_cap_rates(CapFloorType type, std::vector<double> rates, std::size_t coupons) {
    // A list the kind does not use passes through unchecked and may be empty.
    return uses_cap_rates(type) ? padded(std::move(rates), coupons, "no cap rates given") : std::move(rates);
}

std::vector<double> checked_floor_rates(CapFloorType type, std::vector<double> rates, std::size_t coupons) {
    return uses_floor_rates(type) ? padded(std::move(rates), coupons, "no floor rates given") : std::move(rates);
}

void reset_argument_lists(std::size_t n, std::initializer_list<std::vector<Date>*> dates,
                          std::initializer_list<std::vector<double>*> values) {
    for (std::vector<Date>* list : dates) {
        // `clear` keeps the capacity, so `reserve` allocates only for a list that never held `n`
        // entries.
        list->clear();
        list->reserve(n);
    }
    for (std::vector<double>* list : values) {
        list->clear();
        list->reserve(n);
    }
}

// `leg_` is declared before the strike lists, so `leg_.size()` is valid in their initializers. Cap
// rates are checked before floor rates, which fixes the order of the errors.
CapFloor::CapFloor(CapFloorType type, CapFloorLeg leg, std::vector<double> cap_rates, std::vector<double> floor_rates,
                   std::shared_ptr<Settings> settings)
    : leg_(std::move(leg)),
      cap_rates_(checked_cap_rates(type, std::move(cap_rates), leg_.size())),
      floor_rates_(checked_floor_rates(type, std::move(floor_rates), leg_.size())),
      settings_(std::move(settings)),
      type_(type) {
    payment_dates_.reserve(leg_.size());
    // The expiry test reads these copied dates rather than the coupons.
    for (const std::shared_ptr<IborCoupon>& coupon : leg_) {
        payment_dates_.push_back(coupon->date());
        coupon->observable().register_observer(observer());
    }
    settings_->evaluation_date_observable().register_observer(observer());
}

std::shared_ptr<CapFloor> CapFloor::cap(CapFloorLeg leg, std::vector<double> cap_rates,
                                        std::shared_ptr<Settings> settings) {
    // The list this kind does not use is passed empty; padding never reads it.
    return std::make_shared<CapFloor>(CapFloorType::Cap, std::move(leg), std::move(cap_rates), std::vector<double>{},
                                      std::move(settings));
}

std::shared_ptr<CapFloor> CapFloor::floor(CapFloorLeg leg, std::vector<double> floor_rates,
                                          std::shared_ptr<Settings> settings) {
    return std::make_shared<CapFloor>(CapFloorType::Floor, std::move(leg), std::vector<double>{},
                                      std::move(floor_rates), std::move(settings));
}

std::shared_ptr<CapFloor> CapFloor::collar(CapFloorLeg leg, std::vector<double> cap_rates,
                                           std::vector<double> floor_rates, std::shared_ptr<Settings> settings) {
    return std::make_shared<CapFloor>(CapFloorType::Collar, std::move(leg), std::move(cap_rates),
                                      std::move(floor_rates), std::move(settings));
}

bool CapFloor::is_expired() const { return cap_floor_is_expired(payment_dates_, *settings_); }

void CapFloor::setup_arguments(PricingEngineArguments& arguments) const {
    // `argument_block` rejects a block of another type before anything is written to it.
    fill_arguments(argument_block<CapFloorArguments>(arguments));
}

void CapFloor::fill_arguments(CapFloorArguments& a) const {
    const std::optional<Date> today = settings_->evaluation_date();
    KS_REQUIRE(today.has_value(), "no evaluation date set: a cap/floor needs a reference date");
    a.cap_floor_type = type_;
    const std::size_t n = leg_.size();
    reset_argument_lists(n, {&a.start_dates, &a.fixing_dates, &a.end_dates},
                         {&a.accrual_times, &a.cap_rates, &a.floor_rates, &a.forwards, &a.gearings, &a.nominals});
    const bool caps = uses_cap_rates(type_);
    const bool floors = uses_floor_rates(type_);
    for (std::size_t i = 0; i < n; ++i) {
        const IborCoupon& coupon = *leg_[i];
        const double gearing = coupon.gearing();
        const double spread = coupon.spread();
        a.start_dates.push_back(coupon.accrual_start_date());
        a.fixing_dates.push_back(coupon.fixing_date());
        a.end_dates.push_back(coupon.date());
        a.accrual_times.push_back(coupon.accrual_period());
        a.nominals.push_back(coupon.nominal());
        a.gearings.push_back(gearing);
        // Coupons paid before today get no forward, and their rate is never asked for, so their
        // past fixings are not needed. With gearing 2, spread 0.01 and a coupon rate of 0.045, the
        // forward is (0.045 - 0.01) / 2 = 0.0175.
        a.forwards.push_back(coupon.date() < *today ? null_real : (coupon.rate() - spread) / gearing);
        // On that same coupon, a cap rate of 0.05 becomes a fixing strike of (0.05 - 0.01) / 2 =
        // 0.02.
        a.cap_rates.push_back(caps ? (cap_rates_[i] - spread) / gearing : null_real);
        a.floor_rates.push_back(floors ? (floor_rates_[i] - spread) / gearing : null_real);
    }
}

}  // namespace kestrone
