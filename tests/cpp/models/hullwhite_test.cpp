#include "models/shortrate/onefactormodels/hullwhite.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "pricingengines/swaption/jamshidianswaptionengine.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"
#include "testing/swaption_market.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::black_price;
using kestrone::testing::CountingObserver;
using kestrone::testing::error_text;

const Date today(15, 1, 2024);
const DayCounter act365 = DayCounter::actual365_fixed();
const double nan = std::numeric_limits<double>::quiet_NaN();

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// P(t) = scale exp(-rate t) up to `max_date`. A scale other than 1 sets the
// zero rate at time 0 (read from P over the first step) apart from the
// instantaneous forward at 0, which does not see the scale.
class ScaledCurve final : public YieldTermStructure {
  public:
    ScaledCurve(double scale, double rate, Date max_date = Date::max_date())
        : YieldTermStructure(TermStructureBase::with_reference_date(today, std::nullopt, act365)),
          scale_(scale),
          rate_(rate),
          max_date_(max_date) {}
    double discount_impl(double t) const override { return scale_ * std::exp(-rate_ * t); }
    Date max_date() const override { return max_date_; }

  private:
    double scale_;
    double rate_;
    Date max_date_;
};

Handle<YieldTermStructure> flat(double rate) { return Handle<YieldTermStructure>(std::make_shared<FlatForward>(today, rate, act365)); }

// sqrt((1 - exp(-2 a tau)) / (2 a)): the standard deviation of the
// integrated mean-reverting factor at tau, per unit of sigma.
double factor_std_dev(double a, double tau) { return std::sqrt((1.0 - std::exp(-2.0 * a * tau)) / (2.0 * a)); }

class HullWhiteTest : public ::testing::Test {
  protected:
    Handle<YieldTermStructure> curve = flat(0.05);
    std::shared_ptr<HullWhite> model = HullWhite::make(curve, 0.1, 0.01);
};

TEST_F(HullWhiteTest, OptionOnAZeroBondByHand) {
    // Call and put expiring in 1 year on the 5-year zero bond, struck at
    // 0.8, on P(t) = exp(-0.05 t), a = 0.1, sigma = 0.01.
    const double call = model->discount_bond_option(OptionType::Call, 0.8, 1.0, 5.0);
    const double put = model->discount_bond_option(OptionType::Put, 0.8, 1.0, 5.0);
    EXPECT_NEAR(call, 0.02105602, 5e-9);
    EXPECT_NEAR(put, 0.00323878, 5e-9);
    // Parity on the bonds: P(5) - K P(1) = exp(-0.25) - 0.8 exp(-0.05).
    EXPECT_NEAR(call - put, 0.0178172, 5e-8);
    EXPECT_NEAR(call - put, std::exp(-0.25) - 0.8 * std::exp(-0.05), 1e-15);

    // The bond-price volatility sigma B(1, 5) sqrt((1 - exp(-0.2)) / 0.2).
    const double sigma_p = 0.01 * (1.0 - std::exp(-0.4)) / 0.1 * factor_std_dev(0.1, 1.0);
    EXPECT_NEAR(sigma_p, 0.0313863, 5e-8);
    EXPECT_NEAR(call, black_price(1.0, 0.8 * std::exp(-0.05), std::exp(-0.25), sigma_p), 1e-15);
}

TEST_F(HullWhiteTest, OptionOnAForwardBond) {
    // The ratio P(tau, e) / P(tau, s) loads -(B(tau, e) - B(tau, s)) on the
    // short rate at tau, so its log has the standard deviation
    // sigma (B(tau, e) - B(tau, s)) sqrt((1 - exp(-2 a tau)) / (2 a)).
    const double a = 0.1;
    const auto b = [a](double t, double t2) { return (1.0 - std::exp(-a * (t2 - t))) / a; };
    struct Case {
        double tau, s, e;
    };
    for (const Case& c : {Case{1.0, 1.0, 5.0}, Case{1.0, 2.0, 5.0}, Case{0.5, 3.0, 10.0}, Case{3.0, 3.0, 4.0}}) {
        SCOPED_TRACE(c.s);
        const double v = 0.01 * (b(c.tau, c.e) - b(c.tau, c.s)) * factor_std_dev(a, c.tau);
        for (OptionType type : {OptionType::Call, OptionType::Put}) {
            const double w = option_sign(type);
            const double price = model->discount_bond_option_with_start(type, 0.85, c.tau, c.s, c.e);
            EXPECT_NEAR(price, black_price(w, 0.85 * std::exp(-0.05 * c.s), std::exp(-0.05 * c.e), v), 1e-15);
            // Starting at expiry it is the plain bond option.
            if (c.s == c.tau) {
                const double plain = model->discount_bond_option(type, 0.85, c.tau, c.e);
                EXPECT_NEAR(price, plain, 1e-15 + 1e-13 * plain);
            }
        }
    }
}

TEST_F(HullWhiteTest, ZeroBondsFromTheBondCoefficients) {
    // At time 0 with r = r0 the model gives back the curve.
    for (double t : {0.5, 2.0, 10.0})
        EXPECT_NEAR(model->discount_bond(0.0, t, model->r0()), std::exp(-0.05 * t), 1e-14);

    // At t = 1: A = P(T) / P(t) exp(B f - sigma^2 / (4 a) (1 - exp(-2 a t)) B^2).
    const double b = (1.0 - std::exp(-0.4)) / 0.1;
    EXPECT_DOUBLE_EQ(model->bond_coefficient_b(1.0, 5.0), b);
    const double a_coefficient =
        std::exp(-0.2) * std::exp(b * 0.05 - 1e-4 / 0.4 * (1.0 - std::exp(-0.2)) * b * b);
    // The curve's instantaneous forward is a difference over 0.0001 years:
    // good to about 1e-12.
    EXPECT_NEAR(model->bond_coefficient_a(1.0, 5.0), a_coefficient, 1e-12);
    EXPECT_NEAR(model->discount_bond(1.0, 5.0, 0.07), a_coefficient * std::exp(-b * 0.07), 1e-12);

    // The critical rate of the Jamshidian example (coupons 0.05 at 2 to 5,
    // nominal 1, seen from 1) prices the coupon bond at par.
    double bond = 0.0;
    for (double t : {2.0, 3.0, 4.0, 5.0}) bond += (t == 5.0 ? 1.05 : 0.05) * model->discount_bond(1.0, t, 0.0483961);
    EXPECT_NEAR(bond, 1.0, 1e-6);
}

TEST_F(HullWhiteTest, TinyMeanReversionTakesTheLimits) {
    const auto tiny = HullWhite::make(curve, 1e-9, 0.01);
    EXPECT_EQ(tiny->bond_coefficient_b(1.0, 5.0), 4.0);
    EXPECT_NEAR(tiny->discount_bond_option(OptionType::Call, 0.8, 2.0, 5.0),
                black_price(1.0, 0.8 * std::exp(-0.1), std::exp(-0.25), 0.01 * 3.0 * std::sqrt(2.0)), 1e-15);
    EXPECT_NEAR(tiny->discount_bond_option_with_start(OptionType::Put, 0.8, 2.0, 3.0, 5.0),
                black_price(-1.0, 0.8 * std::exp(-0.15), std::exp(-0.25), 0.01 * 2.0 * std::sqrt(2.0)), 1e-15);

    // 2^-26 is no longer tiny: B is (1 - exp(-a dt)) / a, below dt.
    const double a = std::ldexp(1.0, -26);
    const auto small = HullWhite::make(curve, a, 0.01);
    EXPECT_LT(small->bond_coefficient_b(1.0, 5.0), 4.0);
    EXPECT_NEAR(small->bond_coefficient_b(1.0, 5.0), -std::expm1(-4.0 * a) / a, 1e-7);
}

TEST_F(HullWhiteTest, ConstructionChecksTheCurveThenAThenSigma) {
    struct Case {
        Handle<YieldTermStructure> curve;
        double a, sigma;
        std::string error;
    };
    const Handle<YieldTermStructure> empty;
    const Case cases[] = {
        {empty, 0.0, 0.0, "empty Handle cannot be dereferenced"},
        {curve, 0.0, 0.0, "0: invalid value"},
        {curve, -0.1, 0.01, "-0.1: invalid value"},
        {curve, nan, 0.01, "NaN: invalid value"},
        {curve, 0.1, 0.0, "0: invalid value"},
        {curve, 0.1, -0.02, "-0.02: invalid value"},
        // The zero rate at 0 reads P over the first step, past a curve that
        // ends at its reference date; the forward at 0 needs no more.
        {Handle<YieldTermStructure>(std::make_shared<ScaledCurve>(1.0, 0.05, today)), 0.1, 0.01,
         "the Hull-White zero rate at t=0 is well-defined on its curve: time (0.0001) is past max curve time (0)"},
    };
    for (const Case& c : cases) {
        const std::size_t before = c.curve.observable().observer_count();
        EXPECT_EQ(error_text([&] { HullWhite::make(c.curve, c.a, c.sigma); }), c.error);
        // Nothing was registered.
        EXPECT_EQ(c.curve.observable().observer_count(), before);
    }

    EXPECT_EQ(model->params(), (Array{0.1, 0.01}));
    EXPECT_EQ(model->parameters().size(), 4u);
    EXPECT_EQ(model->a(), 0.1);
    EXPECT_EQ(model->b(), 0.0);
    EXPECT_EQ(model->sigma(), 0.01);
    EXPECT_EQ(model->lambda(), 0.0);
    EXPECT_EQ(error_text([&] { model->set_params(Array{0.1, 0.01, 0.0}); }), "parameter array too big!");
}

TEST_F(HullWhiteTest, TheShortRateAtZeroIsTheZeroRateNotTheForward) {
    EXPECT_NEAR(model->r0(), 0.05, 1e-12);
    // -ln(0.999999 exp(-0.05 dt)) / dt with dt = 0.0001: 0.05 + 0.0100000005.
    const auto scaled = HullWhite::make(Handle<YieldTermStructure>(std::make_shared<ScaledCurve>(0.999999, 0.05)),
                                        0.1, 0.01);
    EXPECT_NEAR(scaled->r0(), 0.05 - std::log(0.999999) / 1e-4, 1e-9);
}

TEST_F(HullWhiteTest, FollowsItsCurveHandle) {
    auto engine = std::make_shared<JamshidianSwaptionEngine>(model);
    auto model_counter = std::make_shared<CountingObserver>();
    auto engine_counter = std::make_shared<CountingObserver>();
    model->observable().register_observer(model_counter);
    engine->observable().register_observer(engine_counter);
    const std::uint64_t a_bits = bits(model->a());
    const std::uint64_t sigma_bits = bits(model->sigma());

    // A relinking of the caller's handle (the model holds a copy of it).
    double r0_seen = 0.0;
    model_counter->action = [&] { r0_seen = model->r0(); };
    curve.link_to(std::make_shared<FlatForward>(today, 0.03, act365));
    EXPECT_NEAR(model->r0(), 0.03, 1e-12);
    EXPECT_EQ(r0_seen, model->r0());
    EXPECT_EQ(model_counter->updates, 1);
    EXPECT_EQ(engine_counter->updates, 1);
    EXPECT_EQ(bits(model->a()), a_bits);
    EXPECT_EQ(bits(model->sigma()), sigma_bits);
    EXPECT_NEAR(model->discount_bond(0.0, 2.0, model->r0()), std::exp(-0.06), 1e-14);

    // A change of the linked curve itself.
    auto quote = std::make_shared<SimpleQuote>(0.02);
    curve.link_to(FlatForward::from_quote_handle(today, QuoteHandle(quote), act365));
    quote->set_value(0.025);
    EXPECT_NEAR(model->r0(), 0.025, 1e-12);
    EXPECT_EQ(engine_counter->updates, 3);

    // A failing refresh is kept: r0 reports it until a refresh succeeds,
    // and the observers are told all the same.
    model_counter->action = nullptr;
    curve.link_to(nullptr);
    EXPECT_EQ(engine_counter->updates, 4);
    EXPECT_EQ(error_text([&] { model->r0(); }),
              "the Hull-White model requires a non-empty term-structure handle: empty Handle cannot be dereferenced");
    EXPECT_EQ(error_text([&] { model->discount_bond(1.0, 2.0, 0.03); }),
              "the Hull-White model requires a non-empty term-structure handle: empty Handle cannot be dereferenced");
    EXPECT_EQ(error_text([&] { model->discount_bond_option(OptionType::Call, 0.9, 1.0, 2.0); }),
              "empty Handle cannot be dereferenced");
    curve.link_to(std::make_shared<FlatForward>(today, 0.04, act365));
    EXPECT_NEAR(model->r0(), 0.04, 1e-12);

    // The registration keeps nothing alive.
    std::weak_ptr<HullWhite> weak = model;
    engine.reset();
    model.reset();
    EXPECT_TRUE(weak.expired());
    curve.link_to(std::make_shared<FlatForward>(today, 0.05, act365));
}

TEST_F(HullWhiteTest, CurveFailuresInTheBondCoefficientSayWhatWasAsked) {
    const auto short_curve =
        HullWhite::make(Handle<YieldTermStructure>(std::make_shared<ScaledCurve>(1.0, 0.05, today + 730)), 0.1, 0.01);
    EXPECT_NO_THROW(short_curve->discount_bond(1.0, 2.0, 0.05));
    EXPECT_EQ(error_text([&] { short_curve->discount_bond(1.0, 5.0, 0.05); }),
              "the Hull-White model's discount is well-defined on its curve: time (5) is past max curve time (2)");
    // The closed forms pass the curve's own error up.
    EXPECT_EQ(error_text([&] { short_curve->discount_bond_option(OptionType::Call, 0.9, 1.0, 5.0); }),
              "time (5) is past max curve time (2)");
}

}  // namespace
