/*
 * Builds the constant year-on-year optionlet volatility and answers its queries. Both public ways
 * in reach one private constructor, which differs only in whether the structure registers as an
 * observer of the quote handle. Each query first goes through checked_query, which maps the
 * exercise date to its observed date and runs the shared range check. The volatility is then read
 * from the quote, and the total variance is taken over the span from the base date to the observed
 * date.
 */
#include "termstructures/volatility/inflation/constantyoyoptionletvol.hpp"

#include <utility>

#include "quotes/simplequote.hpp"

namespace kestrone {

ConstantYoYOptionletVolatility::ConstantYoYOptionletVolatility(
    QuoteHandle volatility, bool observe_quote, std::uint32_t settlement_days, Calendar calendar,
    BusinessDayConvention business_day_convention, std::optional<DayCounter> day_counter, Period observation_lag,
    Frequency frequency, bool index_is_interpolated, double min_strike, double max_strike,
    std::shared_ptr<Settings> settings)
    : YoYOptionletVolatilitySurface(TermStructureBase::moving(settlement_days, std::move(calendar),
                                                              std::move(day_counter), std::move(settings))),
      record_(observation_lag, frequency, index_is_interpolated, business_day_convention,
              MissingDayCounterText::TermStructure),
      volatility_(std::move(volatility)),
      min_strike_(min_strike),
      max_strike_(max_strike) {
    // Only from_parts passes true; the number form wraps its own quote and leaves it unobserved.
    if (observe_quote) volatility_.register_observer(observer());
}

ConstantYoYOptionletVolatility::ConstantYoYOptionletVolatility(
    double volatility, std::uint32_t settlement_days, Calendar calendar,
    BusinessDayConvention business_day_convention, std::optional<DayCounter> day_counter, Period observation_lag,
    Frequency frequency, bool index_is_interpolated, double min_strike, double max_strike,
    std::shared_ptr<Settings> settings)
    : ConstantYoYOptionletVolatility(quote_handle_from_value(volatility), false, settlement_days,
                                     std::move(calendar), business_day_convention, std::move(day_counter),
                                     observation_lag, frequency, index_is_interpolated, min_strike, max_strike,
                                     std::move(settings)) {}

std::shared_ptr<ConstantYoYOptionletVolatility> ConstantYoYOptionletVolatility::from_parts(
    QuoteHandle volatility, std::uint32_t settlement_days, Calendar calendar,
    BusinessDayConvention business_day_convention, std::optional<DayCounter> day_counter, Period observation_lag,
    Frequency frequency, bool index_is_interpolated, double min_strike, double max_strike,
    std::shared_ptr<Settings> settings) {
    // Built with new rather than make_shared because the constructor it calls is private.
    return std::shared_ptr<ConstantYoYOptionletVolatility>(new ConstantYoYOptionletVolatility(
        std::move(volatility), true, settlement_days, std::move(calendar), business_day_convention,
        std::move(day_counter), observation_lag, frequency, index_is_interpolated, min_strike, max_strike,
        std::move(settings)));
}

ConstantYoYOptionletVolatility::Query ConstantYoYOptionletVolatility::checked_query(Date exercise_date,
                                                                                  double strike,
                                                                                  Period obs_lag) const {
    // The record turns the exercise date and lag into the date actually observed, and both the
    // checks and the variance work from that date rather than the exercise date.
    const Date observed = record_.observed_date(exercise_date, obs_lag);
    // The last date of the calendar is the maximum, so only the base date
    // and the strike can refuse a query.
    const Date base_date = record_.check_range(*this, observed, strike, min_strike_, max_strike_);
    // Both dates are returned, so total_variance need not work out the base date again.
    return {observed, base_date};
}

double ConstantYoYOptionletVolatility::volatility(Date exercise_date, double strike, Period obs_lag) const {
    // The result is discarded: the call is made only for its checks, which throw before the quote
    // is read.
    checked_query(exercise_date, strike, obs_lag);
    return volatility_.current_link()->value();
}

double ConstantYoYOptionletVolatility::total_variance(Date exercise_date, double strike, Period obs_lag) const {
    const Query query = checked_query(exercise_date, strike, obs_lag);
    const double sigma = volatility_.current_link()->value();
    // The record turns the one sigma into a variance over the span from the base date to the
    // observed date.
    return record_.total_variance_between(base(), sigma, query.base, query.observed);
}

}  // namespace kestrone
