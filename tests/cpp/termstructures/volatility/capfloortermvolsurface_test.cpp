/*
 * Tests of the cap/floor term volatility surface, which turns option tenors into dates and times
 * from a reference date, interpolates a tenor-by-strike grid of volatilities with a bicubic
 * spline, and checks each query's time or date and strike before it evaluates. The tests trace
 * values at the nodes and on affine data, the order in which query and construction failures are
 * reported, and when the spline is rebuilt. Construction reads every quote once; a quote change
 * only marks the surface stale, and the next query reads all quotes again. Moving surfaces take
 * their reference date from the evaluation date in shared settings, two TARGET business days on,
 * and their option dates and maxima follow it.
 */
#include "termstructures/volatility/capfloor/capfloortermvolsurface.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "errors.hpp"
#include "quotes/simplequote.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"
#include "testing/probe_quote.hpp"
#include "testing/volatility.hpp"
#include "time/calendars/target.hpp"

namespace kestrone {
namespace {

using namespace testing;

// Rolls each tenor's end date onto a TARGET business day; the moving tests depend on it when a
// date lands on a weekend.
constexpr auto modified_following = BusinessDayConvention::ModifiedFollowing;
// A Wednesday. One, two and five years on are TARGET business days: times 1,
// 2 and 1826/365 (2028 is a leap year).
const Date reference(15, 1, 2025);
// Five years from the reference date spans 1826 days because of the leap day, measured on the
// act365 counter.
const double t5 = 1826.0 / 365.0;
const std::vector<Period> tenors{Period(1, TimeUnit::Years), Period(2, TimeUnit::Years), Period(5, TimeUnit::Years)};
const std::vector<double> strikes{0.01, 0.02, 0.03};
// Rows follow the tenors and columns follow the strikes, so market(i, j) is the volatility for
// tenors[i] at strikes[j].
const Matrix market = Matrix::from_rows({{0.25, 0.22, 0.21}, {0.24, 0.21, 0.20}, {0.22, 0.20, 0.185}});

// Affine in strike and time, and with a cross term: the natural bicubic
// spline reproduces it everywhere, extrapolation included.
double affine(double k, double t) { return 0.15 + 2.0 * k - 0.01 * t + 0.5 * k * t; }

TEST(CapFloorTermVolSurface, ReproducesNodesAndAffineData) {
    const CapFloorTermVolSurface surface(reference, calendars::target(), modified_following, tenors, strikes, market,
                                        act365);
    // Each option time is the year fraction to the rolled tenor date, and the last of those dates
    // is the surface's maximum date.
    EXPECT_EQ(surface.option_times(), (std::vector<double>{1.0, 2.0, t5}));
    EXPECT_EQ(surface.option_dates(), (std::vector<Date>{Date(15, 1, 2026), Date(15, 1, 2027), Date(15, 1, 2030)}));
    EXPECT_EQ(surface.max_date(), Date(15, 1, 2030));
    EXPECT_EQ(surface.min_strike(), 0.01);
    EXPECT_EQ(surface.max_strike(), 0.03);
    const double times[] = {1.0, 2.0, t5};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
            // At every node, the query by time and the query by tenor both return the grid value
            // within rounding.
            EXPECT_NEAR(surface.volatility_time(times[i], strikes[j]), market(i, j), 1e-15) << i << " " << j;
            EXPECT_NEAR(surface.volatility(tenors[i], strikes[j]), market(i, j), 1e-15) << i << " " << j;
        }
    // A node value comes back exactly, not merely within a tolerance.
    EXPECT_EQ(surface.volatility(Period(2, TimeUnit::Years), 0.02), 0.21);

    Matrix values = Matrix::zeros(3, 3);
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) values(i, j) = affine(strikes[j], times[i]);
    const CapFloorTermVolSurface flat(reference, calendars::target(), modified_following, tenors, strikes, values,
                                     act365);
    // Times 0.0 and 0.3 lie below the first option time 1.0, so these points also test
    // extrapolation in time that needs no flag, since only zero bounds the time from below.
    for (double t : {0.0, 0.3, 1.0, 1.7, 2.5, 4.9, t5})
        for (double k : {0.01, 0.0137, 0.02, 0.0281, 0.03})
            EXPECT_NEAR(flat.volatility_time(t, k), affine(k, t), 1e-14) << t << " " << k;
    // Outside the grid, with permission.
    EXPECT_NEAR(flat.volatility_time(7.0, 0.05, true), affine(0.05, 7.0), 1e-13);
    // 15 July 2025 is 181 days after the reference date, so the date query evaluates at 181/365.
    EXPECT_NEAR(flat.volatility_date(Date(15, 7, 2025), 0.02), affine(0.02, 181.0 / 365.0), 1e-14);
}

TEST(CapFloorTermVolSurface, QueryChecks) {
    const CapFloorTermVolSurface s(reference, calendars::target(), modified_following, tenors, strikes, market, act365);
    struct Case {
        double t;
        double k;
        bool extrapolate;
        std::string expected;
    };
    const std::string ok = "<no error>";
    // Negative and NaN times fail even with extrapolation allowed, because the zero bound is never
    // waived; only the upper time bound and the strike range are waived.
    const Case cases[] = {
        // Below the first option time nothing but zero bounds the time.
        {0.0, 0.02, false, ok},
        {-0.0, 0.02, false, ok},
        {-0.1, 0.02, true, "negative time (-0.1) given"},
        {nan, 0.02, true, "negative time (NaN) given"},
        {t5, 0.02, false, ok},
        {6.0, 0.02, false, format("time (6) is past max curve time ({})", t5)},
        {6.0, 0.02, true, ok},
        // The time is checked before the strike.
        {6.0, nan, false, format("time (6) is past max curve time ({})", t5)},
        {1.0, nan, true, "strike (NaN) must be finite"},
        {1.0, 0.005, false, "strike (0.005) is outside the curve domain [0.01,0.03]"},
        {1.0, 0.005, true, ok},
        {1.0, 0.03, false, ok},
    };
    for (const Case& c : cases)
        EXPECT_EQ(error_text([&] { (void)s.volatility_time(c.t, c.k, c.extrapolate); }), c.expected)
            << c.t << " " << c.k << " " << c.extrapolate;
    // Enabling extrapolation on the surface acts like passing true to every query, yet a NaN
    // strike is still rejected.
    s.enable_extrapolation();
    EXPECT_EQ(error_text([&] { (void)s.volatility_time(6.0, 0.005); }), ok);
    EXPECT_EQ(error_text([&] { (void)s.volatility_time(1.0, nan); }), "strike (NaN) must be finite");
    // Restored so the date checks below see the strict bounds.
    s.disable_extrapolation();

    // The reference-date check fires before the strike is looked at, so the NaN strike is never
    // reported.
    EXPECT_EQ(error_text([&] { (void)s.volatility_date(reference - 1, nan, true); }),
              format("date ({}) before reference date ({})", reference - 1, reference));
    // One day past the five-year date fails the maximum-date check.
    EXPECT_EQ(error_text([&] { (void)s.volatility_date(Date(16, 1, 2030), 0.02); }),
              format("date ({}) is past max curve date ({})", Date(16, 1, 2030), Date(15, 1, 2030)));
    EXPECT_EQ(error_text([&] { (void)s.volatility_date(Date(16, 1, 2030), 0.02, true); }), ok);
    // A six-year tenor resolves to 15 January 2031 and fails the same date check, so tenor queries
    // go through the date path.
    EXPECT_EQ(error_text([&] { (void)s.volatility(Period(6, TimeUnit::Years), 0.02); }),
              format("date ({}) is past max curve date ({})", Date(15, 1, 2031), Date(15, 1, 2030)));
}

TEST(CapFloorTermVolSurface, ConstructionMessagesInOrder) {
    struct Case {
        std::vector<Period> tenors;
        std::vector<double> strikes;
        Matrix vols;
        std::string expected;
    };
    using enum TimeUnit;
    const Matrix m22 = Matrix::from_rows({{0.2, 0.2}, {0.2, 0.2}});
    // Each case fails at the first check it breaks, so the later arguments of early cases are
    // never inspected. Tenor order is compared by length, so 12M after 1Y and 30D after 1M both
    // count as non-increasing, and a NaN strike fails the strict increase. Indices in the messages
    // are 1-based.
    const Case cases[] = {
        {{}, {}, Matrix(), "empty option tenor vector"},
        {{Period(0, Months), Period(1, Years)}, {}, m22, "negative first option tenor: 0M"},
        {{Period(-1, Years)}, {0.01}, m22, "negative first option tenor: -1Y"},
        {{Period(1, Years), Period(12, Months)}, {}, m22, "non increasing option tenor: 1 is 1Y, 2 is 12M"},
        {{Period(1, Months), Period(30, Days)}, {}, m22, "non increasing option tenor: 1 is 1M, 2 is 30D"},
        {{Period(1, Years), Period(2, Years), Period(18, Months)}, {}, m22,
         "non increasing option tenor: 2 is 2Y, 3 is 18M"},
        {{Period(1, Years), Period(2, Years)}, {}, m22, "empty strike vector"},
        {{Period(1, Years), Period(2, Years)}, {0.01, nan}, Matrix(), "non increasing strikes: 1 is 0.01, 2 is NaN"},
        {{Period(1, Years), Period(2, Years)}, {0.02, 0.02}, Matrix(), "non increasing strikes: 1 is 0.02, 2 is 0.02"},
        {{Period(1, Years), Period(2, Years)}, {0.01, 0.02}, Matrix::from_rows({{0.2, 0.2}}),
         "mismatch between number of option tenors (2) and number of volatility rows (1)"},
        {{Period(1, Years)}, {0.01, 0.02}, Matrix::from_rows({{0.2, 0.2}}),
         "bicubic spline needs at least 2 y points, got 1"},
        {{Period(1, Years), Period(2, Years)}, {0.01}, Matrix::from_rows({{0.2}, {0.2}}),
         "cubic interpolation needs at least 2 points, got 1"},
        {{Period(1, Years), Period(2, Years)}, {0.01, 0.02}, m22, "<no error>"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(error_text([&] {
                      (void)CapFloorTermVolSurface(reference, calendars::target(), modified_following, c.tenors,
                                                   c.strikes, c.vols, act365);
                  }),
                  c.expected)
            << "case " << i;
    }
    // Rows are checked in order.
    CapFloorQuoteRows ragged = cap_floor_quote_rows_from_matrix(market);
    // Row 1 is left with two columns and row 2 with one; the message names the count of row 1, so
    // the first bad row is the one reported.
    ragged[1].pop_back();
    ragged[2].resize(1);
    EXPECT_EQ(error_text([&] {
                  (void)CapFloorTermVolSurface::with_quotes(reference, calendars::target(), modified_following,
                                                            tenors, strikes, ragged, act365);
              }),
              "mismatch between strikes (3) and vol columns (2)");

    // A SimpleQuote built without a value fails when construction reads it.
    auto unset = std::make_shared<SimpleQuote>();
    CapFloorQuoteRows rows = cap_floor_quote_rows_from_matrix(m22);
    rows[1][0] = QuoteHandle(unset);
    EXPECT_EQ(error_text([&] {
                  (void)CapFloorTermVolSurface::with_quotes(reference, calendars::target(), modified_following,
                                                            {Period(1, Years), Period(2, Years)}, {0.01, 0.02}, rows,
                                                            act365);
              }),
              "invalid SimpleQuote");
    // Fresh settings have no evaluation date, so a moving surface cannot find its reference date
    // and construction fails.
    EXPECT_EQ(error_text([&] {
                  (void)CapFloorTermVolSurface::moving(2, calendars::target(), modified_following, tenors, strikes,
                                                       market, act365, std::make_shared<Settings>());
              }),
              "no evaluation date set: a moving term structure needs one");
}

TEST(CapFloorTermVolSurface, RebuildsOnTheQueryAfterAChangeAndNotBefore) {
    // The probe grid counts every read of its nine quotes, so the tests can see when the spline is
    // rebuilt.
    ProbeGrid grid(market);
    const auto surface = CapFloorTermVolSurface::with_quotes(reference, calendars::target(), modified_following,
                                                             tenors, strikes, grid.rows, act365);
    auto observer = std::make_shared<CountingObserver>();
    surface->observable().register_observer(observer);
    // Construction read every quote once; the first query reads them again.
    EXPECT_EQ(grid.reads(), 9);
    EXPECT_NEAR(surface->volatility_time(2.0, 0.02), 0.21, 1e-15);
    // Nine reads at construction plus nine for the rebuild that the first query triggers.
    EXPECT_EQ(grid.reads(), 18);
    EXPECT_NEAR(surface->volatility_time(1.0, 0.01), 0.25, 1e-15);
    // A second query with nothing changed reuses the spline and reads nothing.
    EXPECT_EQ(grid.reads(), 18);

    // A quote change notifies observers once but reads no quote; the rebuild waits for the next
    // query.
    grid.quotes[1][1]->set(0.23);
    EXPECT_EQ(observer->updates, 1);
    EXPECT_EQ(grid.reads(), 18);
    // The stale spline is rebuilt here, reading all nine quotes once more, and the new value shows
    // at its node.
    EXPECT_NEAR(surface->volatility_time(2.0, 0.02), 0.23, 1e-15);
    EXPECT_EQ(grid.reads(), 27);

    // A surface on its own quotes observes none of them.
    const CapFloorTermVolSurface own(reference, calendars::target(), modified_following, tenors, strikes, market,
                                     act365);
    // The caller's quotes each have the surface as their one observer.
    EXPECT_EQ(own.volatility_quotes()[1][1].observable().observer_count(), 0u);
    EXPECT_EQ(surface->volatility_quotes()[1][1].observable().observer_count(), 1u);
}

TEST(CapFloorTermVolSurface, FailedRebuildIsReportedAndRetried) {
    ProbeGrid grid(market);
    const auto surface = CapFloorTermVolSurface::with_quotes(reference, calendars::target(), modified_following,
                                                             tenors, strikes, grid.rows, act365);
    EXPECT_NEAR(surface->volatility_time(2.0, 0.02), 0.21, 1e-15);
    // With one quote failing, the rebuild after the change throws that quote's error from the
    // query itself.
    grid.quotes[2][0]->failing = true;
    grid.quotes[1][1]->set(0.23);
    EXPECT_EQ(error_text([&] { (void)surface->volatility_time(2.0, 0.02); }), "probe quote unavailable");
    // Retried by the next query, without any further notification.
    EXPECT_EQ(error_text([&] { (void)surface->volatility(Period(1, TimeUnit::Years), 0.02); }),
              "probe quote unavailable");
    // The maximum date and time do not depend on the spline, so they stay available while the
    // rebuild keeps failing.
    EXPECT_EQ(surface->max_date(), Date(15, 1, 2030));
    EXPECT_EQ(surface->max_time(), t5);
    grid.quotes[2][0]->failing = false;
    // Once the quote recovers, the retried rebuild picks up the 0.23 that was set before the
    // failure.
    EXPECT_NEAR(surface->volatility_time(2.0, 0.02), 0.23, 1e-15);
}

TEST(CapFloorTermVolSurface, MovingSurfaceFollowsTheEvaluationDate) {
    auto settings = std::make_shared<Settings>();
    // Monday 13 January plus two TARGET business days: Wednesday 15 January.
    settings->set_evaluation_date(Date(13, 1, 2025));
    // Affine values let the test predict the volatility at whatever time a fixed date maps to
    // after the reference date moves.
    Matrix values = Matrix::zeros(3, 3);
    const double times[] = {1.0, 2.0, t5};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) values(i, j) = affine(strikes[j], times[i]);
    ProbeGrid grid(values);
    const auto surface = CapFloorTermVolSurface::moving_with_quotes(2, calendars::target(), modified_following,
                                                                    tenors, strikes, grid.rows, act365, settings);
    auto observer = std::make_shared<CountingObserver>();
    surface->observable().register_observer(observer);
    EXPECT_EQ(surface->reference_date(), reference);
    EXPECT_EQ(surface->max_date(), Date(15, 1, 2030));
    const Date fixed(15, 1, 2027);
    // The fixed date is two years from the first reference date, time 2.0.
    EXPECT_NEAR(surface->volatility_date(fixed, 0.02), affine(0.02, 2.0), 1e-14);
    EXPECT_EQ(grid.reads(), 18);

    // A year later: Tuesday 13 January 2026 plus two is Thursday 15 January.
    // The move only marks the spline stale.
    settings->set_evaluation_date(Date(13, 1, 2026));
    // The move of the evaluation date reaches observers once, with no quote read.
    EXPECT_EQ(observer->updates, 1);
    EXPECT_EQ(surface->reference_date(), Date(15, 1, 2026));
    EXPECT_EQ(surface->max_date(), Date(15, 1, 2031));
    EXPECT_EQ(grid.reads(), 18);
    // The same tenors now end on 15 January 2027, Monday 17 January 2028
    // (the 15th is a Saturday) and 15 January 2031; the fixed date is the
    // first of them, where the first row of values now sits.
    EXPECT_EQ(surface->option_times(), (std::vector<double>{1.0, 732.0 / 365.0, 1826.0 / 365.0}));
    EXPECT_NEAR(surface->volatility_date(fixed, 0.02), affine(0.02, 1.0), 1e-14);
    // The query after the move triggers exactly one rebuild of nine reads.
    EXPECT_EQ(grid.reads(), 27);

    // An evaluation date too close to the end of the calendar leaves no
    // reference date; the maximum date falls back to the largest date.
    settings->set_evaluation_date(Date(25, 12, 2199));
    // The maximum date is clamped to 31 December 2199.
    EXPECT_EQ(surface->max_date(), Date(31, 12, 2199));
    // Only a failure is required here; its message is not pinned down.
    EXPECT_NE(error_text([&] { (void)surface->volatility_time(1.0, 0.02); }), "<no error>");
}

TEST(CapFloorTermVolSurface, MovedEvaluationDateReachesTheMaximaBeforeAnyQuery) {
    auto settings = std::make_shared<Settings>();
    settings->set_evaluation_date(Date(13, 1, 2025));
    const auto surface = CapFloorTermVolSurface::moving(2, calendars::target(), modified_following, tenors, strikes,
                                                        market, act365, settings);
    (void)surface->volatility_time(1.0, 0.02);
    EXPECT_EQ(surface->max_date(), Date(15, 1, 2030));
    EXPECT_EQ(surface->max_time(), t5);

    // Thursday 13 February plus two is Monday 17 February; five years on is
    // Sunday 17 February 2030, rolled to Monday the 18th: 1827 days.
    settings->set_evaluation_date(Date(13, 2, 2025));
    const double t_last = 1827.0 / 365.0;
    EXPECT_EQ(surface->max_date(), Date(18, 2, 2030));
    // The maximum time follows the moved dates with no further query in between.
    EXPECT_EQ(surface->max_time(), t_last);
    // The new last option time now lies within range.
    EXPECT_EQ(error_text([&] { (void)surface->volatility_time(t_last, 0.02); }), "<no error>");
    // The five-year tenor resolves to the new last date, where the corner value 0.185 sits.
    EXPECT_NEAR(surface->volatility(Period(5, TimeUnit::Years), 0.03), 0.185, 1e-15);
}

}  // namespace
}  // namespace kestrone
