/*
 * Builds flat hazard-rate curves. Every factory ends in the constructor through from_parts, and
 * the constructor checks the record for a day counter and hooks the rate's handle to the record's
 * observer. The rate-only factories first wrap the number in a quote handle. The jump factories
 * build the plain curve first and then attach a jump set made from that finished curve's record.
 * Fixed factories give a reference date; moving ones give settlement days, a calendar and
 * Settings.
 */
#include "termstructures/credit/flathazardrate.hpp"

#include <utility>

#include "errors.hpp"
#include "quotes/simplequote.hpp"

namespace kestrone {

FlatHazardRate::FlatHazardRate(TermStructureBase base, QuoteHandle hazard_rate)
    : DefaultProbabilityTermStructure(std::move(base)), hazard_rate_(std::move(hazard_rate)) {
    // This reads this->base() because the `base` parameter has already been moved into the parent
    // by now.
    KS_STOP_UNLESS(this->base().day_counter_opt().has_value(), "a flat hazard-rate curve needs a day counter");
    // The callback body is empty: a change of the rate quote reaches the curve's observers through
    // the record's observer passed as the second argument, and keeping the pointer in a member
    // keeps that registration in force.
    quote_observer_ = CallbackObserver::make([] {}, this->base().observer());
    hazard_rate_.register_observer(quote_observer_);
}

std::shared_ptr<FlatHazardRate> FlatHazardRate::from_parts(TermStructureBase base, QuoteHandle hazard_rate) {
    return std::make_shared<FlatHazardRate>(std::move(base), std::move(hazard_rate));
}

std::shared_ptr<FlatHazardRate> FlatHazardRate::make(Date reference_date, QuoteHandle hazard_rate,
                                                     DayCounter day_counter) {
    // A fixed record without a calendar; the day counter given here is the one the constructor's
    // check looks for.
    return from_parts(TermStructureBase::with_reference_date(reference_date, std::nullopt, std::move(day_counter)),
                      std::move(hazard_rate));
}

std::shared_ptr<FlatHazardRate> FlatHazardRate::with_rate(Date reference_date, double rate,
                                                          DayCounter day_counter) {
    // For example, with_rate(d, 0.02, dc) gives survival exp(-0.02 t), so about 0.9048 at t = 5.
    return make(reference_date, quote_handle_from_value(rate), std::move(day_counter));
}

std::shared_ptr<FlatHazardRate> FlatHazardRate::with_jumps(Date reference_date, QuoteHandle hazard_rate,
                                                           DayCounter day_counter,
                                                           std::vector<QuoteHandle> jump_quotes,
                                                           std::vector<Date> jump_dates) {
    // Jumps are attached only after construction because the jump builder needs the curve's own
    // record: its observer for the jump quotes and its reference date for generated year ends. If
    // the builder throws, the half-built curve is dropped and never returned.
    std::shared_ptr<FlatHazardRate> curve = make(reference_date, std::move(hazard_rate), std::move(day_counter));
    curve->jumps_ =
        DefaultProbabilityTermStructure::with_jumps(curve->base(), std::move(jump_quotes), std::move(jump_dates));
    return curve;
}

std::shared_ptr<FlatHazardRate> FlatHazardRate::moving(std::uint32_t settlement_days, Calendar calendar,
                                                       QuoteHandle hazard_rate, DayCounter day_counter,
                                                       std::shared_ptr<Settings> settings) {
    // Unlike make, the record here carries the calendar it needs to advance the evaluation date.
    return from_parts(
        TermStructureBase::moving(settlement_days, std::move(calendar), std::move(day_counter), std::move(settings)),
        std::move(hazard_rate));
}

std::shared_ptr<FlatHazardRate> FlatHazardRate::moving_with_rate(std::uint32_t settlement_days, Calendar calendar,
                                                                 double rate, DayCounter day_counter,
                                                                 std::shared_ptr<Settings> settings) {
    return moving(settlement_days, std::move(calendar), quote_handle_from_value(rate), std::move(day_counter),
                  std::move(settings));
}

std::shared_ptr<FlatHazardRate> FlatHazardRate::moving_with_jumps(std::uint32_t settlement_days, Calendar calendar,
                                                                  QuoteHandle hazard_rate, DayCounter day_counter,
                                                                  std::shared_ptr<Settings> settings,
                                                                  std::vector<QuoteHandle> jump_quotes,
                                                                  std::vector<Date> jump_dates) {
    // The jump set is built against the reference date at this moment, so generated year-end dates
    // stay put when the evaluation date later moves, while jump times are still measured from
    // whatever the reference date is at query time.
    std::shared_ptr<FlatHazardRate> curve = moving(settlement_days, std::move(calendar), std::move(hazard_rate),
                                                   std::move(day_counter), std::move(settings));
    curve->jumps_ =
        DefaultProbabilityTermStructure::with_jumps(curve->base(), std::move(jump_quotes), std::move(jump_dates));
    return curve;
}

}  // namespace kestrone
