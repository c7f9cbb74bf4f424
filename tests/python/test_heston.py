"""The Heston process, model and calibration helper from Python: the analytic
Heston engine against an independent integral, the calibration to quotes
generated from known parameters, and the refusals."""

import cmath
import math
from statistics import NormalDist

import pytest
from scipy.integrate import quad
from scipy.optimize import brentq

import zelmar
from support import ACT365, TODAY, assert_located, notes
from zelmar.instruments import OptionType, VanillaOption
from zelmar.models import CalibrationErrorType, HestonModel, HestonModelHelper
from zelmar.optimization import EndCriteria, LevenbergMarquardt
from zelmar.processes import HestonProcess
from zelmar.time import Calendar, Date, Period

N = NormalDist()
EXPIRY = TODAY + 365  # one year on Actual/365 (Fixed)
R, Q, SPOT = 0.03, 0.01, 100.0
TRUTH = {"theta": 0.04, "kappa": 1.5, "sigma": 0.5, "rho": -0.7, "v0": 0.04}
START = {"theta": 0.05, "kappa": 1.0, "sigma": 0.4, "rho": -0.5, "v0": 0.03}
NAMES = ("theta", "kappa", "sigma", "rho", "v0")


def heston_call(k, t, theta, kappa, sigma, rho, v0, s=SPOT, r=R, q=Q):
    """Lewis (2000): C = S Dq - sqrt(S K) exp(-(r + q) t / 2) / pi *
    int_0^inf Re[exp(i u x) phi(u - i/2)] / (u^2 + 1/4) du, x = ln(S / K) +
    (r - q) t, with phi the characteristic function of ln(S_t / S) - (r - q) t
    in the "little trap" form of Albrecher et al. (2007)."""

    def phi(u):
        b = kappa - rho * sigma * 1j * u
        d = cmath.sqrt(b * b + sigma * sigma * (1j * u + u * u))
        g = (b - d) / (b + d)
        e = cmath.exp(-d * t)
        c = kappa * theta / sigma**2 * ((b - d) * t - 2 * cmath.log((1 - g * e) / (1 - g)))
        return cmath.exp(c + (b - d) / sigma**2 * (1 - e) / (1 - g * e) * v0)

    x = math.log(s / k) + (r - q) * t
    integral = quad(lambda u: (cmath.exp(1j * u * x) * phi(u - 0.5j)).real / (u * u + 0.25), 0, math.inf,
                    epsabs=1e-14, epsrel=1e-13, limit=500)[0]
    return s * math.exp(-q * t) - math.sqrt(s * k) * math.exp(-(r + q) * t / 2) / math.pi * integral


def heston_value(w, k, t, parameters):
    call = heston_call(k, t, **parameters)
    return call if w == 1 else call - SPOT * math.exp(-Q * t) + k * math.exp(-R * t)


def black(w, k, t, vol):
    forward, sd = SPOT * math.exp((R - Q) * t), vol * math.sqrt(t)
    d1 = math.log(forward / k) / sd + sd / 2
    return math.exp(-R * t) * w * (forward * N.cdf(w * d1) - k * N.cdf(w * (d1 - sd)))


def settings_on(date=TODAY):
    settings = zelmar.Settings()
    if date is not None:
        settings.set_evaluation_date(date)
    return settings


def process(parameters=TRUTH):
    p = parameters
    return HestonProcess(R, Q, SPOT, p["v0"], p["kappa"], p["theta"], p["sigma"], p["rho"], TODAY, ACT365)


def parameters_of(model):
    return {name: getattr(model, name)() for name in NAMES}


# --- Process and model -----------------------------------------------------------------------------------------------


def test_process_and_model_give_back_their_parameters():
    made = HestonProcess(0.03, 0.01, 100, 0.04, 1.5, 0.04, 0.5, -0.7, TODAY, ACT365)
    assert (made.v0(), made.kappa(), made.theta(), made.sigma(), made.rho()) == (0.04, 1.5, 0.04, 0.5, -0.7)
    assert parameters_of(HestonModel(made)) == TRUTH
    # Members in the order theta, kappa, sigma, rho, v0, then calibrate.
    members = [name for name in vars(HestonModel) if not name.startswith("_")]
    assert members == ["theta", "kappa", "sigma", "rho", "v0", "calibrate"]


def test_the_model_checks_what_the_process_accepted():
    odd = HestonProcess(0.03, 0.01, 100.0, -0.04, 1.5, 0.04, 0.5, 2.0, TODAY, ACT365)
    with pytest.raises(zelmar.ZelmarError) as error:
        HestonModel(odd)
    # rho comes before v0 in the model's order.
    assert_located(error.value, "2: invalid value")


@pytest.mark.parametrize(
    "call, name",
    [
        (lambda: HestonProcess(0.03, 0.01, 100.0, 0.04, "1.5", 0.04, 0.5, -0.7, TODAY, ACT365), "kappa"),
        (lambda: HestonProcess(0.03, 0.01, 100.0, 0.04, 1.5, 0.04, 0.5, -0.7, 0, ACT365), "reference_date"),
        (lambda: HestonModel(None), "process"),
        (lambda: VanillaOption(OptionType.Call, 100.0, EXPIRY, settings_on()).set_heston_engine(
            HestonModel(process()), -1), "integration_order"),
        (lambda: VanillaOption(OptionType.Call, 100.0, EXPIRY, settings_on()).price_heston(process(), 64), "model"),
        (lambda: HestonModel(process()).calibrate("helpers", LevenbergMarquardt(), EndCriteria(400, 100, 1e-8,
                                                                                                 1e-8, 1e-8), 64),
         "helpers"),
        (lambda: HestonModel(process()).calibrate([], LevenbergMarquardt(), EndCriteria(400, 100, 1e-8, 1e-8, 1e-8),
                                                  -1), "integration_order"),
        (lambda: helper(error_type=1), "error_type"),
    ],
)
def test_conversion_errors_name_the_argument(call, name):
    with pytest.raises((TypeError, OverflowError)) as error:
        call()
    assert notes(error.value) == [f"while processing '{name}'"]


# --- The analytic Heston engine --------------------------------------------------------------------------------------


@pytest.mark.parametrize(
    "option_type, strike, hand",
    [
        # The values of the integral above, checked once more in 30-digit
        # arithmetic.
        (OptionType.Call, 100.0, 8.11348903232974),
        (OptionType.Put, 100.0, 6.15305901226375),
        (OptionType.Call, 80.0, 23.0065346325650),
        (OptionType.Call, 120.0, 0.956586740067627),
    ],
)
def test_the_analytic_engine_matches_the_integral(option_type, strike, hand):
    w = 1 if option_type == OptionType.Call else -1
    assert heston_value(w, strike, 1.0, TRUTH) == pytest.approx(hand, abs=1e-12)
    option = VanillaOption(option_type, strike, EXPIRY, settings_on())
    assert option.price_heston(HestonModel(process()), 64) == pytest.approx(hand, abs=1e-9)
    for read, message in ((option.delta, "delta not provided"), (option.error_estimate, "error estimate not provided")):
        with pytest.raises(zelmar.ZelmarError) as error:
            read()
        assert_located(error.value, message)


def test_a_refused_order_keeps_the_engine_attached_before():
    model = HestonModel(process())
    option = VanillaOption(OptionType.Call, 100.0, EXPIRY, settings_on())
    option.set_heston_engine(model, 64)
    before = option.npv()
    for order, message in ((193, "maximum integration order (192) exceeded: got 193"),
                           (0, "at least one integration point required")):
        with pytest.raises(zelmar.ZelmarError) as error:
            option.price_heston(model, order)
        assert_located(error.value, message)
        assert option.is_calculated() and option.npv() == before


def test_the_analytic_engine_refusals():
    model = HestonModel(process())
    free = VanillaOption(OptionType.Call, 0.0, EXPIRY, settings_on())
    with pytest.raises(zelmar.ZelmarError) as error:
        free.price_heston(model, 64)
    assert_located(error.value, "strike (0) must be positive for the analytic Heston engine")
    american = VanillaOption.american(OptionType.Call, 100.0, TODAY, EXPIRY, settings_on())
    with pytest.raises(zelmar.ZelmarError) as error:
        american.price_heston(model, 64)
    assert_located(error.value, "not an European option")


# --- Calibration -----------------------------------------------------------------------------------------------------

# Tenors on a calendar without holidays from Monday 15 January 2024.
MATURITIES = {1: Date(15, 2, 2024), 3: Date(15, 4, 2024), 6: Date(15, 7, 2024), 12: Date(15, 1, 2025),
              24: Date(15, 1, 2026)}
STRIKES = (90.0, 100.0, 110.0)
CRITERIA = (400, 100, 1e-8, 1e-8, 1e-8)


def out_of_the_money(strike, t):
    """The helper quotes the call when K Dr >= S Dq, else the put."""
    return 1 if strike * math.exp(-R * t) >= SPOT * math.exp(-Q * t) else -1


def implied_volatility(k, t, parameters):
    target = heston_value(1, k, t, parameters)
    return brentq(lambda vol: black(1, k, t, vol) - target, 1e-4, 3.0, xtol=1e-15, rtol=1e-15)


def quote_grid():
    """(months, strike, t, volatility) of the model at TRUTH."""
    grid = []
    for months, date in MATURITIES.items():
        t = (date - TODAY) / 365
        for strike in STRIKES:
            grid.append((months, strike, t, implied_volatility(strike, t, TRUTH)))
    return grid


@pytest.fixture(scope="module")
def quotes():
    return quote_grid()


def helper(months=12, strike=100.0, volatility=0.2, error_type=CalibrationErrorType.ImpliedVolError, settings=None):
    return HestonModelHelper(Period(months, "Months"), Calendar.null_calendar(), SPOT, strike, volatility, R, Q,
                             error_type, TODAY, ACT365, settings if settings is not None else settings_on())


def helpers_for(quotes, error_type, settings=None):
    settings = settings or settings_on()
    return [helper(months, strike, vol, error_type, settings) for months, strike, _, vol in quotes]


def calibrate(model, helpers, order=64, method=None):
    model.calibrate(helpers, method or LevenbergMarquardt(), EndCriteria(*CRITERIA), order)


@pytest.mark.parametrize("error_type", [CalibrationErrorType.ImpliedVolError, CalibrationErrorType.PriceError])
def test_calibration_recovers_the_parameters_behind_the_quotes(quotes, error_type):
    helpers = helpers_for(quotes, error_type)
    started = process(START)
    model = HestonModel(started)
    option = VanillaOption(OptionType.Call, 100.0, EXPIRY, settings_on())
    option.set_heston_engine(model, 64)
    assert option.npv() == pytest.approx(heston_value(1, 100.0, 1.0, START), abs=1e-9)
    calibrate(model, helpers)
    fitted = parameters_of(model)
    assert fitted == pytest.approx(TRUTH, abs=1e-4)
    # The fit rewrites the model's own parameters, never the process's.
    assert (started.theta(), started.kappa(), started.sigma(), started.rho(), started.v0()) == tuple(
        START[name] for name in NAMES)
    for quoted in helpers:
        assert abs(quoted.calibration_error()) < 1e-6
    # The option priced before the fit sees the fitted parameters.
    assert not option.is_calculated()
    assert option.npv() == pytest.approx(heston_value(1, 100.0, 1.0, fitted), abs=1e-9)


def test_a_calibration_started_at_the_truth_stays_there(quotes):
    model = HestonModel(process(TRUTH))
    calibrate(model, helpers_for(quotes, CalibrationErrorType.ImpliedVolError))
    assert parameters_of(model) == pytest.approx(TRUTH, abs=1e-6)


def test_a_price_error_is_the_black_price_less_the_model_price(quotes):
    chosen = [q for q in quotes if q[0] in (6, 12)][:5]
    helpers = helpers_for(chosen, CalibrationErrorType.PriceError)
    model = HestonModel(process(START))
    calibrate(model, helpers)
    fitted = parameters_of(model)
    for (months, strike, t, vol), quoted in zip(chosen, helpers):
        w = out_of_the_money(strike, t)
        expected = black(w, strike, t, vol) - heston_value(w, strike, t, fitted)
        assert quoted.calibration_error() == pytest.approx(expected, abs=1e-9), (months, strike)


def test_calibration_refusals(quotes):
    model = HestonModel(process(START))
    cases = [
        ([], 64, "no instruments provided"),
        # The engine is built before the helpers are looked at.
        ([], 193, "maximum integration order (192) exceeded: got 193"),
        (helpers_for(quotes[:4], CalibrationErrorType.ImpliedVolError), 64,
         "less functions (4) than available variables (5)"),
    ]
    for helpers, order, message in cases:
        with pytest.raises(zelmar.ZelmarError) as error:
            calibrate(model, helpers, order)
        assert_located(error.value, message)
    assert parameters_of(model) == START


def test_a_failed_calibration_leaves_the_model_as_it_was(quotes):
    model = HestonModel(process(START))
    helpers = helpers_for(quotes, CalibrationErrorType.ImpliedVolError)
    option = VanillaOption(OptionType.Call, 100.0, EXPIRY, settings_on())
    before = option.price_heston(model, 64)
    with pytest.raises(zelmar.ZelmarError) as error:
        calibrate(model, helpers, method=LevenbergMarquardt(xtol=-1.0, use_cost_functions_jacobian=True))
    assert_located(error.value, "negative x tolerance")
    assert parameters_of(model) == START
    assert option.npv() == before
    # The engine stays installed in the helpers.
    assert math.isfinite(helpers[0].calibration_error())


def test_one_helper_may_appear_twice(quotes):
    model = HestonModel(process(START))
    helpers = helpers_for(quotes, CalibrationErrorType.ImpliedVolError)
    calibrate(model, tuple(helpers + helpers[:2]))
    assert parameters_of(model) == pytest.approx(TRUTH, abs=1e-4)


# --- The helper ------------------------------------------------------------------------------------------------------


@pytest.mark.parametrize("error_type", [CalibrationErrorType.RelativePriceError, CalibrationErrorType.PriceError,
                                        CalibrationErrorType.ImpliedVolError])
def test_a_new_helper_has_no_engine(error_type):
    with pytest.raises(zelmar.ZelmarError) as error:
        helper(error_type=error_type).calibration_error()
    assert_located(error.value, "no model pricing engine set on the heston model helper")


def test_a_negative_volatility_is_refused_when_used():
    bad = helper(volatility=-0.1)
    with pytest.raises(zelmar.ZelmarError) as error:
        bad.calibration_error()
    assert_located(error.value, "calibration volatility must be finite and non-negative")
    # A zero volatility passes that check and reaches the missing engine.
    with pytest.raises(zelmar.ZelmarError) as error:
        helper(volatility=0.0).calibration_error()
    assert_located(error.value, "no model pricing engine set on the heston model helper")


def test_a_helper_reads_the_evaluation_date_of_its_settings():
    settings = zelmar.Settings()
    quoted = helper(volatility=0.2, error_type=CalibrationErrorType.PriceError, settings=settings)
    model = HestonModel(process())
    # Too few helpers: the fit fails, but the engine is installed first.
    with pytest.raises(zelmar.ZelmarError):
        calibrate(model, [quoted])
    with pytest.raises(zelmar.ZelmarError) as error:
        quoted.calibration_error()
    assert_located(error.value, "no evaluation date set: an event needs a reference date")
    settings.set_evaluation_date(TODAY)
    # The put (K Dr < S Dq) to 15 January 2025, 366 days, at 20 % against the
    # model.
    t = 366 / 365
    expected = black(-1, 100.0, t, 0.2) - heston_value(-1, 100.0, t, TRUTH)
    assert quoted.calibration_error() == pytest.approx(expected, abs=1e-9)


# --- Prices outside the no-arbitrage bounds --------------------------------------------------------------------------


def test_a_price_outside_the_bounds_is_refused_naming_the_order():
    # S 100, r 0, q 5%, 30 days, a call at 105: the worst of 1,960 options at
    # order 64, which priced it at -8.25e-4. Lewis's integral of the model
    # (heston_call above) gives its value.
    process = HestonProcess(0.0, 0.05, 100.0, 0.04, 2.0, 0.04, 1.0, -0.99, TODAY, ACT365)
    model = HestonModel(process)
    option = VanillaOption(OptionType.Call, 105.0, TODAY + 30, settings_on())
    with pytest.raises(zelmar.ZelmarError) as error:
        option.price_heston(model, 64)
    message = str(error.value).split(": ", 1)[1]
    assert message.startswith("Heston option value (-0.000825")
    assert message.endswith("]: integration order 64 is too low for this option; use a higher integration order "
                            "(at most 192)")
    exact = heston_call(105.0, 30 / 365, 0.04, 2.0, 1.0, -0.99, 0.04, r=0.0, q=0.05)
    assert exact == pytest.approx(1.1419e-3, abs=1e-7)
    assert option.price_heston(model, 192) == pytest.approx(exact, abs=3e-6)
    for doc in (VanillaOption.price_heston.__doc__, VanillaOption.set_heston_engine.__doc__,
                HestonModel.calibrate.__doc__):
        assert "3.3% low at order 64 and within 0.07% at 192" in doc
        assert "names the order" in doc
