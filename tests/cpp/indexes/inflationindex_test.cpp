// Inflation periods, price indexes and year-on-year indexes: storing levels,
// history against forecast, forecasts off a zero curve, lagged observations
// and the notifications an index passes on.

#include "indexes/inflationindex.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "indexes/index_testing.hpp"
#include "termstructures/inflation/interpolatedyoyinflationcurve.hpp"
#include "testing/error_text.hpp"
#include "testing/inflation_market.hpp"

namespace kestrone {
namespace {

using testing::CountingObserver;
using testing::error_text;
using testing::InflationMarket;

const Period one_month(1, TimeUnit::Months);
const Period three_months(3, TimeUnit::Months);

TEST(InflationPeriod, JanuaryAlignedRunsOfMonths) {
    struct Case {
        Date date;
        Frequency frequency;
        Date start;
        Date end;
    };
    const Case cases[] = {
        {Date(15, 2, 2023), Frequency::Quarterly, Date(1, 1, 2023), Date(31, 3, 2023)},
        {Date(1, 7, 2023), Frequency::Semiannual, Date(1, 7, 2023), Date(31, 12, 2023)},
        {Date(29, 2, 2024), Frequency::Bimonthly, Date(1, 1, 2024), Date(29, 2, 2024)},
        {Date(31, 8, 2023), Frequency::EveryFourthMonth, Date(1, 5, 2023), Date(31, 8, 2023)},
        {Date(1, 9, 2023), Frequency::EveryFourthMonth, Date(1, 9, 2023), Date(31, 12, 2023)},
        {Date(17, 10, 2023), Frequency::Annual, Date(1, 1, 2023), Date(31, 12, 2023)},
        {Date(30, 4, 2024), Frequency::Monthly, Date(1, 4, 2024), Date(30, 4, 2024)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(inflation_period(c.date, c.frequency), std::make_pair(c.start, c.end)) << c.frequency;
    }
    for (const Frequency f : {Frequency::Weekly, Frequency::Daily, Frequency::EveryFourthWeek, Frequency::Once,
                              Frequency::NoFrequency}) {
        EXPECT_EQ(error_text([&] { inflation_period(Date(15, 2, 2023), f); }),
                  "frequency not handled: " + to_text(f));
    }
}

TEST(InflationPeriod, YearFractionBetweenPeriodStartsUnlessInterpolated) {
    const DayCounter dc = DayCounter::actual365_fixed();
    // 1 Jan 2024 to 1 Apr 2024: 91 days; the dates themselves 15 Jan to
    // 20 Apr: 96 days.
    EXPECT_DOUBLE_EQ(inflation_year_fraction(Frequency::Monthly, false, dc, Date(15, 1, 2024), Date(20, 4, 2024)),
                     91.0 / 365.0);
    EXPECT_DOUBLE_EQ(inflation_year_fraction(Frequency::Monthly, true, dc, Date(15, 1, 2024), Date(20, 4, 2024)),
                     96.0 / 365.0);
    EXPECT_EQ(error_text([&] {
                  inflation_year_fraction(Frequency::Weekly, false, dc, Date(15, 1, 2024), Date(20, 4, 2024));
              }),
              "frequency not handled: Weekly");
}

TEST(ZeroInflationIndex, PredefinedIndexes) {
    auto settings = std::make_shared<Settings>();
    const auto rpi = ZeroInflationIndex::uk_rpi(settings);
    const auto uk_hicp = ZeroInflationIndex::uk_hicp(settings);
    const auto eu_hicp = ZeroInflationIndex::eu_hicp(settings);
    EXPECT_EQ(rpi->name(), "UK RPI");
    EXPECT_EQ(uk_hicp->name(), "UK HICP");
    EXPECT_EQ(eu_hicp->name(), "EU HICP");
    EXPECT_EQ(rpi->family_name(), "RPI");
    EXPECT_EQ(eu_hicp->region().name, "EU");
    EXPECT_EQ(eu_hicp->region().code, "EU");
    EXPECT_EQ(rpi->currency().code(), "GBP");
    EXPECT_EQ(eu_hicp->currency().code(), "EUR");
    for (const auto& index : {rpi, uk_hicp, eu_hicp}) {
        EXPECT_EQ(index->frequency(), Frequency::Monthly);
        EXPECT_TRUE(Period::eq(index->availability_lag(), one_month));
        EXPECT_FALSE(index->revised());
        EXPECT_TRUE(index->curve().is_empty());
    }
}

TEST(ZeroInflationIndex, AddFixingStoresTheWholePeriodOrNothing) {
    auto settings = std::make_shared<Settings>();
    const auto rpi = ZeroInflationIndex::uk_rpi(settings);
    rpi->add_fixing(Date(15, 3, 2023), 100.0);
    for (const Date d : {Date(1, 3, 2023), Date(15, 3, 2023), Date(31, 3, 2023)}) {
        EXPECT_EQ(settings->fixing("UK RPI", d), 100.0) << d;
        EXPECT_EQ(rpi->past_fixing(d), 100.0) << d;
    }
    EXPECT_FALSE(settings->fixing("UK RPI", Date(1, 4, 2023)).has_value());
    EXPECT_FALSE(settings->fixing("UK RPI", Date(28, 2, 2023)).has_value());
    EXPECT_EQ(rpi->last_fixing_date(), Date(1, 3, 2023));

    // The same value again is accepted; another one fails and the first
    // stays on every day.
    rpi->add_fixing(Date(2, 3, 2023), 100.0);
    EXPECT_EQ(error_text([&] { rpi->add_fixing(Date(20, 3, 2023), 101.0); }).rfind("duplicated fixing 101 on ", 0),
              0u);
    for (const Date d : {Date(1, 3, 2023), Date(20, 3, 2023), Date(31, 3, 2023)})
        EXPECT_EQ(settings->fixing("UK RPI", d), 100.0) << d;

    // The store is shared by name, exactly as composed.
    EXPECT_EQ(ZeroInflationIndex::uk_rpi(settings)->past_fixing(Date(9, 3, 2023)), 100.0);
    EXPECT_FALSE(ZeroInflationIndex::uk_hicp(settings)->past_fixing(Date(9, 3, 2023)).has_value());

    // A frequency without periods stores nothing.
    const auto weekly = ZeroInflationIndex::make("W", Region{"XX", "XX"}, false, Frequency::Weekly, one_month,
                                                 Currency::gbp(), settings);
    EXPECT_EQ(error_text([&] { weekly->add_fixing(Date(1, 3, 2023), 1.0); }), "frequency not handled: Weekly");
    EXPECT_FALSE(settings->last_fixing_date("XX W").has_value());
    EXPECT_EQ(error_text([&] { weekly->last_fixing_date(); }), "no fixings stored for XX W");
}

TEST(ZeroInflationIndex, HistoryAgainstForecast) {
    auto settings = std::make_shared<Settings>();
    const auto rpi = ZeroInflationIndex::uk_rpi(settings);
    EXPECT_EQ(error_text([&] { rpi->needs_forecast(Date(1, 1, 2024)); }),
              "no evaluation date set: an index fixing needs a reference date");

    // 15 March less one month is 15 February: January is history, March
    // beyond what can have been published, February due.
    settings->set_evaluation_date(Date(15, 3, 2024));
    EXPECT_FALSE(rpi->needs_forecast(Date(20, 1, 2024)));
    EXPECT_TRUE(rpi->needs_forecast(Date(1, 3, 2024)));
    EXPECT_TRUE(rpi->needs_forecast(Date(10, 2, 2024)));
    rpi->add_fixing(Date(1, 2, 2024), 101.0);
    EXPECT_FALSE(rpi->needs_forecast(Date(10, 2, 2024)));
    EXPECT_EQ(rpi->fixing(Date(29, 2, 2024)), 101.0);

    // History that was never stored is missing, not forecast.
    EXPECT_EQ(error_text([&] { rpi->fixing(Date(20, 1, 2024)); }), "Missing UK RPI fixing for 2024-01-01");
    EXPECT_EQ(error_text([&] { rpi->fixing(Date(20, 3, 2024)); }), "empty Handle cannot be dereferenced");
}

TEST(ZeroInflationIndex, LaggedObservationFlatOrInterpolated) {
    auto settings = std::make_shared<Settings>();
    settings->set_evaluation_date(Date(15, 6, 2023));
    const auto rpi = ZeroInflationIndex::uk_rpi(settings);
    rpi->add_fixing(Date(1, 1, 2023), 100.0);
    rpi->add_fixing(Date(1, 2, 2023), 101.0);
    const auto flat = CpiInterpolationType::Flat;
    const auto linear = CpiInterpolationType::Linear;
    // 16 April less three months falls in January; the weight is 15 of
    // April's 30 days: 100 + (101 - 100) x 15 / 30.
    EXPECT_DOUBLE_EQ(rpi->lagged_fixing(Date(16, 4, 2023), three_months, linear), 100.5);
    EXPECT_EQ(rpi->lagged_fixing(Date(16, 4, 2023), three_months, flat), 100.0);
    // The first day of a period reads the lagged period alone.
    EXPECT_EQ(rpi->lagged_fixing(Date(1, 4, 2023), three_months, linear), 100.0);
    EXPECT_EQ(rpi->lagged_fixing(Date(1, 4, 2023), three_months, flat), 100.0);
    // 30 April: 29 of 30 days.
    EXPECT_DOUBLE_EQ(rpi->lagged_fixing(Date(30, 4, 2023), three_months, linear), 100.0 + 29.0 / 30.0);
    // The next period's level is needed only off a period start.
    EXPECT_EQ(error_text([&] { rpi->lagged_fixing(Date(16, 5, 2023), three_months, linear); }),
              "Missing UK RPI fixing for 2023-03-01");
}

TEST(ZeroInflationIndex, ForecastsFromTheBaseLevelOfItsCurve) {
    InflationMarket market;
    const auto& rpi = market.rpi;
    // 1 December 2023 to 1 October 2028 is 1766 days: 100.5 x 1.025^(1766/365).
    EXPECT_NEAR(rpi->fixing(Date(1, 10, 2028)), 113.25358073591603, 1e-12);
    // Every day of a period forecasts the same level.
    EXPECT_EQ(rpi->fixing(Date(31, 10, 2028)), rpi->fixing(Date(1, 10, 2028)));
    // History stays history.
    EXPECT_EQ(rpi->fixing(Date(15, 11, 2023)), 100.3);
    // Past the curve's last node without extrapolation.
    EXPECT_EQ(error_text([&] { rpi->fixing(Date(2, 1, 2034)); }),
              "date (2034-01-01) is past max curve date (2033-12-01)");

    // A curve based in a period not yet published: January 2024 would itself
    // need a forecast.
    market.curve.link_to(std::make_shared<InterpolatedZeroInflationCurve>(
        market.today, std::vector<Date>{Date(1, 1, 2024), Date(1, 1, 2029)}, std::vector<double>{0.025, 0.025},
        Frequency::Monthly, DayCounter::actual365_fixed()));
    EXPECT_EQ(error_text([&] { rpi->fixing(Date(1, 10, 2028)); }),
              "UK RPI index fixing at base date 2024-01-01 is not available");

    // A rate of -100 % or below gives a level of 0: from -300 % on
    // 1 December 2023 to 2 % a year later, February 2024 is near -250 %.
    market.curve.link_to(std::make_shared<InterpolatedZeroInflationCurve>(
        market.today, std::vector<Date>{Date(1, 12, 2023), Date(1, 12, 2024)}, std::vector<double>{-3.0, 0.02},
        Frequency::Monthly, DayCounter::actual365_fixed()));
    EXPECT_EQ(rpi->fixing(Date(1, 2, 2024)), 0.0);
}

TEST(ZeroInflationIndex, NotificationsAndClones) {
    InflationMarket market;
    auto observer = std::make_shared<CountingObserver>();
    market.rpi->observable().register_observer(observer);

    market.rpi->add_fixing(Date(1, 9, 2023), 99.8);
    EXPECT_EQ(observer->updates, 1);
    market.settings->set_evaluation_date(Date(16, 1, 2024));
    EXPECT_EQ(observer->updates, 2);
    market.curve.link_to(InflationMarket::flat_curve(0.03));
    EXPECT_EQ(observer->updates, 3);
    // A fixing under another name is not this index's.
    ZeroInflationIndex::uk_hicp(market.settings)->add_fixing(Date(1, 9, 2023), 99.8);
    EXPECT_EQ(observer->updates, 3);

    // The factory's index does not hear a handle it was never given.
    const auto plain = ZeroInflationIndex::uk_rpi(market.settings);
    auto plain_observer = std::make_shared<CountingObserver>();
    plain->observable().register_observer(plain_observer);
    market.curve.link_to(InflationMarket::flat_curve(0.025));
    EXPECT_EQ(plain_observer->updates, 0);

    // A clone reads the same fixings through its own handle; the unobserved
    // clone does not hear its handle.
    Handle<ZeroInflationTermStructure> own(InflationMarket::flat_curve(0.03));
    const auto clone = market.rpi->clone_with_curve_handle(own);
    const auto quiet = market.rpi->clone_with_unobserved_curve_handle(own);
    EXPECT_EQ(clone->name(), "UK RPI");
    EXPECT_EQ(clone->past_fixing(Date(1, 12, 2023)), 100.5);
    EXPECT_TRUE(clone->curve().shares_link_with(own));
    EXPECT_TRUE(quiet->curve().shares_link_with(own));
    auto clone_observer = std::make_shared<CountingObserver>();
    auto quiet_observer = std::make_shared<CountingObserver>();
    clone->observable().register_observer(clone_observer);
    quiet->observable().register_observer(quiet_observer);
    const int before = observer->updates;
    own.link_to(InflationMarket::flat_curve(0.02));
    EXPECT_EQ(clone_observer->updates, 1);
    EXPECT_EQ(quiet_observer->updates, 0);
    EXPECT_EQ(observer->updates, before);
    // 1 October 2028 at 2 %: 100.5 x 1.02^(1766/365).
    EXPECT_NEAR(quiet->fixing(Date(1, 10, 2028)), 100.5 * std::pow(1.02, 1766.0 / 365.0), 1e-12);
    // Fixings still reach the clones.
    market.rpi->add_fixing(Date(1, 8, 2023), 99.5);
    EXPECT_EQ(clone_observer->updates, 2);
    EXPECT_EQ(quiet_observer->updates, 1);

    // Replacing an installed handle stops hearing the old one.
    const int heard = observer->updates;
    market.rpi->with_curve_handle(own);
    market.curve.link_to(InflationMarket::flat_curve(0.01));
    EXPECT_EQ(observer->updates, heard);
    own.link_to(InflationMarket::flat_curve(0.01));
    EXPECT_EQ(observer->updates, heard + 1);
}

TEST(LastFixingDateProvider, AsksTheIndexOnEveryCall) {
    auto settings = std::make_shared<Settings>();
    const LastFixingDateProvider provider(ZeroInflationIndex::uk_rpi(settings));
    EXPECT_EQ(error_text([&] { provider(); }), "no fixings stored for UK RPI");
    ZeroInflationIndex::uk_rpi(settings)->add_fixing(Date(17, 5, 2024), 101.0);
    EXPECT_EQ(provider(), Date(1, 5, 2024));
    // Without an index there is nothing to ask: refused when built, not a
    // crash when called.
    EXPECT_EQ(error_text([] { LastFixingDateProvider{nullptr}; }),
              "<stop: a last-fixing-date provider needs a price index>");
}

// UK RPI for January, February and March of 2023 and 2024.
struct YoYMarket {
    YoYMarket() {
        rpi->add_fixing(Date(1, 1, 2023), 100.0);
        rpi->add_fixing(Date(1, 2, 2023), 101.0);
        rpi->add_fixing(Date(1, 3, 2023), 100.0);
        rpi->add_fixing(Date(1, 1, 2024), 103.0);
        rpi->add_fixing(Date(1, 2, 2024), 104.5);
        rpi->add_fixing(Date(1, 3, 2024), 103.0);
    }
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::shared_ptr<ZeroInflationIndex> rpi = ZeroInflationIndex::uk_rpi(settings);
    std::shared_ptr<YoYInflationIndex> yoy = YoYInflationIndex::from_underlying(rpi);
};

TEST(YoYInflationIndex, RatioOfTheUnderlyingLevels) {
    YoYMarket market;
    const auto& yoy = market.yoy;
    EXPECT_EQ(yoy->name(), "UK YYR_RPI");
    EXPECT_EQ(yoy->family_name(), "YYR_RPI");
    EXPECT_TRUE(yoy->ratio());
    EXPECT_EQ(yoy->underlying_index(), market.rpi);
    EXPECT_EQ(yoy->frequency(), Frequency::Monthly);
    EXPECT_TRUE(Period::eq(yoy->availability_lag(), one_month));
    EXPECT_EQ(yoy->currency().code(), "GBP");

    market.settings->set_evaluation_date(Date(15, 4, 2024));
    // March 2024 over March 2023.
    EXPECT_NEAR(yoy->fixing(Date(10, 3, 2024)), 0.03, 1e-15);
    EXPECT_NEAR(*yoy->past_fixing(Date(10, 3, 2024)), 0.03, 1e-15);
    EXPECT_EQ(yoy->last_fixing_date(), Date(1, 3, 2024));
    // Rates filed on a ratio index sit under its own name and are never read.
    yoy->add_fixing(Date(1, 3, 2024), 0.5);
    EXPECT_EQ(market.settings->fixing("UK YYR_RPI", Date(1, 3, 2024)), 0.5);
    EXPECT_NEAR(yoy->fixing(Date(10, 3, 2024)), 0.03, 1e-15);
    // A failing level names the underlying.
    EXPECT_EQ(error_text([&] { yoy->fixing(Date(10, 12, 2023)); }), "Missing UK RPI fixing for 2023-12-01");
    // April 2024 is beyond what was published and no curve is linked.
    EXPECT_TRUE(yoy->needs_forecast(Date(2, 4, 2024)));
    EXPECT_EQ(error_text([&] { yoy->fixing(Date(2, 4, 2024)); }), "empty Handle cannot be dereferenced");

    // The underlying's notifications reach the ratio index.
    auto observer = std::make_shared<CountingObserver>();
    yoy->observable().register_observer(observer);
    market.rpi->add_fixing(Date(1, 12, 2023), 102.0);
    EXPECT_GE(observer->updates, 1);
}

TEST(YoYInflationIndex, LinearObservationInterpolatesLevelsInHistoryAndRatesInForecast) {
    YoYMarket market;
    const Date date(16, 4, 2024);
    const auto linear = CpiInterpolationType::Linear;
    // History (15 June: May due): each level interpolated, then divided,
    // (103 + 1.5 x 15/30) / (100 + 1 x 15/30) - 1.
    market.settings->set_evaluation_date(Date(15, 6, 2024));
    EXPECT_NEAR(market.yoy->lagged_fixing(date, three_months, linear), 103.75 / 100.5 - 1.0, 1e-15);
    EXPECT_NEAR(market.yoy->lagged_fixing(date, three_months, linear), 0.03233830845771135, 1e-15);
    // 15 April: April needs a forecast, so the rates of January (0.03) and
    // February (104.5 / 101 - 1) are interpolated.
    market.settings->set_evaluation_date(Date(15, 4, 2024));
    EXPECT_NEAR(market.yoy->lagged_fixing(date, three_months, linear),
                0.03 + (104.5 / 101.0 - 1.0 - 0.03) * 15.0 / 30.0, 1e-15);
    EXPECT_NEAR(market.yoy->lagged_fixing(date, three_months, linear), 0.032326732673267355, 1e-15);
    EXPECT_NEAR(market.yoy->lagged_fixing(date, three_months, CpiInterpolationType::Flat), 0.03, 1e-15);
}

TEST(YoYInflationIndex, QuotedIndexKeepsItsOwnRatesAndForecastsFromItsCurve) {
    auto settings = std::make_shared<Settings>();
    const auto weekly = YoYInflationIndex::make("W", Region{"XX", "XX"}, false, Frequency::Weekly, one_month,
                                                Currency::eur(), settings);
    // The period comes before the evaluation date.
    EXPECT_EQ(error_text([&] { weekly->needs_forecast(Date(1, 1, 2024)); }), "frequency not handled: Weekly");

    const auto yoy = YoYInflationIndex::make("YOY", Region{"EU", "EU"}, false, Frequency::Monthly, one_month,
                                             Currency::eur(), settings);
    EXPECT_FALSE(yoy->ratio());
    EXPECT_EQ(yoy->underlying_index(), nullptr);
    EXPECT_EQ(error_text([&] { yoy->needs_forecast(Date(1, 1, 2024)); }),
              "no evaluation date set: an index fixing needs a reference date");
    settings->set_evaluation_date(Date(15, 3, 2024));
    yoy->add_fixing(Date(1, 1, 2024), 0.021);
    yoy->add_fixing(Date(1, 2, 2024), 0.024);
    EXPECT_EQ(yoy->fixing(Date(31, 1, 2024)), 0.021);
    EXPECT_EQ(yoy->last_fixing_date(), Date(1, 2, 2024));
    EXPECT_EQ(error_text([&] { yoy->fixing(Date(1, 12, 2023)); }), "Missing EU YOY fixing for 2023-12-01");
    // 16 April, 3 months: January's rate moved towards February's by 15/30.
    EXPECT_NEAR(yoy->lagged_fixing(Date(16, 4, 2024), three_months, CpiInterpolationType::Linear), 0.0225, 1e-15);

    // March is forecast from the linked curve: nodes 1 February 2024 at
    // 2.4 % and 1 February 2025 at 3 %; 1 March lies 29 of 366 days along.
    Handle<YoYInflationTermStructure> curve(std::make_shared<InterpolatedYoYInflationCurve>(
        Date(15, 3, 2024), std::vector<Date>{Date(1, 2, 2024), Date(1, 2, 2025)}, std::vector<double>{0.024, 0.03},
        Frequency::Monthly, DayCounter::actual365_fixed()));
    const auto linked = yoy->clone_with_curve_handle(curve);
    EXPECT_NEAR(linked->fixing(Date(20, 3, 2024)), 0.024 + 0.006 * 29.0 / 366.0, 1e-15);
    EXPECT_EQ(linked->fixing(Date(31, 1, 2024)), 0.021);
}

TEST(YoYInflationIndex, ClonesAndNotifications) {
    YoYMarket market;
    Handle<YoYInflationTermStructure> curve;
    const auto clone = market.yoy->clone_with_curve_handle(curve);
    const auto quiet = market.yoy->clone_with_unobserved_curve_handle(curve);
    EXPECT_TRUE(clone->ratio());
    EXPECT_EQ(clone->underlying_index(), market.rpi);
    EXPECT_EQ(clone->name(), "UK YYR_RPI");
    auto heard = std::make_shared<CountingObserver>();
    auto unheard = std::make_shared<CountingObserver>();
    clone->observable().register_observer(heard);
    quiet->observable().register_observer(unheard);
    curve.link_to(std::make_shared<InterpolatedYoYInflationCurve>(
        Date(15, 3, 2024), std::vector<Date>{Date(1, 2, 2024), Date(1, 2, 2025)}, std::vector<double>{0.024, 0.03},
        Frequency::Monthly, DayCounter::actual365_fixed()));
    EXPECT_EQ(heard->updates, 1);
    EXPECT_EQ(unheard->updates, 0);
    market.settings->set_evaluation_date(Date(15, 3, 2024));
    EXPECT_GE(unheard->updates, 1);

    const auto quoted = YoYInflationIndex::make("YOY", Region{"EU", "EU"}, true, Frequency::Quarterly, three_months,
                                                Currency::eur(), market.settings);
    const auto copy = quoted->clone_with_curve_handle(curve);
    EXPECT_FALSE(copy->ratio());
    EXPECT_TRUE(copy->revised());
    EXPECT_EQ(copy->frequency(), Frequency::Quarterly);
    EXPECT_TRUE(copy->curve().shares_link_with(curve));
}

}  // namespace
}  // namespace kestrone
