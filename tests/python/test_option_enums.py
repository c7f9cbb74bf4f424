"""The seven enumerations of the volatility and rate-options API, the five of
the credit API, the CPI interpolation of the inflation API, and the three surface bases: members, printed forms, comparisons, hashing, construction."""

import pytest

from support import run_in_thread
from zelmar.indexes import CpiInterpolationType
from zelmar.instruments import CapFloorType, PricingModel, ProtectionSide, SettlementMethod, SettlementType
from zelmar.models import CalibrationErrorType
from zelmar.pricingengines import AccrualBias, CashAnnuityModel, ForwardsInCouponPeriod, NumericalFix
from zelmar.termstructures import (
    BlackVolTermStructure,
    BlackVolTimeExtrapolation,
    OptionletVolatilityStructure,
    SwaptionVolatilityStructure,
    VolatilityType,
)

ENUMERATIONS = [
    (BlackVolTimeExtrapolation, "zelmar.termstructures", ["FlatVolatility", "UseInterpolator", "LinearVariance"]),
    (VolatilityType, "zelmar.termstructures", ["ShiftedLognormal", "Normal"]),
    (SettlementType, "zelmar.instruments", ["Physical", "Cash"]),
    (SettlementMethod, "zelmar.instruments",
     ["PhysicalOTC", "PhysicalCleared", "CollateralizedCashPrice", "ParYieldCurve"]),
    (CapFloorType, "zelmar.instruments", ["Cap", "Floor", "Collar"]),
    (CashAnnuityModel, "zelmar.pricingengines", ["SwapRate", "DiscountCurve"]),
    (CalibrationErrorType, "zelmar.models", ["RelativePriceError", "PriceError", "ImpliedVolError"]),
    (ProtectionSide, "zelmar.instruments", ["Buyer", "Seller"]),
    (PricingModel, "zelmar.instruments", ["Midpoint", "Isda"]),
    (NumericalFix, "zelmar.pricingengines", ["NoFix", "Taylor"]),
    (AccrualBias, "zelmar.pricingengines", ["HalfDayBias", "NoBias"]),
    (ForwardsInCouponPeriod, "zelmar.pricingengines", ["Flat", "Piecewise"]),
    (CpiInterpolationType, "zelmar.indexes", ["Flat", "Linear"]),
]


@pytest.mark.parametrize("cls, module, names", ENUMERATIONS, ids=lambda x: getattr(x, "__name__", None))
def test_members_values_and_printed_forms(cls, module, names):
    assert cls.__module__ == module and cls.__qualname__ == cls.__name__
    for value, name in enumerate(names):
        member = getattr(cls, name)
        assert member is getattr(cls, name)
        assert int(member) == value
        assert repr(member) == str(member) == f"{cls.__name__}.{name}"
        assert member == value and not member != value
        assert member == getattr(cls, name)
    first, second = getattr(cls, names[0]), getattr(cls, names[1])
    assert first != second and not first == second
    with pytest.raises(TypeError):
        cls()
    with pytest.raises(TypeError):
        type("Derived", (cls,), {})


def test_members_carry_no_thread_binding():
    # Members are shared by every thread, unlike the objects that take them.
    def use():
        return [(repr(getattr(cls, names[-1])), int(getattr(cls, names[-1])), getattr(cls, names[-1]) == len(names) - 1)
                for cls, _, names in ENUMERATIONS]

    outcome = run_in_thread(use)
    assert outcome.get("value") == [(f"{cls.__name__}.{names[-1]}", len(names) - 1, True)
                                    for cls, _, names in ENUMERATIONS], outcome


def test_comparisons_only_with_the_same_enumeration_or_integers():
    assert VolatilityType.Normal == 1 and VolatilityType.Normal == True  # noqa: E712
    assert VolatilityType.Normal != 1.0 and VolatilityType.Normal != "Normal"
    # Same value, different enumerations.
    assert VolatilityType.ShiftedLognormal != SettlementType.Physical
    assert not VolatilityType.ShiftedLognormal == SettlementType.Physical
    assert CashAnnuityModel.SwapRate != CashAnnuityModel.DiscountCurve
    with pytest.raises(TypeError):
        CapFloorType.Cap < CapFloorType.Floor  # noqa: B015
    for use in (hash, lambda m: {m: 1}, lambda m: {m}):
        with pytest.raises(TypeError):
            use(CapFloorType.Cap)


@pytest.mark.parametrize("cls, names", [(cls, names) for cls, _, names in ENUMERATIONS],
                         ids=lambda x: getattr(x, "__name__", None))
def test_no_enumeration_orders_or_hashes(cls, names):
    first, second = getattr(cls, names[0]), getattr(cls, names[1])
    for use in (lambda: first < second, lambda: first <= 0, lambda: second > first, lambda: second >= 1,
                lambda: hash(first), lambda: {first}, lambda: sorted([second, first])):
        with pytest.raises(TypeError):
            use()


@pytest.mark.parametrize("base", [BlackVolTermStructure, OptionletVolatilityStructure, SwaptionVolatilityStructure])
def test_surface_bases_are_abstract_and_subclassable(base):
    assert base.__module__ == "zelmar.termstructures"
    with pytest.raises(TypeError, match="cannot create"):
        base()
    derived = type("MySurface", (base,), {})
    assert issubclass(derived, base)
