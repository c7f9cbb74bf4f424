/*
 * Checks the shared behaviour of the swaption volatility cube through RecordCube, a subclass whose
 * own volatility is a flat 0.2 with no smile sections. What remains to test is the base: its
 * checks at construction, reported one at a time in a fixed order; the choice between the short
 * and the long swap index by swap tenor; the ATM forward, which is the fair rate of the index's
 * swap for future dates and the stored fixing for past ones; the dates, shift and type taken from
 * the ATM surface handle; and notifications passed on from every input. The fixture's
 * SwaptionCubeMarket m supplies the market. valid() gives a fresh set of inputs that builds, and
 * each test changes some of them before build().
 */
#include "termstructures/volatility/swaption/swaptionvolcube.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "instruments/makevanillaswap.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"
#include "testing/swaptioncube.hpp"
#include "testing/volatility.hpp"

namespace kestrone {
namespace {

using namespace testing;
using enum TimeUnit;

// The cube record alone, with a volatility of its own that reads nothing.
class RecordCube final : public SwaptionVolatilityCube {
  public:
    // connect_to_inputs is called here, after the base constructor has returned, so a constructor
    // that throws never reaches it.
    RecordCube(Handle<SwaptionVolatilityStructure> atm_vol, std::vector<Period> option_tenors,
               std::vector<Period> swap_tenors, std::vector<double> strike_spreads, SwaptionQuoteRows vol_spreads,
               std::shared_ptr<SwapIndex> swap_index_base, std::shared_ptr<SwapIndex> short_swap_index_base,
               bool vega_weighted_smile_fit, std::shared_ptr<Settings> settings)
        : SwaptionVolatilityCube(std::move(atm_vol), std::move(option_tenors), std::move(swap_tenors),
                                 std::move(strike_spreads), std::move(vol_spreads), std::move(swap_index_base),
                                 std::move(short_swap_index_base), vega_weighted_smile_fit, std::move(settings)) {
        connect_to_inputs();
    }

    // The arguments are ignored: every query that reaches the cube's own volatility gets 0.2.
    double volatility_impl(double, double, double) const override { return 0.2; }
    VolatilityType volatility_type() const override { return VolatilityType::ShiftedLognormal; }
    std::shared_ptr<SmileSection> smile_section(double, double) const override { return nullptr; }
};

// Renders a date the way the fixing errors print it, to build the expected messages.
std::string record(Date d) { return "Date { serial_number: " + std::to_string(d.serial_number()) + " }"; }

class SwaptionVolatilityCubeTest : public ::testing::Test {
  protected:
    // Everything the constructor takes, valid unless a test changes it.
    struct Inputs {
        Handle<SwaptionVolatilityStructure> atm;
        std::vector<Period> option_tenors;
        std::vector<Period> swap_tenors;
        std::vector<double> strike_spreads;
        SwaptionQuoteRows vol_spreads;
        std::shared_ptr<SwapIndex> long_index;
        std::shared_ptr<SwapIndex> short_index;
        std::shared_ptr<Settings> settings;
    };
    // A fresh copy on each call, so a test can change it freely. The long index has a 10Y tenor
    // and the short one 2Y, which is a valid order.
    Inputs valid() const {
        return Inputs{m.atm,
                      m.option_tenors,
                      m.swap_tenors,
                      m.strike_spreads,
                      m.spread_quotes({0.02, 0.0, 0.01}).rows,
                      m.swap_index(Period(10, Years)),
                      m.swap_index(Period(2, Years)),
                      m.settings};
    }
    // The vega-weighted smile fit is always off here.
    static std::shared_ptr<RecordCube> build(const Inputs& in) {
        return std::make_shared<RecordCube>(in.atm, in.option_tenors, in.swap_tenors, in.strike_spreads,
                                            in.vol_spreads, in.long_index, in.short_index, false, in.settings);
    }
    std::shared_ptr<RecordCube> cube() const { return build(valid()); }

    SwaptionCubeMarket m;
};

TEST_F(SwaptionVolatilityCubeTest, ConstructionReportsTheFirstFaultInItsOrder) {
    // A flat surface of 20 % on a record without calendar or day counter.
    const auto atm_without = [&](bool calendar) {
        return Handle<SwaptionVolatilityStructure>(ConstantSwaptionVolatility::from_parts(
            TermStructureBase::with_reference_date(
                m.today, calendar ? std::optional<Calendar>(calendars::target()) : std::nullopt, std::nullopt),
            BusinessDayConvention::Following, QuoteHandle(m.atm_quote), VolatilityType::ShiftedLognormal, 0.0));
    };
    // Every input wrong at once; each case mends the fault reported by the
    // one before, so the later faults are all still present when a case
    // reports its own.
    const auto rows = [&](std::size_t count) {
        // rows(count) keeps the first count valid spread rows; resize(5) drops the last of the
        // six.
        SwaptionQuoteRows made = m.spread_quotes({0.02, 0.0, 0.01}).rows;
        made.resize(count);
        return made;
    };
    // Every check fails at first: an empty ATM handle, 1Y followed by 12M, a single strike spread,
    // no spread rows, and the index tenors reversed.
    Inputs in = valid();
    in.atm = Handle<SwaptionVolatilityStructure>();
    in.option_tenors = {Period(1, Years), Period(12, Months)};
    in.strike_spreads = {0.0};
    in.vol_spreads.clear();
    in.short_index = m.swap_index(Period(10, Years));
    in.long_index = m.swap_index(Period(2, Years));

    // Each pair is a mend and the message expected after it. The mends add up because in is
    // captured by reference.
    const std::vector<std::pair<std::function<void()>, std::string>> steps{
        {[] {}, "empty Handle cannot be dereferenced"},
        {[&] { in.atm = atm_without(false); }, "atm vol structure has no calendar"},
        {[&] { in.atm = atm_without(true); }, "atm vol structure has no day counter"},
        {[&] { in.atm = m.atm; }, "non increasing option tenor: 1 is 1Y, 2 is 12M"},
        {[&] { in.option_tenors = m.option_tenors; }, "too few strikes (1): at least 2 are required"},
        {[&] { in.strike_spreads = {0.0, 0.0}; }, "non increasing strike spreads: 1 is 0, 2 is 0"},
        {[&] { in.strike_spreads = {0.0, std::numeric_limits<double>::quiet_NaN()}; },
         "non increasing strike spreads: 1 is 0, 2 is NaN"},
        {[&] { in.strike_spreads = m.strike_spreads; }, "empty vol spreads matrix"},
        {[&] { in.vol_spreads = rows(5); },
         "mismatch between number of option tenors * swap tenors (6) and number of rows (5)"},
        {[&] { in.vol_spreads = rows(6), in.vol_spreads[2].pop_back(); },
         "mismatch between number of strikes (3) and number of columns (2) in the 3 row"},
        {[&] { in.vol_spreads = rows(6); }, "short index tenor (10Y) is not less or equal than index tenor (2Y)"},
        {[&] { std::swap(in.short_index, in.long_index); }, "<no error>"},
    };
    // Each step mends one fault and builds again, so the next message shows which check comes
    // next.
    for (const auto& [mend, message] : steps) {
        mend();
        EXPECT_EQ(error_text([&] { build(in); }), message);
    }
    // The grid follows the evaluation date: it needs one at construction.
    in.settings = std::make_shared<Settings>();
    // The evaluation date is needed even though every other input is valid.
    EXPECT_EQ(error_text([&] { build(in); }), "no evaluation date set: a moving term structure needs one");
}

TEST_F(SwaptionVolatilityCubeTest, IndexTenorsMayBeEqualButTheShortOneNotLongerOrUndecidable) {
    struct Case {
        Period short_tenor;
        Period long_tenor;
        std::string error;
    };
    const std::vector<Case> cases{
        {Period(2, Years), Period(10, Years), "<no error>"},
        {Period(2, Years), Period(2, Years), "<no error>"},
        {Period(24, Months), Period(2, Years), "<no error>"},
        {Period(10, Years), Period(2, Years), "short index tenor (10Y) is not less or equal than index tenor (2Y)"},
        // 365 days against one year (365 or 366 days) cannot be ordered.
        {Period(365, Days), Period(1, Years), "short index tenor (365D) is not less or equal than index tenor (1Y)"},
    };
    // Only the two index tenors differ from the valid inputs, so any error comes from their order.
    for (const Case& c : cases) {
        Inputs in = valid();
        in.short_index = m.swap_index(c.short_tenor);
        in.long_index = m.swap_index(c.long_tenor);
        // The tenors are streamed into the failure message to name the failing case.
        EXPECT_EQ(error_text([&] { build(in); }), c.error) << c.short_tenor << " " << c.long_tenor;
    }
}

TEST_F(SwaptionVolatilityCubeTest, OnlyASuccessfulConstructionSwitchesTheAtmSurfacesExtrapolationOn) {
    Inputs in = valid();
    in.short_index = m.swap_index(Period(10, Years));
    in.long_index = m.swap_index(Period(2, Years));
    // The last check fails here, after every earlier check has passed.
    EXPECT_EQ(error_text([&] { build(in); }), "short index tenor (10Y) is not less or equal than index tenor (2Y)");
    // The failed build left the ATM surface's extrapolation flag off.
    EXPECT_FALSE(m.flat_atm->allows_extrapolation());

    const auto built = cube();
    // The cube switches on the flag of the surface behind m.atm, but its own flag stays off.
    EXPECT_TRUE(m.flat_atm->allows_extrapolation());
    EXPECT_FALSE(built->allows_extrapolation());
}

TEST_F(SwaptionVolatilityCubeTest, ASwapTenorUpToTheShortIndexsTenorUsesTheShortIndex) {
    Inputs in = valid();
    const auto built = build(in);
    struct Case {
        Period tenor;
        bool short_index;
    };
    const std::vector<Case> cases{
        {Period(1, Years), true},     {Period(2, Years), true},   {Period(24, Months), true},
        {Period(3, Years), false},    {Period(25, Months), false},
        // Two years are 730 to 732 days: 730 days cannot be ordered against
        // them, 733 days are longer.
        {Period(730, Days), true},    {Period(733, Days), false},
    };
    // swap_index_for returns the very index object passed in, so the pointers are compared
    // directly.
    for (const Case& c : cases)
        EXPECT_EQ(built->swap_index_for(c.tenor), c.short_index ? in.short_index : in.long_index) << c.tenor;
}

TEST_F(SwaptionVolatilityCubeTest, TheAtmForwardIsTheFairRateOfTheSwapThatTheIndexWouldFix) {
    Inputs in = valid();
    // The long index discounts on a curve of its own, the short one on the
    // forwarding curve.
    const auto low = std::make_shared<FlatForward>(m.today, 0.01, DayCounter::actual365_fixed());
    // A flat 1% curve, used only for discounting the long index.
    const Handle<YieldTermStructure> discount(low);
    in.long_index = m.swap_index_discounted_on(Period(10, Years), discount);
    const auto built = build(in);

    // Fixed on Wednesday 15 January 2025, the swaps start two TARGET days
    // later.
    const Date option_date(15, 1, 2025);
    const Date start(17, 1, 2025);
    // The expected rate: a vanilla swap on m.euribor starting on start, discounted on the 1% curve
    // only when asked.
    const auto par_rate = [&](Period tenor, bool discounted) {
        MakeVanillaSwap builder(tenor, m.euribor, std::nullopt, Period(0, Days), m.settings);
        builder.with_effective_date(start);
        if (discounted) builder.with_discounting_term_structure(discount);
        return builder.build()->fair_rate();
    };
    struct Case {
        Period tenor;
        bool discounted;
    };
    // 2Y and 18M are within the short index's 2Y, so they are discounted on the forwarding curve;
    // 5Y and 30Y use the long index and the 1% curve.
    for (const Case& c : std::vector<Case>{{Period(2, Years), false},
                                           {Period(18, Months), false},
                                           {Period(5, Years), true},
                                           {Period(30, Years), true}}) {
        const double forward = built->atm_forward(option_date, c.tenor);
        EXPECT_NEAR(forward, par_rate(c.tenor, c.discounted), 1e-15) << c.tenor;
    }
    // On the exogenous curve the long forward differs from the one on the
    // forwarding curve.
    EXPECT_GT(std::abs(built->atm_forward(option_date, Period(5, Years)) - par_rate(Period(5, Years), false)), 1e-6);
    // The strike of an option tenor: the same, at the tenor's option date.
    EXPECT_EQ(built->atm_strike(Period(1, Years), Period(5, Years)), built->atm_forward(option_date, Period(5, Years)));

    // Nothing is kept between calls: a new forwarding curve is read at once.
    const double before = built->atm_forward(option_date, Period(2, Years));
    // The forwarding curve becomes the flat 1% curve, and the short-index forward is recomputed
    // from it at once.
    m.forwarding.link_to(low);
    EXPECT_NEAR(built->atm_forward(option_date, Period(2, Years)), par_rate(Period(2, Years), false), 1e-15);
    EXPECT_LT(built->atm_forward(option_date, Period(2, Years)), before - 0.01);
}

TEST_F(SwaptionVolatilityCubeTest, APastAtmForwardIsTheStoredFixingOfTheNodesIndex) {
    const auto built = cube();
    // A date already past, so the forward must be a stored fixing rather than a computed rate.
    const Date past(11, 1, 2024);
    // No fixing is stored yet, and the error names the index of the 5Y node.
    EXPECT_EQ(error_text([&] { built->atm_forward(past, Period(5, Years)); }),
              "Missing EuriborSwapIsdaFixA5Y 30/360 (Bond Basis) fixing for " + record(past));
    // 24 months fix under the name of 2 years.
    m.swap_index(Period(2, Years))->add_fixing(past, 0.0275);
    // The fixing is added through a 2Y index object from m.swap_index; a 24M query finds it
    // because both carry the 2Y name.
    EXPECT_EQ(built->atm_forward(past, Period(24, Months)), 0.0275);
    const Date saturday(13, 1, 2024);
    // A Saturday is not a valid fixing date, so it fails before any fixing lookup.
    EXPECT_EQ(error_text([&] { built->atm_forward(saturday, Period(5, Years)); }),
              "Fixing date " + record(saturday) + " is not valid");
}

TEST_F(SwaptionVolatilityCubeTest, TheAtmSurfaceAnswersTheSharedQueries) {
    // An ATM matrix up to 3 years of option and 20 years of swap, shifted.
    const Matrix vols = Matrix::from_rows({{0.20, 0.18}, {0.22, 0.19}});
    const Matrix shifts = Matrix::from_rows({{0.01, 0.02}, {0.03, 0.04}});
    // A Normal-type matrix whose shifts differ at each node, so the cube's shift can be traced to
    // one node.
    const auto matrix = std::make_shared<SwaptionVolatilityMatrix>(
        m.today, calendars::target(), SwaptionCubeMarket::modified_following,
        std::vector<Period>{Period(1, Years), Period(3, Years)}, std::vector<Period>{Period(1, Years), Period(20, Years)},
        vols, act365, VolatilityType::Normal, shifts);
    Handle<SwaptionVolatilityStructure> atm(matrix);
    Inputs in = valid();
    in.atm = atm;
    const auto built = build(in);

    // The dates, the convention and the type all come from the ATM surface, not from the cube.
    EXPECT_EQ(built->max_date(), matrix->max_date());
    EXPECT_EQ(built->max_time(), built->time_from_reference(matrix->max_date()));
    EXPECT_EQ(built->max_swap_tenor(), Period(20, Years));
    EXPECT_EQ(built->business_day_convention(), SwaptionCubeMarket::modified_following);
    EXPECT_EQ(built->reference_date(), m.today);
    EXPECT_EQ(built->atm_volatility_type(), VolatilityType::Normal);
    // The provided shift of the cube is the ATM surface's: on the node of
    // 1 year by 20 years.
    const double one_year = built->time_from_reference(Date(15, 1, 2025));
    // Row 0 is the 1Y option and column 1 the 20Y swap, so the shift is 0.02.
    EXPECT_EQ(built->shift_time(one_year, 20.0), 0.02);
    EXPECT_EQ(error_text([&] { built->as_discrete(); }),
              "swaption vol structure is not grid-backed (not a SwaptionVolatilityDiscrete); the SABR cube dense "
              "ATM-calibration fill requires a discrete ATM surface");

    // Once the handle is empty, the maximum date falls back to the end of 2199 and the maximum
    // swap tenor to the long index's 10Y, while queries that need the surface fail.
    atm.link_to(nullptr);
    EXPECT_EQ(built->max_date(), Date(31, 12, 2199));
    EXPECT_EQ(built->max_swap_tenor(), Period(10, Years));
    EXPECT_EQ(error_text([&] { built->shift_time(one_year, 5.0); }), "empty Handle cannot be dereferenced");
    EXPECT_EQ(error_text([&] { built->atm_volatility_type(); }), "empty Handle cannot be dereferenced");
}

TEST_F(SwaptionVolatilityCubeTest, ItsObserversHearOfTheAtmSurfaceTheIndexesAndTheQuotes) {
    Inputs in = valid();
    // The quote objects are kept so that one of them can be changed below.
    const SwaptionCubeMarket::SpreadQuotes quotes = m.spread_quotes({0.02, 0.0, 0.01});
    in.vol_spreads = quotes.rows;
    const auto built = build(in);
    const auto counter = std::make_shared<CountingObserver>();
    built->observable().register_observer(counter);

    // Each source is changed once; quotes[5][2] is the last row and the third strike spread.
    const std::vector<std::pair<std::string, std::function<void()>>> sources{
        {"atm quote", [&] { m.atm_quote->set_value(0.25); }},
        {"atm relink", [&] { in.atm.link_to(m.flat_atm); }},
        {"long index", [&] { in.long_index->add_fixing(Date(11, 1, 2024), 0.03); }},
        {"short index", [&] { in.short_index->add_fixing(Date(11, 1, 2024), 0.02); }},
        {"spread quote", [&] { quotes.quotes[5][2]->set_value(0.015); }},
        {"evaluation date", [&] { m.settings->set_evaluation_date(Date(16, 1, 2024)); }},
    };
    // At least one notification is expected per change, since a change may reach the cube through
    // more than one path.
    for (const auto& [source, change] : sources) {
        const int before = counter->updates;
        change();
        EXPECT_GE(counter->updates, before + 1) << source;
    }
}

}  // namespace
}  // namespace kestrone
