"""Black-Scholes processes and vanilla options from Python: the process's
construction and sharing, the analytic European engine against the closed
form, the lazy states of an option, the class shapes, and the example."""

import inspect
import math
import os
from statistics import NormalDist

import pytest

import zelmar
from support import ACT365, TODAY, assert_located, notes, run_in_thread
from zelmar.instruments import OptionType, VanillaOption
from zelmar.models import HestonModel, HestonModelHelper
from zelmar.pricingengines import MCAmericanEngine, MCEuropeanEngine, MCEuropeanHestonEngine, QMCEuropeanEngine
from zelmar.processes import BlackScholesProcess, HestonProcess
from zelmar.quotes import SimpleQuote
from zelmar.termstructures import BlackConstantVol, BlackVarianceSurface, FlatForward
from zelmar.time import Date

N = NormalDist()
EXPIRY = TODAY + 365  # one year on Actual/365 (Fixed)


def black_scholes(w, s, k, t, r, q, vol):
    """Value and greeks of a European option (w = +1 call, -1 put) in the
    closed form of Black, Scholes and Merton; theta per year."""
    sd = vol * math.sqrt(t)
    d1 = (math.log(s / k) + (r - q) * t + sd * sd / 2) / sd
    d2 = d1 - sd
    dq, dr = math.exp(-q * t), math.exp(-r * t)
    value = w * (s * dq * N.cdf(w * d1) - k * dr * N.cdf(w * d2))
    return {
        "npv": value,
        "delta": w * dq * N.cdf(w * d1),
        "gamma": dq * N.pdf(d1) / (s * sd),
        "vega": s * dq * N.pdf(d1) * math.sqrt(t),
        "rho": w * k * t * dr * N.cdf(w * d2),
        "dividend_rho": -w * s * t * dq * N.cdf(w * d1),
        "theta": -s * dq * N.pdf(d1) * vol / (2 * math.sqrt(t)) - w * r * k * dr * N.cdf(w * d2)
        + w * q * s * dq * N.cdf(w * d1),
    }


def settings_on(date=TODAY):
    settings = zelmar.Settings()
    if date is not None:
        settings.set_evaluation_date(date)
    return settings


def process(spot=100.0, r=0.05, q=0.0, vol=0.2):
    return BlackScholesProcess(spot, r, q, vol, TODAY, ACT365)


# --- The process ---------------------------------------------------------------------------------------------------


def test_the_process_gives_back_its_rates():
    made = BlackScholesProcess(100.0, 0.05, 0.02, 0.2, TODAY, ACT365)
    # The zero rate "at 0" is implied over the curve's first 0.0001 years:
    # exp then log over 5e-6 loses about 1e-16 / 1e-4 of the rate.
    assert made.risk_free_rate() == pytest.approx(0.05, rel=1e-11, abs=0)
    assert made.dividend_yield() == pytest.approx(0.02, rel=1e-11, abs=0)


def test_rates_given_by_name_keep_their_meaning():
    # r = 2 %, q = 5 %: a forward below the spot.
    named = BlackScholesProcess(spot=100, dividend_yield=0.05, risk_free_rate=0.02, volatility=0.2,
                                reference_date=TODAY, day_counter=ACT365)
    assert (named.risk_free_rate(), named.dividend_yield()) == pytest.approx((0.02, 0.05))
    option = VanillaOption(OptionType.Call, 100.0, EXPIRY, settings_on())
    expected = black_scholes(1, 100.0, 100.0, 1.0, 0.02, 0.05, 0.2)["npv"]
    assert option.price(named) == pytest.approx(expected, abs=1e-12)


@pytest.mark.parametrize(
    "arguments, name",
    [
        (("100", 0.05, 0.0, 0.2, TODAY, ACT365), "spot"),
        ((100.0, None, 0.0, 0.2, TODAY, ACT365), "risk_free_rate"),
        ((100.0, 0.05, "0", 0.2, TODAY, ACT365), "dividend_yield"),
        ((100.0, 0.05, 0.0, [0.2], TODAY, ACT365), "volatility"),
        ((100.0, 0.05, 0.0, 0.2, 45000, ACT365), "reference_date"),
        ((100.0, 0.05, 0.0, 0.2, TODAY, "Actual/365"), "day_counter"),
    ],
)
def test_constructor_conversion_errors_name_the_argument(arguments, name):
    with pytest.raises(TypeError) as error:
        BlackScholesProcess(*arguments)
    assert notes(error.value) == [f"while processing '{name}'"]


def test_from_curves_conversion_errors_name_the_argument():
    curve = FlatForward(TODAY, 0.05, ACT365)
    vol = BlackConstantVol(TODAY, 0.2, ACT365)
    cases = [
        (("100", curve, curve, vol), "spot"),
        ((100.0, 0.05, curve, vol), "risk_free"),
        ((100.0, curve, vol, vol), "dividend"),
        ((100.0, curve, curve, curve), "vol"),
    ]
    for arguments, name in cases:
        with pytest.raises(TypeError) as error:
            BlackScholesProcess.from_curves(*arguments)
        assert notes(error.value) == [f"while processing '{name}'"], name


def test_from_curves_follows_a_quote_behind_a_curve():
    rate = SimpleQuote(0.05)
    curve = FlatForward.from_quote(TODAY, rate, ACT365)
    made = BlackScholesProcess.from_curves(100.0, curve, FlatForward(TODAY, 0.0, ACT365),
                                           BlackConstantVol(TODAY, 0.2, ACT365))
    option = VanillaOption(OptionType.Call, 100.0, EXPIRY, settings_on())
    option.set_engine(made)
    assert option.npv() == pytest.approx(black_scholes(1, 100, 100, 1.0, 0.05, 0.0, 0.2)["npv"], abs=1e-12)
    rate.set_value(0.03)
    assert not option.is_calculated()
    assert option.npv() == pytest.approx(black_scholes(1, 100, 100, 1.0, 0.03, 0.0, 0.2)["npv"], abs=1e-12)
    assert made.risk_free_rate() == pytest.approx(0.03)


def test_a_variance_surface_prices_analytically_but_not_by_monte_carlo():
    # Flat at 20 % in both dimensions: the analytic value is the closed form.
    surface = BlackVarianceSurface(TODAY, [TODAY + 180, TODAY + 730], [80.0, 120.0], [[0.2, 0.2], [0.2, 0.2]],
                                   ACT365)
    made = BlackScholesProcess.from_curves(100.0, FlatForward(TODAY, 0.05, ACT365), FlatForward(TODAY, 0.0, ACT365),
                                           surface)
    option = VanillaOption(OptionType.Call, 100.0, EXPIRY, settings_on())
    assert option.price(made) == pytest.approx(black_scholes(1, 100, 100, 1.0, 0.05, 0.0, 0.2)["npv"], abs=1e-10)
    with pytest.raises(zelmar.ZelmarError) as error:
        option.price_mc(MCEuropeanEngine(made, steps=1, samples=100, seed=1))
    assert_located(error.value, "only constant Black volatilities are supported; the local-volatility surface "
                                "follows with EPIC-4")


# --- The analytic European engine ----------------------------------------------------------------------------------

# S = K = 100, r 5 %, q 0, vol 20 %, one year: the values of the closed form
# computed once more by hand as a check of the helper above.
HAND = {
    (1, "npv"): 10.4505835721856, (-1, "npv"): 5.57352602225697,
    (1, "delta"): 0.636830651175619, (1, "gamma"): 0.0187620173458469, (1, "vega"): 37.5240346916938,
    (1, "rho"): 53.2324815453763, (1, "dividend_rho"): -63.6830651175619, (1, "theta"): -6.41402754643820,
    (-1, "delta"): -0.363169348824381, (-1, "rho"): -41.8904609046951, (-1, "theta"): -1.65788042393463,
}


@pytest.mark.parametrize("option_type, w", [(OptionType.Call, 1), (OptionType.Put, -1)])
def test_the_analytic_engine_gives_the_closed_form_and_its_greeks(option_type, w):
    option = VanillaOption(option_type, 100.0, EXPIRY, settings_on())
    value = option.price(process())
    expected = black_scholes(w, 100.0, 100.0, 1.0, 0.05, 0.0, 0.2)
    for (sign, name), hand in HAND.items():
        if sign == w:
            assert expected[name] == pytest.approx(hand, abs=1e-10)
    assert value == pytest.approx(expected["npv"], abs=1e-10)
    for name in ("delta", "gamma", "vega", "rho", "dividend_rho", "theta"):
        assert getattr(option, name)() == pytest.approx(expected[name], abs=1e-10), name


def test_results_hold_the_seven_inputs_and_no_error_estimate():
    option = VanillaOption(OptionType.Put, 110.0, EXPIRY, settings_on())
    option.set_engine(process(q=0.02))
    results = option.results()
    extra = results.additional_results
    assert sorted(extra) == sorted(["spot", "dividendDiscount", "riskFreeDiscount", "forward", "strike",
                                    "volatility", "timeToExpiry"])
    assert extra["spot"] == 100.0 and extra["strike"] == 110.0 and extra["timeToExpiry"] == pytest.approx(1.0)
    assert extra["dividendDiscount"] == pytest.approx(math.exp(-0.02))
    assert extra["riskFreeDiscount"] == pytest.approx(math.exp(-0.05))
    assert extra["forward"] == pytest.approx(100.0 * math.exp(0.03))
    assert extra["volatility"] == pytest.approx(0.2)
    assert results.npv == option.npv() and results.error_estimate is None
    with pytest.raises(zelmar.ZelmarError) as error:
        option.error_estimate()
    assert_located(error.value, "error estimate not provided")


@pytest.mark.parametrize("strike", [80.0, 100.0, 125.0])
def test_put_call_parity(strike):
    # C - P = Dr (F - K) with F = S Dq / Dr.
    market = process(spot=100.0, r=0.04, q=0.015, vol=0.3)
    call = VanillaOption(OptionType.Call, strike, EXPIRY, settings_on()).price(market)
    put = VanillaOption(OptionType.Put, strike, EXPIRY, settings_on()).price(market)
    dr, dq = math.exp(-0.04), math.exp(-0.015)
    assert call - put == pytest.approx(dr * (100.0 * dq / dr - strike), abs=1e-11)


# --- Lazy states ---------------------------------------------------------------------------------------------------


def test_without_evaluation_date_nothing_is_valued():
    option = VanillaOption(OptionType.Call, 100.0, EXPIRY, settings_on(None))
    option.set_engine(process())
    for read in (option.npv, option.calculate, option.results, option.delta):
        with pytest.raises(zelmar.ZelmarError) as error:
            read()
        assert_located(error.value, "no evaluation date set: an event needs a reference date")
    assert not option.is_calculated()


def test_without_engine_the_accessors_fail():
    option = VanillaOption(OptionType.Call, 100.0, EXPIRY, settings_on())
    for read in (option.npv, option.results, option.exercise_probability):
        with pytest.raises(zelmar.ZelmarError) as error:
            read()
        assert_located(error.value, "null pricing engine")
    assert not option.is_calculated()


def test_an_expired_option_is_worth_nothing_without_engine():
    option = VanillaOption(OptionType.Put, 100.0, TODAY - 1, settings_on())
    readings = [option.npv, option.error_estimate, option.delta, option.gamma, option.theta, option.vega,
                option.rho, option.dividend_rho]
    assert [read() for read in readings] == [0.0] * len(readings)
    results = option.results()
    assert (results.npv, results.error_estimate, results.valuation_date, results.additional_results) == (
        0.0, 0.0, None, {})
    with pytest.raises(zelmar.ZelmarError) as error:
        option.exercise_probability()
    assert_located(error.value, "exerciseProbability not provided")


def test_attaching_an_engine_marks_the_option_stale():
    option = VanillaOption(OptionType.Call, 100.0, EXPIRY, settings_on())
    market = process()
    option.set_engine(market)
    assert not option.is_calculated()
    option.calculate()
    assert option.is_calculated()
    option.set_engine(market)
    assert not option.is_calculated()
    engine = MCEuropeanEngine(market, steps=1, samples=1000, seed=7)
    option.set_mc_engine(engine)
    option.calculate()
    option.set_mc_engine(engine)
    assert not option.is_calculated()


def test_a_failed_price_keeps_its_engine():
    option = VanillaOption.american(OptionType.Put, 100.0, TODAY, EXPIRY, settings_on())
    with pytest.raises(zelmar.ZelmarError) as error:
        option.price(process())
    assert_located(error.value, "not an European option")
    assert not option.is_calculated()
    # The analytic engine is still the one attached: it refuses again.
    with pytest.raises(zelmar.ZelmarError) as error:
        option.npv()
    assert_located(error.value, "not an European option")


def test_a_results_snapshot_outlives_a_new_evaluation_date():
    settings = settings_on()
    option = VanillaOption(OptionType.Call, 100.0, EXPIRY, settings)
    option.set_engine(process())
    before = option.results()
    # The process's curves stay where they are; past its expiry the option
    # is worth nothing.
    settings.set_evaluation_date(EXPIRY + 1)
    assert not option.is_calculated()
    assert option.npv() == 0.0 and option.results().additional_results == {}
    assert before.npv == pytest.approx(HAND[(1, "npv")], abs=1e-10)
    assert before.additional_results["timeToExpiry"] == pytest.approx(1.0)


def test_american_exercise_dates():
    settings = settings_on()
    assert isinstance(VanillaOption.american(OptionType.Call, 100.0, EXPIRY, EXPIRY, settings), VanillaOption)
    with pytest.raises(zelmar.ZelmarError) as error:
        VanillaOption.american(OptionType.Call, 100.0, EXPIRY + 1, EXPIRY, settings)
    assert_located(error.value, "earliest > latest exercise date")


@pytest.mark.parametrize(
    "call, name",
    [
        (lambda s: VanillaOption(0, 100.0, EXPIRY, s), "option_type"),
        (lambda s: VanillaOption(OptionType.Call, "100", EXPIRY, s), "strike"),
        (lambda s: VanillaOption(OptionType.Call, 100.0, None, s), "expiry"),
        (lambda s: VanillaOption(OptionType.Call, 100.0, EXPIRY, None), "settings"),
        (lambda s: VanillaOption.american(1, 100.0, TODAY, EXPIRY, s), "option_type"),
        (lambda s: VanillaOption.american(OptionType.Put, 100.0, TODAY, 3, s), "latest"),
        (lambda s: VanillaOption(OptionType.Call, 100.0, EXPIRY, s).set_engine(0.2), "process"),
    ],
)
def test_option_conversion_errors_name_the_argument(call, name):
    with pytest.raises(TypeError) as error:
        call(settings_on())
    assert notes(error.value) == [f"while processing '{name}'"]


def test_option_type_members():
    assert OptionType.Put == 1 and OptionType.Call == 0 and OptionType.Call != OptionType.Put
    assert repr(OptionType.Put) == "OptionType.Put" and int(OptionType.Put) == 1


# --- Shapes and threads --------------------------------------------------------------------------------------------

MC_SIGNATURE = ("(process, steps=None, steps_per_year=None, samples=None, absolute_tolerance=None, "
                "max_samples=None, seed=None, antithetic=None")


def test_class_shapes():
    shapes = [
        (BlackScholesProcess, "zelmar.processes",
         "(spot, risk_free_rate, dividend_yield, volatility, reference_date, day_counter)"),
        (HestonProcess, "zelmar.processes",
         "(risk_free_rate, dividend_yield, spot, v0, kappa, theta, sigma, rho, reference_date, day_counter)"),
        (VanillaOption, "zelmar.instruments", "(option_type, strike, expiry, settings)"),
        (HestonModel, "zelmar.models", "(process)"),
        (HestonModelHelper, "zelmar.models",
         "(maturity, calendar, s0, strike, volatility, risk_free_rate, dividend_yield, error_type, "
         "reference_date, day_counter, settings)"),
        (MCEuropeanEngine, "zelmar.pricingengines", MC_SIGNATURE + ")"),
        (QMCEuropeanEngine, "zelmar.pricingengines", MC_SIGNATURE + ")"),
        (MCEuropeanHestonEngine, "zelmar.pricingengines", MC_SIGNATURE + ")"),
        (MCAmericanEngine, "zelmar.pricingengines",
         MC_SIGNATURE + ", polynomial_order=None, calibration_samples=None)"),
    ]
    for cls, module, signature in shapes:
        assert cls.__module__ == module and cls.__qualname__ == cls.__name__
        assert str(inspect.signature(cls)) == signature
        with pytest.raises(TypeError):
            type("Derived", (cls,), {})
    market = process()
    heston = HestonProcess(0.03, 0.01, 100.0, 0.04, 1.5, 0.04, 0.5, -0.7, TODAY, ACT365)
    engines = [MCEuropeanEngine(market, steps=1, samples=10), QMCEuropeanEngine(market, steps=1, samples=10),
               MCEuropeanHestonEngine(heston, steps=1, samples=10), MCAmericanEngine(market, steps=1, samples=10)]
    instances = engines + [
        market, heston, HestonModel(heston), VanillaOption(OptionType.Call, 100.0, EXPIRY, settings_on()),
        HestonModelHelper(zelmar.time.Period(1, "Years"), zelmar.time.Calendar.null_calendar(), 100.0, 100.0, 0.2,
                          0.03, 0.01, zelmar.models.CalibrationErrorType.PriceError, TODAY, ACT365, settings_on()),
    ]
    for instance in instances:
        with pytest.raises(AttributeError):
            instance.extra = 1
    # The engines are constructors only.
    for engine in engines:
        assert [name for name in dir(engine) if not name.startswith("_")] == []
    assert str(inspect.signature(VanillaOption.american)) == "(option_type, strike, earliest, latest, settings)"
    assert inspect.ismethod(VanillaOption.american) and VanillaOption.american.__self__ is VanillaOption
    assert str(inspect.signature(BlackScholesProcess.from_curves)) == "(spot, risk_free, dividend, vol)"


def test_objects_are_bound_to_their_thread():
    market = process()
    heston = HestonProcess(0.03, 0.01, 100.0, 0.04, 1.5, 0.04, 0.5, -0.7, TODAY, ACT365)
    model = HestonModel(heston)
    helper = HestonModelHelper(zelmar.time.Period(1, "Years"), zelmar.time.Calendar.null_calendar(), 100.0, 100.0,
                               0.2, 0.03, 0.01, zelmar.models.CalibrationErrorType.PriceError, TODAY, ACT365,
                               settings_on())
    option = VanillaOption(OptionType.Call, 100.0, EXPIRY, settings_on())
    engines = [
        (MCEuropeanEngine(market, steps=1, samples=10), "zelmar::mcengine::PyMCEuropeanEngine", "set_mc_engine"),
        (QMCEuropeanEngine(market, steps=1, samples=10), "zelmar::mcengine::PyQMCEuropeanEngine", "set_qmc_engine"),
        (MCEuropeanHestonEngine(heston, steps=1, samples=10), "zelmar::mcengine::PyMCEuropeanHestonEngine",
         "set_mc_heston_engine"),
        (MCAmericanEngine(market, steps=1, samples=10), "zelmar::mcengine::PyMCAmericanEngine",
         "set_mc_american_engine"),
    ]
    cases = [
        (market.risk_free_rate, "zelmar::process::PyBlackScholesProcess"),
        (heston.v0, "zelmar::heston::PyHestonProcess"),
        (model.theta, "zelmar::heston::PyHestonModel"),
        (helper.calibration_error, "zelmar::heston::PyHestonModelHelper"),
        (option.npv, "zelmar::option::PyVanillaOption"),
    ]
    for call, path in cases:
        error = run_in_thread(call)["error"]
        assert type(error) is zelmar.ZelmarStop
        assert str(error) == f"{path} is unsendable, but sent to another thread"
    # An engine made on this thread is refused when another thread's option
    # takes it. The option goes with its thread, not with the traceback.
    for engine, path, setter in engines:
        def attach(engine=engine, setter=setter):
            other = VanillaOption(OptionType.Call, 100.0, Date(15, 1, 2025), zelmar.Settings())
            try:
                getattr(other, setter)(engine)
            finally:
                del other

        error = run_in_thread(attach)["error"]
        assert str(error) == f"{path} is unsendable, but sent to another thread"
    assert run_in_thread(lambda: int(OptionType.Put))["value"] == 1


# --- The example ---------------------------------------------------------------------------------------------------


def test_the_equity_options_example_runs(run_python):
    path = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "equity_options.py")
    with open(path, encoding="utf-8") as source:
        output = run_python(source.read(), timeout=120)
    for heading in ("Black-Scholes", "Monte Carlo", "quasi-Monte Carlo", "American put", "exercise probability",
                    "Heston calibration", "calibration error"):
        assert heading in output, heading
    assert "10.45058" in output  # the analytic call of the example's market
