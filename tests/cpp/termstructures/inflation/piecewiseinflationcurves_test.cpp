/*
 * Bootstraps piecewise zero-coupon and year-on-year inflation curves from swap helpers and checks
 * them against hand-computed nodes. The zero fixture fixes the evaluation date, stores three RPI
 * fixings and keeps its quotes as shared SimpleQuotes. Its helpers read those quotes, so moving
 * one invalidates every curve built on them. Curves are lazy: construction leaves them
 * uncalculated, and the first read of nodes, a rate or an implied quote runs the fit. The tests
 * also cover notifications from quotes, fixings and seasonality, and the error texts for missing
 * fixings, expired or absent helpers and reads past the last pillar.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "instruments/zerocouponinflationswap.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/inflation/inflationhelpers.hpp"
#include "termstructures/inflation/piecewiseyoyinflationcurve.hpp"
#include "termstructures/inflation/piecewisezeroinflationcurve.hpp"
#include "termstructures/inflation/seasonality.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"
#include "testing/yoy_market.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::CountingObserver;
using kestrone::testing::error_text;
using kestrone::testing::YoYMarketQuoted;

// Swap maturities are anniversaries of this date, and the pillars sit one lag earlier, rounded
// down to the start of the index month.
const Date today(15, 1, 2024);
// With this lag a swap maturing 15 January 2025 fixes on 15 October 2024, so its Flat pillar is 1
// October 2024.
const Period three_months(3, TimeUnit::Months);
const DayCounter act365 = DayCounter::actual365_fixed();
constexpr auto Flat = CpiInterpolationType::Flat;
constexpr auto Linear = CpiInterpolationType::Linear;

using ZeroHelpers = std::vector<std::shared_ptr<BootstrapHelper<ZeroInflationTermStructure>>>;
using YoYHelpers = std::vector<std::shared_ptr<BootstrapHelper<YoYInflationTermStructure>>>;

// UK RPI published for October to December 2023 (100.0, 100.3, 100.5),
// evaluated on 15 January 2024; zero-coupon swaps of 1 to 10 years, lag 3
// months.
class PiecewiseZeroTest : public ::testing::Test {
  protected:
    // The evaluation date is set before anything reads it, and the quotes are created once here so
    // that tests can move them after a curve exists.
    PiecewiseZeroTest() {
        settings->set_evaluation_date(today);
        store_fixings();
        for (double q : quoted) quotes.push_back(std::make_shared<SimpleQuote>(q));
    }

    // December 2023 is the latest fixing, so it matches the base date given to curve() and the one
    // that with_last_fixing_date derives.
    void store_fixings() const {
        rpi->add_fixing(Date(1, 10, 2023), 100.0);
        rpi->add_fixing(Date(1, 11, 2023), 100.3);
        rpi->add_fixing(Date(1, 12, 2023), 100.5);
    }

    ZeroHelpers helpers(CpiInterpolationType interpolation, Pillar pillar = Pillar::LastRelevantDate) const {
        ZeroHelpers out;
        for (std::size_t i = 0; i < years.size(); ++i)
            out.push_back(ZeroCouponInflationSwapHelper::make(
                QuoteHandle(quotes[i]), three_months, Date(15, 1, 2024 + years[i]), Calendar::null_calendar(),
                BusinessDayConvention::Following, act365, rpi, interpolation, settings, pillar));
        return out;
    }

    std::shared_ptr<PiecewiseZeroInflationCurve> curve(const ZeroHelpers& h) const {
        // The base fixing 100.5 for December 2023 is the divisor in the hand formula for the
        // nodes.
        return PiecewiseZeroInflationCurve::make(today, Date(1, 12, 2023), Frequency::Monthly, act365, h);
    }

    // Each Flat helper reads only its own node (October of its maturity
    // year): z = ((1 + q)^T x 100 / 100.5)^(1/t) - 1, T the swap's years,
    // t from 1 December 2023 to the pillar.
    void expect_hand_nodes(const std::vector<std::pair<Date, double>>& nodes) const {
        // These pinned values check the hand formula itself to 1e-15, and the curve is then held
        // to the formula to 1e-12.
        const std::vector<double> expected{0.02394461464142794, 0.025610010223585,   0.0268062329433143,
                                           0.027403652281249524, 0.02794401857903539, 0.02846957339575984};
        // One base node plus one node per helper, six helpers in all.
        ASSERT_EQ(nodes.size(), 7u);
        EXPECT_EQ(nodes[0].first, Date(1, 12, 2023));
        for (std::size_t i = 0; i < years.size(); ++i) {
            const Date pillar(1, 10, 2023 + years[i]);
            // For year 1, T = 366/365 because 2024 is a leap year, and t = 305/365 from 1 December
            // 2023 to 1 October 2024.
            const double T = (Date(15, 1, 2024 + years[i]) - today) / 365.0;
            const double t = (pillar - Date(1, 12, 2023)) / 365.0;
            const double z = std::pow(std::pow(1.0 + quoted[i], T) * 100.0 / 100.5, 1.0 / t) - 1.0;
            EXPECT_EQ(nodes[i + 1].first, pillar);
            EXPECT_NEAR(z, expected[i], 1e-15);
            EXPECT_NEAR(nodes[i + 1].second, z, 1e-12) << pillar;
        }
        // The base node has no quote of its own and repeats the first pillar's rate.
        EXPECT_EQ(nodes[0].second, nodes[1].second);
    }

    const std::vector<int> years{1, 2, 3, 5, 7, 10};
    const std::vector<double> quoted{0.025, 0.026, 0.027, 0.0275, 0.028, 0.0285};
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::shared_ptr<ZeroInflationIndex> rpi = ZeroInflationIndex::uk_rpi(settings);
    std::vector<std::shared_ptr<SimpleQuote>> quotes;
};

TEST_F(PiecewiseZeroTest, FlatHelpersFitTheirOwnNodes) {
    const auto c = curve(helpers(Flat));
    // Building the curve does not fit it; nodes() below triggers the fit.
    EXPECT_FALSE(c->is_calculated());
    expect_hand_nodes(c->nodes());
    // The base date lies 45 days before today, so its time is negative.
    EXPECT_DOUBLE_EQ(c->times()[0], -45.0 / 365.0);
    EXPECT_EQ(c->dates().size(), 7u);
    EXPECT_EQ(c->base_date(), Date(1, 12, 2023));
    EXPECT_EQ(c->max_date(), Date(1, 10, 2033));
    EXPECT_EQ(error_text([&] { c->base_rate(); }), "base rate not available");

    // UK RPI forecasting off the curve prices every quoted swap at its quote.
    rpi->with_curve_handle(Handle<ZeroInflationTermStructure>(c));
    for (std::size_t i = 0; i < years.size(); ++i) {
        const auto swap = ZeroCouponInflationSwap::make(
            SwapType::Payer, 1.0, today, Date(15, 1, 2024 + years[i]), Calendar::null_calendar(),
            BusinessDayConvention::Following, act365, 0.0, rpi, three_months, Flat, std::nullopt, std::nullopt,
            settings);
        EXPECT_NEAR(swap->fair_rate(), quoted[i], 1e-12) << years[i];
    }
}

TEST_F(PiecewiseZeroTest, LinearHelpersMeetTheirQuotes) {
    for (Pillar pillar : {Pillar::MaturityDate, Pillar::LastRelevantDate}) {
        const ZeroHelpers h = helpers(Linear, pillar);
        const auto c = curve(h);
        // error_text yields "<no error>" when the call does not throw, so this asserts that the
        // fit succeeds for both pillar choices.
        ASSERT_EQ(error_text([&] { c->nodes(); }), "<no error>");
        // Linear helpers interpolate between two neighbouring nodes, so the fit is checked through
        // each helper's residual instead of a closed form.
        for (const auto& helper : h) EXPECT_LT(std::fabs(helper->quote_error()), 1e-12) << helper->pillar_date();
        EXPECT_EQ(c->nodes()[0].second, c->nodes()[1].second);
    }
}

TEST_F(PiecewiseZeroTest, BaseDateFromTheLastFixing) {
    // These settings hold no fixings, so the curve cannot know its base date until some are added.
    auto empty_settings = std::make_shared<Settings>();
    empty_settings->set_evaluation_date(today);
    const auto index = ZeroInflationIndex::uk_rpi(empty_settings);
    ZeroHelpers h;
    for (std::size_t i = 0; i < years.size(); ++i)
        h.push_back(ZeroCouponInflationSwapHelper::make(QuoteHandle(quotes[i]), three_months,
                                                        Date(15, 1, 2024 + years[i]), Calendar::null_calendar(),
                                                        BusinessDayConvention::Following, act365, index, Flat,
                                                        empty_settings));
    const auto c = PiecewiseZeroInflationCurve::with_last_fixing_date(today, index, Frequency::Monthly, act365, h);
    auto heard = std::make_shared<CountingObserver>();
    c->observable().register_observer(heard);
    EXPECT_EQ(error_text([&] { c->nodes(); }), "no fixings stored for UK RPI");
    // base_date() returns a null Date here instead of throwing; try_base_date() and the rate reads
    // throw.
    EXPECT_EQ(c->base_date(), Date());
    EXPECT_EQ(error_text([&] { c->try_base_date(); }), "no fixings stored for UK RPI");
    EXPECT_EQ(error_text([&] { c->zero_rate_date(Date(1, 6, 2025)); }), "no fixings stored for UK RPI");

    index->add_fixing(Date(1, 10, 2023), 100.0);
    index->add_fixing(Date(1, 11, 2023), 100.3);
    // Counting starts after the first two fixings, so only the notification from the last one is
    // asserted.
    const int before = heard->updates;
    index->add_fixing(Date(1, 12, 2023), 100.5);
    EXPECT_GT(heard->updates, before);
    EXPECT_FALSE(c->is_calculated());
    // With 1 December 2023 as the last fixing, the nodes equal the fixture curve's nodes.
    expect_hand_nodes(c->nodes());
    EXPECT_EQ(c->base_date(), Date(1, 12, 2023));
}

TEST_F(PiecewiseZeroTest, AMovedQuoteRefitsWarmToTheColdFit) {
    const ZeroHelpers h = helpers(Flat);
    const auto c = curve(h);
    // Fitting first means that is_calculated and the update count below start from a calculated
    // curve.
    static_cast<void>(c->nodes());
    auto heard = std::make_shared<CountingObserver>();
    c->observable().register_observer(heard);
    // A relink of a helper's own handle tells nobody.
    h[2]->set_term_structure(c);
    EXPECT_TRUE(c->is_calculated());
    EXPECT_EQ(heard->updates, 0);

    quotes[2]->set_value(0.0272);
    EXPECT_FALSE(c->is_calculated());
    // One quote move gives exactly one notification and drops the cached fit.
    EXPECT_EQ(heard->updates, 1);
    // Asked straight after the move, the helper refits the curve first.
    EXPECT_NEAR(h[2]->implied_quote(), 0.0272, 1e-12);
    EXPECT_TRUE(c->is_calculated());
    const auto warm = c->nodes();
    // The cold curve's helpers share the fixture's quotes, so they also see the moved 0.0272.
    const auto cold = curve(helpers(Flat))->nodes();
    for (std::size_t i = 0; i < warm.size(); ++i) EXPECT_NEAR(warm[i].second, cold[i].second, 1e-12);
}

TEST_F(PiecewiseZeroTest, FailuresOfTheFit) {
    // The lambda only calls curve(), so an empty helper list already fails in make.
    EXPECT_EQ(error_text([&] { curve({}); }), "no bootstrap helpers given");
    // A month's swap fixes on November 2023, before the base date.
    const auto expired = curve({ZeroCouponInflationSwapHelper::make(
        QuoteHandle(quotes[0]), three_months, Date(15, 2, 2024), Calendar::null_calendar(),
        BusinessDayConvention::Following, act365, rpi, Flat, settings)});
    // 15 February 2024 less three months is 15 November 2023, a month before the base date.
    EXPECT_EQ(expired->helpers().front()->pillar_date(), Date(1, 11, 2023));
    EXPECT_EQ(error_text([&] { expired->zero_rate_date(Date(1, 6, 2024)); }), "all instruments expired");
    // max_date does not throw and falls back to today, unlike the rate reads.
    EXPECT_EQ(expired->max_date(), today);
    EXPECT_EQ(error_text([&] { expired->nodes(); }), "all instruments expired");
    EXPECT_EQ(error_text([&] { expired->zero_rate(0.5); }), "all instruments expired");
}

TEST_F(PiecewiseZeroTest, ASeasonalityRefitsTheCurve) {
    const ZeroHelpers h = helpers(Flat);
    const auto c = curve(h);
    expect_hand_nodes(c->nodes());
    auto heard = std::make_shared<CountingObserver>();
    c->observable().register_observer(heard);
    std::vector<double> factors;
    // The factors cycle 1.000, 1.001, 1.002, 1.003 over the twelve months.
    for (int m = 0; m < 12; ++m) factors.push_back(1.0 + 0.001 * (m % 4));
    c->set_seasonality(std::make_shared<MultiplicativePriceSeasonality>(Date(1, 1, 2023), Frequency::Monthly, factors));
    // Installing a seasonality notifies once and invalidates the fit, which then reruns with the
    // correction.
    EXPECT_EQ(heard->updates, 1);
    EXPECT_FALSE(c->is_calculated());
    const auto corrected = c->nodes();
    for (const auto& helper : h) EXPECT_LT(std::fabs(helper->quote_error()), 1e-12) << helper->pillar_date();
    // The first node moves away from its unseasoned value while every helper still meets its
    // quote.
    EXPECT_GT(std::fabs(corrected[1].second - 0.02394461464142794), 1e-6);
}

// A quoted year-on-year index, 1 to 5 years of swaps at lag 3 months,
// discounted at 3 % continuously compounded; the base year-on-year rate on
// 1 October 2023 is 2.4 %.
class PiecewiseYoYTest : public ::testing::Test {
  protected:
    // Each helper gets its own fresh quote, and count keeps only the first maturities, from 15
    // January 2025 on.
    YoYHelpers helpers(CpiInterpolationType interpolation, std::size_t count = 5) const {
        YoYHelpers out;
        for (std::size_t i = 0; i < count; ++i)
            out.push_back(YearOnYearInflationSwapHelper::make(
                QuoteHandle(std::make_shared<SimpleQuote>(quoted[i])), three_months,
                Date(15, 1, 2025 + static_cast<int>(i)), Calendar::null_calendar(), BusinessDayConvention::Following,
                act365, market.index, interpolation, nominal, market.settings));
        return out;
    }

    std::shared_ptr<PiecewiseYoYInflationCurve> curve(const YoYHelpers& h) const {
        // The year-on-year curve takes its base rate as given; it is not fitted.
        return PiecewiseYoYInflationCurve::make(today, Date(1, 10, 2023), 0.024, Frequency::Monthly, act365, h);
    }

    const std::vector<double> quoted{0.025, 0.026, 0.0265, 0.027, 0.0275};
    YoYMarketQuoted market{today};
    Handle<YieldTermStructure> nominal{std::make_shared<FlatForward>(today, 0.03, act365)};
};

TEST_F(PiecewiseYoYTest, EachHelperSolvesTheCouponOfItsLastYear) {
    const auto c = curve(helpers(Flat));
    EXPECT_EQ(c->base_date(), Date(1, 10, 2023));
    EXPECT_EQ(c->base_rate(), 0.024);
    EXPECT_FALSE(c->is_calculated());

    // Helper n's coupons observe the earlier pillars: y_n = (q_n W_n -
    // q_(n-1) W_(n-1)) / w_n, w_k = tau_k exp(-0.03 t_k), W_n = w_1 + ... +
    // w_n, over the annual periods from 15 January 2024.
    std::vector<double> w;
    // For k = 1, tau = 366/365 and the discount runs over 366 days at 3 %.
    for (int k = 1; k <= 5; ++k) {
        const double tau = (Date(15, 1, 2024 + k) - Date(15, 1, 2023 + k)) / 365.0;
        w.push_back(tau * std::exp(-0.03 * (Date(15, 1, 2024 + k) - today) / 365.0));
    }
    const std::vector<double> expected{0.025, 0.027033277697060237, 0.027547600110861135, 0.02859473155098384,
                                       0.029652804948732972};
    const auto nodes = c->nodes();
    ASSERT_EQ(nodes.size(), 6u);
    EXPECT_EQ(nodes[0], std::make_pair(Date(1, 10, 2023), 0.024));
    double previous = 0.0;
    double annuity = 0.0;
    for (std::size_t n = 0; n < 5; ++n) {
        annuity += w[n];
        // This peels off coupons already fixed by earlier pillars; for n = 0 the previous term is
        // zero and y equals q_0 = 0.025.
        const double y = (quoted[n] * annuity - previous) / w[n];
        previous = quoted[n] * annuity;
        EXPECT_NEAR(y, expected[n], 1e-15);
        // Each pillar is 1 October, the lagged month start of its 15 January maturity.
        EXPECT_EQ(nodes[n + 1].first, Date(1, 10, 2024 + static_cast<int>(n)));
        EXPECT_NEAR(nodes[n + 1].second, y, 1e-10);
    }
}

TEST_F(PiecewiseYoYTest, OneHelperGivesAStraightLine) {
    const auto c = curve(helpers(Flat, 1));
    // Through (-106/365, 0.024) and (260/365, 0.025), continued.
    const double slope = 0.001 / (366.0 / 365.0);
    // With extrapolation allowed, the line continues linearly on both sides of the two nodes.
    const auto line = [&](double t) { return 0.024 + slope * (t + 106.0 / 365.0); };
    EXPECT_NEAR(c->times()[0], -106.0 / 365.0, 1e-15);
    EXPECT_NEAR(c->times()[1], 260.0 / 365.0, 1e-15);
    for (double t : {-106.0 / 365.0, 0.0, 0.5, 260.0 / 365.0, 2.0, 5.0})
        EXPECT_NEAR(c->yoy_rate(t, true), line(t), 1e-12) << t;
    // Without extrapolation, any time past the single pillar throws; only the message prefix is
    // compared.
    EXPECT_EQ(error_text([&] { c->yoy_rate(2.0); }).rfind("time (2) is past max curve time (0.71232876", 0), 0u);
}

TEST_F(PiecewiseYoYTest, LinearHelpersMeetTheirQuotes) {
    const YoYHelpers h = helpers(Linear);
    const auto c = curve(h);
    ASSERT_EQ(error_text([&] { c->nodes(); }), "<no error>");
    for (const auto& helper : h) EXPECT_LT(std::fabs(helper->quote_error()), 1e-10) << helper->pillar_date();
    // Under Linear observation too, the base node keeps the given 2.4 %.
    EXPECT_EQ(c->nodes()[0].second, 0.024);
    EXPECT_EQ(error_text([&] { curve({}); }), "no bootstrap helpers given");
}

}  // namespace
