// Inflation curves given by nodes and the common inflation interface: node
// layout, range checks from the base date, reads by date and by time,
// continuation past the last node, construction checks, base rates, and how
// a lazily based curve shows its failure.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "format.hpp"
#include "termstructures/inflation/interpolatedyoyinflationcurve.hpp"
#include "termstructures/inflation/interpolatedzeroinflationcurve.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::CountingObserver;
using testing::error_text;

const DayCounter act365 = DayCounter::actual365_fixed();
const Date reference(15, 1, 2024);
// Times from 15 January 2024: -106, 260 and 990 days.
const std::vector<Date> dates{Date(1, 10, 2023), Date(1, 10, 2024), Date(1, 10, 2026)};
const std::vector<double> rates{0.02, 0.025, 0.03};
const double nan = std::numeric_limits<double>::quiet_NaN();
const double slope = 0.005 / (730.0 / 365.0);

std::shared_ptr<InterpolatedZeroInflationCurve> zero_curve() {
    return std::make_shared<InterpolatedZeroInflationCurve>(reference, dates, rates, Frequency::Monthly, act365);
}

std::shared_ptr<InterpolatedYoYInflationCurve> yoy_curve() {
    return std::make_shared<InterpolatedYoYInflationCurve>(reference, dates, rates, Frequency::Monthly, act365);
}

TEST(InterpolatedInflationCurve, NodesSitOnTheBaseDateBeforeTheReferenceDate) {
    const auto curve = zero_curve();
    EXPECT_EQ(curve->times(), (std::vector<double>{-106.0 / 365.0, 260.0 / 365.0, 990.0 / 365.0}));
    EXPECT_EQ(curve->dates(), dates);
    EXPECT_EQ(curve->rates(), rates);
    EXPECT_EQ(curve->nodes()[2], std::make_pair(Date(1, 10, 2026), 0.03));
    EXPECT_EQ(curve->reference_date(), reference);
    EXPECT_EQ(curve->base_date(), Date(1, 10, 2023));
    EXPECT_EQ(curve->try_base_date(), Date(1, 10, 2023));
    EXPECT_EQ(curve->stored_base_date(), Date(1, 10, 2023));
    EXPECT_EQ(curve->max_date(), Date(1, 10, 2026));
    EXPECT_EQ(curve->max_time(), 990.0 / 365.0);
    EXPECT_EQ(curve->frequency(), Frequency::Monthly);
    EXPECT_FALSE(curve->has_seasonality());

    // The base node at the reference date has time 0.
    const InterpolatedZeroInflationCurve at_reference(reference, {reference, Date(15, 1, 2025)}, {0.02, 0.03},
                                                      Frequency::Monthly, act365);
    EXPECT_EQ(at_reference.times()[0], 0.0);
}

TEST(InterpolatedInflationCurve, ReadsByDateSnapToThePeriodStart) {
    const auto curve = zero_curve();
    // 1 May 2025 is 472 days on: 0.025 + (472 - 260) / 365 x slope.
    for (const Date d : {Date(1, 5, 2025), Date(17, 5, 2025), Date(31, 5, 2025)}) {
        EXPECT_NEAR(curve->zero_rate_date(d), 0.02645205479452055, 1e-16) << d;
        EXPECT_NEAR(curve->zero_rate_date(d), 0.025 + 212.0 / 365.0 * slope, 1e-16) << d;
    }
    // The base period is readable from its start; the period before is not,
    // even when extrapolating.
    EXPECT_EQ(curve->zero_rate_date(Date(20, 10, 2023)), 0.02);
    EXPECT_EQ(error_text([&] { curve->zero_rate_date(Date(30, 9, 2023), true); }),
              "date (2023-09-01) is before base date (2023-10-01)");
    // A day of the last node's period passes; the next period does not.
    EXPECT_EQ(curve->zero_rate_date(Date(31, 10, 2026)), 0.03);
    EXPECT_EQ(error_text([&] { curve->zero_rate_date(Date(1, 11, 2026)); }),
              "date (2026-11-01) is past max curve date (2026-10-01)");
    // 1 November 2026 is 31 days past the last node.
    EXPECT_NEAR(curve->zero_rate_date(Date(1, 11, 2026), true), 0.03 + 31.0 / 365.0 * slope, 1e-16);
    curve->enable_extrapolation();
    EXPECT_NEAR(curve->zero_rate_date(Date(1, 11, 2026)), 0.03 + 31.0 / 365.0 * slope, 1e-16);

    // A frequency without periods fails every read by date.
    const InterpolatedZeroInflationCurve weekly(reference, dates, rates, Frequency::Weekly, act365);
    EXPECT_EQ(error_text([&] { weekly.zero_rate_date(Date(1, 5, 2025)); }), "frequency not handled: Weekly");
}

TEST(InterpolatedInflationCurve, ReadsByTimeCheckFromTheBaseTime) {
    const auto curve = zero_curve();
    // 0.03 + (4 - 990/365) x slope.
    EXPECT_NEAR(curve->zero_rate(4.0, true), 0.033219178082191776, 1e-16);
    EXPECT_EQ(error_text([&] { curve->zero_rate(4.0); }),
              format("time (4) is past max curve time ({})", 990.0 / 365.0));
    EXPECT_EQ(curve->zero_rate(990.0 / 365.0), 0.03);
    // No tolerance at either end.
    EXPECT_NE(error_text([&] { curve->zero_rate(std::nextafter(990.0 / 365.0, 4.0)); }), "<no error>");
    EXPECT_NE(error_text([&] { curve->zero_rate(std::nextafter(-106.0 / 365.0, -1.0)); }), "<no error>");
    // The base time itself passes; before it, or NaN, fails even when
    // extrapolating.
    EXPECT_EQ(curve->zero_rate(-106.0 / 365.0), 0.02);
    EXPECT_EQ(error_text([&] { curve->zero_rate(-0.3, true); }), "time (-0.3) is before base date");
    EXPECT_EQ(error_text([&] { curve->zero_rate(nan, true); }), "time (NaN) is before base date");
    // The raw rate has no range check of its own beyond the interpolation's.
    EXPECT_NE(error_text([&] { curve->zero_rate_impl(-0.3); }).find("extrapolation at -0.3 not allowed"),
              std::string::npos);

    const auto yoy = yoy_curve();
    EXPECT_NEAR(yoy->yoy_rate(4.0, true), 0.033219178082191776, 1e-16);
    EXPECT_NEAR(yoy->yoy_rate_date(Date(17, 5, 2025)), 0.02645205479452055, 1e-16);
    EXPECT_EQ(error_text([&] { yoy->yoy_rate(4.0); }), format("time (4) is past max curve time ({})", 990.0 / 365.0));
}

TEST(InterpolatedInflationCurve, TwoNodesGiveTheStraightLineThroughThem) {
    const InterpolatedYoYInflationCurve curve(Date(1, 1, 2024), {Date(1, 1, 2024), Date(1, 1, 2025)},
                                              {0.01, 0.02}, Frequency::Monthly, act365);
    // Times 0 and 366/365; the line continues both ways from its slope.
    for (const double t : {0.0, 0.5, 366.0 / 365.0, 2.0, 5.0})
        EXPECT_NEAR(curve.yoy_rate(t, true), 0.01 + t * 0.01 / (366.0 / 365.0), 1e-16) << t;
}

TEST(InterpolatedInflationCurve, ConstructionChecksInOrder) {
    const std::vector<Date> three = dates;
    struct Case {
        std::vector<Date> dates;
        std::vector<double> rates;
        std::string zero_error;
        std::string yoy_error;
    };
    const Case cases[] = {
        {{dates[0]}, {0.02}, "too few dates: 1", "too few dates: 1"},
        {three, {0.02, 0.025}, "indices/dates count mismatch: 2 vs 3", "indices/dates count mismatch: 2 vs 3"},
        {three, {-1.5, 0.025, 0.03}, "", ""},
        {three, {0.02, -1.0, 0.03}, "zero inflation data < -100 %", "year-on-year inflation data < -100 %"},
        {three, {0.02, 0.025, nan}, "zero inflation data < -100 %", "year-on-year inflation data < -100 %"},
        {three, {0.02, -0.99, 0.03}, "", ""},
        {three, {nan, 0.025, 0.03}, "y values must be finite, got NaN", "y values must be finite, got NaN"},
        {{dates[1], dates[0], dates[2]},
         rates,
         "dates not sorted: 2023-10-01 passed after 2024-10-01",
         "dates not sorted: 2023-10-01 passed after 2024-10-01"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_text([&] {
                      InterpolatedZeroInflationCurve(reference, c.dates, c.rates, Frequency::Monthly, act365);
                  }),
                  c.zero_error.empty() ? "<no error>" : c.zero_error);
        EXPECT_EQ(error_text([&] {
                      InterpolatedYoYInflationCurve(reference, c.dates, c.rates, Frequency::Monthly, act365);
                  }),
                  c.yoy_error.empty() ? "<no error>" : c.yoy_error);
    }
    // Eurobond 30/360 counts 30 and 31 January as one day.
    const DayCounter thirty = DayCounter::thirty360(Thirty360Convention::European);
    EXPECT_EQ(error_text([&] {
                  InterpolatedZeroInflationCurve(reference, {Date(30, 1, 2024), Date(31, 1, 2024)}, {0.02, 0.02},
                                                 Frequency::Monthly, thirty);
              }),
              format("two passed dates (2024-01-30 and 2024-01-31) correspond to the same time under this curve's "
                     "day count convention ({})",
                     thirty.name()));
}

TEST(InterpolatedInflationCurve, OnlyTheYearOnYearCurvePublishesABaseRate) {
    EXPECT_EQ(error_text([&] { zero_curve()->base_rate(); }), "base rate not available");
    EXPECT_EQ(yoy_curve()->base_rate(), 0.02);
    const InterpolatedYoYInflationCurve negative(reference, dates, {-2.0, 0.025, 0.03}, Frequency::Monthly, act365);
    EXPECT_EQ(negative.base_rate(), -2.0);
}

// Twenty-four monthly factors from 1 October 2023 whose entries 0 and 12
// differ: inconsistent with a curve based in October.
std::shared_ptr<const Seasonality> inconsistent_set() {
    std::vector<double> factors(24, 1.0);
    factors[12] = 1.00002;
    return std::make_shared<MultiplicativePriceSeasonality>(Date(1, 10, 2023), Frequency::Monthly, factors);
}

TEST(InflationTermStructure, ARefusedCorrectionLeavesThePreviousOneAndTellsNobody) {
    const auto curve = zero_curve();
    auto observer = std::make_shared<CountingObserver>();
    curve->observable().register_observer(observer);

    // 1.1 on the factor of May (7 months after October) against 1 on the
    // base month: the May 2025 rate changes.
    std::vector<double> factors(12, 1.0);
    factors[7] = 1.1;
    const auto may = std::make_shared<MultiplicativePriceSeasonality>(Date(1, 10, 2023), Frequency::Monthly, factors);
    curve->set_seasonality(may);
    EXPECT_EQ(observer->updates, 1);
    EXPECT_EQ(curve->seasonality(), may);
    const double corrected = curve->zero_rate_date(Date(17, 5, 2025));
    EXPECT_GT(corrected, 0.03);

    const std::string refusal = error_text([&] { curve->set_seasonality(inconsistent_set()); });
    EXPECT_EQ(refusal.rfind("seasonality is inconsistent with inflation term structure, factors 1 and later factor "
                            "1.00002, 1 years later from inflation curve with base date at 2023-10-31",
                            0),
              0u)
        << refusal;
    EXPECT_EQ(observer->updates, 1);
    EXPECT_EQ(curve->seasonality(), may);
    EXPECT_EQ(curve->zero_rate_date(Date(17, 5, 2025)), corrected);

    // Clearing is always consistent and is announced.
    curve->set_seasonality(nullptr);
    EXPECT_EQ(observer->updates, 2);
    EXPECT_FALSE(curve->has_seasonality());
    EXPECT_NEAR(curve->zero_rate_date(Date(17, 5, 2025)), 0.02645205479452055, 1e-16);
    // Refused with none installed: still none.
    EXPECT_NE(error_text([&] { curve->set_seasonality(inconsistent_set()); }), "<no error>");
    EXPECT_FALSE(curve->has_seasonality());
    EXPECT_EQ(observer->updates, 2);

    // A curve built with an inconsistent correction is not built.
    EXPECT_NE(error_text([&] {
                  InterpolatedYoYInflationCurve(reference, dates, rates, Frequency::Monthly, act365,
                                                inconsistent_set());
              }).find("seasonality is inconsistent"),
              std::string::npos);
}

// A curve whose base date is the result of a calculation that may fail (as
// a curve based on an index's last fixing does): two nodes a year apart from
// the base date, at 2 %.
class LazyBaseCurve final : public ZeroInflationTermStructure {
  public:
    LazyBaseCurve()
        : ZeroInflationTermStructure(TermStructureBase::with_reference_date(reference, std::nullopt, act365), Date(),
                                     Frequency::Monthly, std::nullopt, nullptr) {}

    Date try_base_date() const override {
        calculate();
        return stored_base_date();
    }
    void calculate() const override {
        ++calculations;
        if (!base) KS_FAIL("no fixings stored for UK RPI");
        set_stored_base_date(*base);
    }
    Date max_date() const override { return Date::advance(*base, 1, TimeUnit::Years); }
    double zero_rate_impl(double) const override { return 0.02; }

    std::optional<Date> base;
    mutable int calculations = 0;
};

TEST(InflationTermStructure, ALazyBaseDateShowsItsFailure) {
    const auto curve = std::make_shared<LazyBaseCurve>();
    EXPECT_EQ(curve->base_date(), Date());
    EXPECT_EQ(error_text([&] { curve->try_base_date(); }), "no fixings stored for UK RPI");
    EXPECT_EQ(curve->stored_base_date(), Date());
    // The range checks calculate first and report its failure.
    EXPECT_EQ(error_text([&] { curve->zero_rate_date(Date(1, 5, 2024)); }), "no fixings stored for UK RPI");
    EXPECT_EQ(error_text([&] { curve->zero_rate(0.5); }), "no fixings stored for UK RPI");
    // A multi-year correction's test needs the base date: its failure
    // refuses the correction.
    auto observer = std::make_shared<CountingObserver>();
    curve->observable().register_observer(observer);
    EXPECT_EQ(error_text([&] { curve->set_seasonality(inconsistent_set()); }), "no fixings stored for UK RPI");
    EXPECT_FALSE(curve->has_seasonality());
    EXPECT_EQ(observer->updates, 0);
    // One year of factors needs no base date.
    curve->set_seasonality(std::make_shared<MultiplicativePriceSeasonality>(Date(1, 10, 2023), Frequency::Monthly,
                                                                            std::vector<double>(12, 1.0)));
    EXPECT_TRUE(curve->has_seasonality());
    EXPECT_EQ(observer->updates, 1);

    curve->base = Date(1, 12, 2023);
    EXPECT_EQ(curve->base_date(), Date(1, 12, 2023));
    EXPECT_EQ(curve->zero_rate_date(Date(1, 5, 2024)), 0.02);
    EXPECT_EQ(error_text([&] { curve->zero_rate_date(Date(30, 11, 2023), true); }),
              "date (2023-11-01) is before base date (2023-12-01)");
    const int before = curve->calculations;
    curve->zero_rate(0.5);
    EXPECT_EQ(curve->calculations, before + 1);
}

}  // namespace
}  // namespace kestrone
