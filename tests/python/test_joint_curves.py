"""Two Euribor forwarding curves (3M and 6M) fitted jointly through 3M/6M
basis swap quotes, checked against the curve each member's own helpers give
when the other member is taken as known, and the basis helper alone."""

import gc
import inspect

import pytest
import zelmar
from support import ACT365, TODAY, assert_located, market
from zelmar.indexes import Euribor
from zelmar.quotes import SimpleQuote
from zelmar.termstructures import (
    DepositRateHelper,
    IborIborBasisSwapRateHelper,
    JointYieldCurves,
    PiecewiseYieldCurve,
    RateHelper,
    SimpleQuoteVariables,
    SwapRateHelper,
    YieldTermStructure,
)
from zelmar.time import BusinessDayConvention, Calendar, Date, DayCounter, Frequency, Period

THIRTY360 = DayCounter.thirty360_bond_basis()
# (years, spread, whether it fits the 3M curve); the 3M curve must reach as
# far as the 6M curve's basis helper reads it, and the other way round.
BASIS = [(2, 0.0010, True), (10, 0.0012, True), (7, 0.0015, False)]
SWAPS_6M = [(1, 0.033), (2, 0.034), (5, 0.035), (10, 0.036)]
PILLARS = [Date(17, 7, 2024), Date(17, 1, 2025), Date(19, 1, 2026), Date(17, 1, 2029), Date(17, 1, 2031),
           Date(17, 1, 2034)]


class Joint:
    """A discounting curve, two Euribor indexes on one Settings without
    forwarding curves, and fresh helpers over live quotes."""

    def __init__(self):
        self.settings, self.discount = market()
        self.e3 = Euribor(Period(3, "Months"), None, self.settings)
        self.e6 = Euribor(Period(6, "Months"), None, self.settings)
        self.basis_quotes = [SimpleQuote(spread) for _, spread, _ in BASIS]

    def basis(self, k, base=None, other=None):
        years, _, on_base = BASIS[k]
        return IborIborBasisSwapRateHelper(self.basis_quotes[k], Period(years, "Years"), 2, Calendar.target(),
                                           BusinessDayConvention.ModifiedFollowing, False, base or self.e3,
                                           other or self.e6, self.discount, on_base)

    def first(self):
        return [DepositRateHelper(SimpleQuote(0.031), self.e3)]

    def second(self, index=None):
        index = index or self.e6
        return [DepositRateHelper(SimpleQuote(0.033), index)] + [
            SwapRateHelper(SimpleQuote(rate), Period(years, "Years"), Calendar.target(), Frequency.Annual,
                           BusinessDayConvention.ModifiedFollowing, THIRTY360, index, self.discount)
            for years, rate in SWAPS_6M]

    def build(self, **kwargs):
        self.first_helpers, self.second_helpers = self.first(), self.second()
        self.basis_helpers = [self.basis(k) for k in range(len(BASIS))]
        return JointYieldCurves(TODAY, self.first_helpers, self.second_helpers, self.basis_helpers, ACT365, **kwargs)


@pytest.fixture
def joint():
    return Joint()


def assert_members_are_their_helpers_curves(joint, curves):
    """Member 1 is what the 6M helpers and the 7-year basis quote make of
    the 6M curve when the 3M index forecasts off member 0, and the other way
    round: so the joint fit reprices every basis quote as well."""
    base, other = curves.curve(0), curves.curve(1)
    on_base = Euribor(Period(3, "Months"), base, joint.settings)
    on_other = Euribor(Period(6, "Months"), other, joint.settings)
    alone = {
        1: PiecewiseYieldCurve(TODAY, joint.second() + [joint.basis(2, base=on_base)], ACT365),
        0: PiecewiseYieldCurve(TODAY, joint.first() + [joint.basis(0, other=on_other), joint.basis(1, other=on_other)],
                               ACT365),
    }
    for member, curve in alone.items():
        for date in PILLARS:
            assert curve.discount_date(date) == pytest.approx(curves.curve(member).discount_date(date), abs=1e-9)
    for helper in joint.first_helpers + joint.second_helpers:
        assert abs(helper.quote_error()) < 1e-10


def test_each_member_is_the_curve_of_its_helpers_given_the_other(joint):
    curves = joint.build()
    base, other = curves.curve(0), curves.curve(1)
    assert type(base) is YieldTermStructure
    # The first query fits both members and links their helpers.
    assert 0.0 < base.discount(1.0) < 1.0
    assert_members_are_their_helpers_curves(joint, curves)
    # A basis quote move refits both members on their next query.
    before = [base.discount_date(PILLARS[-1]), other.discount_date(PILLARS[-1])]
    joint.basis_quotes[2].set_value(0.0025)
    after = [base.discount_date(PILLARS[-1]), other.discount_date(PILLARS[-1])]
    assert after[0] != before[0] and after[1] != before[1]
    assert_members_are_their_helpers_curves(joint, curves)


def test_the_callers_basis_helpers_stay_unlinked(joint):
    curves = joint.build()
    curves.curve(1).discount(5.0)
    helper = joint.basis_helpers[2]
    assert helper.quote_value() == 0.0015 and isinstance(helper, RateHelper)
    assert helper.maturity_date() == Date(17, 1, 2031)
    with pytest.raises(zelmar.ZelmarError) as caught:
        helper.implied_quote()
    assert_located(caught.value, "term structure not set to this instance of bootstrap helper")
    # In a curve of its own a basis helper is linked and reprices its quote.
    alone = joint.basis(2, base=Euribor(Period(3, "Months"), joint.discount, joint.settings))
    curve = PiecewiseYieldCurve(TODAY, [alone], ACT365)
    curve.discount(1.0)
    assert abs(alone.quote_error()) < 1e-10


def test_a_member_outlives_the_joint_object(joint):
    curves = joint.build()
    base = curves.curve(0)
    twin = curves.curve(0)
    del curves
    gc.collect()
    assert 0.0 < base.discount(3.0) == twin.discount(3.0) < 1.0


def test_member_numbers(joint):
    curves = joint.build()
    with pytest.raises(zelmar.ZelmarError) as caught:
        curves.curve(2)
    assert_located(caught.value, "joint curve member must be 0 or 1")
    with pytest.raises((OverflowError, TypeError)):
        curves.curve(-1)
    assert str(inspect.signature(JointYieldCurves)) == (
        "(reference_date, first_helpers, second_helpers, basis_helpers, day_counter, accuracy=1e-10)")


def test_construction_refusals_in_order(joint):
    first, second = joint.first(), joint.second()
    basis = [joint.basis(k) for k in range(len(BASIS))]
    other_settings = zelmar.Settings()
    other_settings.set_evaluation_date(TODAY)
    foreign = DepositRateHelper(SimpleQuote(0.03), Euribor(Period(3, "Months"), None, other_settings))
    twin_e3 = Euribor(Period(3, "Months"), None, joint.settings)
    shared = joint.first()
    owner = PiecewiseYieldCurve(TODAY, shared, ACT365)
    cases = [
        ((first, second, basis), dict(accuracy=0.0), "accuracy must be finite and positive"),
        ((first, second, basis), dict(accuracy=float("inf")), "accuracy must be finite and positive"),
        # The accuracy is checked before the basis helpers.
        ((first, second, []), dict(accuracy=-1.0), "accuracy must be finite and positive"),
        ((first, second, []), {}, "joint curves require basis helpers on both members"),
        ((first, second, [joint.basis(0, other=joint.e3)]), {}, "joint indices must be distinct"),
        ((first, second, [basis[0], joint.basis(2, base=twin_e3)]), {},
         "basis templates must use the same index objects"),
        ((first, second, basis[:2]), {}, "joint curves require basis helpers on both members"),
        ((first, second + [first[0]], basis), {}, "duplicate joint helper"),
        ((first + shared, second, basis), {}, "helper already belongs to a curve"),
        ((first, second + [foreign], basis), {}, "helper settings differ from joint indices"),
    ]
    for args, kwargs, message in cases:
        with pytest.raises(zelmar.ZelmarError) as caught:
            JointYieldCurves(TODAY, *args, ACT365, **kwargs)
        assert_located(caught.value, message)
    assert owner.discount(0.1) > 0.0
    # The refusals left the caller's helpers free for a valid assembly.
    curves = JointYieldCurves(TODAY, first, second, basis, ACT365)
    assert curves.curve(0).discount(1.0) > 0.0 and abs(first[0].quote_error()) < 1e-10


def test_members_may_be_made_of_basis_helpers_only(joint):
    basis = [joint.basis(k) for k in range(len(BASIS))]
    curves = JointYieldCurves(TODAY, [], joint.second(), basis, ACT365)
    assert 0.0 < curves.curve(0).discount(5.0) < 1.0


def test_argument_conversion(joint):
    basis = [joint.basis(k) for k in range(len(BASIS))]
    with pytest.raises(TypeError) as caught:
        JointYieldCurves(TODAY, joint.first(), joint.second(), basis + [joint.first()[0]], ACT365)
    assert "while processing 'basis_helpers'" in getattr(caught.value, "__notes__", [])
    with pytest.raises(TypeError):
        JointYieldCurves(TODAY, joint.first(), joint.second(), basis, ACT365, None)
    with pytest.raises(TypeError) as caught:
        IborIborBasisSwapRateHelper(SimpleQuote(0.001), Period(2, "Years"), 2, Calendar.target(),
                                    BusinessDayConvention.ModifiedFollowing, False, joint.e3, joint.e6, None, True)
    assert "while processing 'discount'" in getattr(caught.value, "__notes__", [])


def test_basis_helper_refusals(joint):
    other_settings = zelmar.Settings()
    other_settings.set_evaluation_date(TODAY)
    stranger = Euribor(Period(6, "Months"), None, other_settings)
    with pytest.raises(zelmar.ZelmarError) as caught:
        joint.basis(0, other=stranger)
    assert_located(caught.value, "basis indices must share settings")


CLASS_ROWS = [
    (JointYieldCurves, object),
    (IborIborBasisSwapRateHelper, RateHelper),
    (SimpleQuoteVariables, object),
]


@pytest.mark.parametrize("cls, base", CLASS_ROWS, ids=[row[0].__name__ for row in CLASS_ROWS])
def test_class_rows(cls, base):
    import weakref

    assert cls.__module__ == "zelmar.termstructures" and cls.__bases__ == (base,)
    with pytest.raises(TypeError):
        type("Derived", (cls,), {})
    instance = SimpleQuoteVariables([]) if cls is SimpleQuoteVariables else None
    if instance is not None:
        with pytest.raises(TypeError):
            weakref.ref(instance)
        with pytest.raises(AttributeError):
            instance.anything = 1
