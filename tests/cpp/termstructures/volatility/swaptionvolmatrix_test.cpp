/*
 * Tests a swaption volatility matrix: a grid of option dates by swap tenors that answers
 * volatility and shift by bilinear interpolation over option time and swap length. Past the grid
 * it either continues the edge cell or, in the flat form, holds the edge value. The tests cover
 * reading the nodes, interpolation, extrapolation, construction messages and their order, axis
 * checks, and mapping a time back to a date. They also cover the quote-driven form, which reads
 * its quotes at construction, is marked stale by a notification and rebuilds on the next query,
 * and the moving form, which rebuilds its grid when the evaluation date in its Settings moves.
 */
#include "termstructures/volatility/swaption/swaptionvolmatrix.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "quotes/simplequote.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"
#include "testing/probe_quote.hpp"
#include "testing/volatility.hpp"
#include "time/calendars/target.hpp"

namespace kestrone {
namespace {

using namespace testing;
using enum TimeUnit;

// Roll convention given to every surface built in this file.
constexpr auto following = BusinessDayConvention::Following;
// A Wednesday.
const Date reference(15, 1, 2025);
// On explicit dates 365, 730 and 1825 days on, the option times are 1, 2 and
// 5 exactly; the swap lengths are 1, 5 and 10.
const std::vector<Date> option_dates{reference + 365, reference + 730, reference + 1825};
// Columns of the matrix follow these tenors, and rows follow the option dates, so vols(i, j) sits
// at option time i+1-th node and swap length j+1-th node.
const std::vector<Period> swap_tenors{Period(1, Years), Period(5, Years), Period(10, Years)};
// Each row rises then falls across columns and grows down the rows, so every interpolated value in
// the tests has distinct corners to check against.
const Matrix vols = Matrix::from_rows({{0.20, 0.18, 0.16}, {0.22, 0.19, 0.17}, {0.25, 0.21, 0.18}});

// With flat set, queries past the grid hold the edge value; otherwise the edge cell's bilinear
// formula is continued. An empty shifts matrix means every shift reads as 0, as the shift test
// shows.
std::shared_ptr<SwaptionVolatilityMatrix> on_dates(bool flat, const Matrix& values = vols,
                                                   VolatilityType type = VolatilityType::ShiftedLognormal,
                                                   const Matrix& shifts = Matrix()) {
    return SwaptionVolatilityMatrix::with_option_dates(reference, calendars::target(), following, option_dates,
                                                       swap_tenors, values, act365, type, shifts, flat);
}

// Bilinear interpolation returns the node values exactly, so the node checks use EXPECT_EQ and
// only the points between nodes need a tolerance.
TEST(SwaptionVolatilityMatrix, AnswersItsNodesAndInterpolatesBetweenThem) {
    const auto surface = on_dates(false);
    EXPECT_EQ(surface->option_times(), (std::vector<double>{1.0, 2.0, 5.0}));
    EXPECT_EQ(surface->swap_lengths(), (std::vector<double>{1.0, 5.0, 10.0}));
    EXPECT_EQ(surface->option_dates(), option_dates);
    EXPECT_EQ(surface->max_date(), reference + 1825);
    EXPECT_EQ(surface->max_time(), 5.0);
    EXPECT_EQ(surface->max_swap_tenor(), Period(10, Years));
    EXPECT_EQ(surface->max_swap_length(), 10.0);
    const std::vector<double> times{1.0, 2.0, 5.0};
    const std::vector<double> lengths{1.0, 5.0, 10.0};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
            // Passing both a node time and its date must give the same node, which ties
            // option_times() to option_dates() through act365.
            EXPECT_EQ(surface->volatility_time(times[i], lengths[j], 0.03), vols(i, j)) << i << " " << j;
            // The strike plays no part.
            EXPECT_EQ(surface->volatility_date(option_dates[i], lengths[j], -5.0), vols(i, j)) << i << " " << j;
        }
    // Midway between two swap lengths on an option node: the mean.
    EXPECT_NEAR(surface->volatility_time(2.0, 3.0, 0.03), (0.22 + 0.19) / 2.0, 1e-16);
    // Midway in both: the mean of the four corners.
    EXPECT_NEAR(surface->volatility_time(3.5, 7.5, 0.03), (0.19 + 0.17 + 0.21 + 0.18) / 4.0, 1e-16);
    // Variance is time times the squared volatility: the four corners average to (0.19 + 0.17 +
    // 0.21 + 0.18) / 4 = 0.1875, so 3.5 * 0.1875^2.
    EXPECT_NEAR(surface->black_variance_time(3.5, 7.5, 0.03), 3.5 * 0.1875 * 0.1875, 1e-16);
    // Without permission a tenor past the last one fails even when it is only one year past.
    EXPECT_EQ(error_text([&] { surface->check_swap_tenor(Period(11, Years), false); }),
              "swap tenor (11Y) is past max tenor (10Y)");
}

// Each case is traced through the plain formula (1 - a)(1 - b) z00 + ... with a or b outside [0,
// 1]. The flat form clamps the query point to the grid, so it returns the nearest node.
TEST(SwaptionVolatilityMatrix, PastTheGridThePlainFormContinuesTheEdgeCellAndTheFlatFormHoldsTheEdge) {
    const auto plain = on_dates(false);
    const auto flat = on_dates(true);
    struct Case {
        double t;
        double length;
        double plain;
        double flat;
    };
    // With a = (L - x_i) / (x_i+1 - x_i) and b = (t - y_j) / (y_j+1 - y_j) in
    // the edge cell: below the first time on the first cell b = -0.5, past
    // the last time b = 5/3; below the first length a = -1/8, past the last
    // a = 3.
    const std::vector<Case> cases{
        {0.5, 1.0, 1.5 * 0.20 - 0.5 * 0.22, 0.20},
        {7.0, 10.0, -2.0 / 3.0 * 0.17 + 5.0 / 3.0 * 0.18, 0.18},
        {1.0, 0.5, 1.125 * 0.20 - 0.125 * 0.18, 0.20},
        {2.0, 20.0, -2.0 * 0.19 + 3.0 * 0.17, 0.17},
        {0.5, 20.0, -2.0 * 1.5 * 0.18 + 3.0 * 1.5 * 0.16 - 2.0 * -0.5 * 0.19 + 3.0 * -0.5 * 0.17, 0.16},
        {7.0, 0.5,
         1.125 * (-2.0 / 3.0) * 0.22 - 0.125 * (-2.0 / 3.0) * 0.19 + 1.125 * (5.0 / 3.0) * 0.25 -
             0.125 * (5.0 / 3.0) * 0.21,
         0.25},
    };
    // Passing true as the last argument grants extrapolation for that call only, which lets the
    // points past the last time or length be evaluated.
    for (const Case& c : cases) {
        // For example t = 0.5 on the first time cell [1, 2] gives b = -0.5, so at length 1 the
        // value is 1.5 * 0.20 - 0.5 * 0.22 = 0.19.
        EXPECT_NEAR(plain->volatility_time(c.t, c.length, 0.03, true), c.plain, 1e-15) << c.t << " " << c.length;
        EXPECT_NEAR(flat->volatility_time(c.t, c.length, 0.03, true), c.flat, 1e-15) << c.t << " " << c.length;
    }
    // Below the first time and length nothing but 0 bounds the query.
    EXPECT_NEAR(plain->volatility_time(0.5, 0.5, 0.03), 1.125 * 1.5 * 0.20 - 0.125 * 1.5 * 0.18 -
                                                            1.125 * 0.5 * 0.22 + 0.125 * 0.5 * 0.19,
                1e-15);
    // Below both axes the flat form returns the first node 0.20, and needs no permission.
    EXPECT_EQ(flat->volatility_time(0.5, 0.5, 0.03), 0.20);
    // Past the last ones only with permission.
    EXPECT_EQ(error_text([&] { (void)flat->volatility_time(2.0, 20.0, 0.03); }),
              "swap length (20) is past max length (10)");
    // Length 5 is inside the grid, so this is the time check failing at t = 7.
    EXPECT_EQ(error_text([&] { (void)plain->volatility_time(7.0, 5.0, 0.03); }),
              "time (7) is past max curve time (5)");
    // The structure's own flag grants what the per-call argument grants. After it is set, the
    // corner (t = 5, L = 10) is returned for a point past both axes.
    flat->enable_extrapolation();
    EXPECT_EQ(flat->volatility_time(7.0, 20.0, 0.03), 0.18);
}

// Row counts are checked before column counts, and the vol matrix is checked before the shift
// matrix. The cases are built so that each message shows that order.
TEST(SwaptionVolatilityMatrix, ConstructionMessagesInOrder) {
    const std::vector<Period> three{Period(1, Years), Period(2, Years), Period(5, Years)};
    const Matrix two_rows = Matrix::from_rows({{0.2, 0.2, 0.2}, {0.2, 0.2, 0.2}});
    const Matrix two_columns = Matrix::from_rows({{0.2, 0.2}, {0.2, 0.2}, {0.2, 0.2}});
    // A zero matrix is a valid volatility input here. It is used wherever only the other argument
    // should fail.
    const Matrix three_by_three = Matrix::zeros(3, 3);
    const auto build = [](std::vector<Period> options, std::vector<Period> swaps, const Matrix& values,
                          const Matrix& shifts = Matrix()) {
        return error_text([&] {
            const SwaptionVolatilityMatrix surface(reference, calendars::target(), following, options, swaps, values,
                                                   act365, VolatilityType::ShiftedLognormal, shifts);
        });
    };
    EXPECT_EQ(build(three, swap_tenors, two_rows),
              "mismatch between number of option dates (3) and number of rows (2) in the vol matrix");
    EXPECT_EQ(build(three, swap_tenors, two_columns),
              "mismatch between number of swap tenors (3) and number of columns (2) in the vol matrix");
    // Both matrices are wrong, but only the vol matrix's row mismatch is reported.
    EXPECT_EQ(build(three, swap_tenors, two_rows, two_columns),
              "mismatch between number of option dates (3) and number of rows (2) in the vol matrix");
    EXPECT_EQ(build(three, swap_tenors, three_by_three, two_rows),
              "mismatch between number of option dates (3) and number of rows (2) in the shift matrix");
    EXPECT_EQ(build(three, swap_tenors, three_by_three, two_columns),
              "mismatch between number of swap tenors (3) and number of columns (2) in the shift matrix");
    // The option axis is the interpolation's y axis and the swap axis its x axis, so a single
    // option row fails on y points.
    EXPECT_EQ(build({Period(1, Years)}, swap_tenors, Matrix::from_rows({{0.2, 0.2, 0.2}})),
              "bilinear interpolation needs at least 2 y points, got 1");
    EXPECT_EQ(build(three, {Period(1, Years)}, Matrix::from_rows({{0.2}, {0.2}, {0.2}})),
              "bilinear interpolation needs at least 2 x points, got 1");
    Matrix with_nan = three_by_three;
    with_nan(2, 1) = nan;
    // The message gives the row and column of the first non-finite value.
    EXPECT_EQ(build(three, swap_tenors, with_nan), "z values must be finite, got z[2][1] = NaN");

    // Columns are checked row by row, and the first short row is named.
    SwaptionQuoteRows ragged = quote_rows_from_matrix(three_by_three);
    // Row 1 is now too long (4 columns) and row 2 too short (2). The rows are checked in order, so
    // row 1's four columns are what gets reported.
    ragged[1].push_back(quote_handle_from_value(0.2));
    ragged[2].pop_back();
    EXPECT_EQ(error_text([&] {
                  (void)SwaptionVolatilityMatrix::fixed_quotes(reference, calendars::target(), following, three,
                                                               swap_tenors, ragged, act365);
              }),
              "mismatch between number of swap tenors (3) and number of columns (4) in the vol matrix");
    SwaptionQuoteRows unset = quote_rows_from_matrix(three_by_three);
    // A SimpleQuote built without a value fails during construction, because construction reads
    // every quote.
    unset[1][2] = QuoteHandle(std::make_shared<SimpleQuote>());
    EXPECT_EQ(error_text([&] {
                  (void)SwaptionVolatilityMatrix::fixed_quotes(reference, calendars::target(), following, three,
                                                               swap_tenors, unset, act365);
              }),
              "invalid SimpleQuote");
}

// The option axis is checked before the swap axis, so the first case reports its option tenors
// even though its swap tenors are empty. Periods compare by a partial order: 1M against 30D cannot
// be shown to increase, while 32 days exceeds any month.
TEST(SwaptionVolatilityMatrix, GridAxesAreValidatedOptionsFirst) {
    struct Case {
        std::vector<Period> options;
        std::vector<Period> swaps;
        std::string expected;
    };
    const std::vector<Case> cases{
        {{Period(1, Years), Period(12, Months)}, {}, "non increasing option tenor: 1 is 1Y, 2 is 12M"},
        {{Period(1, Months), Period(30, Days)}, swap_tenors, "non increasing option tenor: 1 is 1M, 2 is 30D"},
        {{Period(0, Days), Period(1, Years)}, swap_tenors, "first option tenor is negative (0D)"},
        {{}, swap_tenors, "at least one option tenor is required"},
        {{Period(1, Months), Period(1, Years)}, {}, "at least one swap tenor is required"},
        {{Period(1, Months), Period(1, Years)}, {Period(0, Years), Period(1, Years)},
         "first swap tenor is negative (0Y)"},
        {{Period(1, Months), Period(1, Years)}, {Period(2, Years), Period(1, Years)},
         "non increasing swap tenor: 1 is 2Y, 2 is 1Y"},
        {{Period(1, Months), Period(1, Years)}, {Period(5, Years), Period(60, Months)},
         "non increasing swap tenor: 1 is 5Y, 2 is 60M"},
        // Valid axes, but a swap tenor in weeks has no swap length.
        {{Period(1, Months), Period(1, Years)}, {Period(2, Weeks), Period(1, Years)},
         "invalid time unit (Weeks) for swap length"},
        {{Period(1, Months), Period(32, Days)}, {Period(1, Years), Period(2, Years)}, "<no error>"},
    };
    // The matrix is sized to match the axes, even when that size is zero, so only axis errors can
    // surface.
    for (const Case& c : cases)
        EXPECT_EQ(error_text([&] {
                      (void)SwaptionVolatilityMatrix(reference, calendars::target(), following, c.options, c.swaps,
                                                     Matrix::zeros(c.options.size(), c.swaps.size()), act365);
                  }),
                  c.expected);

    // Explicit option dates must be non-empty, start strictly after the reference date and
    // increase strictly. Equal neighbours count as non-increasing.
    const auto on = [](std::vector<Date> dates) {
        return error_text([&] {
            (void)SwaptionVolatilityMatrix::with_option_dates(reference, calendars::target(), following, dates,
                                                              swap_tenors, Matrix::zeros(dates.size(), 3), act365);
        });
    };
    EXPECT_EQ(on({}), "at least one option date is required");
    EXPECT_EQ(on({reference, reference + 10}),
              format("first option date ({}) must be greater than reference date ({})", reference, reference));
    EXPECT_EQ(on({reference + 10, reference + 20, reference + 20}),
              format("non increasing option dates: 2 is {}, 3 is {}", reference + 20, reference + 20));

    // A fresh Settings has no evaluation date, so a moving surface fails as soon as it is built.
    EXPECT_EQ(error_text([] {
                  (void)SwaptionVolatilityMatrix::moving_matrix(calendars::target(), following, {Period(1, Years)},
                                                                swap_tenors, Matrix::zeros(1, 3), act365,
                                                                VolatilityType::ShiftedLognormal, Matrix(),
                                                                std::make_shared<Settings>());
              }),
              "no evaluation date set: a moving term structure needs one");
}

// Dates are interpolated linearly against option time, anchored at (0, reference), then truncated
// to whole days. For example 1.5 years falls between 365 and 730 days at 547.5, which gives
// reference + 547.
TEST(SwaptionVolatilityMatrix, OptionDateFromTimeRunsAlongTheOptionDates) {
    const auto surface = on_dates(false);
    struct Case {
        double t;
        Date expected;
    };
    // 365 days a year on every segment: half a day is cut off, and the end
    // segments continue on both sides.
    const std::vector<Case> cases{
        {0.0, reference},
        {1.0, reference + 365},
        {1.5, reference + 547},
        {5.0, reference + 1825},
        {6.0, reference + 2190},
        {-1.0, reference - 365},
    };
    // The end segments are continued, so 6 years gives 6 * 365 = 2190 days and -1 gives a date
    // before the reference.
    for (const Case& c : cases) EXPECT_EQ(surface->option_date_from_time(c.t), c.expected) << c.t;
    EXPECT_EQ(error_text([&] { (void)surface->option_date_from_time(nan); }),
              "interpolation cannot be evaluated at NaN");
    // Far past the range the serial is held at the largest 32-bit integer.
    EXPECT_EQ(error_text([&] { (void)surface->option_date_from_time(1e8); }),
              "Date's serial number (2147483647) outside allowed range [367-109574], i.e. [1901-01-01, 2199-12-31]");
}

// The option tenors roll on the calendar, so the last option time is 5 * 365 + 1 = 1826 days over
// 365, not exactly 5.
TEST(SwaptionVolatilityMatrix, OnTenorsTheOptionDatesRollOnTheCalendar) {
    // From Wednesday 15 January 2025: Thursday 15 January 2026, Friday
    // 15 January 2027 and Tuesday 15 January 2030 (2028 is a leap year).
    const SwaptionVolatilityMatrix surface(reference, calendars::target(), following,
                                           {Period(1, Years), Period(2, Years), Period(5, Years)}, swap_tenors, vols,
                                           act365);
    EXPECT_EQ(surface.option_dates(), (std::vector<Date>{Date(15, 1, 2026), Date(15, 1, 2027), Date(15, 1, 2030)}));
    EXPECT_EQ(surface.option_times(), (std::vector<double>{1.0, 2.0, 1826.0 / 365.0}));
    EXPECT_EQ(surface.volatility(Period(2, Years), Period(5, Years), 0.03), 0.19);
    // 120 months convert to a swap length of 10, the last column, so the node 0.18 comes back
    // exactly.
    EXPECT_EQ(surface.volatility(Period(5, Years), Period(120, Months), 0.03), 0.18);
    EXPECT_EQ(surface.black_variance(Period(1, Years), Period(1, Years), 0.03), 0.2 * 0.2);

    // as_discrete copies the grid's axes as they stand, with swap lengths taken from the tenors.
    const SwaptionGrid grid = surface.as_discrete();
    EXPECT_EQ(grid.option_times, surface.option_times());
    EXPECT_EQ(grid.swap_lengths, (std::vector<double>{1.0, 5.0, 10.0}));
    EXPECT_EQ(grid.option_dates, surface.option_dates());
    EXPECT_EQ(grid.swap_tenors, swap_tenors);
}

// Shifts are interpolated and extrapolated like the volatilities, whatever the volatility type.
TEST(SwaptionVolatilityMatrix, ShiftsAreInterpolatedForEitherTypeAndZeroWhenNoneAreGiven) {
    const auto normal = on_dates(false, vols.scaled(0.05), VolatilityType::Normal);
    EXPECT_EQ(normal->volatility_type(), VolatilityType::Normal);
    EXPECT_TRUE(normal->shifts().empty());
    // With no shift matrix, every shift is 0, even for a query that needs extrapolation.
    EXPECT_EQ(normal->shift_time(3.0, 7.0), 0.0);
    EXPECT_EQ(normal->shift_date(reference + 100, 30.0, true), 0.0);
    const Matrix shifts = Matrix::from_rows({{0.01, 0.02, 0.03}, {0.01, 0.02, 0.03}, {0.02, 0.03, 0.04}});
    for (VolatilityType type : {VolatilityType::Normal, VolatilityType::ShiftedLognormal}) {
        const auto shifted = on_dates(false, vols, type, shifts);
        EXPECT_EQ(shifted->shift_time(2.0, 5.0), 0.02);
        // The four corners around (3.5, 7.5) average to (0.02 + 0.03 + 0.03 + 0.04) / 4 = 0.03.
        EXPECT_NEAR(shifted->shift_time(3.5, 7.5), (0.02 + 0.03 + 0.03 + 0.04) / 4.0, 1e-17);
        // Length 0.5 lies below the first column: a = (0.5 - 1) / 4 = -1/8, so 1.125 * 0.01 -
        // 0.125 * 0.02.
        EXPECT_NEAR(shifted->shift_time(1.0, 0.5), 1.125 * 0.01 - 0.125 * 0.02, 1e-17);
        EXPECT_EQ(on_dates(true, vols, type, shifts)->shift_time(1.0, 0.5), 0.01);
    }
}

// ProbeGrid counts every read of its quotes, so the counts show when the surface rebuilds. A
// change only marks the grid stale, and the next query reads all 9 quotes again, whichever node it
// asks for.
TEST(SwaptionVolatilityMatrix, CallersQuotesAreReadOnTheQueryAfterAChange) {
    ProbeGrid quotes(vols);
    const auto surface = SwaptionVolatilityMatrix::fixed_quotes(
        reference, calendars::target(), following, {Period(1, Years), Period(2, Years), Period(5, Years)},
        swap_tenors, quotes.rows, act365);
    auto observer = std::make_shared<CountingObserver>();
    surface->observable().register_observer(observer);
    // Construction read every quote once; the first query reads them again,
    // the next ones not at all.
    EXPECT_EQ(quotes.reads(), 9);
    EXPECT_EQ(surface->volatility_time(2.0, 5.0, 0.03), 0.19);
    // The first query reads the 3 by 3 grid a second time: 9 + 9 = 18.
    EXPECT_EQ(quotes.reads(), 18);
    EXPECT_EQ(surface->volatility_time(1.0, 1.0, 0.03), 0.20);
    EXPECT_EQ(quotes.reads(), 18);

    quotes.quotes[1][1]->set(0.23);
    EXPECT_EQ(observer->updates, 1);
    // A notification forwards the update to observers but reads nothing. The rebuild waits for the
    // next query.
    EXPECT_EQ(quotes.reads(), 18);
    EXPECT_EQ(surface->volatility_time(2.0, 5.0, 0.03), 0.23);
    EXPECT_EQ(quotes.reads(), 27);

    // A failed rebuild is reported, and retried by the next query.
    quotes.quotes[2][0]->failing = true;
    quotes.quotes[1][1]->set(0.24);
    // One failing quote fails the whole rebuild, even though this query's node is a different
    // quote. shift_time goes through the same rebuild and gives the same error.
    EXPECT_EQ(error_text([&] { (void)surface->volatility_time(2.0, 5.0, 0.03); }), "probe quote unavailable");
    EXPECT_EQ(error_text([&] { (void)surface->shift_time(2.0, 5.0); }), "probe quote unavailable");
    quotes.quotes[2][0]->failing = false;
    // The failure left the grid stale, so this query retries the rebuild and picks up 0.24.
    EXPECT_EQ(surface->volatility_time(2.0, 5.0, 0.03), 0.24);

    // A relinked handle is followed too.
    QuoteHandle relinkable(std::make_shared<SimpleQuote>(0.3));
    SwaptionQuoteRows rows = quote_rows_from_matrix(vols);
    rows[0][0] = relinkable;
    const auto relinked = SwaptionVolatilityMatrix::fixed_quotes(
        reference, calendars::target(), following, {Period(1, Years), Period(2, Years), Period(5, Years)},
        swap_tenors, rows, act365);
    EXPECT_EQ(relinked->volatility_time(1.0, 1.0, 0.03), 0.3);
    // The surface reads through the handle, so relinking it changes the next answer.
    relinkable.link_to(std::make_shared<SimpleQuote>(0.35));
    EXPECT_EQ(relinked->volatility_time(1.0, 1.0, 0.03), 0.35);
    relinkable.link_to(nullptr);
    // An empty handle fails at the next query, not at link time.
    EXPECT_EQ(error_text([&] { (void)relinked->volatility_time(1.0, 1.0, 0.03); }),
              "empty Handle cannot be dereferenced");
}

// The moving surface takes its reference date from the Settings evaluation date. Each change
// notifies observers, and the grid is rebuilt from the tenors.
TEST(SwaptionVolatilityMatrix, MovingSurfaceRederivesItsGridWhenTheReferenceDateMoves) {
    auto settings = std::make_shared<Settings>();
    // Friday 17 January 2025.
    settings->set_evaluation_date(Date(17, 1, 2025));
    const auto surface = SwaptionVolatilityMatrix::moving_matrix(
        calendars::target(), following, {Period(1, Months), Period(1, Years)},
        {Period(1, Years), Period(2, Years)}, Matrix::from_rows({{0.3, 0.25}, {0.2, 0.15}}), act365,
        VolatilityType::ShiftedLognormal, Matrix(), settings);
    auto observer = std::make_shared<CountingObserver>();
    surface->observable().register_observer(observer);
    // Saturday 17 January 2026 rolls to Monday the 19th.
    EXPECT_EQ(surface->option_dates(), (std::vector<Date>{Date(17, 2, 2025), Date(19, 1, 2026)}));
    // From Friday 17 January 2025, 17 February is 31 days on and Monday 19 January 2026 is 367
    // days on.
    EXPECT_EQ(surface->option_times(), (std::vector<double>{31.0 / 365.0, 367.0 / 365.0}));
    EXPECT_EQ(surface->max_date(), Date(19, 1, 2026));

    // One business day on: Monday 20 January 2025.
    settings->set_evaluation_date(Date(20, 1, 2025));
    EXPECT_EQ(observer->updates, 1);
    EXPECT_EQ(surface->reference_date(), Date(20, 1, 2025));
    EXPECT_EQ(surface->option_dates(), (std::vector<Date>{Date(20, 2, 2025), Date(20, 1, 2026)}));
    // From 20 January 2025 the one-year option date, Tuesday 20 January 2026, lies exactly 365
    // days on.
    EXPECT_EQ(surface->option_times(), (std::vector<double>{31.0 / 365.0, 1.0}));
    EXPECT_EQ(surface->max_date(), Date(20, 1, 2026));
    EXPECT_EQ(surface->max_time(), 1.0);
    EXPECT_EQ(surface->volatility_date(Date(20, 1, 2026), 2.0, 0.03), 0.15);
    EXPECT_EQ(surface->volatility_time(1.0, 1.0, 0.03), 0.2);
    // option_date_from_time runs against the rebuilt dates, not the first ones.
    EXPECT_EQ(surface->option_date_from_time(1.0), Date(20, 1, 2026));

    // A Saturday evaluation date settles on the same Monday: the grid stays.
    settings->set_evaluation_date(Date(18, 1, 2025));
    // Observers are notified even though the reference date stays 20 January, so the derived dates
    // are unchanged.
    EXPECT_EQ(observer->updates, 2);
    EXPECT_EQ(surface->reference_date(), Date(20, 1, 2025));
    EXPECT_EQ(surface->option_dates(), (std::vector<Date>{Date(20, 2, 2025), Date(20, 1, 2026)}));
}

// The option dates for an evaluation date in December 2199 would lie past the last date Date
// allows.
TEST(SwaptionVolatilityMatrix, AGridThatCannotBeBuiltForANewReferenceDateFailsEveryQueryUntilItCan) {
    auto settings = std::make_shared<Settings>();
    settings->set_evaluation_date(Date(4, 1, 2100));
    const auto surface = SwaptionVolatilityMatrix::moving_matrix(
        calendars::target(), following, {Period(6, Months), Period(1, Years)}, {Period(1, Years), Period(2, Years)},
        Matrix::from_rows({{0.3, 0.25}, {0.2, 0.15}}), act365, VolatilityType::ShiftedLognormal, Matrix(), settings);
    EXPECT_EQ(surface->max_date(), Date(4, 1, 2101));
    // A year on from December 2199 is past the last date.
    settings->set_evaluation_date(Date(2, 12, 2199));
    // Asking for the option dates triggers the rebuild for the new reference date, and the rebuild
    // throws.
    const std::string failure = error_text([&] { (void)surface->option_dates(); });
    EXPECT_NE(failure, "<no error>");
    // Not answered from the grid of the old date on the next try either.
    EXPECT_EQ(error_text([&] { (void)surface->option_times(); }), failure);
    EXPECT_EQ(error_text([&] { (void)surface->volatility_time(0.05, 1.0, 0.03); }), failure);
    // max_date does not fail here and answers 31 December 2199, the last date in Date's range.
    EXPECT_EQ(surface->max_date(), Date(31, 12, 2199));
    // Once the evaluation date allows a grid again, the next query rebuilds it and the surface
    // answers normally.
    settings->set_evaluation_date(Date(4, 1, 2101));
    EXPECT_EQ(surface->option_dates(), (std::vector<Date>{Date(4, 7, 2101), Date(4, 1, 2102)}));
    // max_time is the last option time, so at length 2 this is the last node, 0.15.
    EXPECT_EQ(surface->volatility_time(surface->max_time(), 2.0, 0.03), 0.15);
}

}  // namespace
}  // namespace kestrone
