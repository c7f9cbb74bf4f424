/*
 * Builds Euribor indexes on TARGET with two fixing days and Actual/360, taking the rolling
 * convention from the tenor's unit. The public make checks the tenor before the shared builder
 * runs. The three- and six-month shortcuts call the builder directly, without those checks,
 * because their month tenors are fixed in the code.
 */
#include "indexes/ibor/euribor.hpp"

#include <utility>

#include "errors.hpp"
#include "time/calendars/target.hpp"

namespace kestrone {

namespace {

// The tenor is known to be a week, month or year tenor.
std::shared_ptr<IborIndex> build(Period tenor, Handle<YieldTermStructure> forwarding,
                                 std::shared_ptr<Settings> settings) {
    // The rolling is taken from the unit of the tenor as passed in, not from the normalized tenor.
    const IborIndex::Rolling rolling = IborIndex::market_rolling(tenor.unit());
    return std::make_shared<IborIndex>("Euribor", tenor, 2, Currency::eur(), calendars::target(), rolling.convention,
                                       rolling.end_of_month, DayCounter::actual360(), std::move(forwarding),
                                       std::move(settings));
}

}  // namespace

std::shared_ptr<IborIndex> Euribor::make(Period tenor, Handle<YieldTermStructure> forwarding,
                                         std::shared_ptr<Settings> settings) {
    KS_REQUIRE(is_date_unit(tenor.unit()), "invalid time units");
    const Period normalized = IndexCore::normalized_tenor(tenor);
    // The days check runs on the normalized tenor, so a tenor given in days passes only if
    // normalization moves it to another unit; build still receives the tenor as given.
    KS_REQUIRE(normalized.unit() != TimeUnit::Days,
               "for daily tenors ({}) dedicated DailyTenor constructor must be used", normalized);
    return build(tenor, std::move(forwarding), std::move(settings));
}

std::shared_ptr<IborIndex> Euribor::three_months(Handle<YieldTermStructure> forwarding,
                                                 std::shared_ptr<Settings> settings) {
    return build(Period(3, TimeUnit::Months), std::move(forwarding), std::move(settings));
}

std::shared_ptr<IborIndex> Euribor::six_months(Handle<YieldTermStructure> forwarding,
                                               std::shared_ptr<Settings> settings) {
    return build(Period(6, TimeUnit::Months), std::move(forwarding), std::move(settings));
}

}  // namespace kestrone
