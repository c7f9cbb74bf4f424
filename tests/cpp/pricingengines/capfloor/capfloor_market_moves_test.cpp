// Caps priced on stripped caplet volatilities stay correct through every
// move of the market: each cached price equals the price of the same cap
// built afresh, with its own stripper and adapter, on the moved market.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "indexes/ibor/euribor.hpp"
#include "instruments/makecapfloor.hpp"
#include "pricingengines/capfloor/blackcapfloorengine.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/volatility/optionlet/optionletstripper1.hpp"
#include "termstructures/volatility/optionlet/strippedoptionletadapter.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/volatility.hpp"
#include "time/calendar.hpp"
#include "time/calendars/target.hpp"

namespace kestrone {
namespace {

using namespace testing;

// A fixture holds the term-volatility quotes, the curve handles and one settings object, and
// adapter() builds a new surface, stripper and adapter over those shared quotes on each call, so a
// fresh structure reads the current market with no cached state. The test prices three caps once
// on a single adapter. After each market move, check() reprices a copy of every cap, built on the
// same leg and rates, with a fresh adapter and a new engine on the same discount handle. It then
// requires both NPVs to agree within 1e-13.
const Date today(15, 1, 2024);  // a Monday
const std::vector<Period> tenors{Period(1, TimeUnit::Years), Period(2, TimeUnit::Years), Period(3, TimeUnit::Years),
                                 Period(5, TimeUnit::Years)};
// Four tenors by three strikes give the fixture twelve quotes.
const std::vector<double> strikes{0.02, 0.03, 0.045};

// A flat curve on a quote, moving with the evaluation date.
std::shared_ptr<YieldTermStructure> moving_curve(double rate, const std::shared_ptr<Settings>& settings) {
    // The rate quote is not kept, so the tests move a curve by relinking its handle. Zero days and
    // the null calendar keep the reference date on the evaluation date.
    return std::make_shared<FlatForward>(TermStructureBase::moving(0, Calendar::null_calendar(), act365, settings),
                                         QuoteHandle(std::make_shared<SimpleQuote>(rate)), Compounding::Continuous,
                                         Frequency::Annual);
}

class CapFloorMarketMovesTest : public ::testing::Test {
  protected:
    CapFloorMarketMovesTest() {
        settings->set_evaluation_date(today);
        for (std::size_t i = 0; i < tenors.size(); ++i) {
            std::vector<QuoteHandle> row;
            for (std::size_t j = 0; j < strikes.size(); ++j) {
                // Vol is 0.22 - 0.01 i, plus 0.02 on the lowest strike: for 2Y (i = 1) at 0.02 (j
                // = 0) it is 0.22 - 0.01 + 0.02 = 0.23. Quotes are stored row by row, at index 3 i
                // + j.
                quotes.push_back(std::make_shared<SimpleQuote>(0.22 - 0.01 * static_cast<double>(i) +
                                                               0.02 * static_cast<double>(j == 0)));
                row.emplace_back(quotes.back());
            }
            rows.push_back(row);
        }
    }

    // Each call shares the quote handles, stripping_discount and euribor6m, so moving any of them
    // reaches both the cached adapter and every fresh one.
    std::shared_ptr<StrippedOptionletAdapter> adapter() const {
        const auto surface = CapFloorTermVolSurface::moving_with_quotes(
            0, calendars::target(), BusinessDayConvention::ModifiedFollowing, tenors, strikes, rows, act365, settings);
        const auto stripper =
            std::make_shared<OptionletStripper1>(surface, euribor6m, stripping_discount, 1e-12, 100);
        return std::make_shared<StrippedOptionletAdapter>(stripper, settings);
    }
    std::shared_ptr<CapFloor> cap(CapFloorType type, Period length, double strike,
                                  const std::shared_ptr<PricingEngine>& engine) const {
        // Built on the fixture's settings, so the spot date follows the evaluation date at the
        // moment of the call.
        return MakeCapFloor(type, length, euribor6m, strike, Period(0, TimeUnit::Days), settings)
            .with_pricing_engine(engine)
            .build();
    }

    // Declared first because every member below is initialised from it, in declaration order.
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    Handle<YieldTermStructure> forwarding{moving_curve(0.03, settings)};
    Handle<YieldTermStructure> stripping_discount{moving_curve(0.028, settings)};
    Handle<YieldTermStructure> discount1{moving_curve(0.027, settings)};
    Handle<YieldTermStructure> discount2{moving_curve(0.025, settings)};
    std::shared_ptr<IborIndex> euribor6m = Euribor::six_months(forwarding, settings);
    std::vector<std::shared_ptr<SimpleQuote>> quotes;
    CapFloorQuoteRows rows;
};

TEST_F(CapFloorMarketMovesTest, EveryCapOnAnAdapterFollowsEveryMove) {
    const Handle<OptionletVolatilityStructure> volatility(adapter());
    const auto engine1 = std::make_shared<BlackCapFloorEngine>(discount1, volatility);
    const auto engine2 = std::make_shared<BlackCapFloorEngine>(discount2, volatility);
    struct Case {
        CapFloorType type;
        Period length;
        double strike;
        const Handle<YieldTermStructure>* discount;
        std::shared_ptr<CapFloor> cap;
    };
    std::vector<Case> cases = {
        {CapFloorType::Cap, Period(3, TimeUnit::Years), 0.035, &discount1, nullptr},
        {CapFloorType::Floor, Period(4, TimeUnit::Years), 0.025, &discount2, nullptr},
        {CapFloorType::Cap, Period(2, TimeUnit::Years), 0.03, &discount2, nullptr},
    };
    // The engine is chosen by the case's discount handle, so the cached price and check()'s fresh
    // engine discount on the same curve.
    for (Case& c : cases) c.cap = cap(c.type, c.length, c.strike, c.discount == &discount1 ? engine1 : engine2);

    const auto check = [&](const std::string& move) {
        SCOPED_TRACE(move);
        for (const Case& c : cases) {
            // A new adapter per case and per check keeps the reference free of anything cached by
            // earlier valuations.
            const auto engine =
                std::make_shared<BlackCapFloorEngine>(*c.discount, Handle<OptionletVolatilityStructure>(adapter()));
            // On the same coupons: a cap built now would start from the new
            // spot date.
            const auto same = std::make_shared<CapFloor>(c.type, c.cap->leg(), c.cap->cap_rates(),
                                                         c.cap->floor_rates(), settings);
            same->set_pricing_engine(engine);
            EXPECT_NEAR(c.cap->npv(), same->npv(), 1e-13) << c.length;
        }
    };
    check("first valuation");

    // Index 4 is row 1, column 1: the 2Y quote at strike 0.03.
    quotes[4]->set_value(0.26);
    check("term volatility moved");
    // Only engine1, and so only the first case, discounts on this handle.
    discount1.link_to(moving_curve(0.035, settings));
    check("discount curve of one engine relinked");
    stripping_discount.link_to(moving_curve(0.02, settings));
    check("discount curve of the stripping relinked");
    forwarding.link_to(moving_curve(0.033, settings));
    check("forwarding curve relinked");
    // The moving curves and surface shift their reference dates, while the cached caps keep their
    // original coupons.
    settings->set_evaluation_date(today + 1);
    check("evaluation date moved");
    settings->set_evaluation_date(Date(22, 4, 2024));
    check("evaluation date moved again");
    // Index 0 is the 1Y quote at strike 0.02.
    quotes[0]->set_value(0.3);
    check("term volatility moved again");
}

}  // namespace
}  // namespace kestrone
