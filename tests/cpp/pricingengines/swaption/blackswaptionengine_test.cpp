/*
 * Checks the Black (shifted lognormal) and Bachelier (normal) European swaption engines against
 * closed-form prices from the test helpers. A fixture on the shared swaption market builds engines
 * from one mutable flat-volatility quote, and swaptions that exercise exactly one Actual/365 year
 * out, so time to expiry is 1 and the standard deviation is sigma. Tests value payer and receiver
 * pairs, then read the engine's additional results and the underlying swap's own figures after
 * valuation, since the engine installs its discounting on that swap. The quote and the discount
 * and forwarding handles are shared fixture state, so tests that bump or relink them restore the
 * value before the next case. Later tests cover the spread correction, the cash annuity models,
 * observer notification and the order in which invalid inputs are refused.
 */
#include "pricingengines/swaption/blackswaptionengine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "exercise.hpp"
#include "instruments/swaption.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/volatility/swaption/swaptionconstantvol.hpp"
#include "testing/error_text.hpp"
#include "testing/swaption_market.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::bachelier_price;
using kestrone::testing::black_price;
using kestrone::testing::error_text;
using kestrone::testing::normal_cdf;
using enum SettlementType;
using enum SettlementMethod;

// The evaluation date of the shared market; every expiry below is measured from it.
const Date today = kestrone::testing::SwaptionMarket::today;
// One Actual/365 year: the time to expiry is exactly 1.
const Date in_one_year = today + 365;
// Measures time for the flat volatility and for the flat forward curves the tests relink.
const DayCounter act365 = DayCounter::actual365_fixed();
// Used only to recompute the par-yield annuity by hand: the exponent in (1 + F)^-t is a 30/360
// bond-basis year fraction.
const DayCounter thirty360 = DayCounter::thirty360(Thirty360Convention::BondBasis);

// Chooses between the two engine classes; both take the same constructor arguments, so flat_engine
// and the tests switch on this alone.
enum class Variant { Black, Bachelier };

// Looks a key up among the instrument's additional results as a double.
double result(const Instrument& instrument, const std::string& key) {
    const double* value = additional_result<double>(instrument.additional_results(), key);
    // A missing key is a non-fatal failure, so the test keeps running and reports every absent
    // key.
    if (value == nullptr) ADD_FAILURE() << "no result " << key;
    // NaN stands in for a missing value, so any comparison that follows fails instead of
    // dereferencing null.
    return value ? *value : std::numeric_limits<double>::quiet_NaN();
}

// Takes the discount and forwarding handles, the settings and the swap builders from the shared
// market; gtest builds a fresh fixture for each test, so quote values don't carry over between
// tests.
class BlackSwaptionEngineTest : public ::testing::Test, protected kestrone::testing::SwaptionMarket {
  protected:
    // The engine reads the fixture's volatility quote through a handle, so later set_value calls
    // reach engines already attached to swaptions.
    std::shared_ptr<PricingEngine> flat_engine(Variant variant, double displacement = 0.0,
                                               CashAnnuityModel model = CashAnnuityModel::SwapRate) const {
        if (variant == Variant::Black)
            return BlackSwaptionEngine::with_flat_vol(discount, QuoteHandle(volatility), act365, displacement, model,
                                                      settings);
        return BachelierSwaptionEngine::with_flat_vol(discount, QuoteHandle(volatility), act365, displacement, model,
                                                      settings);
    }
    // Wraps a swap in a European swaption; the defaults give physical OTC settlement at the
    // one-year expiry.
    std::shared_ptr<Swaption> option(std::shared_ptr<FixedVsFloatingSwap> swap, Date exercise_date = in_one_year,
                                     SettlementType type = Physical, SettlementMethod method = PhysicalOTC) const {
        return std::make_shared<Swaption>(std::move(swap), std::make_shared<EuropeanExercise>(exercise_date), type,
                                          method, settings);
    }
    // The annuity and the forward from the underlying swap's own figures,
    // once a valuation has put the engine's discounting on it.
    static double annuity_of(const Swaption& s) { return std::fabs(s.underlying_swap()->leg_bps(0)) / 1.0e-4; }
    // The fair rate the swap reports after the swaption engine has valued it; with no spread this
    // is the forward swap rate the formulas use.
    static double forward_of(const Swaption& s) { return s.underlying_swap()->fair_rate(); }

    // Starts at a lognormal level; Bachelier cases overwrite it with normal volatilities near 0.01
    // before pricing.
    std::shared_ptr<SimpleQuote> volatility = std::make_shared<SimpleQuote>(0.2);
    // The forward rate of a 5-year swap starting at expiry, so the strike offsets in the cases are
    // distances from the money.
    const double atm = fair_rate(in_one_year, 5);
};

TEST_F(BlackSwaptionEngineTest, TheFormulasWrittenOutFromTheNormalDistribution) {
    // The test's own formulas at the published at-the-money values:
    // F (2 N(sigma/2) - 1) and sigma / sqrt(2 pi).
    EXPECT_NEAR(black_price(1.0, 0.03, 0.03, 0.2), 0.0023896702, 1e-10);
    // At the money with T = 1, d1 = sigma/2 = 0.1 and d2 = -0.1, so F (N(d1) - N(d2)) = F (2
    // N(0.1) - 1) = 0.03 * 0.0797 ≈ 0.00239.
    EXPECT_NEAR(0.03 * (2.0 * normal_cdf(0.1) - 1.0), 0.0023896702, 1e-10);
    EXPECT_NEAR(bachelier_price(1.0, 0.03, 0.03, 0.01), 0.0039894228, 1e-10);
    // 0.01 / sqrt(2 pi) = 0.01 / 2.5066 ≈ 0.0039894, the helper's normal at-the-money price.
    EXPECT_NEAR(0.01 / std::sqrt(2.0 * std::numbers::pi), 0.0039894228, 1e-10);
}

TEST_F(BlackSwaptionEngineTest, PricesTheAnnuityTimesTheOptionOnTheForwardSwapRate) {
    // One pricing scenario: which formula, the strike's distance from the forward, the volatility
    // and the lognormal shift.
    struct Case {
        Variant variant;
        double strike_offset;
        double sigma;
        double displacement;
    } cases[] = {
        {Variant::Black, 0.0, 0.2, 0.0},      {Variant::Black, 0.005, 0.2, 0.0},
        {Variant::Black, -0.01, 0.35, 0.0},   {Variant::Black, 0.005, 0.2, 0.01},
        {Variant::Bachelier, 0.0, 0.01, 0.0}, {Variant::Bachelier, 0.005, 0.008, 0.0},
        {Variant::Bachelier, -0.01, 0.012, 0.0},
        // The Bachelier formulas never read the displacement.
        {Variant::Bachelier, -0.01, 0.012, 0.05},
    };
    // Each case reprices from scratch: a new engine and a new payer and receiver with the same
    // strike, expiry and tenor.
    for (const auto& c : cases) {
        // Labels failures with the case's values, since the cases have no names.
        SCOPED_TRACE(::testing::Message() << (c.variant == Variant::Black ? "Black " : "Bachelier ") << c.strike_offset
                                        << " " << c.sigma << " " << c.displacement);
        // Set before the engine is built; both options read this value when they are valued.
        volatility->set_value(c.sigma);
        const auto engine = flat_engine(c.variant, c.displacement);
        const double strike = atm + c.strike_offset;
        const auto payer = option(swap(SwapType::Payer, strike, in_one_year, 5));
        const auto receiver = option(swap(SwapType::Receiver, strike, in_one_year, 5));
        payer->set_pricing_engine(engine);
        receiver->set_pricing_engine(engine);
        // Valuation must come before annuity_of and forward_of, which read figures that the
        // engine's discounting leaves on the underlying swap.
        const double payer_npv = payer->npv();
        const double receiver_npv = receiver->npv();

        // Read from the payer; the receiver's swap has the same legs and so the same annuity.
        const double annuity = annuity_of(*payer);
        const double forward = forward_of(*payer);
        EXPECT_NEAR(forward, atm, 1e-15);
        // w = +1 is a call on the swap rate (payer), w = -1 a put (receiver); only the Black
        // formula receives the displacement.
        const auto price = [&](double w) {
            return annuity * (c.variant == Variant::Black ? black_price(w, strike, forward, c.sigma, c.displacement)
                                                          : bachelier_price(w, strike, forward, c.sigma));
        };
        EXPECT_NEAR(payer_npv, price(1.0), 1e-14);
        EXPECT_NEAR(receiver_npv, price(-1.0), 1e-14);
        // Put-call parity on the annuity measure.
        EXPECT_NEAR(payer_npv - receiver_npv, annuity * (forward - strike), 1e-14);
        // Only the at-the-money cases have the closed forms below; none of them is displaced, so
        // no shift enters.
        if (c.strike_offset == 0.0) {
            const double at_the_money = c.variant == Variant::Black
                                            ? annuity * forward * (2.0 * normal_cdf(0.5 * c.sigma) - 1.0)
                                            : annuity * c.sigma / std::sqrt(2.0 * std::numbers::pi);
            EXPECT_NEAR(payer_npv, at_the_money, 1e-14);
        }

        // The valuation date is the market's evaluation date, not the expiry.
        EXPECT_EQ(payer->valuation_date(), today);
        // Exactly eleven keys are published, so adding or dropping a key fails here.
        EXPECT_EQ(payer->additional_results().size(), 11u);
        // Zero because the fixture's swap has no floating spread.
        EXPECT_EQ(result(*payer, "spreadCorrection"), 0.0);
        EXPECT_EQ(result(*payer, "strike"), strike);
        EXPECT_EQ(result(*payer, "atmForward"), forward);
        EXPECT_NEAR(result(*payer, "annuity"), annuity, 1e-15);
        EXPECT_EQ(result(*payer, "swapLength"), 5.0);
        // stdDev is sigma sqrt(T), which equals sigma only because T = 1.
        EXPECT_NEAR(result(*payer, "stdDev"), c.sigma, 1e-15);
        EXPECT_EQ(result(*payer, "timeToExpiry"), 1.0);
        // A flat quote gives the same volatility at any strike, so the implied volatility is the
        // input.
        EXPECT_NEAR(result(*payer, "impliedVolatility"), c.sigma, 1e-15);
        // The NPV carried to expiry, that is divided by the one-year discount factor, which the
        // test takes as exp(-0.03).
        EXPECT_NEAR(result(*payer, "forwardPrice"), payer_npv * std::exp(0.03), 1e-15);
    }
}

TEST_F(BlackSwaptionEngineTest, VegaAndDeltaAreTheNpvsSensitivitiesToVolatilityAndForward) {
    // The forward moves with the forwarding curve alone; the annuity is read
    // off the discount curve and stays.
    struct Case {
        Variant variant;
        double sigma;
        double strike_offset;
        SwapType type;
    } cases[] = {
        {Variant::Black, 0.2, 0.004, SwapType::Payer},
        {Variant::Black, 0.3, -0.006, SwapType::Receiver},
        {Variant::Bachelier, 0.01, 0.004, SwapType::Payer},
        {Variant::Bachelier, 0.007, -0.006, SwapType::Receiver},
    };
    // Vega is checked by a central difference in volatility, delta by a difference quotient
    // against the engine's own reported forwards.
    for (const auto& c : cases) {
        volatility->set_value(c.sigma);
        const auto s = option(swap(c.type, atm + c.strike_offset, in_one_year, 5));
        s->set_pricing_engine(flat_engine(c.variant));
        s->npv();
        const double vega = result(*s, "vega");
        const double delta = result(*s, "delta");
        const double annuity = result(*s, "annuity");

        // A step of 1e-4 times sigma stays in proportion at both lognormal (0.2) and normal (0.01)
        // levels.
        const double h = 1e-4 * c.sigma;
        volatility->set_value(c.sigma + h);
        const double up = s->npv();
        volatility->set_value(c.sigma - h);
        const double down = s->npv();
        // Restored so that the forward bumps below price at the original volatility.
        volatility->set_value(c.sigma);
        EXPECT_NEAR((up - down) / (2.0 * h), vega, 1e-8 * std::fabs(vega));

        // Moves the forwarding curve 1e-6 above 0.035; the relink triggers a revaluation, and NPV
        // and atmForward are read from it.
        forwarding.link_to(std::make_shared<FlatForward>(today, 0.035001, act365));
        const double npv_up = s->npv();
        const double forward_up = result(*s, "atmForward");
        // Exact equality: the annuity comes from the discount curve, which this bump leaves alone.
        EXPECT_EQ(result(*s, "annuity"), annuity);
        forwarding.link_to(std::make_shared<FlatForward>(today, 0.034999, act365));
        const double npv_down = s->npv();
        const double forward_down = result(*s, "atmForward");
        // Dividing by the change in the reported forward rather than by the curve bump measures
        // dNPV/dF, the quantity delta is compared to.
        EXPECT_NEAR((npv_up - npv_down) / (forward_up - forward_down), delta, 1e-5 * std::fabs(delta));
        // Restores the fixture's forwarding level for the next case.
        forwarding.link_to(std::make_shared<FlatForward>(today, 0.035, act365));
    }
}

TEST_F(BlackSwaptionEngineTest, TheSpreadMovesStrikeAndForwardAlike) {
    const double spread = 0.002;
    const auto s = option(swap(SwapType::Payer, atm, in_one_year, 5, spread));
    s->set_pricing_engine(flat_engine(Variant::Black));
    const double npv = s->npv();
    const auto& underlying = *s->underlying_swap();
    // Converts the floating spread into fixed-leg rate units: the spread times the floating leg's
    // basis-point value over the fixed leg's (leg 0 fixed, leg 1 floating, as annuity_of also
    // takes them).
    const double correction = spread * std::fabs(underlying.leg_bps(1) / underlying.leg_bps(0));
    // The floating leg pays the spread on Actual/360 semiannually, the fixed
    // leg 30/360 annually: the correction is a little above the spread.
    EXPECT_GT(correction, spread);
    EXPECT_NEAR(result(*s, "spreadCorrection"), correction, 1e-16);
    // The strike drops by the correction.
    EXPECT_NEAR(result(*s, "strike"), atm - correction, 1e-16);
    // The forward drops by the same amount, so the option prices on corrected rates.
    EXPECT_NEAR(result(*s, "atmForward"), underlying.fair_rate() - correction, 1e-16);
    // Their difference is the uncorrected one.
    EXPECT_NEAR(result(*s, "atmForward") - result(*s, "strike"), underlying.fair_rate() - atm, 1e-16);
    // The price uses both corrected rates with sigma = 0.2 at T = 1.
    EXPECT_NEAR(npv,
                result(*s, "annuity") * black_price(1.0, atm - correction, underlying.fair_rate() - correction, 0.2),
                1e-15);

    // A NaN spread is a spread: the correction carries it into the strike,
    // which the surface refuses.
    const auto undefined = option(swap(SwapType::Payer, atm, in_one_year, 5, std::nan("")));
    undefined->set_pricing_engine(flat_engine(Variant::Black));
    EXPECT_EQ(error_text([&] { undefined->npv(); }), "strike (NaN) must be finite");
}

TEST_F(BlackSwaptionEngineTest, AnnuityBySettlement) {
    const auto engine = flat_engine(Variant::Black);
    const auto physical = option(swap(SwapType::Payer, 0.04, in_one_year, 5));
    // Cash settlement at the collateralised cash price; the checks below show it is priced exactly
    // as physical delivery.
    const auto collateralised = option(swap(SwapType::Payer, 0.04, in_one_year, 5), in_one_year, Cash,
                                       CollateralizedCashPrice);
    physical->set_pricing_engine(engine);
    collateralised->set_pricing_engine(engine);
    // Exact equality, not a tolerance: both settlements use the same annuity.
    EXPECT_EQ(collateralised->npv(), physical->npv());
    for (const auto key : swaption_engine_result_keys)
        EXPECT_EQ(result(*collateralised, std::string(key)), result(*physical, std::string(key))) << key;

    // Par-yield cash: the fixed leg's annuity at the flat yield F, annually
    // compounded on 30/360 from the annuity date D, times the discount
    // factor at D: sum of tau_i (1 + F)^-t(D, pay_i), times P(D).
    const auto par_yield_annuity = [&](const Swaption& s, Date d, double discount_at_d) {
        // The forward F at which the par-yield annuity discounts is the engine's own reported
        // forward.
        const double forward = result(s, "atmForward");
        double sum = 0.0;
        for (const auto& flow : s.underlying_swap()->fixed_leg()) {
            const Coupon& coupon = *flow->as_coupon();
            // Each fixed coupon's accrual times (1 + F) raised to minus the 30/360 time from d to
            // its payment date.
            sum += coupon.accrual_period() * std::pow(1.0 + forward, -thirty360.year_fraction(d, coupon.date()));
        }
        // Scaled by the discount factor at d: 1 when d is today, P(1y) when d is the swap's start.
        return sum * discount_at_d;
    };
    // Builds, prices and returns a new par-yield cash swaption under the given annuity model on
    // each call.
    const auto par_yield = [&](CashAnnuityModel model) {
        auto s = option(swap(SwapType::Payer, 0.04, in_one_year, 5), in_one_year, Cash, ParYieldCurve);
        s->set_pricing_engine(flat_engine(Variant::Black, 0.0, model));
        s->npv();
        return s;
    };
    // Forward starting: under SwapRate the annuity is discounted from the
    // curve's reference date, under DiscountCurve from the swap's start.
    const auto swap_rate = par_yield(CashAnnuityModel::SwapRate);
    // The same option under DiscountCurve: the annuity is discounted to the swap start, then by
    // the curve back to today.
    const auto discount_curve = par_yield(CashAnnuityModel::DiscountCurve);
    EXPECT_NEAR(result(*swap_rate, "annuity"), par_yield_annuity(*swap_rate, today, 1.0), 1e-14);
    // exp(-0.03) is the discount factor to the one-year start that the test assumes.
    EXPECT_NEAR(result(*discount_curve, "annuity"), par_yield_annuity(*discount_curve, in_one_year, std::exp(-0.03)),
                1e-14);
    // For a forward-starting swap the two models give annuities more than 1e-4 apart.
    EXPECT_GT(std::fabs(result(*swap_rate, "annuity") - result(*discount_curve, "annuity")), 1e-4);
    EXPECT_NE(swap_rate->npv(), discount_curve->npv());

    // Spot starting, the swap starting on the discount curve's reference
    // date: both discount from one date.
    discount.link_to(std::make_shared<FlatForward>(in_one_year, 0.03, act365));
    // The discount curve now starts on the swap's start date, so the two models discount from one
    // date.
    const auto spot_swap_rate = par_yield(CashAnnuityModel::SwapRate);
    const auto spot_discount_curve = par_yield(CashAnnuityModel::DiscountCurve);
    // The valuation date follows the relinked discount curve's reference date.
    EXPECT_EQ(spot_swap_rate->valuation_date(), in_one_year);
    EXPECT_EQ(result(*spot_swap_rate, "annuity"), result(*spot_discount_curve, "annuity"));
    EXPECT_EQ(spot_swap_rate->npv(), spot_discount_curve->npv());
}

TEST_F(BlackSwaptionEngineTest, ASwapShorterThanHalfAMonthCountsOneMonth) {
    const Date start = in_one_year;
    // Both legs are a single ten-day period from the exercise date.
    const auto s = option(swap_on(SwapType::Payer, 0.03, Schedule({start, start + 10}), Schedule({start, start + 10})));
    s->set_pricing_engine(flat_engine(Variant::Black));
    s->npv();
    // Ten days is under half a month, yet the reported length is one month, 1/12 of a year.
    EXPECT_EQ(result(*s, "swapLength"), 1.0 / 12.0);
}

TEST_F(BlackSwaptionEngineTest, PutsItsDiscountingOnTheUnderlyingSwap) {
    // The underlying is first priced on its own engine at 5%, which the swaption engine replaces.
    const auto underlying = swap(SwapType::Payer, 0.04, in_one_year, 5);
    const Handle<YieldTermStructure> elsewhere(std::make_shared<FlatForward>(today, 0.05, act365));
    underlying->set_pricing_engine(
        std::make_shared<DiscountingSwapEngine>(elsewhere, std::nullopt, std::nullopt, std::nullopt, settings));
    underlying->npv();

    // Built on the fixture's discount handle, so the installed swap engine can be compared with it
    // by link.
    const auto engine = BlackSwaptionEngine::with_flat_vol(discount, QuoteHandle(volatility), act365, 0.0,
                                                           CashAnnuityModel::SwapRate, settings);
    const auto s = option(underlying);
    s->set_pricing_engine(engine);
    s->npv();
    // After the swaption's valuation the underlying carries a DiscountingSwapEngine.
    const auto swap_engine = std::dynamic_pointer_cast<DiscountingSwapEngine>(underlying->pricing_engine());
    ASSERT_NE(swap_engine, nullptr);
    // It discounts on the very handle the swaption engine holds, so relinking that handle reaches
    // the swap.
    EXPECT_TRUE(swap_engine->discount_curve().shares_link_with(discount));
    EXPECT_EQ(swap_engine->include_settlement_date_flows(), false);
    const auto twin = swap(SwapType::Payer, 0.04, in_one_year, 5);
    twin->set_pricing_engine(
        std::make_shared<DiscountingSwapEngine>(discount, false, std::nullopt, std::nullopt, settings));
    // A twin swap on an engine built the same way gives exactly the same NPV, so nothing of the 5%
    // engine remains in effect.
    EXPECT_EQ(underlying->npv(), twin->npv());

    // Valuing did not make the swaption stale; a new volatility revalues it
    // once, on the swap's standing values.
    EXPECT_TRUE(s->is_calculated());
    const double before = s->npv();
    // Changing the quote notifies the swaption through its engine.
    volatility->set_value(0.25);
    EXPECT_FALSE(s->is_calculated());
    EXPECT_GT(s->npv(), before);
    EXPECT_TRUE(s->is_calculated());
    // Revaluing on the new volatility did not mark the swap stale.
    EXPECT_TRUE(underlying->is_calculated());
    // The swap engine installed at the first valuation is reused, not replaced.
    EXPECT_EQ(underlying->pricing_engine(), swap_engine);
}

TEST_F(BlackSwaptionEngineTest, ResultsTakenEarlierKeepTheirValues) {
    const auto engine = flat_engine(Variant::Black);
    const auto first = option(swap(SwapType::Payer, 0.04, in_one_year, 5));
    const auto second = option(swap(SwapType::Payer, 0.03, in_one_year, 2));
    first->set_pricing_engine(engine);
    second->set_pricing_engine(engine);
    first->npv();
    // A copy taken by value at volatility 0.2.
    const AdditionalResults taken = first->additional_results();
    volatility->set_value(0.3);
    // The second swaption runs on the same engine at the new volatility, overwriting the engine's
    // results.
    second->npv();
    first->npv();
    // The copy still holds the first valuation's values.
    EXPECT_EQ(*additional_result<double>(taken, "stdDev"), 0.2);
    EXPECT_EQ(*additional_result<double>(taken, "swapLength"), 5.0);
    // The revalued first swaption shows 0.3 and its own 5-year tenor, not the second's 2 years.
    EXPECT_EQ(result(*first, "stdDev"), 0.3);
    EXPECT_EQ(result(*second, "swapLength"), 2.0);
    EXPECT_EQ(result(*first, "swapLength"), 5.0);
}

TEST_F(BlackSwaptionEngineTest, RelinkingTheSurfaceReachesEverySwaptionOnTheEngine) {
    Handle<SwaptionVolatilityStructure> surface(
        std::make_shared<ConstantSwaptionVolatility>(today, Calendar::null_calendar(), BusinessDayConvention::Following,
                                                     0.2, act365));
    // The engine sits on a surface handle rather than a quote, so relinking the handle changes the
    // surface under both swaptions.
    const auto engine = std::make_shared<BlackSwaptionEngine>(discount, surface, CashAnnuityModel::SwapRate, settings);
    const auto first = option(swap(SwapType::Payer, 0.04, in_one_year, 5));
    const auto second = option(swap(SwapType::Receiver, 0.03, in_one_year, 5));
    std::vector<double> before;
    for (const auto& s : {first, second}) {
        s->set_pricing_engine(engine);
        before.push_back(s->npv());
    }
    surface.link_to(std::make_shared<ConstantSwaptionVolatility>(today, Calendar::null_calendar(),
                                                                 BusinessDayConvention::Following, 0.3, act365));
    // The relink marks every swaption on the engine stale, not only the last one priced.
    EXPECT_FALSE(first->is_calculated());
    EXPECT_FALSE(second->is_calculated());
    // At 0.3 both the payer and the receiver are worth more, since option value grows with
    // volatility.
    EXPECT_GT(first->npv(), before[0]);
    EXPECT_GT(second->npv(), before[1]);
}

TEST_F(BlackSwaptionEngineTest, ANegativeVolatilityIsRefusedNotPricedAsItsAbsoluteValue) {
    // The formulas take the square root of the variance, the volatility
    // squared.
    const auto swaption = option(swap(SwapType::Payer, atm, in_one_year, 5));
    // Each engine refuses with its own message; each also has a valid volatility at its own scale.
    for (const Variant variant : {Variant::Black, Variant::Bachelier}) {
        const char* message = variant == Variant::Black ? "lognormal volatility must be finite and non-negative"
                                                        : "normal volatility must be finite and non-negative";
        const double vol = variant == Variant::Black ? 0.2 : 0.0075;
        swaption->set_pricing_engine(flat_engine(variant));
        // A negative value, minus infinity and NaN are each refused.
        for (const double refused : {-vol, -HUGE_VAL, std::nan("")}) {
            volatility->set_value(refused);
            EXPECT_EQ(error_text([&] { swaption->npv(); }), message) << refused;
            // A failed valuation leaves the swaption uncalculated, so the next npv call tries
            // again.
            EXPECT_FALSE(swaption->is_calculated());
        }
        // A valid volatility prices again, so the refusals left no lasting state.
        volatility->set_value(vol);
        EXPECT_GT(swaption->npv(), 0.0);
    }
}

TEST_F(BlackSwaptionEngineTest, RefusesAtPricingInItsOrder) {
    // Builds a constant 0.2 surface of the given volatility type.
    const auto surface = [&](VolatilityType type) {
        return Handle<SwaptionVolatilityStructure>(std::make_shared<ConstantSwaptionVolatility>(
            today, Calendar::null_calendar(), BusinessDayConvention::Following, 0.2, act365, type));
    };
    const auto lognormal = surface(VolatilityType::ShiftedLognormal);
    const auto normal = surface(VolatilityType::Normal);
    const Handle<YieldTermStructure> no_curve;
    const Handle<SwaptionVolatilityStructure> no_surface;
    const auto model = CashAnnuityModel::SwapRate;
    const auto european = std::make_shared<EuropeanExercise>(in_one_year);
    // Has the same single date as the European exercise, so it is refused for its type, not for
    // its dates.
    const auto bermudan = std::make_shared<BermudanExercise>(std::vector<Date>{in_one_year});
    // Starts on the exercise date.
    const auto starts_late = swap(SwapType::Payer, 0.03, in_one_year, 5);
    // Starts a day before the exercise.
    const auto starts_early = swap(SwapType::Payer, 0.03, in_one_year - 1, 5);

    // Each case runs on both variants: the Black variant on `own` surface is
    // that of the case, the Bachelier variant on the other type.
    struct Case {
        std::shared_ptr<const Exercise> exercise;
        std::shared_ptr<FixedVsFloatingSwap> swap;
        // Whether the engines get the discount handle or an empty one.
        bool curve;
        // Whether each engine gets the surface type it does not accept.
        bool wrong_surface;
        // Whether any surface is given at all.
        bool surface;
        SettlementType type;
        SettlementMethod method;
        const char* black;
        const char* bachelier;
    } cases[] = {
        {nullptr, nullptr, true, false, true, Physical, PhysicalOTC, "exercise not set", "exercise not set"},
        {european, nullptr, true, false, true, Physical, PhysicalOTC, "swap not set", "swap not set"},
        {bermudan, starts_late, false, true, false, Physical, PhysicalOTC, "not a European option",
         "not a European option"},
        {european, starts_early, false, true, true, Physical, PhysicalOTC, "empty Handle cannot be dereferenced",
         "empty Handle cannot be dereferenced"},
        {european, starts_early, true, true, false, Physical, PhysicalOTC, "empty Handle cannot be dereferenced",
         "empty Handle cannot be dereferenced"},
        {european, starts_early, true, true, true, Physical, PhysicalOTC,
         "BlackSwaptionEngine requires (shifted) lognormal input volatility",
         "BachelierSwaptionEngine requires normal input volatility"},
        {european, starts_early, true, false, true, Physical, PhysicalOTC,
         "swap start (2025-01-13) before exercise date (2025-01-14) not supported in Black swaption engine",
         "swap start (2025-01-13) before exercise date (2025-01-14) not supported in Black swaption engine"},
        // The engine checks the pair again, after valuing the swap.
        {european, starts_late, true, false, true, Cash, PhysicalCleared,
         "invalid (settlementType, settlementMethod) pair", "invalid (settlementType, settlementMethod) pair"},
    };
    // The rows follow the engines' order of checks: each row clears the fault of the row before
    // and adds the next, so the Bermudan row fails on exercise type even though it has no curve or
    // surface.
    for (const auto& c : cases) {
        // Gives the Black engine (true) the lognormal surface and the Bachelier engine the normal
        // one, unless wrong_surface swaps them; with no surface it gives an empty handle.
        const auto pick = [&](bool lognormal_variant) {
            if (!c.surface) return no_surface;
            return (c.wrong_surface == lognormal_variant) ? normal : lognormal;
        };
        const Handle<YieldTermStructure> curve = c.curve ? discount : no_curve;
        BlackSwaptionEngine black(curve, pick(true), model, settings);
        BachelierSwaptionEngine bachelier(curve, pick(false), model, settings);
        // Each engine is driven through its own argument block, without a Swaption's setup, so
        // combinations a Swaption might reject still reach the engine.
        for (PricingEngine* engine : {static_cast<PricingEngine*>(&black), static_cast<PricingEngine*>(&bachelier)}) {
            auto& block = static_cast<SwaptionArguments&>(engine->arguments());
            block.exercise = c.exercise;
            block.swap = c.swap;
            block.settlement_type = c.type;
            block.settlement_method = c.method;
            // Clears earlier results so the checks below see only this attempt.
            engine->reset();
            const std::string expected = engine == &black ? c.black : c.bachelier;
            EXPECT_EQ(error_text([&] { engine->calculate(); }), expected);
            const auto& results = static_cast<const InstrumentResults&>(engine->results());
            // A refusal leaves the NPV at null_real and no additional results.
            EXPECT_EQ(results.npv, null_real);
            EXPECT_TRUE(results.additional_results.empty());
        }
    }

    // Through a swaption: a start on the exercise date is accepted.
    const auto on_the_day = option(starts_late, in_one_year);
    on_the_day->set_pricing_engine(std::make_shared<BachelierSwaptionEngine>(discount, lognormal, model, settings));
    // The wrong surface type is still refused first.
    EXPECT_EQ(error_text([&] { on_the_day->npv(); }), "BachelierSwaptionEngine requires normal input volatility");
    on_the_day->set_pricing_engine(std::make_shared<BachelierSwaptionEngine>(discount, normal, model, settings));
    // With a normal surface it prices, so a start on the exercise date passes the start check.
    EXPECT_GT(on_the_day->npv(), 0.0);
}

}  // namespace
