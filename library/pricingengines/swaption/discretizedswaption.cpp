/*
 * Values a swaption on a lattice by rolling back an option value beside a DiscretizedSwap on the
 * same lattice. The constructor snaps the swap's schedule dates onto nearby exercise dates and
 * rebuilds a vanilla swap on the snapped schedules to get its argument block. It also flags the
 * coupons whose start moved later, so the underlying adds them only after exercise. At each
 * rollback step the underlying is brought to the option's time and takes its pre-adjustment. Where
 * exercise is allowed, the option then takes the larger of its value and the swap's, and finally
 * the underlying takes its post-adjustment.
 */
#include "pricingengines/swaption/discretizedswaption.hpp"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "errors.hpp"
#include "instruments/vanillaswap.hpp"
#include "time/schedule.hpp"

namespace kestrone {

std::vector<bool> DiscretizedSwaption::snap_schedule(std::vector<Date>& dates,
                                                     const std::vector<Date>& exercise_dates) {
    const std::size_t n = dates.size();
    KS_REQUIRE(n >= 2, "swap schedule requires at least two dates");
    // One flag per coupon, indexed by the coupon's start date; the schedule's final date is never
    // snapped.
    std::vector<bool> moved_later(n - 1, false);
    for (Date exercise : exercise_dates) {
        for (std::size_t k = 0; k + 1 < n; ++k) {
            const std::int32_t gap = exercise.serial_number() - dates[k].serial_number();
            // Each schedule date but the last that lies within seven days of an exercise date, and
            // not on it, moves onto it; a later exercise date within reach overrides an earlier
            // one. Example: date serial 100 and exercise 105 give gap 5, so the date becomes 105
            // and its coupon is flagged. Exercise 95 would move it to 95 unflagged.
            if (gap != 0 && std::abs(gap) <= 7) {
                if (gap > 0) moved_later[k] = true;
                dates[k] = exercise;
            }
        }
    }
    // Two dates snapped onto one exercise date, or a start moved onto or past the next date, fail
    // here.
    for (std::size_t k = 0; k + 1 < n; ++k)
        KS_REQUIRE(dates[k] < dates[k + 1], "snapped swap schedule must remain strictly increasing");
    return moved_later;
}

DiscretizedSwaption::DiscretizedSwaption(const SwaptionArguments& arguments, Date reference_date,
                                         const DayCounter& day_counter, const Settings& settings) {
    KS_REQUIRE(arguments.exercise != nullptr, "exercise not set");
    KS_REQUIRE(arguments.swap != nullptr, "source swap not set");
    const FixedVsFloatingSwap& source = *arguments.swap;
    KS_REQUIRE(source.vanilla(), "date snapping requires a vanilla Ibor swap");
    const std::vector<Date>& exercise_dates = arguments.exercise->dates();
    KS_REQUIRE(!exercise_dates.empty(), "no exercise date given");
    for (Date d : exercise_dates) KS_REQUIRE(!d.is_null(), "null exercise date");

    std::vector<Date> fixed_dates = source.fixed_schedule().dates();
    std::vector<bool> fixed_flags = snap_schedule(fixed_dates, exercise_dates);
    std::vector<Date> floating_dates = source.float_schedule().dates();
    std::vector<bool> floating_flags = snap_schedule(floating_dates, exercise_dates);
    const double nominal = source.nominal();

    FixedVsFloatingSwapArguments snapped;
    {
        const std::shared_ptr<IborIndex>& index = source.index();
        // The swap exists only to fill the argument block and ends with this scope.
        const VanillaSwap swap(source.swap_type(), nominal, Schedule(std::move(fixed_dates)), source.fixed_rate(),
                               source.fixed_day_count(), Schedule(std::move(floating_dates)), index, source.spread(),
                               source.floating_day_count(), source.payment_convention(), index->settings());
        swap->fill_arguments(snapped);
    }

    exercise_times_.reserve(exercise_dates.size());
    for (Date d : exercise_dates) exercise_times_.push_back(day_counter.year_fraction(reference_date, d));
    exercise_kind_ = arguments.exercise->kind();

    KS_REQUIRE(!snapped.fixed_pay_dates.empty(), "swap has no fixed coupons");
    KS_REQUIRE(!snapped.floating_pay_dates.empty(), "swap has no floating coupons");
    // The underlying is initialized at the later of the two legs' last payments, so every coupon
    // lies within its rollback.
    last_payment_ = std::fmax(day_counter.year_fraction(reference_date, snapped.fixed_pay_dates.back()),
                              day_counter.year_fraction(reference_date, snapped.floating_pay_dates.back()));
    // A coupon whose start moved later onto an exercise date enters in the underlying's
    // post-adjustment.
    underlying_ = std::make_unique<DiscretizedSwap>(snapped, reference_date, day_counter, std::move(fixed_flags),
                                                    std::move(floating_flags), settings);
}

std::vector<double> DiscretizedSwaption::mandatory_times() const {
    std::vector<double> times = underlying_->mandatory_times();
    std::size_t first = 0;
    while (first < exercise_times_.size() && !(exercise_times_[first] >= 0.0)) ++first;
    times.insert(times.end(), exercise_times_.begin() + static_cast<std::ptrdiff_t>(first), exercise_times_.end());
    return times;
}

void DiscretizedSwaption::reset(std::size_t size) {
    const std::shared_ptr<Lattice>& lattice = method();
    // Each reset of the option restarts the underlying at last_payment_ on the same lattice, so
    // the two roll back together.
    underlying_->initialize(lattice, last_payment_);
    KS_REQUIRE(underlying_->method_link() == lattice, "option and underlying were initialized on different methods");
    values_ = Array(size, 0.0);
    adjust_values();
}

void DiscretizedSwaption::post_adjust_values_impl() {
    // The underlying must reach the option's time first so both value arrays sit on the same
    // nodes. The order pre-adjustment, exercise, post-adjustment keeps flagged coupons out of the
    // exercise value.
    underlying_->partial_rollback(time_);
    underlying_->pre_adjust_values();
    if (exercise_kind_ == ExerciseType::American) {
        KS_STOP_UNLESS(exercise_times_.size() >= 2, "an American exercise needs its earliest and latest times");
        // American exercise treats the first two times as an inclusive window and exercises at
        // every lattice time inside it.
        if (time_ >= exercise_times_[0] && time_ <= exercise_times_[1]) apply_exercise();
    } else {
        for (double s : exercise_times_)
            if (s >= 0.0 && is_on_time(s)) apply_exercise();
    }
    underlying_->post_adjust_values();
}

void DiscretizedSwaption::apply_exercise() {
    const Array& swap = underlying_->values();
    KS_STOP_UNLESS(swap.size() >= values_.size(), "array size mismatch: {} swap values for {} option values",
                   swap.size(), values_.size());
    // The exercise value is the swap's value at the node; the option keeps whichever is larger.
    for (std::size_t k = 0; k < values_.size(); ++k) values_[k] = std::fmax(values_[k], swap[k]);
}

}  // namespace kestrone
