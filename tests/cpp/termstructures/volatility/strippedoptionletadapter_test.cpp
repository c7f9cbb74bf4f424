// The stripped-optionlet adapter: straight lines in strike on each fixing
// date, then in time, read from the latest strip, and the refusals of
// strippers it cannot serve.

#include "termstructures/volatility/optionlet/strippedoptionletadapter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "indexes/ibor/euribor.hpp"
#include "instruments/makecapfloor.hpp"
#include "pricingengines/capfloor/blackcapfloorengine.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/volatility/optionlet/optionletstripper1.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"
#include "testing/volatility.hpp"
#include "time/calendars/target.hpp"

namespace kestrone {
namespace {

using namespace testing;

// The evaluation date set by the fixture; with zero settlement days it is also the adapter's
// reference date, as checked below.
const Date today(15, 1, 2024);  // a Monday
// Cap tenors of one to three years on six-month Euribor; the stripper turns them into the five
// optionlets expected below, fixing at 6M to 30M.
const std::vector<Period> three_years{Period(1, TimeUnit::Years), Period(2, TimeUnit::Years),
                                      Period(3, TimeUnit::Years)};
// The strike grid; its ends 0.02 and 0.045 become the adapter's min_strike and max_strike, and a
// query outside them fails unless extrapolation is allowed.
const std::vector<double> strikes{0.02, 0.03, 0.045};

class StrippedOptionletAdapterTest : public ::testing::Test {
  protected:
    // The evaluation date is set before any surface is built. Each market row belongs to one cap
    // tenor and holds one value per strike. The quotes are stored row by row, so quotes[3 + j] is
    // the 2Y row at strikes[j].
    StrippedOptionletAdapterTest() {
        settings->set_evaluation_date(today);
        // A smile that flattens with the cap length.
        const double market[3][3] = {{0.30, 0.24, 0.27}, {0.28, 0.23, 0.25}, {0.26, 0.22, 0.235}};
        for (const auto& row : market) {
            std::vector<QuoteHandle> handles;
            for (double v : row) {
                quotes.push_back(std::make_shared<SimpleQuote>(v));
                handles.emplace_back(quotes.back());
            }
            rows.push_back(handles);
        }
    }

    // Uses only the first tenors.size() quote rows, so at most three tenors can be passed. The
    // surface moves with the evaluation date and has zero settlement days. The stripper gets an
    // empty discount handle, accuracy 1e-10 and at most 100 iterations.
    std::shared_ptr<OptionletStripper1> stripper(std::vector<Period> tenors = three_years, double displacement = 0.0,
                                                 VolatilityType type = VolatilityType::ShiftedLognormal) const {
        CapFloorQuoteRows used(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(tenors.size()));
        const auto surface = CapFloorTermVolSurface::moving_with_quotes(
            0, calendars::target(), BusinessDayConvention::ModifiedFollowing, std::move(tenors), strikes, used, act365,
            settings);
        return std::make_shared<OptionletStripper1>(surface, euribor6m, Handle<YieldTermStructure>(), 1e-10, 100,
                                                    type, displacement);
    }

    // A fresh Settings for each test; the surface, the index and the adapter all read their
    // evaluation date from it.
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    // A flat 3% curve under Actual/365 from today. It forwards the index and, in the cap test,
    // discounts the cap.
    Handle<YieldTermStructure> curve{std::make_shared<FlatForward>(today, 0.03, act365)};
    std::shared_ptr<IborIndex> euribor6m = Euribor::six_months(curve, settings);
    // The quote objects themselves. The rows hold handles to the same objects, so set_value on one
    // of them reaches the surface and then the stripper.
    std::vector<std::shared_ptr<SimpleQuote>> quotes;
    CapFloorQuoteRows rows;
};

// The value at x of the line through (x0, y0) and (x1, y1).
double line(double x0, double y0, double x1, double y1, double x) { return y0 + (x - x0) * (y1 - y0) / (x1 - x0); }

TEST_F(StrippedOptionletAdapterTest, InterpolatesInStrikeThenInTime) {
    // A displacement of 0.01 rather than the default, so that displacement() has something to pass
    // through.
    const auto s = stripper(three_years, 0.01);
    const StrippedOptionletAdapter adapter(s, settings);
    // Five optionlets: 6M to 30M on 6M steps.
    const std::vector<double> times = s->optionlet_fixing_times();
    ASSERT_EQ(times.size(), 5u);
    std::vector<std::vector<double>> smiles;
    // smiles[i][j] is the stripped volatility of optionlet i at strikes[j].
    for (std::size_t i = 0; i < 5; ++i) smiles.push_back(s->optionlet_volatilities(i));

    // The maximum date is the last optionlet fixing date, not the end of the 3Y cap.
    EXPECT_EQ(adapter.max_date(), s->optionlet_fixing_dates().back());
    EXPECT_EQ(adapter.min_strike(), 0.02);
    EXPECT_EQ(adapter.max_strike(), 0.045);
    EXPECT_EQ(adapter.volatility_type(), VolatilityType::ShiftedLognormal);
    EXPECT_EQ(adapter.displacement(), 0.01);
    EXPECT_EQ(adapter.reference_date(), today);
    EXPECT_EQ(adapter.business_day_convention(), BusinessDayConvention::ModifiedFollowing);

    // On the nodes: the stripped volatilities themselves.
    for (std::size_t i = 0; i < 5; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_DOUBLE_EQ(adapter.volatility_time(times[i], strikes[j]), smiles[i][j]);

    // Between strikes and between fixing times.
    const double k = 0.0365;
    // t lies 70% of the way from times[1] to times[2]. k lies (0.0365 - 0.03) / 0.015 ≈ 43% of the
    // way from the second to the third strike.
    const double t = 0.3 * times[1] + 0.7 * times[2];
    // The strike line is drawn on each neighbouring fixing time first, and the two results are
    // then joined by a line in time.
    const double at_1 = line(0.03, smiles[1][1], 0.045, smiles[1][2], k);
    const double at_2 = line(0.03, smiles[2][1], 0.045, smiles[2][2], k);
    EXPECT_NEAR(adapter.volatility_time(t, k), line(times[1], at_1, times[2], at_2, t), 1e-15);

    // Beyond the last strike and before the first fixing, with permission.
    EXPECT_EQ(error_text([&] { adapter.volatility_time(times[0], 0.05); }),
              "strike (0.05) is outside the curve domain [0.02,0.045]");
    // Above 0.045 the last strike segment is extended as a straight line, not held flat. Time 0.1
    // comes before times[0], so the time line through the first two fixings is extended backwards
    // as well.
    const double above_0 = line(0.03, smiles[0][1], 0.045, smiles[0][2], 0.05);
    const double above_1 = line(0.03, smiles[1][1], 0.045, smiles[1][2], 0.05);
    EXPECT_NEAR(adapter.volatility_time(0.1, 0.05, true), line(times[0], above_0, times[1], above_1, 0.1), 1e-15);
    // By date: the time from today under the surface's day counter.
    const Date date(1, 3, 2025);
    // Under Actual/365: from 15 January 2024 to 1 March 2025 is 366 + 45 = 411 days, so t_date is
    // about 1.126.
    const double t_date = static_cast<double>(date.serial_number() - today.serial_number()) / 365.0;
    EXPECT_DOUBLE_EQ(adapter.volatility_date(date, 0.03), adapter.volatility_time(t_date, 0.03));
}

TEST_F(StrippedOptionletAdapterTest, RefusesWhatItCannotServe) {
    // A surface pinned to a date has no settlement days to move with.
    const auto pinned = std::make_shared<CapFloorTermVolSurface>(
        today, calendars::target(), BusinessDayConvention::Following, three_years, strikes,
        Matrix::from_rows({{0.2, 0.2, 0.2}, {0.2, 0.2, 0.2}, {0.2, 0.2, 0.2}}), act365);
    // Building the stripper on the pinned surface succeeds; the refusal comes only when the
    // adapter is built on it.
    const auto on_pinned =
        std::make_shared<OptionletStripper1>(pinned, euribor6m, Handle<YieldTermStructure>(), 1e-10, 100);
    EXPECT_EQ(error_text([&] { StrippedOptionletAdapter(on_pinned, settings); }),
              "settlement days not provided for this instance");
    // It strips at once.
    EXPECT_EQ(error_text([&] {
                  // The Normal type is passed to the stripper with zero displacement.
                  StrippedOptionletAdapter(stripper(three_years, 0.0, VolatilityType::Normal), settings);
              }),
              "normal (Bachelier) optionlet stripping is not supported");

    // One optionlet: nothing to interpolate in time, at every query.
    const StrippedOptionletAdapter single(stripper({Period(6, TimeUnit::Months), Period(1, TimeUnit::Years)}),
                                          settings);
    // A 6M and a 1Y cap give a single optionlet. Asking twice shows that the first failure leaves
    // nothing behind that would let the second query answer.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_EQ(error_text([&] { single.volatility_time(0.2, 0.03); }),
                  "linear interpolation needs at least 2 points, got 1");
}

TEST_F(StrippedOptionletAdapterTest, AnswersFromTheLatestStrip) {
    const auto s = stripper();
    // Held by shared_ptr so it can be both observed and put into the handle that the cap engine
    // reads.
    const auto adapter = std::make_shared<StrippedOptionletAdapter>(s, settings);
    const auto observer = std::make_shared<CountingObserver>();
    adapter->observable().register_observer(observer);
    // A 3Y cap struck at 0.03 on the same index and curve, priced by a Black engine that asks the
    // adapter for every optionlet.
    const auto cap = MakeCapFloor(CapFloorType::Cap, Period(3, TimeUnit::Years), euribor6m, 0.03,
                                  Period(0, TimeUnit::Days), settings)
                         .with_pricing_engine(std::make_shared<BlackCapFloorEngine>(
                             curve, Handle<OptionletVolatilityStructure>(adapter)))
                         .build();
    // The first npv computes the price and caches it, so the later is_calculated check shows that
    // a notification invalidated it.
    const double before = cap->npv();
    // Index 2 is the 18M optionlet, one of the two that the 2Y quotes move.
    const double t2 = s->optionlet_fixing_times()[2];
    const double old_vol = adapter->volatility_time(t2, 0.03);

    // The 2Y term volatilities rise: optionlets 2 and 3 (18M and 24M) move.
    for (std::size_t j = 0; j < 3; ++j) quotes[3 + j]->set_value(quotes[3 + j]->value() + 0.02);
    // The bump travels from the quotes through the surface and the stripper to the adapter's
    // observers.
    EXPECT_GT(observer->updates, 0);
    EXPECT_FALSE(cap->is_calculated());
    const double new_vol = adapter->volatility_time(t2, 0.03);
    // Both t2 and 0.03 are nodes, so the adapter returns the restripped value exactly, with no
    // interpolation.
    EXPECT_EQ(new_vol, s->optionlet_volatilities(2)[1]);
    EXPECT_GT(new_vol, old_vol + 0.01);
    // A higher optionlet volatility raises the value of the cap.
    EXPECT_GT(cap->npv(), before);

    // A new evaluation date: new fixing dates, a new maximum date.
    const Date old_max = adapter->max_date();
    // Snapshot, so that only the notifications of the date change are counted.
    const int updates = observer->updates;
    settings->set_evaluation_date(Date(16, 1, 2024));
    EXPECT_GT(observer->updates, updates);
    // Zero settlement days: the reference date moves with the evaluation date.
    EXPECT_EQ(adapter->reference_date(), Date(16, 1, 2024));
    EXPECT_EQ(adapter->max_date(), s->optionlet_fixing_dates().back());
    // The fixing dates are recomputed from the new date, so the last one moves later.
    EXPECT_GT(adapter->max_date(), old_max);
}

}  // namespace
}  // namespace kestrone
