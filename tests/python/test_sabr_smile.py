"""The SABR smile section from Python: Hagan's lognormal formula written out
here, the strike floor, the variance, the order of the construction checks
and the read-only parameters."""

import math

import pytest

import zelmar
from support import assert_located, notes, run_in_thread
from zelmar.termstructures import SabrSmileSection, VolatilityType

# The smile of the worked example: T = 1, F = 3%, alpha = 0.02, beta = 0.5,
# nu = 0.4, rho = -0.2.
T, F, ALPHA, BETA, NU, RHO = 1.0, 0.03, 0.02, 0.5, 0.4, -0.2
PARAMETERS = dict(exercise_time=T, forward=F, alpha=ALPHA, beta=BETA, nu=NU, rho=RHO)


def hagan(strike, forward, expiry, alpha, beta, nu, rho):
    """Hagan, Kumar, Lesniewski and Woodward (2002), "Managing smile risk",
    eq. (2.17a): the implied Black volatility of the SABR model."""
    fk = forward * strike
    log_moneyness = math.log(forward / strike)
    b = 1.0 - beta
    z = nu / alpha * fk ** (b / 2) * log_moneyness
    if z == 0.0:
        ratio = 1.0
    else:
        ratio = z / math.log((math.sqrt(1 - 2 * rho * z + z * z) + z - rho) / (1 - rho))
    denominator = fk ** (b / 2) * (1 + b**2 / 24 * log_moneyness**2 + b**4 / 1920 * log_moneyness**4)
    correction = 1 + expiry * (
        b**2 / 24 * alpha**2 / fk**b + rho * beta * nu * alpha / (4 * fk ** (b / 2)) + (2 - 3 * rho**2) / 24 * nu**2
    )
    return alpha / denominator * ratio * correction


def test_at_the_money_volatility_worked_by_hand():
    # sqrt(F) = 0.1732051, alpha / sqrt(F) = 0.1154701; the bracket is
    # 1 + (0.25 / 24 * 0.0004 / 0.03 - 0.0008 / (4 * 0.1732051) + 1.88 / 24 * 0.16) * 1
    # = 1 + 0.0001389 - 0.0011547 + 0.0125333 = 1.0115175, so 0.1168000.
    smile = SabrSmileSection(T, F, ALPHA, BETA, NU, RHO)
    assert smile.volatility(0.03) == pytest.approx(0.1168000, abs=5e-8)
    assert smile.volatility(F) == pytest.approx(hagan(F, F, T, ALPHA, BETA, NU, RHO), rel=1e-14)


@pytest.mark.parametrize("strike", [0.005, 0.02, 0.0299, 0.0301, 0.04, 0.1])
@pytest.mark.parametrize(
    "expiry, alpha, beta, nu, rho",
    [(T, ALPHA, BETA, NU, RHO), (2.5, 0.01, 0.0, 0.3, 0.5), (0.5, 0.2, 1.0, 0.8, -0.7), (1.0, 0.05, 0.7, 0.0, 0.1)],
)
def test_volatility_is_hagan_s_formula_off_the_money(strike, expiry, alpha, beta, nu, rho):
    smile = SabrSmileSection(expiry, F, alpha, beta, nu, rho)
    assert smile.volatility(strike) == pytest.approx(hagan(strike, F, expiry, alpha, beta, nu, rho), rel=1e-12)
    assert smile.variance(strike) == pytest.approx(smile.volatility(strike) ** 2 * expiry, rel=1e-15)


def test_strikes_below_the_floor_are_read_at_it():
    smile = SabrSmileSection(**PARAMETERS)
    floor = smile.volatility(0.00001)
    assert floor == pytest.approx(hagan(0.00001, F, T, ALPHA, BETA, NU, RHO), rel=1e-12)
    for strike in (-0.01, 0.0, 0.000005, -math.inf):
        assert smile.volatility(strike) == floor
    assert smile.variance(-0.01) == smile.variance(0.00001)


def test_a_nan_strike_is_refused():
    # It was read at the floor: 8.4005, the volatility at a strike of 1e-5.
    smile = SabrSmileSection(1.0, 0.03, 0.2, 0.5, 0.3, -0.2)
    for query in (smile.volatility, smile.variance):
        with pytest.raises(zelmar.ZelmarError) as error:
            query(float("nan"))
        assert_located(error.value, "SABR volatility at strike NaN is not defined")
    for strike in (0.00001, 0.04):
        assert smile.volatility(strike) == pytest.approx(hagan(strike, 0.03, 1.0, 0.2, 0.5, 0.3, -0.2), rel=1e-12)


def test_an_expiry_of_zero_has_no_variance():
    smile = SabrSmileSection(0.0, F, ALPHA, BETA, NU, RHO)
    assert smile.variance(0.02) == 0.0
    assert smile.volatility(0.02) == pytest.approx(hagan(0.02, F, 0.0, ALPHA, BETA, NU, RHO), rel=1e-12)


@pytest.mark.parametrize(
    "changes, message",
    [
        (dict(shift=0.01), "a non-zero lognormal shift (0.01) is not supported"),
        (dict(shift=float("nan")), "a non-zero lognormal shift (NaN) is not supported"),
        # The shift is checked before anything else.
        (dict(shift=0.01, volatility_type=VolatilityType.Normal, alpha=0.0),
         "a non-zero lognormal shift (0.01) is not supported"),
        (dict(volatility_type=VolatilityType.Normal, forward=0.0),
         "normal (Bachelier) SABR volatility is not supported"),
        (dict(forward=0.0, alpha=0.0), "at the money forward rate + shift must be positive: 0 with shift 0 not allowed"),
        (dict(alpha=0.0, beta=2.0), "alpha must be positive: 0 not allowed"),
        (dict(alpha=-0.01), "alpha must be positive: -0.01 not allowed"),
        (dict(beta=1.5, nu=-1.0), "beta must be in [0.0, 1.0]: 1.5 not allowed"),
        (dict(beta=-0.1), "beta must be in [0.0, 1.0]: -0.1 not allowed"),
        (dict(nu=-0.1, rho=2.0), "nu must be non negative: -0.1 not allowed"),
        (dict(rho=1.0), "rho square must be less than one: 1 not allowed"),
        (dict(rho=-1.0), "rho square must be less than one: -1 not allowed"),
        (dict(exercise_time=-1.0), "exercise time (-1) must be non-negative"),
        (dict(exercise_time=-1.0, alpha=0.0), "alpha must be positive: 0 not allowed"),
        (dict(exercise_time=float("nan")), "exercise time (NaN) must be non-negative"),
        (dict(alpha=float("nan")), "alpha must be positive: NaN not allowed"),
    ],
)
def test_construction_checks_in_order(changes, message):
    with pytest.raises(zelmar.ZelmarError) as caught:
        SabrSmileSection(**{**PARAMETERS, **changes})
    assert_located(caught.value, message)


@pytest.mark.parametrize("changes", [dict(beta=0.0), dict(beta=1.0), dict(nu=0.0), dict(rho=0.999)])
def test_parameters_on_the_edges_of_their_ranges_build(changes):
    smile = SabrSmileSection(**{**PARAMETERS, **changes})
    assert smile.volatility(0.025) == pytest.approx(hagan(0.025, F, T, **{
        "alpha": ALPHA, "beta": BETA, "nu": NU, "rho": RHO, **changes}), rel=1e-12)


def test_explicit_defaults_behave_as_the_defaults():
    default = SabrSmileSection(**PARAMETERS)
    explicit = SabrSmileSection(**PARAMETERS, shift=0.0, volatility_type=VolatilityType.ShiftedLognormal)
    positional = SabrSmileSection(T, F, ALPHA, BETA, NU, RHO, 0.0, VolatilityType.ShiftedLognormal)
    for strike in (0.01, 0.03, 0.05):
        assert default.volatility(strike) == explicit.volatility(strike) == positional.volatility(strike)


@pytest.mark.parametrize(
    "changes, parameter",
    [
        (dict(volatility_type=0), "volatility_type"),
        (dict(volatility_type=None), "volatility_type"),
        (dict(shift=None), "shift"),
        (dict(alpha="0.02"), "alpha"),
        (dict(exercise_time=None), "exercise_time"),
    ],
)
def test_wrongly_typed_arguments_name_the_parameter(changes, parameter):
    with pytest.raises(TypeError) as caught:
        SabrSmileSection(**{**PARAMETERS, **changes})
    assert notes(caught.value) == [f"while processing '{parameter}'"]


def test_properties_give_the_parameters_and_are_read_only():
    smile = SabrSmileSection(2, F, ALPHA, BETA, NU, RHO)  # an integer time is a float time
    assert (smile.exercise_time, smile.atm_level, smile.alpha, smile.beta, smile.nu, smile.rho) == (
        2.0, F, ALPHA, BETA, NU, RHO)
    assert type(smile.exercise_time) is float
    for name in ("exercise_time", "atm_level", "alpha", "beta", "nu", "rho"):
        with pytest.raises(AttributeError):
            setattr(smile, name, 0.1)
    with pytest.raises(AttributeError):
        smile.shift = 0.0
    with pytest.raises(TypeError):
        smile.volatility("0.03")


def test_class_face():
    assert SabrSmileSection.__module__ == "zelmar.termstructures"
    assert SabrSmileSection.__text_signature__.endswith("shift=0.0, volatility_type=...)")
    with pytest.raises(TypeError):
        type("Derived", (SabrSmileSection,), {})
    smile = SabrSmileSection(**PARAMETERS)
    outcome = run_in_thread(lambda: smile.volatility(0.03))
    assert type(outcome["error"]) is zelmar.ZelmarStop
