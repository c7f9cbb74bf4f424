/*
 * Represents a cap, floor or collar as a lattice asset. Construction validates the argument block
 * and turns each coupon's start and end dates into year fractions from the reference date. The
 * lattice then calls reset and the pre- and post-adjustment hooks as it rolls values back. A
 * coupon starting at or after time 0 enters in pre_adjust at its start time, as an option on a
 * discount bond to its end time. A coupon that started before time 0 adds its known payoff in
 * post_adjust at its end time. mandatory_times hands all these times to the lattice.
 */
#include "pricingengines/capfloor/discretizedcapfloor.hpp"

#include <cmath>

#include "errors.hpp"
#include "null.hpp"

namespace kestrone {

namespace {

// max(x, 0), with NaN counting as 0.
double positive_part(double x) noexcept { return x > 0.0 ? x : 0.0; }

// The bond-option strike is 1/(1 + k tau), so 1 + k tau must be positive. For example, k = -5 and
// tau = 0.25 give 1 - 1.25 = -0.25, which is rejected.
bool valid_strike(double k, double tau) {
    return !is_null(k) && std::isfinite(k) && std::isfinite(k * tau) && 1.0 + k * tau > 0.0;
}

}  // namespace

DiscretizedCapFloor::DiscretizedCapFloor(const CapFloorArguments& arguments, Date reference_date,
                                         const DayCounter& day_counter) {
    arguments.validate();
    KS_REQUIRE(!reference_date.is_null(), "cap/floor reference date is null");
    type_ = *arguments.cap_floor_type;
    // A collar has both legs, so caps and floors are both true for it.
    const bool caps = type_ != CapFloorType::Floor;
    const bool floors = type_ != CapFloorType::Cap;
    const std::size_t n = arguments.end_dates.size();
    for (std::size_t j = 0; j < n; ++j) {
        const Date start = arguments.start_dates[j];
        const Date end = arguments.end_dates[j];
        const double tau = arguments.accrual_times[j];
        // A coupon whose end equals its start passes; only an end strictly before the start fails.
        KS_REQUIRE(!start.is_null() && !end.is_null() && !(end < start), "payment precedes accrual start");
        KS_REQUIRE(std::isfinite(tau) && tau > 0.0, "invalid accrual time");
        // The product catches overflow, such as a nominal of 1e200 times a gearing of 1e200, which
        // no single factor check would.
        KS_REQUIRE(std::isfinite(arguments.nominals[j] * arguments.gearings[j] * tau), "invalid nominal or gearing");
        KS_REQUIRE(!caps || valid_strike(arguments.cap_rates[j], tau), "invalid cap rate");
        KS_REQUIRE(!floors || valid_strike(arguments.floor_rates[j], tau), "invalid floor rate");
        const double forward = arguments.forwards[j];
        // Only a coupon started strictly before the reference date needs a forward, since
        // post_adjust reads it. One starting exactly on it is valued as an option instead.
        const bool live_started = start < reference_date && !(end < reference_date);
        KS_REQUIRE(!live_started || (!is_null(forward) && std::isfinite(forward)),
                   "a still-live cap/floor coupon has no finite forward set");
    }
    start_times_.reserve(n);
    end_times_.reserve(n);
    for (std::size_t j = 0; j < n; ++j) {
        // Dates before the reference date give negative times; the hooks use the sign to choose
        // how each coupon enters.
        start_times_.push_back(day_counter.year_fraction(reference_date, arguments.start_dates[j]));
        end_times_.push_back(day_counter.year_fraction(reference_date, arguments.end_dates[j]));
    }
    accrual_times_ = arguments.accrual_times;
    nominals_ = arguments.nominals;
    gearings_ = arguments.gearings;
    cap_rates_ = arguments.cap_rates;
    floor_rates_ = arguments.floor_rates;
    forwards_ = arguments.forwards;
}

// Duplicates and negative times are kept as they are.
std::vector<double> DiscretizedCapFloor::mandatory_times() const {
    std::vector<double> times(start_times_);
    times.insert(times.end(), end_times_.begin(), end_times_.end());
    return times;
}

void DiscretizedCapFloor::reset(std::size_t size) {
    const TimeGrid& grid = method()->time_grid();
    // closest_index is called only for its check, and its result is discarded. Negative times are
    // skipped because they lie before the grid.
    for (const std::vector<double>* times : {&start_times_, &end_times_})
        for (double t : *times)
            if (t >= 0.0) grid.closest_index(t);
    // Starts from zero, then applies any coupon whose start or end falls on the current time.
    values_ = Array(size, 0.0);
    adjust_values();
}

void DiscretizedCapFloor::pre_adjust_values_impl() {
    for (std::size_t i = 0; i < start_times_.size(); ++i) {
        // The negated comparison also skips a NaN time.
        if (!(start_times_[i] >= 0.0) || !is_on_time(start_times_[i])) continue;
        // The value P(T, S) at each node of the discount bond maturing at the coupon's end.
        const Array bond = discount_bond_values(end_times_[i]);
        const double notional = nominals_[i] * gearings_[i];
        const double tau = accrual_times_[i];
        if (type_ != CapFloorType::Floor && !is_null(cap_rates_[i])) {
            // For K = 0.04 and tau = 0.5: a = 1.02, strike = 0.98039, weight = 1.02 N g. A node
            // whose bond is worth 0.97 adds about 0.0106 N g.
            const double a = 1.0 + cap_rates_[i] * tau;
            const double strike = 1.0 / a;
            const double weight = notional * a;
            for (std::size_t k = 0; k < values_.size(); ++k) values_[k] += positive_part(strike - bond[k]) * weight;
        }
        if (type_ != CapFloorType::Cap && !is_null(floor_rates_[i])) {
            const double a = 1.0 + floor_rates_[i] * tau;
            const double strike = 1.0 / a;
            const double weight = notional * a;
            // A collar is short its floorlets, so they are subtracted.
            const bool collar = type_ == CapFloorType::Collar;
            for (std::size_t k = 0; k < values_.size(); ++k) {
                const double floorlet = positive_part(bond[k] - strike) * weight;
                if (collar)
                    values_[k] -= floorlet;
                else
                    values_[k] += floorlet;
            }
        }
    }
}

void DiscretizedCapFloor::post_adjust_values_impl() {
    for (std::size_t i = 0; i < start_times_.size(); ++i) {
        // Only coupons that started before time 0 and end at or after it, at their end time.
        if (!(start_times_[i] < 0.0) || !(end_times_[i] >= 0.0) || !is_on_time(end_times_[i])) continue;
        const double forward = forwards_[i];
        KS_REQUIRE(!is_null(forward), "past-start coupon has no forward");
        // The payoff is already known, so it is the same at every node. It is added undiscounted
        // at the payment time and discounted by the later rollback. For example, forward 0.05, cap
        // 0.04 and tau 0.5 add 0.005 N g.
        const double weight = nominals_[i] * accrual_times_[i] * gearings_[i];
        double payoff = 0.0;
        if (type_ != CapFloorType::Floor && !is_null(cap_rates_[i]))
            payoff += positive_part(forward - cap_rates_[i]) * weight;
        if (type_ != CapFloorType::Cap && !is_null(floor_rates_[i])) {
            const double floorlet = positive_part(floor_rates_[i] - forward) * weight;
            if (type_ == CapFloorType::Collar)
                payoff -= floorlet;
            else
                payoff += floorlet;
        }
        for (double& v : values_) v += payoff;
    }
}

}  // namespace kestrone
