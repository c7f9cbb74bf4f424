// Year-on-year optionlet volatilities from nodes, from quoted caps and
// floors, and stripped from a price surface: a smile quoted at constant
// volatilities strips back to them.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "instruments/makeyoyinflationcapfloor.hpp"
#include "pricingengines/inflation/inflationcapfloorengines.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/inflation/yoycapfloortermpricesurface.hpp"
#include "termstructures/volatility/inflation/constantyoyoptionletvol.hpp"
#include "termstructures/volatility/inflation/interpolatedyoyoptionletvol.hpp"
#include "termstructures/volatility/inflation/kinterpolatedyoyoptionletvol.hpp"
#include "termstructures/volatility/inflation/piecewiseyoyoptionletvol.hpp"
#include "termstructures/volatility/inflation/yoyoptionlethelpers.hpp"
#include "termstructures/volatility/inflation/yoyoptionletstripper.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"
#include "testing/yoy_capfloor_market.hpp"
#include "testing/yoy_price_grid.hpp"

namespace kestrone {
namespace {

using testing::error_text;

// The observation lag given to every surface, helper and cap/floor in this file, so each exercise
// date is read three months earlier.
const Period three_months(3, TimeUnit::Months);
// Every time from base in these tests is a 30/360 year fraction, which keeps the worked fractions
// round: 1.75 years, 3 years, half a year.
const DayCounter thirty360 = DayCounter::thirty360(Thirty360Convention::BondBasis);
const Calendar target = calendars::target();

TEST(InterpolatedYoYOptionletVolatilityCurve, NodesBaseLevelAndRange) {
    const testing::YoYCapFloorMarket market;
    // Only the nodes change between calls: no settlement days, an interpolated index, and a strike
    // domain of [0, 0.05] that the strike-range checks below depend on.
    const auto make = [&](std::vector<Date> dates, std::vector<double> vols) {
        // An interpolated index: the base date is the reference date less
        // the lag, 15 October 2024, a quarter of a year (30/360) back.
        return InterpolatedYoYOptionletVolatilityCurve::make(
            0, target, BusinessDayConvention::ModifiedFollowing, thirty360, three_months, Frequency::Monthly, true,
            std::move(dates), std::move(vols), 0.0, 0.05, market.settings);
    };
    const Date y1(15, 1, 2026), y2(15, 1, 2027);
    // The checks run in order: count mismatch first, then too few nodes, then order. Equal dates
    // count as unsorted, so dates must strictly increase.
    EXPECT_EQ(error_text([&] { make({y1, y2}, {0.1}); }), "must have same number of dates and vols: 2 vs 1");
    EXPECT_EQ(error_text([&] { make({y1}, {0.1}); }), "must have at least two dates: 1");
    EXPECT_EQ(error_text([&] { make({y1, y1}, {0.1, 0.1}); }), "dates not sorted: 2026-01-15 passed after 2026-01-15");

    // Nodes 10 % at 15 January 2026 and 12 % at 15 January 2027, a rise of 0.02 over one year of
    // node time.
    const auto curve = make({y1, y2}, {0.10, 0.12});
    // 0.10 - 1.25 x 0.02: the first segment continued to t = -0.25.
    EXPECT_NEAR(curve->base_level(), 0.075, 1e-15);
    // Reference date less the three-month lag, kept as a day of the month because the index is
    // interpolated.
    EXPECT_EQ(curve->base_date(), Date(15, 10, 2024));
    EXPECT_NEAR(curve->volatility(Date(15, 10, 2026), 0.02, three_months), 0.11, 1e-15);
    // Variance runs from the base date: 1.75 years to 15 July 2026.
    EXPECT_NEAR(curve->total_variance(Date(15, 10, 2026), 0.02, three_months), 0.11 * 0.11 * 1.75, 1e-15);
    // The last node date itself; the lag is not applied to the horizon.
    EXPECT_EQ(curve->max_date(), Date(15, 1, 2027));
    // 14 January 2025 observes 14 October 2024, one day before the base date, so the date check
    // refuses it before any interpolation.
    EXPECT_EQ(error_text([&] { curve->volatility(Date(14, 1, 2025), 0.02, three_months); }),
              "date (2024-10-14) is before base date (2024-10-15)");
    // 0.06 is above the 0.05 upper bound passed to make. The message reports the observed date,
    // the query less the lag.
    EXPECT_EQ(error_text([&] { curve->volatility(Date(15, 1, 2026), 0.06, three_months); }),
              "strike (0.06) is outside the curve domain [0,0.05] at date = 2025-10-15");
    // A negative volatility is answered but never squared into a variance.
    const auto negative = make({y1, y2}, {-0.1, -0.1});
    // Both nodes are equal, so the exact node value comes back.
    EXPECT_EQ(negative->volatility(Date(15, 10, 2026), 0.02, three_months), -0.1);
    EXPECT_EQ(error_text([&] { negative->total_variance(Date(15, 10, 2026), 0.02, three_months); }),
              "yoy optionlet volatility (-0.1) must be finite and non-negative");
    // Between the base date and the first node the line is not continued.
    EXPECT_EQ(error_text([&] { curve->volatility(Date(15, 4, 2025), 0.02, three_months); })
                  .rfind("interpolation range is [1, 2]: extrapolation at 0", 0),
              0u);
}

// Fixture A's market, quotes of builder caps and floors (10 000 nominal, one
// to five years, no fixing days, 30/360) priced under unit-displaced Black at
// constant 30/360 volatilities: 0.8 % for the floor at 1 %, 1 % at 2 %, 1.3 %
// for the cap at 3 %.
class YoYStrippingTest : public ::testing::Test {
  protected:
    // Builds a new constant surface on each call, non-interpolated, with a strike domain of [-1,
    // 100] wide enough for any quote here, and wraps it in a unit-displaced engine over the
    // market's index and nominal curve.
    std::shared_ptr<YoYInflationCapFloorEngine> engine_on(double volatility) const {
        auto surface = std::make_shared<ConstantYoYOptionletVolatility>(
            volatility, 0, target, BusinessDayConvention::ModifiedFollowing, thirty360, three_months,
            Frequency::Monthly, false, -1.0, 100.0, market.settings);
        return YoYInflationCapFloorEngine::unit_displaced(market.index, YoYOptionletVolatilityHandle(surface),
                                                          market.nominal);
    }

    // Price of the one builder cap or floor of the given length at a single constant volatility.
    // It serves both as the market quote the stripper must reproduce and as the reference the
    // helper is checked against.
    double quoted(CapFloorType type, int years, double strike, double volatility) const {
        return MakeYoYInflationCapFloor(type, market.index, years, target, three_months, CpiInterpolationType::Flat,
                                        market.settings)
            .with_nominal(1e4)
            .with_strike(strike)
            .with_pricing_engine(engine_on(volatility))
            .build()
            ->npv();
    }

    // Rows follow strikes and columns follow maturities of 1 to 5 years. Each row is priced at its
    // own volatility, so every strike is flat across maturities.
    Matrix grid(CapFloorType type, const std::vector<double>& strikes, const std::vector<double>& vols) const {
        Matrix m = Matrix::zeros(strikes.size(), 5);
        for (std::size_t j = 0; j < strikes.size(); ++j)
            for (int n = 1; n <= 5; ++n) m(j, n - 1) = quoted(type, n, strikes[j], vols[j]);
        return m;
    }

    // Cap strikes {2 %, 3 %} and floor strikes {1 %, 2 %} are fixed here, so the rows of caps and
    // floors must follow that order. Maturities default to the five yearly columns grid produces.
    std::shared_ptr<YoYCapFloorTermPriceSurface> price_surface(Matrix caps, Matrix floors,
                                                               std::vector<Period> maturities = {}) const {
        if (maturities.empty())
            for (int n = 1; n <= 5; ++n) maturities.emplace_back(n, TimeUnit::Years);
        return YoYCapFloorTermPriceSurface::make(0, three_months, market.index, CpiInterpolationType::Flat,
                                                 market.nominal, thirty360, target,
                                                 BusinessDayConvention::ModifiedFollowing, {0.02, 0.03}, {0.01, 0.02},
                                                 std::move(maturities), std::move(caps), std::move(floors),
                                                 market.settings);
    }
    // The smile: floor 1 % at 0.8 %, 2 % at 1 % on both sides, cap 3 % at 1.3 %. The 2 % strike is
    // quoted as both cap and floor at the same volatility.
    std::shared_ptr<YoYCapFloorTermPriceSurface> smile_surface() const {
        return price_surface(grid(CapFloorType::Cap, {0.02, 0.03}, {0.01, 0.013}),
                             grid(CapFloorType::Floor, {0.01, 0.02}, {0.008, 0.01}));
    }

    // The engine the stripping prices through, on an empty handle.
    std::shared_ptr<KInterpolatedYoYOptionletVolatilitySurface> k_surface(
        const std::shared_ptr<YoYCapFloorTermPriceSurface>& surface, const std::shared_ptr<YoYOptionletStripper>& s,
        double slope) const {
        // The same handle goes to the engine and to make, so the engine prices through whatever
        // structure gets linked into it.
        YoYOptionletVolatilityHandle h;
        // Building the surface runs the stripper on the price surface. The stripper therefore has
        // curves as soon as this returns, and a stripping failure throws from here.
        return KInterpolatedYoYOptionletVolatilitySurface::make(
            0, target, BusinessDayConvention::ModifiedFollowing, thirty360, three_months, surface,
            YoYInflationCapFloorEngine::unit_displaced(market.index, h, market.nominal), h, s, slope,
            market.settings);
    }

    testing::YoYCapFloorMarket market;
};

TEST_F(YoYStrippingTest, HelperQuotesOneInstrument) {
    auto quote = std::make_shared<SimpleQuote>(10.0);
    YoYOptionletVolatilityHandle h(std::make_shared<ConstantYoYOptionletVolatility>(
        0.01, 0, target, BusinessDayConvention::ModifiedFollowing, thirty360, three_months, Frequency::Monthly, false,
        -1.0, 100.0, market.settings));
    const auto engine = YoYInflationCapFloorEngine::unit_displaced(market.index, h, market.nominal);
    // A one-year floor at 2 % with the same 10 000 nominal, lag and flat interpolation as
    // quoted(), which is why its price can be compared with the builder's.
    const auto helper = YoYOptionletHelper::make(QuoteHandle(quote), 1e4, CapFloorType::Floor, three_months,
                                                 thirty360, target, 0, market.index, CpiInterpolationType::Flat, 0.02,
                                                 1, engine, h, market.settings);
    // One optionlet, fixed three months before its 15 January 2026 end.
    const Date fixing(15, 10, 2025);
    // With a single optionlet, every date the helper reports is that optionlet's fixing date.
    EXPECT_EQ(helper->earliest_date(), fixing);
    EXPECT_EQ(helper->latest_date(), fixing);
    EXPECT_EQ(helper->pillar_date(), fixing);
    EXPECT_EQ(helper->maturity_date(), fixing);
    EXPECT_EQ(helper->latest_relevant_date(), fixing);

    // Repriced at every call, off whatever the shared handle points to.
    const double at_one = quoted(CapFloorType::Floor, 1, 0.02, 0.01);
    // The handle holds the 1 % surface, so the implied quote matches the builder floor at 1 %.
    EXPECT_NEAR(helper->implied_quote(), at_one, 1e-12);
    // The error is the quote less the model price: 10 less the implied quote.
    EXPECT_NEAR(helper->quote_error(), 10.0 - at_one, 1e-12);
    auto wider = std::make_shared<ConstantYoYOptionletVolatility>(0.02, 0, target,
                                                                  BusinessDayConvention::ModifiedFollowing, thirty360,
                                                                  three_months, Frequency::Monthly, false, -1.0, 100.0,
                                                                  market.settings);
    // Relinks the shared handle, and the next implied quote reprices on the new surface without a
    // rebuild.
    helper->set_term_structure(wider);
    EXPECT_NEAR(helper->implied_quote(), quoted(CapFloorType::Floor, 1, 0.02, 0.02), 1e-12);
    // A floor's price rises with volatility, so doubling it to 2 % must raise the quote.
    EXPECT_GT(helper->implied_quote(), at_one);

    auto heard = std::make_shared<testing::CountingObserver>();
    helper->observable().register_observer(heard);
    quote->set_value(11.0);
    // Changing the quote notifies the helper's observers exactly once.
    EXPECT_EQ(heard->updates, 1);

    // The link is weak: once the curve is gone the handle is empty.
    wider.reset();
    // Nothing else owned the 2 % surface, so the next price finds the handle empty.
    EXPECT_EQ(error_text([&] { helper->implied_quote(); }), "empty Handle cannot be dereferenced");
}

TEST_F(YoYStrippingTest, SmileStripsBackToItsVolatilities) {
    const auto stripper = std::make_shared<PiecewiseYoYOptionletStripper>();
    // Every query refuses to answer until strip has been given a price surface.
    for (const auto& query : std::vector<std::function<void()>>{
             [&] { stripper->min_strike(); }, [&] { stripper->max_strike(); }, [&] { stripper->strikes(); },
             [&] { stripper->slice(market.today); }})
        EXPECT_EQ(error_text(query), "stripper not initialized: no price surface set");

    const auto s = k_surface(smile_surface(), stripper, 0.0);
    // The union of floor and cap strikes, sorted, with the shared 2 % listed once.
    EXPECT_EQ(stripper->strikes(), (std::vector<double>{0.01, 0.02, 0.03}));
    const auto [strikes, vols] = s->d_slice(Date(15, 1, 2028));
    ASSERT_EQ(vols.size(), 3u);
    EXPECT_EQ(strikes, (std::vector<double>{0.01, 0.02, 0.03}));
    const double expected[] = {0.008, 0.01, 0.013};
    // The tolerance is loose because each volatility comes from a root solve against prices, not
    // from the quotes directly.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(vols[i], expected[i], 1e-6) << i;

    // Halfway between the 1 % and 2 % strikes.
    EXPECT_NEAR(s->volatility(Date(15, 1, 2028), 0.015, three_months), 0.009, 1e-6);
    // Three years (30/360) from the base date to 1 October 2027.
    EXPECT_NEAR(s->total_variance(Date(15, 1, 2028), 0.015, three_months), 0.009 * 0.009 * 3.0, 1e-9);
    // 0.035 lies beyond the highest stripped strike. The date in the message is the slice date, 1
    // October 2027, not the query date.
    EXPECT_EQ(error_text([&] { s->volatility(Date(15, 1, 2028), 0.035, three_months); }),
              "strike (0.035) is outside the curve domain [0.01,0.03] at date = 2027-10-01");
    s->enable_extrapolation();
    // 0.013 + 0.005 x (0.013 - 0.01) / 0.01, the last segment continued.
    EXPECT_NEAR(s->volatility(Date(15, 1, 2028), 0.035, three_months), 0.0145, 1e-6);
    // The end of the five-year cap, the latest instrument in the price surface.
    EXPECT_EQ(s->max_date(), Date(15, 1, 2030));
    // Non-interpolated monthly index: the first day of the month of the reference date less the
    // lag.
    EXPECT_EQ(s->base_date(), Date(1, 10, 2024));

    // Each strike's curve: a narrow domain around it, nodes at the five
    // fixing dates, nothing answered past the last one.
    const auto& curves = stripper->curves();
    ASSERT_EQ(curves.size(), 3u);
    const auto curve = std::dynamic_pointer_cast<PiecewiseYoYOptionletVolatilityCurve>(curves[2]);
    ASSERT_NE(curve, nullptr);
    // For the 3 % curve the domain is 3 % plus or minus 0.003 %, so each curve answers only at its
    // own strike.
    EXPECT_DOUBLE_EQ(curve->min_strike(), 0.03 - 0.03 / 1000);
    EXPECT_DOUBLE_EQ(curve->max_strike(), 0.03 + 0.03 / 1000);
    // The base date followed by the fixings of the one- to five-year optionlets: one node per
    // helper, plus the start.
    EXPECT_EQ(curve->dates(), (std::vector<Date>{Date(1, 10, 2024), Date(15, 10, 2025), Date(15, 10, 2026),
                                                 Date(15, 10, 2027), Date(15, 10, 2028), Date(15, 10, 2029)}));
    EXPECT_EQ(curve->max_date(), Date(15, 1, 2030));
    EXPECT_EQ(error_text([&] { curve->volatility(Date(15, 4, 2030), 0.03, three_months); })
                  .rfind("interpolation range is [", 0),
              0u);
    EXPECT_EQ(error_text([&] {
                  // A piecewise curve cannot be built from an empty helper list.
                  PiecewiseYoYOptionletVolatilityCurve::make(0, target, BusinessDayConvention::ModifiedFollowing,
                                                             thirty360, three_months, Frequency::Monthly, false, 0.0,
                                                             0.1, 0.01, {}, market.settings);
              }),
              "no bootstrap helpers given");
}

TEST_F(YoYStrippingTest, SlopeStartsEachCurveBelowItsFirstVolatility) {
    const auto stripper = std::make_shared<PiecewiseYoYOptionletStripper>();
    k_surface(smile_surface(), stripper, 0.5);
    // The solve's two-node curve runs from sigma (1 - 0.5 x 471/360) on 1
    // October 2024 (30/360 to 22 January 2026) to sigma on 22 January 2026;
    // the 1-year optionlet observes 1 October 2025, 365/478 of the way along
    // under Actual/365 (Fixed), where it must read the quoted q over one
    // year of variance. The curve starts at sigma (1 - 0.5 x 1).
    const double quoted_vols[] = {0.008, 0.01, 0.013};
    const auto [strikes, vols] = stripper->slice(Date(1, 1, 2025));
    ASSERT_EQ(vols.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Interpolating from sigma (1 - a) to sigma with a = 0.5 x 471/360, the point 365/478
        // along reads sigma (1 - a x 113/478). Setting that equal to the quote gives sigma.
        const double sigma = quoted_vols[i] / (1.0 - 0.5 * (471.0 / 360.0) * (113.0 / 478.0));
        // 1 January 2025 is read on the curve's start value, sigma (1 - 0.5 x 1), that is half of
        // sigma.
        EXPECT_NEAR(vols[i], 0.5 * sigma, 1e-7) << i;
    }
    // Fixed values for the 1 %, 2 % and 3 % curves, so a change in day counting or interpolation
    // shows up even if the formula above changes the same way.
    EXPECT_NEAR(vols[0], 0.0047317460481135091, 1e-7);
    EXPECT_NEAR(vols[1], 0.0059146825601418864, 1e-7);
    EXPECT_NEAR(vols[2], 0.0076890873281844523, 1e-7);
}

TEST_F(YoYStrippingTest, FailuresKeepTheEarlierState) {
    const auto stripper = std::make_shared<PiecewiseYoYOptionletStripper>();
    const auto surface = smile_surface();
    const auto s = k_surface(surface, stripper, 0.0);
    // The slice from a good strip, kept to check that failed strips leave it unchanged.
    const auto before = stripper->slice(Date(15, 1, 2028));

    // The cap at 3 % quoted far above anything a volatility up to 8 % gives.
    Matrix caps = grid(CapFloorType::Cap, {0.02, 0.03}, {0.01, 0.013});
    // Row 0 is the 2 % cap and row 1 the 3 % cap, both at the one-year column. Column 0 is the
    // first maturity, so the very first solve is the one that fails.
    caps(0, 0) = caps(1, 0) = 1000.0;
    const std::string text =
        error_text([&] { k_surface(price_surface(caps, grid(CapFloorType::Floor, {0.01, 0.02}, {0.008, 0.01})),
                                   stripper, 0.0); });
    // The message carries the solver's bracket, volatilities from 0.001 % to 8 %.
    EXPECT_EQ(text.rfind("failed to find solution here because: root not bracketed: f[0.00001, 0.08] -> [", 0), 0u)
        << text;
    // The stripper still answers from the curves of the earlier strip.
    EXPECT_EQ(stripper->slice(Date(15, 1, 2028)), before);

    // A first maturity of three months is no whole year.
    const std::vector<double> k{0.01, 0.02};
    // Scale and level inputs to the parity grid, one per maturity; only the first maturity is
    // three months.
    const auto scale = [](std::size_t i) { return i == 0 ? 0.25 : 1.0; };
    const auto atm = [](std::size_t) { return 0.025; };
    const auto short_surface = YoYCapFloorTermPriceSurface::make(
        0, three_months, market.index, CpiInterpolationType::Flat, market.nominal, thirty360, target,
        BusinessDayConvention::ModifiedFollowing, {0.02, 0.03}, k, {Period(3, TimeUnit::Months), Period(1, TimeUnit::Years)},
        testing::parity_grid(true, {0.02, 0.03}, 2, scale, atm), testing::parity_grid(false, k, 2, scale, atm),
        market.settings);
    // The three-month first maturity counts as 0 whole years, which stripping refuses before
    // pricing anything.
    EXPECT_EQ(error_text([&] { k_surface(short_surface, stripper, 0.0); }),
              "first maturity in price surface not > 0: 0");
    EXPECT_EQ(stripper->slice(Date(15, 1, 2028)), before);
}

TEST_F(YoYStrippingTest, StrikesAtOrBelowTheLastFloorStripFromFloors) {
    // A flat 1 % smile over floors at -1 %, 0 and 1 % and caps at 2 % and 3 %.
    const std::vector<double> floors{-0.01, 0.0, 0.01};
    const std::vector<double> caps{0.02, 0.03};
    const auto flat = [&](CapFloorType type, const std::vector<double>& k) {
        return grid(type, k, std::vector<double>(k.size(), 0.01));
    };
    const auto surface = YoYCapFloorTermPriceSurface::make(
        0, three_months, market.index, CpiInterpolationType::Flat, market.nominal, thirty360, target,
        BusinessDayConvention::ModifiedFollowing, caps, floors,
        {Period(1, TimeUnit::Years), Period(2, TimeUnit::Years), Period(3, TimeUnit::Years),
         Period(4, TimeUnit::Years), Period(5, TimeUnit::Years)},
        flat(CapFloorType::Cap, caps), flat(CapFloorType::Floor, floors), market.settings);
    const auto stripper = std::make_shared<PiecewiseYoYOptionletStripper>();
    const auto s = k_surface(surface, stripper, 0.0);

    // Each curve's strike domain is K +- max(K, 2 %) / 1000.
    const struct {
        double strike;
        double half_width;
        CapFloorType type;
    } expected[] = {{-0.01, 0.00002, CapFloorType::Floor},
                    {0.0, 0.00002, CapFloorType::Floor},
                    {0.01, 0.00002, CapFloorType::Floor},
                    {0.02, 0.00002, CapFloorType::Cap},
                    {0.03, 0.00003, CapFloorType::Cap}};
    const auto& curves = stripper->curves();
    ASSERT_EQ(curves.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const auto curve = std::dynamic_pointer_cast<PiecewiseYoYOptionletVolatilityCurve>(curves[i]);
        ASSERT_NE(curve, nullptr);
        EXPECT_NEAR(curve->min_strike(), expected[i].strike - expected[i].half_width, 1e-15) << i;
        EXPECT_NEAR(curve->max_strike(), expected[i].strike + expected[i].half_width, 1e-15) << i;
        // Every helper in a curve must be the instrument type of that curve's side.
        for (const auto& helper : curve->helpers())
            EXPECT_EQ(std::dynamic_pointer_cast<YoYOptionletHelper>(helper)->instrument()->cap_floor_type(),
                      expected[i].type)
                << i;
    }
    const auto [strikes, vols] = s->d_slice(Date(15, 1, 2028));
    ASSERT_EQ(vols.size(), 5u);
    // The same 1 % at every strike proves each side prices back to its quote.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(vols[i], 0.01, 1e-6) << i;
}

// Counts the slices asked of the stripper it wraps.
class CountingStripper final : public YoYOptionletStripper {
  public:
    // Forwards untouched, so the surface under test strips exactly as it would with the plain
    // stripper.
    void strip(const std::shared_ptr<YoYCapFloorTermPriceSurface>& surface,
               const std::shared_ptr<YoYInflationCapFloorEngine>& engine, YoYOptionletVolatilityHandle volatility,
               double slope) override {
        inner_.strip(surface, engine, std::move(volatility), slope);
    }
    double min_strike() const override { return inner_.min_strike(); }
    double max_strike() const override { return inner_.max_strike(); }
    std::vector<double> strikes() const override { return inner_.strikes(); }
    // Counts before delegating, so a slice that throws still counts.
    std::pair<std::vector<double>, std::vector<double>> slice(Date date) const override {
        ++slices;
        return inner_.slice(date);
    }
    // Mutable because slice is const.
    mutable int slices = 0;

  private:
    PiecewiseYoYOptionletStripper inner_;
};

TEST_F(YoYStrippingTest, QueriesOnOneSliceDateStripItOnce) {
    const auto stripper = std::make_shared<CountingStripper>();
    const auto s = k_surface(smile_surface(), stripper, 0.0);
    // Both observe 1 October 2027, 2 + 256/360 years (30/360) on: the slice
    // date is 15 January 2027 + floor(0.7111... x 365) = 259 days, 1 October
    // 2027.
    s->volatility(Date(15, 1, 2028), 0.015, three_months);
    s->volatility(Date(31, 1, 2028), 0.025, three_months);
    // Different query dates and strikes that map to the same slice date are served by one slice.
    EXPECT_EQ(stripper->slices, 1);
    // Asking for the slice date itself also reuses the cached slice.
    EXPECT_EQ(s->d_slice(Date(1, 10, 2027)).second.size(), 3u);
    EXPECT_EQ(stripper->slices, 1);
    // 15 February 2028 observes a later slice date, so a new slice is taken.
    s->volatility(Date(15, 2, 2028), 0.015, three_months);
    EXPECT_EQ(stripper->slices, 2);
}

TEST_F(YoYStrippingTest, CachedSliceFollowsTheEvaluationDate) {
    const auto stripper = std::make_shared<PiecewiseYoYOptionletStripper>();
    const auto s = k_surface(smile_surface(), stripper, 0.0);
    const Date date(15, 1, 2028);
    const auto first = s->d_slice(date);

    // Six months on the base date is 1 April 2025: the curves refit to the
    // same prices over half a year less of variance.
    market.settings->set_evaluation_date(Date(15, 7, 2025));
    const auto moved = s->d_slice(date);
    // The surface's cached slice is rebuilt, not reused: it matches a fresh slice from the
    // stripper.
    EXPECT_EQ(moved, stripper->slice(date));
    ASSERT_EQ(moved.second.size(), 3u);
    // Each volatility must move by more than the 1e-5 noise of the solve.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_GT(std::fabs(moved.second[i] - first.second[i]), 1e-5) << i;
    // Reference date less the lag, at the start of its month.
    EXPECT_EQ(s->base_date(), Date(1, 4, 2025));
}

}  // namespace
}  // namespace kestrone
