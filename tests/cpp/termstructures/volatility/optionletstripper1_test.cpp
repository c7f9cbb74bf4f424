// Stripping caplet volatilities out of cap term volatilities: the optionlet
// dates and forwards, flat in flat out, which side each strike is stripped
// from, a round trip through the adapter on a surface with smile and term
// structure, and the notifications that keep a strip current.

#include "termstructures/volatility/optionlet/optionletstripper1.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "indexes/ibor/euribor.hpp"
#include "instruments/makecapfloor.hpp"
#include "pricingengines/capfloor/blackcapfloorengine.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/volatility/optionlet/strippedoptionletadapter.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"
#include "testing/volatility.hpp"
#include "time/calendars/target.hpp"

namespace kestrone {
namespace {

using namespace testing;

const Date today(15, 1, 2024);  // a Monday
const std::vector<Period> tenors{Period(1, TimeUnit::Years), Period(2, TimeUnit::Years), Period(3, TimeUnit::Years),
                                 Period(5, TimeUnit::Years), Period(7, TimeUnit::Years), Period(10, TimeUnit::Years)};
// Near enough to the money (about 3 %) for every caplet to be worth more
// than the implied-volatility solve resolves: a caplet price below its
// accuracy inverts to a zero volatility.
const std::vector<double> strikes{0.02, 0.025, 0.03, 0.035, 0.04, 0.05};
constexpr double accuracy = 1e-10;

// Term structure and smile: higher at the short end and away from 3 %.
double term_volatility(double years, double strike) {
    return 0.17 + 0.06 * std::exp(-years / 3.0) + 15.0 * (strike - 0.03) * (strike - 0.03);
}

class OptionletStripper1Test : public ::testing::Test {
  protected:
    OptionletStripper1Test() {
        settings->set_evaluation_date(today);
        for (std::size_t i = 0; i < tenors.size(); ++i) {
            std::vector<QuoteHandle> row;
            for (std::size_t j = 0; j < strikes.size(); ++j) {
                quotes.push_back(std::make_shared<SimpleQuote>(0.2));
                row.emplace_back(quotes.back());
            }
            rows.push_back(row);
        }
    }

    // On the test's quotes; the reference date is today, as for the flat
    // engines of the stripping, so a flat surface strips to itself.
    std::shared_ptr<CapFloorTermVolSurface> surface() const {
        return CapFloorTermVolSurface::moving_with_quotes(0, calendars::target(),
                                                          BusinessDayConvention::ModifiedFollowing, tenors, strikes,
                                                          rows, act365, settings);
    }
    void set_volatilities(double (*volatility)(double, double)) {
        for (std::size_t i = 0; i < tenors.size(); ++i)
            for (std::size_t j = 0; j < strikes.size(); ++j)
                quotes[i * strikes.size() + j]->set_value(volatility(tenors[i].length(), strikes[j]));
    }
    std::shared_ptr<OptionletStripper1> stripper(Handle<YieldTermStructure> discount = {}) const {
        return std::make_shared<OptionletStripper1>(surface(), euribor6m, std::move(discount), accuracy, 100);
    }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    Handle<YieldTermStructure> curve{std::make_shared<FlatForward>(today, 0.03, act365)};
    std::shared_ptr<IborIndex> euribor6m = Euribor::six_months(curve, settings);
    std::vector<std::shared_ptr<SimpleQuote>> quotes;
    CapFloorQuoteRows rows;
};

TEST_F(OptionletStripper1Test, OptionletsAreTheLastCapletsOfSpotCaps) {
    const auto s = stripper();
    ASSERT_EQ(s->optionlet_maturities(), 19u);
    const double switch_strike = s->switch_strike();
    EXPECT_TRUE(s->is_calculated());

    // The 1Y cap's second caplet: 17 Jul 2024 to 17 Jan 2025, fixing on
    // 15 Jul 2024, 182 days after today.
    const std::vector<Date> fixing_dates = s->optionlet_fixing_dates();
    EXPECT_EQ(fixing_dates[0], Date(15, 7, 2024));
    EXPECT_EQ(s->optionlet_payment_dates()[0], Date(17, 1, 2025));
    EXPECT_DOUBLE_EQ(s->optionlet_accrual_periods()[0], 184.0 / 360.0);
    EXPECT_DOUBLE_EQ(s->optionlet_fixing_times()[0], 182.0 / 365.0);
    // The last: the 10Y cap's last caplet, from 17 Jul 2033 (a Sunday,
    // rolled to Monday 18 Jul) to 17 Jan 2034.
    EXPECT_EQ(fixing_dates[18], Date(14, 7, 2033));
    EXPECT_EQ(s->optionlet_payment_dates()[18], Date(17, 1, 2034));

    // Forecast over each coupon's own period (par coupons) on the flat
    // continuous 3 %, as a simple Actual/360 rate.
    const std::vector<double> atm = s->atm_optionlet_rates();
    const std::vector<double> tau = s->optionlet_accrual_periods();
    double sum = 0.0;
    for (std::size_t i = 0; i < atm.size(); ++i) {
        EXPECT_NEAR(atm[i], (std::exp(0.03 * tau[i] * 360.0 / 365.0) - 1.0) / tau[i], 1e-15) << i;
        sum += atm[i];
    }
    EXPECT_DOUBLE_EQ(switch_strike, sum / 19.0);
    for (std::size_t i = 0; i < 19; ++i) EXPECT_EQ(s->optionlet_strikes(i), strikes);
    // Nothing was stripped twice.
    EXPECT_TRUE(s->is_calculated());
}

TEST_F(OptionletStripper1Test, AFlatSurfaceStripsToItsVolatility) {
    for (double flat : {0.15, 0.4}) {
        for (const auto& q : quotes) q->set_value(flat);
        const auto s = stripper();
        for (std::size_t i = 0; i < s->optionlet_maturities(); ++i) {
            const std::vector<double> volatilities = s->optionlet_volatilities(i);
            const double sqrt_t = std::sqrt(s->optionlet_fixing_times()[i]);
            for (std::size_t j = 0; j < strikes.size(); ++j)
                EXPECT_NEAR(volatilities[j], flat, accuracy / sqrt_t) << i << " " << j;
        }
    }
}

TEST_F(OptionletStripper1Test, StrikesBelowTheSwitchAreStrippedFromFloors) {
    // The term volatility collapses from 1Y to 2Y at one strike, so the
    // price of a later optionlet comes out negative there. Stripped from the
    // out-of-the-money side, that price is refused as it is; from the other
    // side put-call parity would add a swaplet and report the complement.
    const double switch_strike = stripper()->switch_strike();
    ASSERT_LT(strikes[0], switch_strike);
    ASSERT_GT(strikes[5], switch_strike);
    struct Case {
        std::size_t column;
        double term_1y;
    } cases[] = {{0, 0.9}, {5, 0.9}};
    for (const Case& c : cases) {
        for (const auto& q : quotes) q->set_value(0.2);
        quotes[c.column]->set_value(c.term_1y);
        quotes[strikes.size() + c.column]->set_value(0.02);
        const auto s = stripper();
        const std::string message = error_text([&] { s->optionlet_volatilities(0); });
        EXPECT_EQ(message.rfind("option price (-", 0), 0u) << message;
    }
}

TEST_F(OptionletStripper1Test, TheAdapterRepricesEveryCapOfTheSurface) {
    set_volatilities(term_volatility);
    const auto s = stripper();
    const auto adapter = std::make_shared<StrippedOptionletAdapter>(s, settings);
    const auto on_adapter =
        std::make_shared<BlackCapFloorEngine>(curve, Handle<OptionletVolatilityStructure>(adapter));
    const auto term_quote = std::make_shared<SimpleQuote>(0.2);
    const auto at_term_volatility =
        BlackCapFloorEngine::with_flat_vol(curve, QuoteHandle(term_quote), act365, 0.0, settings);
    const auto term_surface = s->term_vol_surface();
    for (const Period& length : tenors) {
        for (double strike : strikes) {
            term_quote->set_value(term_surface->volatility(length, strike, true));
            const Period spot(0, TimeUnit::Days);
            const auto cap = MakeCapFloor(CapFloorType::Cap, length, euribor6m, strike, spot, settings)
                                 .with_pricing_engine(on_adapter)
                                 .build();
            const auto reference = MakeCapFloor(CapFloorType::Cap, length, euribor6m, strike, spot, settings)
                                       .with_pricing_engine(at_term_volatility)
                                       .build();
            EXPECT_NEAR(cap->npv(), reference->npv(), 1e-10) << length << " " << strike;
        }
    }
    // A real smile and term structure came out.
    const std::vector<double> first = s->optionlet_volatilities(0);
    EXPECT_GT(first[0], first[2] + 0.001);
    EXPECT_GT(first[2], s->optionlet_volatilities(18)[2] + 0.001);
}

TEST_F(OptionletStripper1Test, ANewMarketMakesItStripAgainAndTellsItsObservers) {
    const auto linked = std::make_shared<FlatForward>(today, 0.03, act365);
    Handle<YieldTermStructure> discount(linked);
    const auto s = stripper(discount);
    const auto observer = std::make_shared<CountingObserver>();
    s->observable().register_observer(observer);
    const double before = s->optionlet_volatilities(3)[2];

    struct Change {
        const char* what;
        std::function<void()> apply;
    } changes[] = {
        {"surface quote", [&] { quotes[8]->set_value(0.25); }},
        {"index fixing", [&] { euribor6m->add_fixing(Date(11, 1, 2024), 0.03); }},
        {"discount relink", [&] { discount.link_to(std::make_shared<FlatForward>(today, 0.02, act365)); }},
        {"evaluation date", [&] { settings->set_evaluation_date(Date(16, 1, 2024)); }},
    };
    for (const Change& change : changes) {
        s->optionlet_fixing_times();
        ASSERT_TRUE(s->is_calculated()) << change.what;
        const int updates = observer->updates;
        change.apply();
        EXPECT_GT(observer->updates, updates) << change.what;
        EXPECT_FALSE(s->is_calculated()) << change.what;
    }
    // The strip answers the new market: a new reference date and discount
    // curve move the dates, the quote moves the 2Y-3Y optionlets.
    EXPECT_EQ(s->optionlet_fixing_dates()[0], Date(16, 7, 2024));
    EXPECT_NE(s->optionlet_volatilities(3)[2], before);
}

TEST_F(OptionletStripper1Test, AFailedStripIsTriedAgain) {
    const auto s = stripper();
    const std::vector<double> good = s->optionlet_volatilities(2);
    quotes[7]->set_value(std::nan(""));
    EXPECT_NE(error_text([&] { s->optionlet_volatilities(2); }), "<no error>");
    EXPECT_TRUE(s->has_failed());
    quotes[7]->set_value(0.2);
    // Solved again from other starting points: equal within the accuracy.
    const std::vector<double> again = s->optionlet_volatilities(2);
    for (std::size_t j = 0; j < strikes.size(); ++j) EXPECT_NEAR(again[j], good[j], 1e-9);
    EXPECT_FALSE(s->has_failed());
}

}  // namespace
}  // namespace kestrone
