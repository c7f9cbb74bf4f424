"""The Monte Carlo engine classes from Python: their settings and refusals,
European values against the closed form, reproducibility, sharing, and the
Longstaff-Schwartz American engine against binomial trees."""

import math
from statistics import NormalDist

import numpy as np
import pytest

import zelmar
from support import ACT365, TODAY, assert_located, notes
from zelmar.instruments import OptionType, VanillaOption
from zelmar.pricingengines import MCAmericanEngine, MCEuropeanEngine, MCEuropeanHestonEngine, QMCEuropeanEngine
from zelmar.models import HestonModel
from zelmar.processes import BlackScholesProcess, HestonProcess

N = NormalDist()
EXPIRY = TODAY + 365  # one year on Actual/365 (Fixed)


def black_scholes(w, s, k, t, r, vol):
    sd = vol * math.sqrt(t)
    d1 = (math.log(s / k) + r * t + sd * sd / 2) / sd
    return w * (s * N.cdf(w * d1) - k * math.exp(-r * t) * N.cdf(w * (d1 - sd)))


CALL = black_scholes(1, 100.0, 100.0, 1.0, 0.05, 0.2)


def settings_on(date=TODAY):
    settings = zelmar.Settings()
    settings.set_evaluation_date(date)
    return settings


def market(spot=100.0, r=0.05, vol=0.2):
    return BlackScholesProcess(spot, r, 0.0, vol, TODAY, ACT365)


def heston():
    return HestonProcess(0.03, 0.01, 100.0, 0.04, 1.5, 0.04, 0.5, -0.7, TODAY, ACT365)


def call(strike=100.0):
    return VanillaOption(OptionType.Call, strike, EXPIRY, settings_on())


# --- Construction ----------------------------------------------------------------------------------------------------

E, Q, H, A = MCEuropeanEngine, QMCEuropeanEngine, MCEuropeanHestonEngine, MCAmericanEngine


@pytest.mark.parametrize(
    "engine, settings, message",
    [
        (E, {}, "number of steps not given"),
        (E, {"steps": 10, "steps_per_year": 12}, "number of steps overspecified"),
        (E, {"steps": 10, "samples": 1000, "absolute_tolerance": 0.01}, "number of samples already set"),
        (E, {"steps": 0, "samples": 1000}, "timeSteps must be positive, 0 not allowed"),
        (E, {"steps_per_year": 0, "samples": 1000}, "timeStepsPerYear must be positive, 0 not allowed"),
        (H, {"steps_per_year": 12, "steps": 1}, "number of steps overspecified"),
        (H, {"steps": 0, "samples": 1000}, "timeSteps must be positive, 0 not allowed"),
        (A, {"samples": 1000}, "number of steps not given"),
        (A, {"steps_per_year": 0, "samples": 1000}, "timeStepsPerYear must be positive, 0 not allowed"),
        (Q, {"steps": 10, "samples": 1000, "absolute_tolerance": 0.01}, "number of samples already set"),
        (Q, {"steps": 10, "absolute_tolerance": 0.01},
         "chosen random generator policy does not allow an error estimate"),
        (Q, {"steps": 10, "samples": 2**32}, "sample count exceeds random generator period"),
        (Q, {"steps": 10}, "QMC requires positive fixed samples"),
        (Q, {"steps": 10, "samples": 0}, "QMC requires positive fixed samples"),
        (Q, {"steps": 0, "samples": 1000}, "QMC requires positive steps"),
        (Q, {"steps_per_year": 0, "samples": 1000}, "QMC requires positive steps"),
        (Q, {"steps": 10, "samples": 1000, "max_samples": 5000}, "QMC does not support max_samples"),
        # A tolerance that cannot be met: NaN would end after one batch as a
        # success, zero or below would never end.
        (E, {"steps": 10, "absolute_tolerance": math.nan}, "absolute tolerance (NaN) must be positive"),
        (H, {"steps": 10, "absolute_tolerance": 0.0}, "absolute tolerance (0) must be positive"),
        (A, {"steps": 10, "absolute_tolerance": -0.5}, "absolute tolerance (-0.5) must be positive"),
        # The regression basis grows with the order: it is bounded, and the
        # tolerance is checked first.
        (A, {"steps": 10, "samples": 1000, "polynomial_order": 101}, "polynomial order (101) must not exceed 100"),
        (A, {"steps": 10, "samples": 1000, "polynomial_order": 2**64 - 1},
         "polynomial order (18446744073709551615) must not exceed 100"),
        (A, {"steps": 10, "absolute_tolerance": 0.0, "polynomial_order": 101},
         "absolute tolerance (0) must be positive"),
    ],
)
def test_engine_settings_are_checked_in_order(engine, settings, message):
    process = heston() if engine is H else market()
    with pytest.raises(zelmar.ZelmarError) as error:
        engine(process, **settings)
    assert_located(error.value, message)


def test_settings_that_build():
    process = market()
    for settings in ({"steps": 10}, {"steps": 50, "samples": 10000}, {"steps_per_year": 12, "samples": 1,
                                                                        "seed": 2**32 - 1, "antithetic": True},
                     {"steps": 10, "absolute_tolerance": math.inf, "max_samples": 0}):
        MCEuropeanEngine(process, **settings)
    MCAmericanEngine(process, steps=10, samples=10, polynomial_order=100, calibration_samples=0)
    QMCEuropeanEngine(process, steps=1, samples=2**32 - 1)
    # An explicit None is the same as leaving the argument out.
    MCAmericanEngine(process, None, 12, 100, None, None, None, None, None, None)


@pytest.mark.parametrize(
    "build, name, exception",
    [
        (lambda p, h: MCEuropeanEngine(p, steps=10, seed=-1), "seed", OverflowError),
        (lambda p, h: MCEuropeanEngine(p, steps=10, seed=2**32), "seed", OverflowError),
        (lambda p, h: MCEuropeanEngine(p, steps=-1), "steps", OverflowError),
        (lambda p, h: MCEuropeanEngine(p, steps=10.0), "steps", TypeError),
        (lambda p, h: QMCEuropeanEngine(p, steps=1, samples="100"), "samples", TypeError),
        (lambda p, h: MCEuropeanEngine(p, steps=1, absolute_tolerance="0.1"), "absolute_tolerance", TypeError),
        (lambda p, h: MCEuropeanEngine(p, steps=1, antithetic=1), "antithetic", TypeError),
        (lambda p, h: MCEuropeanHestonEngine(p, steps=10, samples=10), "process", TypeError),
        (lambda p, h: MCEuropeanEngine(h, steps=10, samples=10), "process", TypeError),
        (lambda p, h: MCAmericanEngine(p, steps=10, polynomial_order=-1), "polynomial_order", OverflowError),
        (lambda p, h: MCAmericanEngine(p, steps=10, calibration_samples=1.5), "calibration_samples", TypeError),
        (lambda p, h: call().set_qmc_engine(MCEuropeanEngine(p, steps=1, samples=10)), "engine", TypeError),
        (lambda p, h: call().price_mc_american(MCEuropeanEngine(p, steps=1, samples=10)), "engine", TypeError),
    ],
)
def test_conversion_errors_name_the_argument(build, name, exception):
    with pytest.raises(exception) as error:
        build(market(), heston())
    assert notes(error.value) == [f"while processing '{name}'"]


def test_an_engine_without_a_sample_rule_fails_when_it_values():
    option = call()
    option.set_mc_engine(MCEuropeanEngine(market(), steps=10))
    with pytest.raises(zelmar.ZelmarError) as error:
        option.npv()
    assert_located(error.value, "neither tolerance nor number of samples set")


# --- European values -------------------------------------------------------------------------------------------------


def test_monte_carlo_lies_near_the_closed_form_and_repeats():
    option = call()
    engine = MCEuropeanEngine(market(), steps=1, samples=20000, seed=42)
    value = option.price_mc(engine)
    error = option.error_estimate()
    assert abs(value - CALL) < 4 * error
    # The standard error of the discounted payoff, roughly 14.7 / sqrt(n).
    assert 0.05 < error < 0.15
    assert option.price_mc(engine) == value and option.error_estimate() == error
    with pytest.raises(zelmar.ZelmarError) as failure:
        option.delta()
    assert_located(failure.value, "delta not provided")


@pytest.mark.parametrize(
    "option, engine, price",
    [
        (call, lambda: MCEuropeanEngine(market(), steps=1, samples=1000), "price_mc"),
        (call, lambda: MCEuropeanEngine(market(), steps=1, samples=1000, seed=0), "price_mc"),
        (call, lambda: MCEuropeanHestonEngine(heston(), steps=5, samples=500, seed=None), "price_mc_heston"),
        (lambda: VanillaOption.american(OptionType.Put, 100.0, TODAY, EXPIRY, settings_on()),
         lambda: MCAmericanEngine(market(), steps=5, samples=500), "price_mc_american"),
    ],
)
def test_without_a_seed_every_valuation_draws_afresh(option, engine, price):
    priced, shared = option(), engine()
    first = getattr(priced, price)(shared)
    assert getattr(priced, price)(shared) != first


def test_antithetic_paths_shrink_the_error():
    option = call()
    plain = option.price_mc(MCEuropeanEngine(market(), steps=1, samples=20000, seed=42))
    plain_error = option.error_estimate()
    paired = option.price_mc(MCEuropeanEngine(market(), steps=1, samples=20000, seed=42, antithetic=True))
    paired_error = option.error_estimate()
    assert abs(paired - CALL) < 4 * paired_error
    # For an at-the-money call the paired error is about 0.5 of the plain one
    # (and the pairs are 20,000 of them).
    assert 0.3 * plain_error < paired_error < 0.7 * plain_error
    assert plain != paired


def test_a_tolerance_drives_the_sample_count():
    option = call()
    value = option.price_mc(MCEuropeanEngine(market(), steps=1, absolute_tolerance=0.05, seed=3))
    assert option.error_estimate() <= 0.05
    assert abs(value - CALL) < 4 * 0.05


def test_a_run_to_a_tolerance_starts_with_a_full_batch():
    # 1023 paths come before the cap is looked at: a cap of 10 is reported
    # as exceeded, not as reached at 10.
    option = call()
    option.set_mc_engine(MCEuropeanEngine(market(), steps=1, absolute_tolerance=1e-6, max_samples=10, seed=1))
    with pytest.raises(zelmar.ZelmarError) as error:
        option.npv()
    assert "max number of samples (10) reached, while error (" in str(error.value)
    assert str(error.value).endswith(") is still above tolerance (0.000001)")


def test_quasi_monte_carlo_gives_no_error_estimate():
    option = call()
    value = option.price_qmc(QMCEuropeanEngine(market(), steps=1, samples=32768))
    assert value == pytest.approx(CALL, abs=1e-2)
    with pytest.raises(zelmar.ZelmarError) as error:
        option.error_estimate()
    assert_located(error.value, "error estimate not provided")


def test_quasi_monte_carlo_takes_its_seed_as_given():
    # Sobol points in one dimension: no seed, 0 or any other give the same
    # points at every valuation, and the documentation says so.
    option = call()
    values = set()
    for settings in ({}, {"seed": 0}, {"seed": 7}):
        engine = QMCEuropeanEngine(market(), steps=1, samples=1024, **settings)
        values |= {option.price_qmc(engine), option.price_qmc(engine)}
    assert len(values) == 1
    doc = QMCEuropeanEngine.__init__.__doc__
    assert "used as given (0 included)" in doc and "fresh seed" not in doc
    assert "fresh seed at every valuation" in MCEuropeanEngine.__init__.__doc__


def test_one_engine_serves_two_options():
    engine = MCEuropeanEngine(market(), steps=1, samples=20000, seed=11)
    at_money, out_of_money = call(100.0), call(120.0)
    at_money.set_mc_engine(engine)
    out_of_money.set_mc_engine(engine)
    first, second = at_money.npv(), out_of_money.npv()
    assert abs(first - CALL) < 4 * at_money.error_estimate()
    assert abs(second - black_scholes(1, 100.0, 120.0, 1.0, 0.05, 0.2)) < 4 * out_of_money.error_estimate()
    assert at_money.results().npv == first and out_of_money.results().npv == second
    assert at_money.is_calculated() and out_of_money.is_calculated()


def test_heston_monte_carlo_lies_near_the_semi_analytic_value():
    option = call()
    value = option.price_mc_heston(MCEuropeanHestonEngine(heston(), steps=20, samples=20000, seed=42))
    # The value of the Heston integral (see test_heston.py); the scheme's
    # bias over 20 steps is well within 0.02.
    assert abs(value - 8.11348903232974) < 4 * option.error_estimate() + 0.02


@pytest.mark.parametrize(
    "v0, kappa, theta, sigma, rho, message",
    [
        # The process as given is worth 8.113489 (the value of sigma 0.5: the
        # variance does not see the sign of sigma, the price does through
        # rho sigma); it was priced as 8.12487, with rho of the other sign.
        (0.04, 1.5, 0.04, -0.5, -0.7, "-0.5: invalid value"),
        (0.04, 1.5, 0.04, 0.5, 2.0, "2: invalid value"),
        (0.04, 1.5, -0.04, 0.5, -0.7, "-0.04: invalid value"),
        (-0.04, 1.5, 0.04, 0.5, -0.7, "-0.04: invalid value"),
        (0.04, -1.5, 0.04, 0.5, -0.7, "-1.5: invalid value"),
        (0.04, 1.5, 0.04, math.nan, -0.7, "NaN: invalid value"),
        (0.04, 1.5, 0.04, 0.5, math.nan, "NaN: invalid value"),
        # theta is tested before v0, rho before v0.
        (-0.25, 1.5, -0.5, 0.5, -0.7, "-0.5: invalid value"),
        (-0.04, 1.5, 0.04, 0.5, 2.0, "2: invalid value"),
    ],
)
def test_heston_monte_carlo_refuses_what_the_model_refuses(v0, kappa, theta, sigma, rho, message):
    process = HestonProcess(0.03, 0.01, 100.0, v0, kappa, theta, sigma, rho, TODAY, ACT365)
    with pytest.raises(zelmar.ZelmarError) as by_model:
        HestonModel(process)
    with pytest.raises(zelmar.ZelmarError) as by_engine:
        call().price_mc_heston(MCEuropeanHestonEngine(process, steps=10, samples=100, seed=1))
    assert_located(by_engine.value, message)
    assert str(by_engine.value) == str(by_model.value)


@pytest.mark.parametrize(
    "engine, price",
    [
        (lambda: MCEuropeanEngine(market(), steps=1, samples=10, seed=1), "price_mc"),
        (lambda: QMCEuropeanEngine(market(), steps=1, samples=10), "price_qmc"),
        (lambda: MCEuropeanHestonEngine(heston(), steps=1, samples=10, seed=1), "price_mc_heston"),
    ],
)
@pytest.mark.parametrize(
    "option_type, strike, message",
    [
        # An infinite strike priced to inf with a NaN error estimate.
        (OptionType.Call, math.inf, "strike (inf) must be finite"),
        (OptionType.Put, math.inf, "strike (inf) must be finite"),
        (OptionType.Put, -math.inf, "strike less than zero not allowed"),
        (OptionType.Call, math.nan, "strike less than zero not allowed"),
    ],
)
def test_the_european_engines_refuse_a_strike_that_is_not_finite(engine, price, option_type, strike, message):
    option = VanillaOption(option_type, strike, EXPIRY, settings_on())
    with pytest.raises(zelmar.ZelmarError) as error:
        getattr(option, price)(engine())
    assert_located(error.value, message)


@pytest.mark.parametrize(
    "attach",
    [
        lambda o: o.price_mc(MCEuropeanEngine(market(), steps=1, samples=10)),
        lambda o: o.price_qmc(QMCEuropeanEngine(market(), steps=1, samples=10)),
        lambda o: o.price_mc_heston(MCEuropeanHestonEngine(heston(), steps=1, samples=10)),
    ],
)
def test_the_european_engines_refuse_an_american_option(attach):
    option = VanillaOption.american(OptionType.Put, 100.0, TODAY, EXPIRY, settings_on())
    with pytest.raises(zelmar.ZelmarError) as error:
        attach(option)
    assert_located(error.value, "not an European option")


# --- American --------------------------------------------------------------------------------------------------------


def bermudan_put(spot, strike, r, vol, t, exercises, steps=5000):
    """A put exercisable at t k / exercises, k = 1 ... exercises, on a
    Cox-Ross-Rubinstein tree of `steps` steps."""
    dt = t / steps
    u = math.exp(vol * math.sqrt(dt))
    p = (math.exp(r * dt) - 1 / u) / (u - 1 / u)
    discount = math.exp(-r * dt)
    every = steps // exercises
    values = np.maximum(strike - spot * u ** (steps - 2.0 * np.arange(steps + 1)), 0.0)
    for i in range(steps - 1, 0, -1):
        values = discount * (p * values[:-1] + (1 - p) * values[1:])
        if i % every == 0:
            values = np.maximum(values, strike - spot * u ** (i - 2.0 * np.arange(i + 1)))
    return discount * (p * values[0] + (1 - p) * values[1])


# Longstaff and Schwartz (2001), table 1, sigma 0.2, one year: the finite-
# difference values with 50 exercise dates a year, and the closed-form
# European ones.
PUBLISHED = {36.0: (4.478, 3.844), 40.0: (2.314, 2.066), 44.0: (1.110, 1.017)}


@pytest.mark.parametrize("spot", [36.0, 40.0, 44.0])
def test_longstaff_schwartz_values_the_bermudan_put_of_its_grid(spot):
    bermudan = bermudan_put(spot, 40.0, 0.06, 0.2, 1.0, 50)
    european = black_scholes(-1, spot, 40.0, 1.0, 0.06, 0.2)
    assert (bermudan, european) == pytest.approx(PUBLISHED[spot], abs=1e-3)
    option = VanillaOption.american(OptionType.Put, 40.0, TODAY, EXPIRY, settings_on())
    process = BlackScholesProcess(spot, 0.06, 0.0, 0.2, TODAY, ACT365)
    value = option.price_mc_american(MCAmericanEngine(process, steps=50, samples=20000, seed=42))
    error = option.error_estimate()
    # Biased low by the regression, by a few cents at most.
    assert bermudan - 0.06 - 3 * error < value < bermudan + 3 * error
    assert value > european
    assert 0.0 < option.exercise_probability() <= 1.0


def test_the_earliest_exercise_date_counts():
    # Exercisable on the expiry date only: the European put.
    option = VanillaOption.american(OptionType.Put, 100.0, EXPIRY, EXPIRY, settings_on())
    value = option.price_mc_american(MCAmericanEngine(market(), steps=50, samples=20000, seed=5))
    assert abs(value - black_scholes(-1, 100.0, 100.0, 1.0, 0.05, 0.2)) < 4 * option.error_estimate()
    # Exercised exactly when it ends in the money: N(-d2).
    d2 = (0.05 - 0.02) / 0.2
    assert option.exercise_probability() == pytest.approx(N.cdf(-d2), abs=0.015)


def test_american_engine_repeats_with_the_seed_whose_calibration_seed_wraps():
    # 2526729873 + 1768237423 = 2**32: the calibration seed must not become
    # the "any seed" 0.
    engine = MCAmericanEngine(market(), steps=10, samples=2000, calibration_samples=500, seed=2526729873)
    option = VanillaOption.american(OptionType.Put, 100.0, TODAY, EXPIRY, settings_on())
    first = option.price_mc_american(engine)
    first_probability = option.exercise_probability()
    assert option.price_mc_american(engine) == first and option.exercise_probability() == first_probability


def test_american_engine_defaults_are_order_two_and_2048_calibration_paths():
    def value(**settings):
        option = VanillaOption.american(OptionType.Put, 100.0, TODAY, EXPIRY, settings_on())
        return option.price_mc_american(MCAmericanEngine(market(), steps=10, samples=2000, seed=42, **settings))

    default = value()
    assert value(polynomial_order=2, calibration_samples=2048) == default
    # Either setting changed moves the value, so the equality above bites.
    assert value(polynomial_order=3, calibration_samples=2048) != default
    assert value(polynomial_order=2, calibration_samples=2047) != default


def test_american_engine_refusals():
    engine = MCAmericanEngine(market(), steps=10, samples=100)
    european = call()
    european.set_mc_american_engine(engine)
    with pytest.raises(zelmar.ZelmarError) as error:
        european.npv()
    assert_located(error.value, "wrong exercise given")
    free = VanillaOption.american(OptionType.Put, 0.0, TODAY, EXPIRY, settings_on())
    with pytest.raises(zelmar.ZelmarError) as error:
        free.price_mc_american(engine)
    assert_located(error.value, "strike (0) must be positive for the Longstaff-Schwartz regression")
    with pytest.raises(zelmar.ZelmarError) as error:
        free.exercise_probability()
    assert_located(error.value, "strike (0) must be positive for the Longstaff-Schwartz regression")
