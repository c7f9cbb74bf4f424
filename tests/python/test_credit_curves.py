"""The credit curves: the queries of the base class, the six flat forms and
their jumps, the interpolated hazard-rate curve and the density curves."""

import math

import pytest

import zelmar
from support import ACT360, ACT365, assert_located, notes, run_in_thread
from zelmar.quotes import SimpleQuote
from zelmar.termstructures import (DefaultProbabilityTermStructure, FlatHazardRate, InterpolatedDefaultDensityCurve,
                                   InterpolatedHazardRateCurve)
from zelmar.time import Calendar, Date

REFERENCE = Date(1, 1, 2025)
WEEKENDS = Calendar.weekends_only()


def settings_on(date):
    settings = zelmar.Settings()
    if date is not None:
        settings.set_evaluation_date(date)
    return settings


def flat(rate=0.02):
    return FlatHazardRate.with_rate(REFERENCE, rate, ACT365)


# --- The queries of every curve -------------------------------------------------

def test_queries_by_time_and_by_date_on_a_flat_curve():
    curve = flat()
    survival = math.exp(-0.02)
    assert curve.survival_probability(1.0) == pytest.approx(survival, rel=1e-15)
    assert curve.default_probability(1.0) == 1.0 - curve.survival_probability(1.0)
    assert curve.default_probability(1) == pytest.approx(0.019801326693244747, rel=1e-12)
    assert curve.default_density(1.0) == pytest.approx(0.02 * survival, rel=1e-15)
    assert curve.hazard_rate(1.0) == 0.02 and curve.hazard_rate(0.0) == 0.02
    # 365 days on Actual/365 (Fixed) is one year.
    one_year = Date(1, 1, 2026)
    for by_time, by_date in ((curve.survival_probability, curve.survival_probability_date),
                             (curve.default_probability, curve.default_probability_date),
                             (curve.default_density, curve.default_density_date),
                             (curve.hazard_rate, curve.hazard_rate_date)):
        assert by_date(one_year) == by_time(1.0)
        assert by_date(date=one_year, extrapolate=True) == by_time(t=1.0, extrapolate=True)
    assert curve.survival_probability(0.0) == 1.0 and curve.survival_probability(-0.0) == 1.0
    assert curve.jump_dates() == [] and curve.jump_times() == []


@pytest.mark.parametrize("call, shown", [
    (lambda c: c.survival_probability(-1e-12), "-0.000000000001"),
    (lambda c: c.default_probability(float("nan")), "NaN"),
    (lambda c: c.hazard_rate(float("inf"), True), "inf"),
    (lambda c: c.default_density_date(Date(31, 12, 2024)), "-0.0027397260273972603"),
])
def test_negative_and_non_finite_times_are_refused(call, shown):
    with pytest.raises(zelmar.ZelmarError) as caught:
        call(flat())
    assert_located(caught.value, f"negative time ({shown}) given")


def test_extrapolate_must_be_a_bool():
    curve = flat()
    with pytest.raises(TypeError) as caught:
        curve.survival_probability(1.0, 1)
    assert any("extrapolate" in note for note in notes(caught.value))
    with pytest.raises(TypeError):
        curve.survival_probability_date(1.0)
    with pytest.raises(TypeError, match="cannot create"):
        DefaultProbabilityTermStructure()


# --- FlatHazardRate ----------------------------------------------------------------

def test_a_quote_backed_curve_follows_its_quote_and_a_rate_backed_one_does_not():
    quote = SimpleQuote(0.02)
    followed = FlatHazardRate(REFERENCE, quote, ACT365)
    fixed = FlatHazardRate.with_rate(REFERENCE, 0.02, ACT365)
    quote.set_value(0.03)
    assert followed.hazard_rate(1.0) == 0.03
    assert followed.survival_probability(2.0) == pytest.approx(math.exp(-0.06), rel=1e-15)
    assert fixed.hazard_rate(1.0) == 0.02


def test_moving_forms_follow_the_evaluation_date():
    settings = settings_on(None)
    quote = SimpleQuote(0.02)
    for curve in (FlatHazardRate.moving(0, WEEKENDS, quote, ACT365, settings),
                  FlatHazardRate.moving_with_rate(0, WEEKENDS, 0.02, ACT365, settings)):
        with pytest.raises(zelmar.ZelmarError) as caught:
            curve.survival_probability_date(REFERENCE)
        assert_located(caught.value, "no evaluation date set: a moving term structure needs one")
        # exp(-h t) needs no reference date.
        assert curve.survival_probability(1.0, True) == pytest.approx(math.exp(-0.02), rel=1e-15)
    with pytest.raises(zelmar.ZelmarError) as caught:
        FlatHazardRate.moving_with_jumps(0, WEEKENDS, quote, ACT365, settings, [SimpleQuote(0.9)])
    assert_located(caught.value, "no evaluation date set: a moving term structure needs one")
    settings.set_evaluation_date(Date(1, 1, 2026))
    moving = FlatHazardRate.moving(0, WEEKENDS, quote, ACT365, settings)
    # 1 January 2026 is a Thursday; one year on is 1 January 2027.
    assert moving.survival_probability_date(Date(1, 1, 2027)) == pytest.approx(math.exp(-0.02), rel=1e-15)
    with pytest.raises(OverflowError):
        FlatHazardRate.moving(-1, WEEKENDS, quote, ACT365, settings)


def test_jump_set_up():
    quote = SimpleQuote(0.02)
    jumps = [SimpleQuote(0.9), SimpleQuote(0.95)]
    generated = FlatHazardRate.with_jumps(Date(15, 3, 2024), quote, ACT365, jumps)
    assert generated.jump_dates() == [Date(31, 12, 2024), Date(31, 12, 2025)]
    assert generated.jump_times() == pytest.approx([291 / 365, 656 / 365], rel=1e-15)
    none = FlatHazardRate.with_jumps(REFERENCE, quote, ACT365, [], None)
    assert none.jump_dates() == [] and none.jump_times() == []
    cases = [
        (lambda: FlatHazardRate.with_jumps(REFERENCE, quote, ACT365, [], [Date(1, 1, 2026)]),
         "mismatch between number of jumps (0) and jump dates (1)"),
        (lambda: FlatHazardRate.with_jumps(Date(1, 1, 2199), quote, ACT365, jumps),
         "automatic jump dates exceed the maximum supported date"),
    ]
    for build, message in cases:
        with pytest.raises(zelmar.ZelmarError) as caught:
            build()
        assert_located(caught.value, message)
    assert FlatHazardRate.with_jumps(Date(1, 1, 2199), quote, ACT365, jumps[:1]).jump_dates() == [Date(31, 12, 2199)]
    with pytest.raises(TypeError):
        FlatHazardRate.with_jumps(REFERENCE, quote, ACT365, [0.9])


def test_a_jump_lowers_survival_after_its_date_only():
    jump = SimpleQuote(0.9)
    curve = FlatHazardRate.with_jumps(REFERENCE, SimpleQuote(0.02), ACT365, [jump], [Date(1, 1, 2026)])
    assert curve.survival_probability(2.0) == pytest.approx(0.9 * math.exp(-0.04), rel=1e-15)
    assert curve.survival_probability(2.0) == pytest.approx(0.8647104952370909, rel=1e-12)
    assert curve.survival_probability(1.0) == pytest.approx(math.exp(-0.02), rel=1e-15)
    assert curve.hazard_rate(2.0) == 0.02 and curve.default_density(2.0) == flat().default_density(2.0)
    for value, shown in ((0.0, "0"), (1.5, "1.5")):
        jump.set_value(value)
        assert curve.survival_probability(1.0) == pytest.approx(math.exp(-0.02), rel=1e-15)
        with pytest.raises(zelmar.ZelmarError) as caught:
            curve.default_probability(2.0)
        assert_located(caught.value, f"invalid jump value: {shown}")


def test_jumps_listed_out_of_date_order_all_apply():
    # 2027 listed before 2026: at t = 1.5 only the 2026 jump is passed, at
    # t = 2.5 both are.
    curve = FlatHazardRate.with_jumps(REFERENCE, SimpleQuote(0.02), ACT365, [SimpleQuote(0.9), SimpleQuote(0.8)],
                                      [Date(1, 1, 2027), Date(1, 1, 2026)])
    assert curve.jump_dates() == [Date(1, 1, 2027), Date(1, 1, 2026)]
    assert curve.survival_probability(1.5) == pytest.approx(0.8 * math.exp(-0.03), rel=1e-15)
    assert curve.survival_probability(2.5) == pytest.approx(0.72 * math.exp(-0.05), rel=1e-15)


# --- InterpolatedHazardRateCurve ------------------------------------------------------

NODES = [Date(1, 1, 2025), Date(1, 1, 2026), Date(1, 1, 2027)]


def test_interpolated_hazard_rates():
    curve = InterpolatedHazardRateCurve(NODES, [0.01, 0.02, 0.03], ACT365)
    assert curve.hazard_rate(1.0) == 0.02 and curve.hazard_rate(1.5) == 0.03 and curve.hazard_rate(0.0) == 0.01
    assert curve.survival_probability(1.5) == pytest.approx(math.exp(-(0.02 + 0.5 * 0.03)), rel=1e-14)
    # Past the last node (t = 730/365 = 2) the last rate is held.
    assert curve.survival_probability(3.0, True) == pytest.approx(math.exp(-0.08), rel=1e-14)
    with pytest.raises(zelmar.ZelmarError, match="past max curve time"):
        curve.survival_probability(3.0)
    assert curve.dates() == NODES and curve.hazard_rates() == [0.01, 0.02, 0.03]
    assert curve.nodes() == list(zip(NODES, [0.01, 0.02, 0.03]))
    single = InterpolatedHazardRateCurve(NODES[:1], [0.04], ACT365)
    assert single.hazard_rate(0.0) == 0.04 and single.survival_probability(1.0, True) == pytest.approx(
        math.exp(-0.04), rel=1e-15)
    with pytest.raises(zelmar.ZelmarError, match="past max curve time"):
        single.survival_probability(1e-3)


@pytest.mark.parametrize("dates, rates, message", [
    ([], [0.01], "not enough input dates given"),
    (NODES[:2], [0.01, 0.02, 0.03], "dates/data count mismatch"),
    (NODES, [0.01, float("nan"), 0.03], "negative hazard rate"),
    (NODES, [0.01, -0.02, 0.03], "negative hazard rate"),
    (NODES, [0.01, float("inf"), 0.03], "y values must be finite, got inf"),
])
def test_interpolated_hazard_refusals(dates, rates, message):
    with pytest.raises(zelmar.ZelmarError) as caught:
        InterpolatedHazardRateCurve(dates, rates, ACT365)
    assert_located(caught.value, message)


def test_equal_dates_are_not_sorted():
    with pytest.raises(zelmar.ZelmarError, match="dates not sorted: "):
        InterpolatedHazardRateCurve([NODES[0], NODES[0]], [0.01, 0.02], ACT365)


# --- InterpolatedDefaultDensityCurve -----------------------------------------------------

def test_backward_flat_densities():
    curve = InterpolatedDefaultDensityCurve(NODES[:2], [0.02, 0.03], ACT365)
    assert curve.survival_probability(1.0) == pytest.approx(0.97, rel=1e-15)
    assert curve.survival_probability(2.0, True) == pytest.approx(0.94, rel=1e-15)
    assert curve.hazard_rate(2.0, True) == pytest.approx(0.03 / 0.94, rel=1e-15)
    assert curve.dates() == NODES[:2] and curve.times() == [0.0, 1.0]
    assert curve.data() == curve.default_densities() == [0.02, 0.03]
    assert curve.nodes() == list(zip(NODES[:2], [0.02, 0.03]))
    with_calendar = InterpolatedDefaultDensityCurve(NODES[:2], [0.02, 0.03], ACT365, "BackwardFlat", WEEKENDS)
    assert with_calendar.survival_probability(0.5) == curve.survival_probability(0.5)


def test_linear_densities_and_a_survival_floored_at_zero():
    curve = InterpolatedDefaultDensityCurve(NODES, [0.01, 0.02, 0.03], ACT365, interpolation="Linear")
    # Integral of 0.01 + 0.01 t over [0, 1] and [0, 2].
    assert curve.survival_probability(1.0) == pytest.approx(0.985, rel=1e-14)
    assert curve.survival_probability(2.0) == pytest.approx(0.96, rel=1e-14)
    spent = InterpolatedDefaultDensityCurve(NODES[:2], [0.6, 0.6], ACT365)
    assert spent.survival_probability(2.0, True) == 0.0 and spent.default_probability(2.0, True) == 1.0
    assert spent.hazard_rate(2.0, True) == 0.0


def test_density_refusals():
    for density in (-1e-300, float("nan"), float("inf")):
        with pytest.raises(zelmar.ZelmarError) as caught:
            InterpolatedDefaultDensityCurve(NODES[:2], [0.02, density], ACT365)
        assert_located(caught.value, "default densities must be finite and nonnegative")
    assert InterpolatedDefaultDensityCurve(NODES[:2], [0.02, -0.0], ACT365).data() == [0.02, 0.0]
    for name in ("linear", "Cubic", ""):
        with pytest.raises(ValueError) as caught:
            InterpolatedDefaultDensityCurve(NODES[:2], [0.02, 0.03], ACT365, name)
        assert str(caught.value) == "interpolation must be BackwardFlat or Linear"
    with pytest.raises(TypeError):
        InterpolatedDefaultDensityCurve(NODES[:2], [0.02, 0.03], ACT365, None)
    assert InterpolatedDefaultDensityCurve(NODES[:1], [0.02], ACT365).times() == [0.0]
    with pytest.raises(zelmar.ZelmarError) as caught:
        InterpolatedDefaultDensityCurve(NODES[:1], [0.02], ACT365, "Linear")
    assert_located(caught.value, "not enough input dates given")


def test_curves_are_bound_to_their_thread():
    cases = [
        (flat(), "zelmar::credit::PyDefaultProbabilityTermStructure"),
        (InterpolatedHazardRateCurve(NODES, [0.01, 0.02, 0.03], ACT365),
         "zelmar::credit::PyDefaultProbabilityTermStructure"),
        (InterpolatedDefaultDensityCurve(NODES, [0.01, 0.02, 0.03], ACT365),
         "zelmar::credit::PyDefaultProbabilityTermStructure"),
    ]
    for curve, path in cases:
        outcome = run_in_thread(lambda: curve.hazard_rate(0.5))
        assert type(outcome.get("error")) is zelmar.ZelmarStop, outcome
        assert str(outcome["error"]) == f"{path} is unsendable, but sent to another thread"


# (sub-module, class, base or None for object, subclassable, constructor)
CREDIT_CLASS_TREE = [
    ("termstructures", "DefaultProbabilityTermStructure", None, True, False),
    ("termstructures", "FlatHazardRate", "DefaultProbabilityTermStructure", False, True),
    ("termstructures", "InterpolatedHazardRateCurve", "DefaultProbabilityTermStructure", False, True),
    ("termstructures", "PiecewiseDefaultCurve", "DefaultProbabilityTermStructure", False, True),
    ("termstructures", "InterpolatedDefaultDensityCurve", "DefaultProbabilityTermStructure", False, True),
    ("termstructures", "PiecewiseDefaultDensityCurve", "DefaultProbabilityTermStructure", False, True),
    ("termstructures", "DefaultProbabilityHelper", None, True, False),
    ("termstructures", "SpreadCdsHelper", "DefaultProbabilityHelper", False, True),
    ("termstructures", "UpfrontCdsHelper", "DefaultProbabilityHelper", False, True),
    ("instruments", "CreditDefaultSwap", None, False, True),
    ("instruments", "MakeCreditDefaultSwap", None, False, True),
    ("pricingengines", "MidPointCdsEngine", None, False, True),
    ("pricingengines", "IsdaCdsEngine", None, False, True),
]


@pytest.mark.parametrize("module, name, base, subclassable, constructor", CREDIT_CLASS_TREE,
                         ids=[row[1] for row in CREDIT_CLASS_TREE])
def test_credit_class_tree(module, name, base, subclassable, constructor):
    from test_rates_class_tree import test_class_tree
    test_class_tree(module, name, base, subclassable, constructor)
    assert getattr(zelmar, module).__dict__[name].__weakrefoffset__ == 0
