/*
 * Tests a SABR swaption volatility cube built on a shared fixture market: how construction checks
 * its inputs, which defaults it picks, when it refits, how failed fits are reported and kept, how
 * queries outside the grid are answered, and how the dense ATM pass adds option rows. The fixture
 * owns six nodes (two option tenors by three swap tenors, node index i * 3 + j), each with five
 * spread quotes and four guess quotes. Tests build a cube first and only then call generate_smile,
 * because the spreads are derived from the cube's own forwards and ATM volatilities. ProbeQuote
 * read counts show when the cube refits.
 */
#include "termstructures/volatility/swaption/sabrvolcube/sabrcube.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "format.hpp"
#include "math/interpolations/sabrinterpolation.hpp"
#include "math/optimization/levenbergmarquardt.hpp"
#include "termstructures/volatility/sabr.hpp"
#include "testing/error_text.hpp"
#include "testing/probe_quote.hpp"
#include "testing/swaptioncube.hpp"
#include "testing/volatility.hpp"

namespace kestrone {
namespace {

using namespace testing;
using enum TimeUnit;

// The smile every node is generated from: a 20 % level around a 3 % forward.
constexpr SabrParameters truth{0.035, 0.5, 0.4, -0.3};

// Hands every start to Levenberg-Marquardt, or stops at once on the
// iteration limit; remembers how many strikes each start fitted.
class RecordingMinimizer final : public Minimizer {
  public:
    // Records the node's strike count as the size of the cost function's values at the start
    // point, then either returns MaxIterations without moving the problem or delegates to
    // Levenberg-Marquardt.
    EndCriteriaType minimize(Problem& problem, const EndCriteria& criteria) const override {
        strike_counts.push_back(problem.cost_function.values(problem.current_value).size());
        if (stop_on_max_iterations) return EndCriteriaType::MaxIterations;
        return inner_.minimize(problem, criteria);
    }
    // Mutable because minimize is const; tests clear it between cubes so that front() is the first
    // node of the latest fit.
    mutable std::vector<std::size_t> strike_counts;
    bool stop_on_max_iterations = false;

  private:
    // The same three 1e-8 tolerances and false flag that the cube's default optimizer reports in
    // UnsetOptionsTakeTheirDefaults.
    LevenbergMarquardt inner_{1e-8, 1e-8, 1e-8, false};
};

class SabrSwaptionVolatilityCubeTest : public ::testing::Test {
  protected:
    // The constructor arguments a test may change before calling cube(); an unset tolerance or
    // optimizer lets the cube choose its own default.
    struct Inputs {
        Handle<SwaptionVolatilityStructure> atm;
        std::vector<Period> option_tenors;
        std::vector<Period> swap_tenors;
        SwaptionQuoteRows vol_spreads;
        SwaptionQuoteRows guesses;
        // Flags in guess order alpha, beta, nu, rho: by default only beta is fixed, so it stays at
        // its 0.5 guess.
        SabrSwaptionVolatilityCube::FixedFlags fixed{false, true, false, false};
        bool is_atm_calibrated = false;
        std::optional<double> tolerance;
        std::shared_ptr<const Minimizer> optimizer;
        bool use_max_error = false;
        bool vega_weighted = false;
        // Strikes of a node below this value are left out of that node's fit.
        double cutoff = 0.0001;
    };

    // Each node starts with five spread quotes at 0 and guesses 0.04, 0.5, 0.3, 0.0. The rows hold
    // handles to these same quotes, so setting a quote later changes what every cube built from
    // the rows reads.
    SabrSwaptionVolatilityCubeTest() {
        for (std::size_t node = 0; node < 6; ++node) {
            spreads.emplace_back();
            guesses.emplace_back();
            spread_rows.emplace_back();
            guess_rows.emplace_back();
            for (std::size_t k = 0; k < strike_spreads.size(); ++k) {
                spreads.back().push_back(std::make_shared<SimpleQuote>(0.0));
                spread_rows.back().emplace_back(spreads.back().back());
            }
            for (double g : {0.04, 0.5, 0.3, 0.0}) {
                guesses.back().push_back(std::make_shared<ProbeQuote>(g));
                guess_rows.back().emplace_back(guesses.back().back());
            }
        }
    }

    // Returns a fresh copy for every cube; the copied rows still point at the fixture's quotes, so
    // a test can spoil the rows without touching the quotes.
    Inputs inputs() const {
        Inputs in;
        in.atm = m.atm;
        in.option_tenors = m.option_tenors;
        in.swap_tenors = m.swap_tenors;
        in.vol_spreads = spread_rows;
        in.guesses = guess_rows;
        return in;
    }

    // Passes the fixture's strike spreads and its 10Y and 2Y swap indexes. The empty optionals let
    // the cube fill in its own defaults.
    std::shared_ptr<SabrSwaptionVolatilityCube> cube(const Inputs& in) const {
        return std::make_shared<SabrSwaptionVolatilityCube>(
            in.atm, in.option_tenors, in.swap_tenors, strike_spreads, in.vol_spreads, m.swap_index(Period(10, Years)),
            m.swap_index(Period(2, Years)), in.vega_weighted, in.guesses, in.fixed, in.is_atm_calibrated,
            std::nullopt, in.tolerance, in.optimizer, std::nullopt, in.use_max_error, 50, false, in.cutoff,
            m.settings);
    }

    // An ATM matrix on the given grid, all quotes 0 until `generate_smile`.
    struct AtmMatrix {
        std::vector<std::vector<std::shared_ptr<SimpleQuote>>> quotes;
        std::shared_ptr<SwaptionVolatilityMatrix> matrix;
    };
    // Every quote starts at 0.2; the returned quotes share ownership with the matrix's handles, so
    // setting one moves the matrix.
    AtmMatrix atm_matrix(const std::vector<Period>& option_tenors, const std::vector<Period>& swap_tenors) const {
        AtmMatrix made;
        SwaptionQuoteRows rows;
        for (std::size_t i = 0; i < option_tenors.size(); ++i) {
            made.quotes.emplace_back();
            rows.emplace_back();
            for (std::size_t j = 0; j < swap_tenors.size(); ++j) {
                made.quotes[i].push_back(std::make_shared<SimpleQuote>(0.2));
                rows[i].emplace_back(made.quotes[i][j]);
            }
        }
        made.matrix = SwaptionVolatilityMatrix::fixed_quotes(m.today, calendars::target(), m.modified_following,
                                                             option_tenors, swap_tenors, std::move(rows), act365);
        return made;
    }

    // The ATM matrix's nodes hold the truth at their forwards; the spread
    // quotes of the cube make every cube node's market the truth's smile.
    void generate_smile(const SabrSwaptionVolatilityCube& c, const AtmMatrix* atm) {
        // sabr_volatility takes its parameters in the order alpha, beta, nu, rho, not in the field
        // order of truth.
        const auto smile = [](double strike, double forward, double t) {
            return sabr_volatility(strike, forward, t, truth.alpha, truth.beta, truth.nu, truth.rho);
        };
        // The ATM matrix is set first because the spreads below are measured against the cube's
        // ATM volatility, which is this matrix whenever a test passes it as the cube's ATM input.
        if (atm != nullptr) {
            const auto dates = atm->matrix->option_dates();
            const auto times = atm->matrix->option_times();
            for (std::size_t i = 0; i < dates.size(); ++i)
                for (std::size_t j = 0; j < atm->matrix->swap_tenors().size(); ++j) {
                    // The forward comes from the cube, so the ATM node holds the truth exactly at
                    // the forward the cube will calibrate around.
                    const double f = c.atm_forward(dates[i], atm->matrix->swap_tenors()[j]);
                    atm->quotes[i][j]->set_value(smile(f, f, times[i]));
                }
        }
        const auto dates = c.option_dates();
        const auto times = c.option_times();
        const auto lengths = c.swap_lengths();
        for (std::size_t i = 0; i < dates.size(); ++i)
            for (std::size_t j = 0; j < lengths.size(); ++j) {
                const double f = c.atm_forward(dates[i], c.swap_tenors()[j]);
                // Each spread is the smile minus the ATM volatility at the forward, so the market
                // (ATM plus spread) equals the smile at every quoted strike.
                const double atm_vol = c.atm_vol()->volatility_date(dates[i], lengths[j], f);
                for (std::size_t k = 0; k < strike_spreads.size(); ++k)
                    spreads[i * 3 + j][k]->set_value(smile(f + strike_spreads[k], f, times[i]) - atm_vol);
            }
    }

    SwaptionCubeMarket m;
    const std::vector<double> strike_spreads{-0.02, -0.01, 0.0, 0.01, 0.02};
    std::vector<std::vector<std::shared_ptr<SimpleQuote>>> spreads;
    std::vector<std::vector<std::shared_ptr<ProbeQuote>>> guesses;
    SwaptionQuoteRows spread_rows;
    SwaptionQuoteRows guess_rows;
};

// Each case spoils a fresh copy of the inputs, and only the first fault construction reports must
// appear; an empty expected message only requires that some error is raised.
TEST_F(SabrSwaptionVolatilityCubeTest, ConstructionReportsTheFirstFaultInItsOrder) {
    struct Case {
        const char* what;
        void (*spoil)(Inputs&);
        std::string message;
    };
    const std::vector<Case> cases{
        {"a base check comes first",
         [](Inputs& in) {
             // Two faults at once: the empty spread matrix is reported before the short guess
             // rows.
             in.vol_spreads.clear();
             in.guesses.pop_back();
         },
         "empty vol spreads matrix"},
        {"one guess row short", [](Inputs& in) { in.guesses.pop_back(); },
         "parameters guess has 5 rows, expected 6 (nOptionTenors * nSwapTenors)"},
        {"the third row of three", [](Inputs& in) { in.guesses[2].pop_back(); },
         "parameters guess row 3 has 3 entries, expected 4 (alpha, beta, nu, rho)"},
        {"an empty guess handle", [](Inputs& in) { in.guesses[4][1] = QuoteHandle(); },
         "empty Handle cannot be dereferenced"},
        {"a guess quote without value",
         [](Inputs& in) { in.guesses[1][3] = QuoteHandle(std::make_shared<SimpleQuote>()); }, ""},
        {"a single option tenor",
         [](Inputs& in) {
             // Spreads and guesses shrink to the three nodes of one option row, so the only fault
             // left is the grid's single option time.
             in.option_tenors.pop_back();
             in.vol_spreads.resize(3);
             in.guesses.resize(3);
         },
         "Cube::new: option_times.len() < 2 (got 1)"},
    };
    for (const Case& c : cases) {
        Inputs in = inputs();
        c.spoil(in);
        // error_text returns "<no error>" when nothing is thrown, as the checks below rely on.
        const std::string message = error_text([&] { cube(in); });
        if (c.message.empty())
            EXPECT_NE(message, "<no error>") << c.what;
        else
            EXPECT_EQ(message, c.message) << c.what;
    }
    // None of them switched the shared ATM surface's extrapolation on.
    EXPECT_FALSE(m.flat_atm->allows_extrapolation());
    // A construction that succeeds switches extrapolation on the shared ATM surface; the failures
    // above did not, so the switch happens only after every check has passed.
    cube(inputs());
    EXPECT_TRUE(m.flat_atm->allows_extrapolation());
}

TEST_F(SabrSwaptionVolatilityCubeTest, UnsetOptionsTakeTheirDefaults) {
    for (bool vega : {true, false}) {
        Inputs in = inputs();
        in.vega_weighted = vega;
        const auto c = cube(in);
        // Default tolerance is 0.0015 when vega weighted and 0.01 otherwise; error_accept is a
        // fifth of it, for example 0.0015 / 5 = 0.0003.
        const double tolerance = vega ? 0.0015 : 0.01;
        EXPECT_EQ(c->max_error_tolerance(), tolerance);
        EXPECT_EQ(c->error_accept(), tolerance / 5.0);
        EXPECT_EQ(c->end_criteria().max_iterations(), 60000u);
        EXPECT_EQ(c->end_criteria().max_stationary_state_iterations(), 100u);
        EXPECT_EQ(c->end_criteria().root_epsilon(), 1e-8);
        EXPECT_EQ(c->end_criteria().function_epsilon(), 1e-8);
        EXPECT_EQ(c->end_criteria().gradient_norm_epsilon(), 1e-8);
        const auto* lm = dynamic_cast<const LevenbergMarquardt*>(&c->optimizer());
        ASSERT_NE(lm, nullptr);
        EXPECT_EQ(lm->epsfcn(), 1e-8);
        EXPECT_EQ(lm->xtol(), 1e-8);
        EXPECT_EQ(lm->gtol(), 1e-8);
        EXPECT_FALSE(lm->use_cost_functions_jacobian());
    }
    Inputs in = inputs();
    in.tolerance = 0.05;
    // A given tolerance of 0.05 is used as stated: 0.05 / 5 = 0.01.
    EXPECT_EQ(cube(in)->error_accept(), 0.01);
}

TEST_F(SabrSwaptionVolatilityCubeTest, EveryNodeReproducesTheSmileItWasGeneratedFrom) {
    // On a flat curve, with and without the dense pass; the ATM matrix of
    // the dense pass has a node between the cube's option tenors.
    for (bool dense : {false, true}) {
        // The dense case adds an 18-month ATM row between the cube's 1Y and 2Y option tenors.
        const std::vector<Period> atm_options =
            dense ? std::vector<Period>{Period(1, Years), Period(18, Months), Period(2, Years)} : m.option_tenors;
        const AtmMatrix atm = atm_matrix(atm_options, m.swap_tenors);
        Inputs in = inputs();
        in.atm = Handle<SwaptionVolatilityStructure>(atm.matrix);
        // is_atm_calibrated switches the dense pass on.
        in.is_atm_calibrated = dense;
        const auto c = cube(in);
        generate_smile(*c, &atm);

        const auto dates = c->option_dates();
        const auto times = c->option_times();
        const auto lengths = c->swap_lengths();
        for (std::size_t i = 0; i < 2; ++i)
            for (std::size_t j = 0; j < 3; ++j) {
                const double f = c->atm_forward(dates[i], m.swap_tenors[j]);
                // F - 0.015 and F + 0.005 lie between the quoted spreads, so they test the fitted
                // smile rather than the quotes, within error_accept (0.002 on the default
                // tolerance).
                for (double strike : {f - 0.02, f - 0.015, f, f + 0.005, f + 0.02}) {
                    const double expected =
                        sabr_volatility(strike, f, times[i], truth.alpha, truth.beta, truth.nu, truth.rho);
                    EXPECT_NEAR(c->volatility_time(times[i], lengths[j], strike), expected, c->error_accept())
                        << dense << " " << i << " " << j << " " << strike;
                }
            }
        if (dense) {
            // The ATM matrix's middle row was fitted too.
            EXPECT_EQ(c->dense_parameters().option_times().size(), 3u);
            EXPECT_EQ(c->dense_parameters().option_dates()[1], atm.matrix->option_dates()[1]);
        }
    }
}

TEST_F(SabrSwaptionVolatilityCubeTest, FitsOnceUntilAnInputChanges) {
    const auto c = cube(inputs());
    generate_smile(*c, nullptr);
    // The alpha guess of the last node; its read count shows how many fits have run.
    ProbeQuote& guess = *guesses[5][0];
    // Construction read every guess once; every fit reads them again.
    EXPECT_EQ(guess.reads, 1);
    // Two queries at different points share one fit, so reads goes from 1 to 2 and not to 3.
    c->volatility_time(1.5, 4.0, 0.03);
    c->volatility_time(1.2, 7.0, 0.02);
    EXPECT_EQ(guess.reads, 2);

    // Changing a spread quote invalidates the fit; so does changing a guess, and smile_section
    // triggers a refit just like volatility_time.
    spreads[3][1]->set_value(spreads[3][1]->value() + 1e-4);
    c->volatility_time(1.5, 4.0, 0.03);
    EXPECT_EQ(guess.reads, 3);
    guess.set(0.05);
    c->smile_section(1.5, 4.0);
    EXPECT_EQ(guess.reads, 4);
    c->smile_section(1.5, 4.0);
    EXPECT_EQ(guess.reads, 4);
}

TEST_F(SabrSwaptionVolatilityCubeTest, AFailedFitStoresOnlyTheGuessesAndIsRetried) {
    const auto c = cube(inputs());
    generate_smile(*c, nullptr);
    const double before = c->volatility_time(1.5, 4.0, 0.03);
    const std::vector<Matrix> fitted = c->sparse_parameters().points();
    const std::vector<Matrix> market = c->market_vol_cube_fitted().points();

    // A 30 % jump at one strike of the last node: no smile fits it.
    guesses[0][0]->set(0.045);
    const double spread = spreads[5][4]->value();
    spreads[5][4]->set_value(spread + 0.3);
    // Both attempts refit and fail: a failure is not cached. The count goes 1 (construction), 2
    // (first fit), 3 and 4 (the two failed attempts).
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string message = error_text([&] { c->volatility_time(1.5, 4.0, 0.03); });
        // rfind at position 0 tests for a prefix; the message goes on with the rms and max error.
        // It names option_dates()[1] and 10Y, which is node (1, 2), the node holding the jump.
        EXPECT_EQ(message.rfind("global swaptions calibration failed: error tolerance 0.01 exceeded at option "
                                "maturity " + format("{}", c->option_dates()[1]) + ", swap tenor 10Y (rms error ",
                                0),
                  0u)
            << message;
    }
    EXPECT_EQ(guesses[0][0]->reads, 4);
    EXPECT_EQ(c->guess_cube().points()[0](0, 0), 0.045);
    // Sparse parameters and the fitted market keep the last successful fit.
    EXPECT_EQ(c->sparse_parameters().points(), fitted);
    EXPECT_EQ(c->market_vol_cube_fitted().points(), market);

    // With the jump removed the next query refits (reads 5) and lands within 1e-6 of the old
    // value, despite the new alpha guess.
    spreads[5][4]->set_value(spread);
    EXPECT_NEAR(c->volatility_time(1.5, 4.0, 0.03), before, 1e-6);
    EXPECT_EQ(guesses[0][0]->reads, 5);
}

TEST_F(SabrSwaptionVolatilityCubeTest, AQueryReadsTheSmileOfTheParametersAtThePointClampedIntoTheGrid) {
    const auto c = cube(inputs());
    generate_smile(*c, nullptr);
    // Parameter layers: 0 to 3 are alpha, beta, nu and rho, 4 is the forward, 5 the rms error, 6
    // the max error and 7 the end criteria.
    c->perform_calculations();
    const std::vector<Matrix>& p = c->sparse_parameters().points();
    const auto times = c->option_times();
    const auto lengths = c->swap_lengths();
    // The node's own SABR volatility, with its fitted forward, at strikes
    // floored at 1e-5; the node's t, or the query's own t past the grid.
    struct Case {
        double t;
        double length;
        std::size_t i;
        std::size_t j;
    };
    // The first two cases sit on nodes. (5.0, 30.0) lies past both ends and reads node (1, 2) with
    // t = 5.0. (0.25, 1.0) reads node (0, 0), and t = 0.5 with the middle length reads node (0,
    // 1).
    const std::vector<Case> cases{{times[1], lengths[1], 1, 1},
                                  {times[0], lengths[2], 0, 2},
                                  {5.0, 30.0, 1, 2},
                                  {0.25, 1.0, 0, 0},
                                  {0.5, lengths[1], 0, 1}};
    for (const Case& q : cases)
        for (double strike : {-0.01, 0.0, 0.02, 0.045}) {
            // Strikes -0.01 and 0.0 are floored to 1e-5 before the SABR formula is applied; the
            // 1e-15 tolerance requires the node's own parameters, with no blending.
            const double expected = sabr_volatility(std::max(strike, 1e-5), p[4](q.i, q.j), q.t, p[0](q.i, q.j),
                                                    p[1](q.i, q.j), p[2](q.i, q.j), p[3](q.i, q.j));
            EXPECT_NEAR(c->volatility_time(q.t, q.length, strike, true), expected, 1e-15) << q.t << " " << strike;
            const auto smile = c->smile_section(q.t, q.length);
            EXPECT_EQ(smile->exercise_time(), q.t);
            EXPECT_EQ(smile->atm_level(), p[4](q.i, q.j));
        }
    // The fitted forward is the node's ATM forward, and beta stayed fixed.
    EXPECT_EQ(p[4](1, 2), c->atm_forward(c->option_dates()[1], Period(10, Years)));
    EXPECT_EQ(p[1](0, 1), 0.5);
}

// The volatility type is read once, when the cube is built: relinking the handle to a normal
// surface later leaves ShiftedLognormal.
TEST_F(SabrSwaptionVolatilityCubeTest, TheVolatilityTypeIsTheOneReadAtConstructionAndNormalFails) {
    const auto c = cube(inputs());
    generate_smile(*c, nullptr);
    const auto normal = std::make_shared<ConstantSwaptionVolatility>(
        m.today, calendars::target(), m.modified_following, 0.01, act365, VolatilityType::Normal);
    Handle<SwaptionVolatilityStructure> relinkable(m.flat_atm);
    Inputs in = inputs();
    in.atm = relinkable;
    const auto relinked = cube(in);
    relinkable.link_to(normal);
    EXPECT_EQ(relinked->volatility_type(), VolatilityType::ShiftedLognormal);

    in.atm = Handle<SwaptionVolatilityStructure>(normal);
    const auto on_normal = cube(in);
    EXPECT_EQ(on_normal->volatility_type(), VolatilityType::Normal);
    // The fit reads the ATM shift of the first node before anything else of
    // SABR, and a normal surface has none.
    for (const auto* x : {relinked.get(), on_normal.get()})
        for (int attempt = 0; attempt < 2; ++attempt)
            EXPECT_EQ(error_text([&] { x->volatility_time(1.0, 5.0, 0.03); }),
                      "shift parameter only makes sense for lognormal volatilities");
}

TEST_F(SabrSwaptionVolatilityCubeTest, TheMarketOfLayerKIsTheAtmVolatilityAtTheForwardPlusQuoteK) {
    AtmMatrix atm = atm_matrix(m.option_tenors, m.swap_tenors);
    for (std::size_t i = 0; i < 2; ++i)
        for (std::size_t j = 0; j < 3; ++j) atm.quotes[i][j]->set_value(0.15 + 0.01 * i + 0.02 * j);
    Inputs in = inputs();
    in.atm = Handle<SwaptionVolatilityStructure>(atm.matrix);
    const auto c = cube(in);
    for (std::size_t node = 0; node < 6; ++node)
        for (std::size_t k = 0; k < 5; ++k) spreads[node][k]->set_value(0.001 * node + 0.0001 * k);
    const Cube market = c->market_vol_cube();
    for (std::size_t i = 0; i < 2; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            for (std::size_t k = 0; k < 5; ++k)
                EXPECT_NEAR(market.points()[k](i, j), 0.15 + 0.01 * i + 0.02 * j + 0.001 * (i * 3 + j) + 0.0001 * k,
                            1e-15);
}

TEST_F(SabrSwaptionVolatilityCubeTest, StrikesBelowTheCutoffAreLeftOut) {
    // A 1.5 % curve: forwards near 1.5 %, so of the strikes F - 2 % to F + 2 %
    // only F - 2 % lies below a cutoff of 0.0001.
    m.curve = std::make_shared<FlatForward>(m.today, 0.015, act365);
    m.forwarding.link_to(m.curve);
    auto recorder = std::make_shared<RecordingMinimizer>();
    Inputs in = inputs();
    in.optimizer = recorder;
    // No generate_smile here, so the market is flat; a tolerance of 1.0 lets every node pass.
    in.tolerance = 1.0;
    const auto c = cube(in);
    const Cube market = c->market_vol_cube();
    const double f = c->atm_forward(c->option_dates()[0], m.swap_tenors[0]);
    // F - 0.02 < 0.0001 needs F < 0.0201, and F - 0.01 ≥ 0.0001 needs F ≥ 0.0101, so exactly one
    // of the five strikes is cut.
    ASSERT_GT(f, 0.0101);
    ASSERT_LT(f, 0.0201);
    // Calibrates the given market directly; front() is the first node's strike count.
    c->sabr_calibration(market);
    EXPECT_EQ(recorder->strike_counts.front(), 4u);

    struct Case {
        double cutoff;
        std::string outcome;
    };
    // A strike exactly at the cutoff enters; with none left the fit fails.
    const std::vector<Case> cases{{-0.01 + f, "4"}, {std::nextafter(-0.01 + f, 1.0), "3"},
                                  {1.0, "strikes must not be empty"}};
    for (const Case& k : cases) {
        in.cutoff = k.cutoff;
        const auto cut = cube(in);
        recorder->strike_counts.clear();
        std::string outcome = error_text([&] { cut->sabr_calibration(market); });
        if (outcome == "<no error>") outcome = std::to_string(recorder->strike_counts.front());
        EXPECT_EQ(outcome, k.outcome) << k.cutoff;
    }
}

TEST_F(SabrSwaptionVolatilityCubeTest, ANodeFailsOnItsIterationLimitOrAnErrorNotBelowTheTolerance) {
    // Every parameter fixed, at the truth: no minimiser runs and a node's
    // errors are those of the truth against its market. The first node's
    // market is off by 0.018 at its first strike: rms error 0.009 (n - 1 = 4
    // in the denominator), max error 0.018; every other node is exact.
    const auto fixed_at_truth = [this](Inputs& in) {
        in.fixed = {true, true, true, true};
        for (auto& row : guesses) {
            row[0]->set(truth.alpha);
            row[1]->set(truth.beta);
            row[2]->set(truth.nu);
            row[3]->set(truth.rho);
        }
    };
    Inputs in = inputs();
    fixed_at_truth(in);
    const auto probe = cube(in);
    generate_smile(*probe, nullptr);
    // One residual of 0.018 over five strikes: sqrt(0.018² / 4) = 0.009.
    spreads[0][0]->set_value(spreads[0][0]->value() + 0.018);
    const std::string node = format("{}", probe->option_dates()[0]) + ", swap tenor 2Y (rms error ";

    // Passes on its rms error; fails on its max error, naming the tolerance.
    probe->perform_calculations();
    const double rms = probe->sparse_parameters().points()[5](0, 0);
    EXPECT_NEAR(rms, 0.009, 1e-12);
    EXPECT_NEAR(probe->sparse_parameters().points()[6](0, 0), 0.018, 1e-12);
    EXPECT_EQ(probe->sparse_parameters().points()[7](0, 0), 0.0);  // None
    // Judged on max error, 0.018 exceeds 0.01, so the fit fails.
    in.use_max_error = true;
    EXPECT_EQ(error_text([&] { cube(in)->perform_calculations(); }).rfind(
                  "global swaptions calibration failed: error tolerance 0.01 exceeded at option maturity " + node, 0),
              0u);
    // An error equal to the tolerance fails.
    in.use_max_error = false;
    // A tolerance equal to the rms error fails: a node passes only when its error is strictly
    // below the tolerance.
    in.tolerance = rms;
    EXPECT_EQ(error_text([&] { cube(in)->perform_calculations(); }),
              format("global swaptions calibration failed: error tolerance {} exceeded at option maturity {}, swap "
                     "tenor 2Y (rms error {}, max error {})",
                     rms, probe->option_dates()[0], rms, probe->sparse_parameters().points()[6](0, 0)));

    // The iteration limit fails before the tolerance is looked at.
    Inputs limited = inputs();
    auto recorder = std::make_shared<RecordingMinimizer>();
    recorder->stop_on_max_iterations = true;
    limited.optimizer = recorder;
    limited.tolerance = 1e-30;
    EXPECT_EQ(error_text([&] { cube(limited)->perform_calculations(); })
                  .rfind("global swaptions calibration failed: MaxIterations reached at option maturity " + node, 0),
              0u);
}

TEST_F(SabrSwaptionVolatilityCubeTest, ANodeWhoseErrorsAreNotNumbersFailsTheFit) {
    // All four fixed with alpha 0: every model volatility is NaN, the rms
    // error NaN and the max error the most negative double. Such a node must
    // not pass as fitted.
    Inputs in = inputs();
    in.fixed = {true, true, true, true};
    // Alpha 0 on every node makes every model volatility NaN.
    for (auto& row : guesses) row[0]->set(0.0);
    const auto c = cube(in);
    const std::string message = error_text([&] { c->volatility_time(1.0, 5.0, 0.03); });
    EXPECT_EQ(message.rfind("global swaptions calibration failed: error tolerance 0.01 exceeded at option maturity " +
                                format("{}", c->option_dates()[0]) + ", swap tenor 2Y (rms error NaN, max error " +
                                format("{}", std::numeric_limits<double>::lowest()) + ")",
                            0),
              0u)
        << message;
}

// The shift is reported at the first query, not at construction.
TEST_F(SabrSwaptionVolatilityCubeTest, ANonZeroAtmShiftFailsAtTheFirstNode) {
    const auto shifted = std::make_shared<ConstantSwaptionVolatility>(
        m.today, calendars::target(), m.modified_following, 0.2, act365, VolatilityType::ShiftedLognormal, 0.01);
    Inputs in = inputs();
    in.atm = Handle<SwaptionVolatilityStructure>(shifted);
    EXPECT_EQ(error_text([&] { cube(in)->volatility_time(1.0, 5.0, 0.03); }),
              "SABR cube with non-zero ATM shift (0.01) - displaced SABR - is not supported");
}

TEST_F(SabrSwaptionVolatilityCubeTest, TheDensePassNeedsAnAtmMatrixWithinTheCubesGrid) {
    struct Case {
        std::vector<Period> options;
        std::vector<Period> swaps;
        std::string message;
    };
    // 3Y lies past the cube's last option tenor and 20Y past its last swap tenor. Both faults
    // surface at perform_calculations, not at construction.
    const std::vector<Case> cases{
        {{Period(1, Years), Period(3, Years)}, m.swap_tenors, "optionTimesPreviousIndex+1 >= sparseSmiles length"},
        {m.option_tenors, {Period(2, Years), Period(20, Years)}, "sparse bracket index out of range"},
    };
    for (const Case& k : cases) {
        const AtmMatrix atm = atm_matrix(k.options, k.swaps);
        Inputs in = inputs();
        in.atm = Handle<SwaptionVolatilityStructure>(atm.matrix);
        in.is_atm_calibrated = true;
        const auto c = cube(in);
        generate_smile(*c, nullptr);
        EXPECT_EQ(error_text([&] { c->perform_calculations(); }), k.message);
    }
    // The fixture's default ATM surface is not a discrete matrix, so the dense pass refuses it.
    Inputs in = inputs();
    in.is_atm_calibrated = true;
    const auto c = cube(in);
    generate_smile(*c, nullptr);
    EXPECT_EQ(error_text([&] { c->perform_calculations(); }),
              "swaption vol structure is not grid-backed (not a SwaptionVolatilityDiscrete); the SABR cube dense "
              "ATM-calibration fill requires a discrete ATM surface");
}

TEST_F(SabrSwaptionVolatilityCubeTest, OnTheCubesOwnGridTheDenseFitIsTheSparseOne) {
    const AtmMatrix atm = atm_matrix(m.option_tenors, m.swap_tenors);
    Inputs in = inputs();
    in.atm = Handle<SwaptionVolatilityStructure>(atm.matrix);
    in.is_atm_calibrated = true;
    const auto c = cube(in);
    // When the ATM matrix shares the cube's grid, the dense pass adds no rows and every layer
    // matches the sparse fit.
    generate_smile(*c, &atm);
    c->perform_calculations();
    EXPECT_EQ(c->dense_parameters().points(), c->sparse_parameters().points());
    EXPECT_EQ(c->dense_parameters().option_times(), c->sparse_parameters().option_times());
    EXPECT_EQ(c->dense_parameters().swap_lengths(), c->sparse_parameters().swap_lengths());
}

TEST_F(SabrSwaptionVolatilityCubeTest, ADenseNodeTakesTheAtmVolatilityPlusTheCornerSmilesSpreads) {
    // An ATM node at 18 months, between the cube's option tenors. The
    // cube's market is the truth's smile raised by 1 % in the first option
    // row and 2 % in the second, so the fitted smiles stand off the ATM
    // volatilities at their forwards.
    const AtmMatrix atm =
        atm_matrix({Period(1, Years), Period(18, Months), Period(2, Years)}, m.swap_tenors);
    Inputs in = inputs();
    in.atm = Handle<SwaptionVolatilityStructure>(atm.matrix);
    const auto c = cube(in);
    generate_smile(*c, &atm);
    // Raising rows 0 and 1 by different amounts makes the two corner residuals differ, so the
    // interpolation weight matters.
    for (std::size_t node = 0; node < 6; ++node)
        for (const auto& q : spreads[node]) q->set_value(q->value() + (node < 3 ? 0.01 : 0.02));

    Cube market = c->market_vol_cube();
    // Runs the sparse fit and builds one smile per sparse node; fill_volatility_cube inserts the
    // dense row using them.
    const Cube sparse = c->sabr_calibration(market);
    SabrSwaptionVolatilityCube::SmileGrid smiles(2);
    for (std::size_t i = 0; i < 2; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            smiles[i].push_back(c->smile_section_at(sparse, sparse.option_times()[i], sparse.swap_lengths()[j]));
    const Cube before = market;
    c->fill_volatility_cube(market, sparse, smiles);

    ASSERT_EQ(market.option_times().size(), 3u);
    EXPECT_EQ(market.option_dates()[1], atm.matrix->option_dates()[1]);
    for (std::size_t k = 0; k < 5; ++k)
        for (std::size_t j = 0; j < 3; ++j) {
            // The cube's original rows move to dense positions 0 and 2, unchanged.
            EXPECT_EQ(market.points()[k](0, j), before.points()[k](0, j));
            EXPECT_EQ(market.points()[k](2, j), before.points()[k](1, j));
        }
    // Zero spread (layer 2) on the 5-year column: each corner's residual is
    // its smile at its own forward minus the ATM volatility there; they are
    // interpolated linearly in option time (the column is a node).
    const Date date = atm.matrix->option_dates()[1];
    const double t = c->time_from_reference(date);
    const auto times = c->option_times();
    const auto dates = c->option_dates();
    double residual[2];
    for (std::size_t i = 0; i < 2; ++i) {
        const double f = c->atm_forward(dates[i], Period(5, Years));
        residual[i] = smiles[i][1]->volatility(f) - atm.matrix->volatility_date(dates[i], 5.0, f);
        EXPECT_GT(std::fabs(residual[i]), 0.005);
    }
    // w is the dense date's fraction of the way from the first option time to the second, in
    // option time.
    const double w = (t - times[0]) / (times[1] - times[0]);
    const double f = c->atm_forward(date, Period(5, Years));
    // The expected value is the ATM volatility at the dense node's own forward plus the residuals
    // blended with weights 1 - w and w.
    EXPECT_NEAR(market.points()[2](1, 1),
                atm.matrix->volatility_date(date, 5.0, f) + (1.0 - w) * residual[0] + w * residual[1], 1e-15);
}

}  // namespace
}  // namespace kestrone
