"""The Hull-White model from Python: its parameters, its zero-bond options
against the closed form, and its calibrations to swaption helpers."""

import math
import weakref

import pytest

import zelmar
from support import TODAY, assert_located, notes
from zelmar.indexes import Euribor
from zelmar.instruments import OptionType
from zelmar.models import CalibrationErrorType, HullWhite, SwaptionHelper
from zelmar.optimization import EndCriteria, LevenbergMarquardt
from zelmar.termstructures import FlatForward
from zelmar.time import DayCounter, Period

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


# --- Optimiser settings -----------------------------------------------------------------------------------------


@pytest.mark.parametrize(
    "arguments",
    [
        (1000, None, 1e-8, 1e-8, None),  # count 100, gradient epsilon the function epsilon
        (100, None, 1e-8, 1e-8, 1e-8),  # count 50
        (4, None, 0.0, 0.0, 0.0),  # count 2, the least accepted
        (3, 2, -0.0, 1e-8, None),  # an explicit count of 2; negative zero passes
    ],
)
def test_end_criteria_that_build(arguments):
    EndCriteria(*arguments)


@pytest.mark.parametrize(
    "arguments, message",
    [
        ((3, None, 1e-8, 1e-8, None), "maxStationaryStateIterations (1) must be greater than one"),
        ((100, 100, 1e-8, 1e-8, None), "maxStationaryStateIterations (100) must be less than maxIterations (100)"),
        ((100, 1, -1e-8, 1e-8, None), "maxStationaryStateIterations (1) must be greater than one"),
        ((100, None, -1e-8, 1e-8, None), "rootEpsilon (-0.00000001) must be finite and non-negative"),
        ((100, None, 1e-8, math.nan, None), "functionEpsilon (NaN) must be finite and non-negative"),
        ((100, None, 1e-8, 1e-8, math.inf), "gradientNormEpsilon (inf) must be finite and non-negative"),
        ((100, None, math.inf, -1.0, None), "rootEpsilon (inf) must be finite and non-negative"),
    ],
)
def test_end_criteria_checks_in_order(arguments, message):
    with pytest.raises(zelmar.ZelmarError) as error:
        EndCriteria(*arguments)
    assert_located(error.value, message)


@pytest.mark.parametrize(
    "call, name, exception",
    [
        (lambda: EndCriteria(100.0, None, 1e-8, 1e-8, None), "max_iterations", TypeError),
        (lambda: EndCriteria(-1, None, 1e-8, 1e-8, None), "max_iterations", OverflowError),
        (lambda: EndCriteria(None, None, 1e-8, 1e-8, None), "max_iterations", TypeError),
        (lambda: EndCriteria(100, -2, 1e-8, 1e-8, None), "max_stationary_state_iterations", OverflowError),
        (lambda: EndCriteria(100, None, None, 1e-8, None), "root_epsilon", TypeError),
        (lambda: EndCriteria(100, None, 1e-8, "x", None), "function_epsilon", TypeError),
        (lambda: EndCriteria(100, None, 1e-8, 1e-8, "x"), "gradient_norm_epsilon", TypeError),
        (lambda: LevenbergMarquardt(None), "epsfcn", TypeError),
        (lambda: LevenbergMarquardt(xtol=None), "xtol", TypeError),
        (lambda: LevenbergMarquardt(gtol="1e-8"), "gtol", TypeError),
        (lambda: LevenbergMarquardt(use_cost_functions_jacobian=1), "use_cost_functions_jacobian", TypeError),
    ],
)
def test_optimiser_argument_errors_name_the_argument(call, name, exception):
    with pytest.raises(exception) as error:
        call()
    assert notes(error.value) == [f"while processing '{name}'"]


def test_optimiser_settings_shape():
    assert EndCriteria.__module__ == LevenbergMarquardt.__module__ == "zelmar.optimization"
    assert LevenbergMarquardt.__text_signature__ == (
        "(epsfcn=1e-8, xtol=1e-8, gtol=1e-8, use_cost_functions_jacobian=False)")
    assert EndCriteria.__doc__.startswith("The optimizer stopping rule.")
    assert CalibrationErrorType.__module__ == "zelmar.models"
    # Integer-indexed counts are taken.
    EndCriteria(True + 99, None, 1e-8, 1e-8, None)


# --- Calibration to swaption helpers -------------------------------------------------------------------------------


class Market:
    def __init__(self):
        self.settings = zelmar.Settings()
        self.settings.set_evaluation_date(TODAY)
        self.curve = FlatForward(TODAY, 0.03, ACT365)
        self.index = Euribor(Period(6, "Months"), self.curve, self.settings)

    def helper(self, maturity, length, vol=0.2, error_type=CalibrationErrorType.RelativePriceError):
        return SwaptionHelper(Period(maturity, "Years"), Period(length, "Years"), vol, self.index,
                              Period(1, "Years"), DayCounter.thirty360_bond_basis(), DayCounter.actual360(),
                              self.curve, error_type, 1.0)

    def coterminal(self, vol=0.2):
        return [self.helper(i, 10 - i, vol) for i in range(1, 10)]


CRITERIA = EndCriteria(400, 100, 1e-8, 1e-8, 1e-8)


def test_calibration_fits_a_single_helper_with_a_fixed_reversion():
    market = Market()
    model = HullWhite(market.curve, 0.1, 0.01)
    helper = market.helper(2, 5, error_type=CalibrationErrorType.PriceError)
    with pytest.raises(zelmar.ZelmarError) as error:
        helper.calibration_error()
    assert_located(error.value, "no model pricing engine set on the swaption helper")
    model.calibrate([helper], LevenbergMarquardt(), CRITERIA, True)
    assert model.a() == 0.1 and model.sigma() != 0.01
    assert abs(helper.calibration_error()) < 1e-10


@pytest.mark.parametrize("error_type", [CalibrationErrorType.RelativePriceError,
                                        CalibrationErrorType.PriceError, CalibrationErrorType.ImpliedVolError])
def test_calibration_to_coterminal_helpers_moves_both_parameters(error_type):
    market = Market()
    model = HullWhite(market.curve, 0.1, 0.01)
    helpers = [market.helper(i, 10 - i, 0.2, error_type) for i in (1, 3, 5, 7, 9)]
    model.calibrate(helpers, LevenbergMarquardt(), CRITERIA, False)
    assert model.a() != 0.1 and model.sigma() != 0.01
    assert model.r0() == pytest.approx(0.03, abs=1e-12)
    errors = [h.calibration_error() for h in helpers]
    # A flat 20% Black surface is not a Hull-White smile, but it comes close.
    assert max(abs(e) for e in errors) < 0.01
    # The same fit from another start.
    again = HullWhite(market.curve, 0.03, 0.005)
    again.calibrate(helpers, LevenbergMarquardt(), CRITERIA, False)
    assert again.a() == pytest.approx(model.a(), rel=1e-3)
    assert again.sigma() == pytest.approx(model.sigma(), rel=1e-3)


def test_calibration_with_no_helper_changes_nothing():
    market = Market()
    model = HullWhite(market.curve, 0.1, 0.01)
    with pytest.raises(zelmar.ZelmarError) as error:
        model.calibrate([], LevenbergMarquardt(), CRITERIA, False)
    assert_located(error.value, "no instruments provided")
    assert (model.a(), model.sigma()) == (0.1, 0.01)


def test_a_failed_calibration_leaves_the_parameters_as_they_were():
    # The optimiser's own Jacobian moves the parameters before the negative
    # tolerance is refused: the model must be put back.
    market = Market()
    model = HullWhite(market.curve, 0.1, 0.01)
    helpers = market.coterminal()
    for method, refusal in [(LevenbergMarquardt(xtol=-1.0, use_cost_functions_jacobian=True), "negative x tolerance"),
                            (LevenbergMarquardt(xtol=-1.0), "negative x tolerance"),
                            (LevenbergMarquardt(gtol=-1.0, use_cost_functions_jacobian=True),
                             "negative g tolerance")]:
        with pytest.raises(zelmar.ZelmarError) as error:
            model.calibrate(helpers, method, CRITERIA, False)
        assert str(error.value).endswith(refusal)
        assert (model.a(), model.sigma()) == (0.1, 0.01)
        # The engine stays installed in the helpers.
        helpers[0].calibration_error()


def test_calibration_argument_errors():
    market = Market()
    model = HullWhite(market.curve, 0.1, 0.01)
    method = LevenbergMarquardt()
    for call, name in [
        (lambda: model.calibrate("helpers", method, CRITERIA, False), "helpers"),
        (lambda: model.calibrate([market.helper(1, 5), model], method, CRITERIA, False), "helpers"),
        (lambda: model.calibrate([], CRITERIA, CRITERIA, False), "method"),
        (lambda: model.calibrate([], method, method, False), "end_criteria"),
        (lambda: model.calibrate([], method, CRITERIA, 0), "fix_reversion"),
        (lambda: market.helper(1, 5, error_type=0), "error_type"),
        (lambda: SwaptionHelper(Period(1, "Years"), Period(5, "Years"), 0.2, market.settings, Period(1, "Years"),
                                ACT365, ACT365, market.curve, CalibrationErrorType.PriceError, 1.0), "index"),
    ]:
        with pytest.raises(TypeError) as error:
            call()
        assert notes(error.value) == [f"while processing '{name}'"], name
    assert (model.a(), model.sigma()) == (0.1, 0.01)
