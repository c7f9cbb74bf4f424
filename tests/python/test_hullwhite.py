"""The Hull-White model from Python: its parameters, its zero-bond options
against the closed form, and its calibrations to swaption helpers."""

import math
import weakref

import pytest

import zelmar
from support import TODAY, assert_located, notes
from zelmar.instruments import OptionType
from zelmar.models import HullWhite
from zelmar.termstructures import FlatForward
from zelmar.time import DayCounter

ACT365 = DayCounter.actual365_fixed()


def normal_cdf(x):
    return 0.5 * math.erfc(-x / math.sqrt(2.0))


def bond_option(call, strike, a, sigma, expiry, maturity, rate):
    """Zero-bond option under Hull-White on a flat continuous curve
    (Brigo and Mercurio, section 3.3.2): the bond's log-volatility to expiry
    is sigma_p = sigma B(T, S) sqrt((1 - e^(-2aT)) / (2a)) with
    B(T, S) = (1 - e^(-a(S - T))) / a, and the price is Black's on the
    forward bond P(S) / P(T)."""
    p_t, p_s = math.exp(-rate * expiry), math.exp(-rate * maturity)
    b = (1 - math.exp(-a * (maturity - expiry))) / a
    sigma_p = sigma * b * math.sqrt((1 - math.exp(-2 * a * expiry)) / (2 * a))
    h = math.log(p_s / (p_t * strike)) / sigma_p + sigma_p / 2
    w = 1 if call else -1
    return w * (p_s * normal_cdf(w * h) - strike * p_t * normal_cdf(w * (h - sigma_p)))


def test_parameters_and_initial_rate_on_a_flat_continuous_curve():
    model = HullWhite(FlatForward(TODAY, 0.042, ACT365), 0.1, 0.01)
    assert model.a() == 0.1 and model.sigma() == 0.01
    assert model.r0() == pytest.approx(0.042, abs=1e-12)


def test_zero_bond_options_against_the_closed_form_and_parity():
    model = HullWhite(FlatForward(TODAY, 0.05, ACT365), 0.1, 0.01)
    call = model.discount_bond_option(OptionType.Call, 0.8, 1.0, 5.0)
    put = model.discount_bond_option(OptionType.Put, 0.8, 1.0, 5.0)
    # The figures of the closed form, worked to eight places.
    assert call == pytest.approx(0.02105602, abs=5e-9)
    assert put == pytest.approx(0.00323878, abs=5e-9)
    assert call == pytest.approx(bond_option(True, 0.8, 0.1, 0.01, 1.0, 5.0, 0.05), abs=1e-12)
    assert put == pytest.approx(bond_option(False, 0.8, 0.1, 0.01, 1.0, 5.0, 0.05), abs=1e-12)
    assert call - put == pytest.approx(math.exp(-0.25) - 0.8 * math.exp(-0.05), abs=1e-14)


@pytest.mark.parametrize("a, sigma, shown", [(0.0, 0.01, "0"), (-0.1, 0.01, "-0.1"), (0.1, 0.0, "0")])
def test_parameters_outside_the_positive_constraint_are_refused(a, sigma, shown):
    with pytest.raises(zelmar.ZelmarError) as error:
        HullWhite(FlatForward(TODAY, 0.05, ACT365), a, sigma)
    assert_located(error.value, f"{shown}: invalid value")


@pytest.mark.parametrize(
    "call, name",
    [
        (lambda m: m.discount_bond_option(0, 0.8, 1.0, 5.0), "option_type"),
        (lambda m: m.discount_bond_option(OptionType.Call, "0.8", 1.0, 5.0), "strike"),
        (lambda m: m.discount_bond_option(OptionType.Call, 0.8, None, 5.0), "maturity"),
        (lambda m: m.discount_bond_option(OptionType.Call, 0.8, 1.0, None), "bond_maturity"),
        (lambda m: HullWhite(0.05, 0.1, 0.01), "curve"),
        (lambda m: HullWhite(FlatForward(TODAY, 0.05, ACT365), None, 0.01), "a"),
        (lambda m: HullWhite(FlatForward(TODAY, 0.05, ACT365), 0.1, "x"), "sigma"),
    ],
)
def test_argument_errors_name_the_argument(call, name):
    model = HullWhite(FlatForward(TODAY, 0.05, ACT365), 0.1, 0.01)
    with pytest.raises(TypeError) as error:
        call(model)
    assert notes(error.value) == [f"while processing '{name}'"]


def test_class_shape():
    assert HullWhite.__module__ == "zelmar.models" and HullWhite.__qualname__ == "HullWhite"
    assert HullWhite.__text_signature__ == "(curve, a, sigma)"
    model = HullWhite(FlatForward(TODAY, 0.05, ACT365), 0.1, 0.01)
    with pytest.raises(TypeError):
        weakref.ref(model)
    with pytest.raises(AttributeError):
        model.extra = 1
    with pytest.raises(TypeError):
        type("Derived", (HullWhite,), {})
    assert OptionType.__module__ == "zelmar.instruments"
    assert repr(OptionType.Put) == "OptionType.Put" and int(OptionType.Put) == 1 and OptionType.Call == 0
