#include "termstructures/volatility/equityfx/blackvoltermstructure.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "errors.hpp"
#include "testing/error_text.hpp"
#include "testing/volatility.hpp"

namespace kestrone {
namespace {

using namespace testing;

const Date reference(15, 1, 2025);

// A Black structure with a chosen variance curve w(t) that records every time
// the provided queries ask it for, so the tests see which evaluations the
// rules make. Strikes 90 to 110; maximum date ten years out.
class Recorder final : public BlackVolTermStructure {
  public:
    explicit Recorder(std::function<double(double)> variance)
        : BlackVolTermStructure(TermStructureBase::with_reference_date(reference, std::nullopt, act365)),
          variance_(std::move(variance)) {}

    Date max_date() const override { return reference + 3650; }
    double min_strike() const override { return 90.0; }
    double max_strike() const override { return 110.0; }
    double black_vol_impl(double t, double) const override {
        asked.push_back(t);
        return t == 0.0 ? 0.0 : std::sqrt(variance_(t) / t);
    }
    double black_variance_impl(double t, double) const override {
        asked.push_back(t);
        return variance_(t);
    }

    mutable std::vector<double> asked;

  private:
    std::function<double(double)> variance_;
};

// w(t) = 0.04 t + 0.01 t^3: a central difference over half-width h gives
// 0.04 + 0.01 (3 t^2 + h^2), so the width shows in the result.
double cubic_variance(double t) { return 0.04 * t + 0.01 * t * t * t; }

TEST(BlackVolTermStructure, ForwardVolatilityAtEqualTimesIsACentralDifference) {
    const Recorder s(cubic_variance);
    // Above 1e-5 the half-width is 1e-5.
    const double t = 2.0;
    const double h = 1e-5;
    EXPECT_NEAR(s.black_forward_vol(t, t, 100.0), std::sqrt(0.04 + 0.01 * (3 * t * t + h * h)), 1e-9);
    EXPECT_EQ(s.asked, (std::vector<double>{t - h, t + h}));

    // Below it the half-width is the time itself: from 0 to 2t.
    s.asked.clear();
    const double small = 4e-6;
    EXPECT_NEAR(s.black_forward_vol(small, small, 100.0), std::sqrt(cubic_variance(2 * small) / (2 * small)), 1e-15);
    EXPECT_EQ(s.asked, (std::vector<double>{0.0, 2 * small}));

    // At zero: the variance at 1e-5 over 1e-5.
    s.asked.clear();
    EXPECT_NEAR(s.black_forward_vol(0.0, 0.0, 100.0), std::sqrt(0.04 + 0.01 * 1e-10), 1e-15);
    EXPECT_EQ(s.asked, (std::vector<double>{1e-5}));

    // Equal times give zero forward variance, with both ends evaluated.
    s.asked.clear();
    EXPECT_EQ(s.black_forward_variance(1.5, 1.5, 100.0), 0.0);
    EXPECT_EQ(s.asked, (std::vector<double>{1.5, 1.5}));

    // Distinct times: sqrt((w2 - w1) / (t2 - t1)).
    const double expected = std::sqrt((cubic_variance(3.0) - cubic_variance(1.0)) / 2.0);
    EXPECT_NEAR(s.black_forward_vol(1.0, 3.0, 100.0), expected, 1e-15);
    EXPECT_NEAR(s.black_forward_variance(1.0, 3.0, 100.0), cubic_variance(3.0) - cubic_variance(1.0), 1e-15);
}

TEST(BlackVolTermStructure, ForwardQueriesCheckInOrder) {
    const Recorder s(cubic_variance);
    const double max_t = s.max_time();
    struct Case {
        std::function<double()> query;
        std::string expected;
    };
    const Date d1 = reference + 100;
    const Date d2 = reference + 50;
    const Case cases[] = {
        // The order of the times comes before the range of t2 and the strike.
        {[&] { return s.black_forward_vol(1.0, 0.5, nan); }, "1 later than 0.5"},
        {[&] { return s.black_forward_variance(2 * max_t, max_t + 1, nan); },
         format("{} later than {}", 2 * max_t, max_t + 1)},
        {[&] { return s.black_forward_vol(nan, 1.0, 100.0); }, "NaN later than 1"},
        {[&] { return s.black_forward_vol(0.5, inf, 100.0); }, "0.5 later than inf"},
        // Only t2 is range-checked; then the strike.
        {[&] { return s.black_forward_vol(1.0, max_t + 1, nan); },
         format("time ({}) is past max curve time ({})", max_t + 1, max_t)},
        {[&] { return s.black_forward_vol(1.0, 2.0, 120.0); }, "strike (120) is outside the curve domain [90,110]"},
        {[&] { return s.black_forward_vol(1.0, 2.0, 120.0, true); }, "<no error>"},
        // Date forms: order of the dates first, then the range of d2.
        {[&] { return s.black_forward_vol_date(d1, d2, nan); }, format("{} later than {}", d1, d2)},
        {[&] { return s.black_forward_variance_date(d1, d2, 100.0); }, format("{} later than {}", d1, d2)},
        {[&] { return s.black_forward_vol_date(reference - 1, reference - 1, 100.0); },
         format("date ({}) before reference date ({})", reference - 1, reference)},
        {[&] { return s.black_forward_vol_date(d2, reference + 4000, 100.0); },
         format("date ({}) is past max curve date ({})", reference + 4000, reference + 3650)},
        {[&] { return s.black_forward_vol_date(d2, reference + 4000, 100.0, true); }, "<no error>"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(error_text([&] { (void)cases[i].query(); }), cases[i].expected) << "case " << i;
}

TEST(BlackVolTermStructure, DateFormsMeasureFromTheReferenceDate) {
    const Recorder s(cubic_variance);
    const Date d1 = reference + 73;   // 0.2 years
    const Date d2 = reference + 365;  // 1 year
    EXPECT_NEAR(s.black_forward_vol_date(d1, d2, 100.0),
                std::sqrt((cubic_variance(1.0) - cubic_variance(0.2)) / 0.8), 1e-15);
    EXPECT_NEAR(s.black_forward_variance_date(d1, d2, 100.0), cubic_variance(1.0) - cubic_variance(0.2), 1e-15);
    EXPECT_NEAR(s.black_variance_date(d2, 100.0), 0.05, 1e-16);
    EXPECT_NEAR(s.black_vol_date(d2, 100.0), std::sqrt(0.05), 1e-16);
    // An earlier date before the reference date is not range-checked: it
    // reaches the evaluation as a negative time, whose variance fails.
    s.asked.clear();
    EXPECT_EQ(error_text([&] { (void)s.black_forward_variance_date(reference - 365, d2, 100.0); }),
              "variance (-0.05) must be finite and non-negative");
    EXPECT_EQ(s.asked, (std::vector<double>{-1.0, 1.0}));
}

TEST(BlackVolTermStructure, ValueTests) {
    struct Case {
        std::function<double(double)> variance;
        std::function<double(const Recorder&)> query;
        std::string expected;
    };
    auto decreasing = [](double t) { return t < 1.5 ? 0.09 : 0.08; };
    const Case cases[] = {
        {decreasing, [](const Recorder& s) { return s.black_forward_vol(1.0, 2.0, 100.0); },
         "variances must be non-decreasing"},
        {decreasing, [](const Recorder& s) { return s.black_forward_variance(1.0, 2.0, 100.0); },
         "variances must be non-decreasing"},
        {decreasing, [](const Recorder& s) { return s.black_forward_variance(2.0, 2.0, 100.0); }, "<no error>"},
        // The earlier variance is checked first.
        {[](double t) { return t < 1.5 ? -0.01 : nan; },
         [](const Recorder& s) { return s.black_forward_vol(1.0, 2.0, 100.0); },
         "variance (-0.01) must be finite and non-negative"},
        {[](double t) { return t < 1.5 ? 0.01 : inf; },
         [](const Recorder& s) { return s.black_forward_variance(1.0, 2.0, 100.0); },
         "variance (inf) must be finite and non-negative"},
        {[](double) { return -0.0; }, [](const Recorder& s) { return s.black_variance(1.0, 100.0); }, "<no error>"},
        {[](double) { return nan; }, [](const Recorder& s) { return s.black_variance(1.0, 100.0); },
         "variance (NaN) must be finite and non-negative"},
        {[](double) { return nan; }, [](const Recorder& s) { return s.black_vol(1.0, 100.0); },
         "volatility (NaN) must be finite"},
        {[](double) { return nan; }, [](const Recorder& s) { return s.black_variance_from_vol(1.0, 100.0); },
         "volatility (NaN) must be finite"},
        {[](double) { return nan; }, [](const Recorder& s) { return s.black_forward_vol(0.0, 0.0, 100.0); },
         "variance (NaN) must be finite and non-negative"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Recorder s(cases[i].variance);
        EXPECT_EQ(error_text([&] { (void)cases[i].query(s); }), cases[i].expected) << "case " << i;
    }
}

TEST(BlackVolTermStructure, SpotQueriesCheckDateThenStrikeThenValue) {
    const Recorder s([](double) { return nan; });
    EXPECT_EQ(error_text([&] { (void)s.black_vol_date(reference - 1, nan); }),
              format("date ({}) before reference date ({})", reference - 1, reference));
    EXPECT_EQ(error_text([&] { (void)s.black_variance_date(reference - 1, nan, true); }),
              format("date ({}) before reference date ({})", reference - 1, reference));
    EXPECT_EQ(error_text([&] { (void)s.black_vol(-0.5, nan, true); }), "negative time (-0.5) given");
    EXPECT_EQ(error_text([&] { (void)s.black_vol(1.0, inf, true); }), "strike (inf) must be finite");
    EXPECT_EQ(error_text([&] { (void)s.black_variance_date(reference + 10, 80.0); }),
              "strike (80) is outside the curve domain [90,110]");
    EXPECT_TRUE(s.asked.empty());
    // black_variance_from_vol checks no range and no strike.
    const Recorder flat([](double t) { return 0.04 * t; });
    EXPECT_NEAR(flat.black_variance_from_vol(100.0, 1e9), 4.0, 1e-13);
}

}  // namespace
}  // namespace kestrone
