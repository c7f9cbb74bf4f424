"""Credit default swaps: the enumerations, the contract under the mid-point
and ISDA engines, the implied hazard rate and the builder.

Market: evaluation on Wednesday 20 March 2024, a flat 3% Actual/365 (Fixed)
discount curve, a flat 2% hazard rate, recovery 0.4. Contract C buys 1e6 of
protection for 100 bp over one year of quarterly premiums (20 June, 20
September, 20 December 2024, 20 March 2025, all weekdays), Actual/360."""

import math

import pytest

import zelmar
from support import ACT360, ACT365, assert_located, notes, run_in_thread
from zelmar.instruments import CreditDefaultSwap, MakeCreditDefaultSwap, PricingModel, ProtectionSide
from zelmar.pricingengines import (AccrualBias, ForwardsInCouponPeriod, IsdaCdsEngine, MidPointCdsEngine,
                                   NumericalFix)
from zelmar.quotes import SimpleQuote
from zelmar.termstructures import (DiscountCurve, FlatForward, FlatHazardRate, InterpolatedDefaultDensityCurve,
                                   SpreadCdsHelper, UpfrontCdsHelper, ZeroCurve)
from zelmar.time import BusinessDayConvention as BDC
from zelmar.time import Calendar, Date, DateGeneration, Frequency, Period, Schedule

TODAY = Date(20, 3, 2024)
WEEKENDS = Calendar.weekends_only()
RECOVERY = 0.4


class Market:
    def __init__(self, today=TODAY, hazard=0.02):
        self.settings = zelmar.Settings()
        if today is not None:
            self.settings.set_evaluation_date(today)
        self.discount = FlatForward(today or TODAY, 0.03, ACT365)
        self.quote = SimpleQuote(hazard)
        self.credit = FlatHazardRate(today or TODAY, self.quote, ACT365)

    def midpoint(self):
        return MidPointCdsEngine(self.credit, RECOVERY, self.discount, self.settings)

    def isda(self, *options, credit=None, discount=None, **named):
        return IsdaCdsEngine(credit or self.credit, RECOVERY, discount or self.discount, self.settings, *options,
                             **named)

    def schedule(self, start=TODAY, end=Date(20, 3, 2025), rule=DateGeneration.CDS):
        return Schedule(start, end, Frequency.Quarterly, WEEKENDS, BDC.Following, rule=rule)

    def contract(self, side=ProtectionSide.Buyer, day_counter=ACT360, settles_accrual=True, **terms):
        if terms:
            return CreditDefaultSwap.with_terms(side, 1e6, 0.01, self.schedule(), BDC.Following, day_counter,
                                                self.settings, settles_accrual=settles_accrual, **terms)
        return CreditDefaultSwap(side, 1e6, 0.01, self.schedule(), BDC.Following, day_counter, settles_accrual,
                                 True, self.settings)


ENUMERATIONS = [
    (ProtectionSide, "zelmar.instruments", ["Buyer", "Seller"]),
    (PricingModel, "zelmar.instruments", ["Midpoint", "Isda"]),
    (AccrualBias, "zelmar.pricingengines", ["HalfDayBias", "NoBias"]),
    (NumericalFix, "zelmar.pricingengines", ["NoFix", "Taylor"]),
    (ForwardsInCouponPeriod, "zelmar.pricingengines", ["Flat", "Piecewise"]),
]


@pytest.mark.parametrize("cls, module, names", ENUMERATIONS, ids=lambda x: getattr(x, "__name__", None))
def test_enumerations(cls, module, names):
    assert cls.__module__ == module
    for value, name in enumerate(names):
        member = getattr(cls, name)
        assert member is getattr(cls, name) and int(member) == value and member == value
        assert repr(member) == str(member) == f"{cls.__name__}.{name}"
    with pytest.raises(TypeError):
        cls(0)
    with pytest.raises(TypeError):
        hash(getattr(cls, names[0]))
    with pytest.raises(TypeError):
        getattr(cls, names[0]) < getattr(cls, names[1])  # noqa: B015
    outcome = run_in_thread(lambda: repr(getattr(cls, names[1])))
    assert outcome.get("value") == f"{cls.__name__}.{names[1]}"


def test_members_of_different_enumerations_differ():
    assert ProtectionSide.Buyer != PricingModel.Midpoint and not ProtectionSide.Buyer == PricingModel.Midpoint
    assert AccrualBias.NoBias != 1.0 and not NumericalFix.Taylor != 1
    market = Market()
    for build, parameter in ((lambda: CreditDefaultSwap(0, 1e6, 0.01, market.schedule(), BDC.Following, ACT360, True,
                                                        True, market.settings), "side"),
                             (lambda: market.contract().implied_hazard_rate(0.0, market.discount, ACT365, RECOVERY,
                                                                            1e-10, 0), "model")):
        with pytest.raises(TypeError) as caught:
            build()
        assert any(parameter in note for note in notes(caught.value))


# --- Contract C under the mid-point engine ------------------------------------------

def test_contract_c_under_the_midpoint_engine():
    market = Market()
    contract = market.contract()
    assert contract.accrual_rebate_amount() == pytest.approx(1e6 * 0.01 / 360, rel=1e-11)
    assert contract.accrual_rebate_date() == Date(25, 3, 2024)
    assert contract.protection_end_date() == Date(20, 3, 2025) and contract.notional() == 1e6
    assert not contract.is_calculated()
    contract.set_engine(market.midpoint())
    assert contract.coupon_leg_npv() == pytest.approx(-9852.557315808132, rel=1e-12)
    assert contract.default_leg_npv() == pytest.approx(11704.993224916436, rel=1e-12)
    assert contract.npv() == pytest.approx(1880.2022737063025, rel=1e-12)
    assert contract.fair_spread() == pytest.approx(0.01191373260056461, rel=1e-12)
    # The credit triangle: h (1 - R) on Actual/360.
    assert contract.fair_spread() == pytest.approx(0.02 * 0.6 * 360 / 365, rel=1e-2)
    assert contract.fair_upfront() == pytest.approx(0.0018809751183650294, rel=1e-12)
    assert contract.is_calculated()
    results = contract.results()
    assert results.npv == contract.npv() and results.error_estimate is None and results.valuation_date is None
    assert results.additional_results == {}
    seller = market.contract(ProtectionSide.Seller)
    assert seller.price(market.midpoint()) == pytest.approx(-contract.npv(), rel=1e-14)
    assert seller.fair_spread() == pytest.approx(contract.fair_spread(), rel=1e-14)
    plain = market.contract(protection_start=None)
    assert plain.price(market.midpoint()) == pytest.approx(contract.npv(), rel=1e-14)
    unrebated = market.contract(rebates_accrual=False)
    assert unrebated.accrual_rebate_amount() is None and unrebated.accrual_rebate_date() is None
    assert contract.npv() - unrebated.price(market.midpoint()) == pytest.approx(27.76636459799818, rel=1e-9)


# --- Contract C under the ISDA engine ---------------------------------------------------

def test_contract_c_under_the_isda_engine():
    market = Market()
    contract = market.contract()
    contract.set_isda_engine(market.isda())
    assert contract.default_leg_npv() == pytest.approx(0.6 * 1e6 * 0.4 * (1 - math.exp(-0.05)), rel=1e-12)
    assert contract.coupon_leg_npv() == pytest.approx(-9853.384153533794, rel=1e-12)
    assert contract.npv() == pytest.approx(1879.3203308928778, rel=1e-12)
    assert contract.fair_spread() == pytest.approx(0.01191267396235288, rel=1e-12)
    assert contract.fair_upfront() == pytest.approx(0.0018800928130348678, rel=1e-12)
    explicit = market.contract()
    explicit.set_isda_engine(market.isda(NumericalFix.Taylor, AccrualBias.HalfDayBias,
                                         ForwardsInCouponPeriod.Piecewise))
    assert explicit.npv() == contract.npv()
    unbiased = market.contract()
    unbiased.set_isda_engine(market.isda(accrual_bias=AccrualBias.NoBias))
    assert unbiased.npv() - contract.npv() == pytest.approx(0.2702236731846359, rel=1e-9)
    act365 = market.contract(day_counter=ACT365)
    act365.set_isda_engine(market.isda())
    assert act365.coupon_leg_npv() == pytest.approx(-9718.406288416894, rel=1e-12)


def test_isda_refusals_come_at_valuation():
    market = Market()
    zero = ZeroCurve([TODAY, Date(20, 3, 2030)], [0.03, 0.03], ACT365)
    density = InterpolatedDefaultDensityCurve([TODAY, Date(20, 3, 2030)], [0.02, 0.02], ACT365)
    cases = [
        (market.contract(), dict(credit=FlatHazardRate.with_rate(TODAY, 0.02, ACT360)),
         "probability term structure day counter (Actual/360) should be Act/365(Fixed)"),
        (market.contract(), dict(discount=zero), "Yield curve must be flat forward interpolated"),
        (market.contract(), dict(credit=density), "Credit curve must be flat forward interpolated"),
        (market.contract(settles_accrual=False), {}, "ISDA engine not compatible with non accrual paying CDS"),
    ]
    for contract, curves, message in cases:
        contract.set_isda_engine(market.isda(**curves))
        with pytest.raises(zelmar.ZelmarError) as caught:
            contract.npv()
        assert_located(caught.value, message)
        assert not contract.is_calculated()
    with pytest.raises(TypeError) as caught:
        market.isda(None)
    assert any("numerical_fix" in note for note in notes(caught.value))


# --- Instrument behaviour ------------------------------------------------------------------

def test_engines_and_expiry():
    market = Market()
    contract = market.contract()
    with pytest.raises(zelmar.ZelmarError) as caught:
        contract.npv()
    assert_located(caught.value, "null pricing engine")
    undated = Market(today=None)
    with pytest.raises(zelmar.ZelmarError) as caught:
        undated.contract().npv()
    assert_located(caught.value, "no evaluation date set: an event needs a reference date")
    past = Market(today=Date(1, 6, 2025))
    expired = past.contract()
    assert expired.npv() == 0.0 and expired.fair_spread() == 0.0
    for attach in (contract.price, contract.set_engine):
        with pytest.raises(TypeError) as caught:
            attach(market.isda())
        assert any("engine" in note for note in notes(caught.value))
    engine = market.midpoint()
    assert contract.price(engine) == contract.npv()
    other = market.contract(ProtectionSide.Seller)
    other.set_engine(engine)
    assert other.npv() == pytest.approx(-contract.npv(), rel=1e-14)
    assert contract.is_calculated() and other.is_calculated()
    market.quote.set_value(0.025)
    assert not contract.is_calculated() and not other.is_calculated()
    start = Market()
    with pytest.raises(zelmar.ZelmarError) as caught:
        CreditDefaultSwap.with_terms(ProtectionSide.Buyer, 1e6, 0.01, start.schedule(rule=DateGeneration.Forward),
                                     BDC.Following, ACT360, start.settings, protection_start=Date(21, 3, 2024))
    assert_located(caught.value, "protection can not start after accrual")
    with pytest.raises(TypeError):
        start.contract(settles_accrual=None, rebates_accrual=True)


def test_implied_hazard_rate():
    market = Market()
    contract = market.contract()
    engine = market.midpoint()
    contract.set_engine(engine)
    npv = contract.npv()
    expected = [(PricingModel.Midpoint, 0.016787408582778753), (PricingModel.Isda, 0.016788686815403606)]
    for model, rate in expected:
        assert contract.implied_hazard_rate(0.0, market.discount, ACT365, RECOVERY, 1e-12, model) == pytest.approx(
            rate, abs=1e-9)
    assert contract.implied_hazard_rate(npv, market.discount, ACT365, RECOVERY, 1e-12,
                                        PricingModel.Midpoint) == pytest.approx(0.02, abs=1e-9)
    isda = market.contract()
    isda.set_isda_engine(market.isda())
    assert contract.implied_hazard_rate(isda.npv(), market.discount, ACT365, RECOVERY, 1e-12,
                                        PricingModel.Isda) == pytest.approx(0.02, abs=1e-9)
    assert contract.is_calculated() and contract.npv() == npv
    cases = [
        (Market(today=None).contract(), RECOVERY, 1e-10,
         "function value must be finite, got f(0.016898148148148148) = NaN"),
        (contract, 1.0, 1e-10, "guess (inf) must be finite"),
        (contract, RECOVERY, 0.0, "accuracy (0) must be finite and positive"),
    ]
    for swap, recovery, accuracy, message in cases:
        with pytest.raises(zelmar.ZelmarError) as caught:
            swap.implied_hazard_rate(0.0, market.discount, ACT365, recovery, accuracy, PricingModel.Midpoint)
        assert str(caught.value).endswith(": " + message)


# --- The builder -----------------------------------------------------------------------------

def test_the_builder():
    market = Market(today=Date(21, 3, 2024))
    builder = MakeCreditDefaultSwap(Date(20, 6, 2029), 0.01, market.settings)
    first, second = builder.build(), builder.build()
    assert first is not second
    assert first.notional() == 1.0 and first.accrual_rebate_date() == Date(26, 3, 2024)
    assert first.accrual_rebate_amount() == pytest.approx(0.01 * 2 / 360, rel=1e-14)
    assert first.protection_end_date() == Date(20, 6, 2029)
    market.settings.set_evaluation_date(Date(22, 3, 2024))
    later = builder.build()
    assert later.accrual_rebate_date() == Date(27, 3, 2024)
    assert later.accrual_rebate_amount() == pytest.approx(0.01 * 3 / 360, rel=1e-14)
    undated = zelmar.Settings()
    with pytest.raises(zelmar.ZelmarError) as caught:
        MakeCreditDefaultSwap(Date(20, 6, 2029), 0.01, undated).build()
    assert_located(caught.value, "no evaluation date set: MakeCreditDefaultSwap needs one to derive the trade date")
    traded = MakeCreditDefaultSwap(Date(20, 6, 2029), 0.01, undated, nominal=None, trade_date=Date(21, 3, 2024))
    assert traded.build().notional() == 1.0
    sized = MakeCreditDefaultSwap(Date(20, 6, 2029), 0.01, market.settings, nominal=5.0, side=ProtectionSide.Seller)
    assert sized.build().notional() == 5.0
    with pytest.raises(TypeError):
        MakeCreditDefaultSwap(Date(20, 6, 2029), 0.01, market.settings, side=PricingModel.Isda)


def test_built_contracts_price_near_the_credit_triangle():
    market = Market(today=Date(21, 3, 2024))
    for attach in ("set_engine", "set_isda_engine"):
        contract = MakeCreditDefaultSwap(Date(20, 6, 2029), 0.01, market.settings).build()
        getattr(contract, attach)(market.midpoint() if attach == "set_engine" else market.isda())
        assert contract.fair_spread() == pytest.approx(0.02 * 0.6 * 360 / 365, rel=1e-2)


def test_the_published_standard_contract():
    # 100 bp on 36 million traded 10 February 2009, term 20 March 2010: the
    # rebate is 51 days of accrual paid on 13 February, and the five
    # published coupons (Actual/360, the last counting its end day) sum to
    # 454000.
    today = Date(10, 2, 2009)
    settings = zelmar.Settings()
    settings.set_evaluation_date(today)
    contract = MakeCreditDefaultSwap(Date(20, 3, 2010), 0.01, settings, nominal=36e6).build()
    assert contract.accrual_rebate_date() == Date(13, 2, 2009)
    assert contract.accrual_rebate_amount() == pytest.approx(36e6 * 0.01 * 51 / 360, rel=1e-12)
    discount = ZeroCurve([today, Date(10, 2, 2019)], [0.0, 0.0], ACT365)
    flat_zero = FlatForward(today, 0.0, ACT365)
    credit = FlatHazardRate.with_rate(today, 0.0, ACT365)
    for engine, attach in ((MidPointCdsEngine(credit, RECOVERY, discount, settings), contract.set_engine),
                           (IsdaCdsEngine(credit, RECOVERY, flat_zero, settings), contract.set_isda_engine)):
        attach(engine)
        assert contract.coupon_leg_npv() == pytest.approx(-(88000 + 94000 + 91000 + 91000 + 90000), rel=1e-12)
        assert contract.npv() == pytest.approx(-403000, rel=1e-12)


@pytest.mark.parametrize("trade_date, coupons, rebate", [
    # Five coupons: 88000 + 94000 + 91000 + 91000 + 90000 and 51 days of
    # rebate from 22 December 2008.
    (Date(10, 2, 2009), 454000.0, 51000.0),
    # One coupon, 21 December 2009 - 20 March 2010: 89 days and the maturity
    # day; the rebate counts the 26 days from 21 December to 16 January.
    (Date(15, 1, 2010), 90000.0, 26000.0),
])
def test_the_last_coupon_pays_for_the_maturity_day(trade_date, coupons, rebate):
    settings = zelmar.Settings()
    settings.set_evaluation_date(trade_date)
    contract = MakeCreditDefaultSwap(Date(20, 3, 2010), 0.01, settings, nominal=36e6).build()
    assert contract.accrual_rebate_amount() == pytest.approx(rebate, rel=1e-11)
    # Without discounting or default the coupon leg is the premium itself.
    credit = FlatHazardRate.with_rate(trade_date, 0.0, ACT365)
    contract.set_isda_engine(IsdaCdsEngine(credit, RECOVERY, FlatForward(trade_date, 0.0, ACT365), settings))
    assert contract.coupon_leg_npv() == pytest.approx(-coupons, rel=1e-12)


def test_isda_protection_runs_to_maturity_past_the_last_node():
    # Discount nodes at 20 March 2024, 2025 and 2027 on e^(-0.03 t), a
    # contract to 20 June 2029: protection over the 1918 days from today is
    # 0.6e6 (2/5) (1 - e^(-0.05 * 1918/365)), as on the flat curve.
    market = Market()
    nodes = [TODAY, Date(20, 3, 2025), Date(20, 3, 2027)]
    discounts = [math.exp(-0.03 * (d - TODAY) / 365) for d in nodes]
    protection = 0.6e6 * 0.4 * -math.expm1(-0.05 * 1918 / 365)
    assert protection == pytest.approx(55453.92, abs=0.005)
    flat = MakeCreditDefaultSwap(Date(20, 6, 2029), 0.01, market.settings, nominal=1e6).build()
    flat.set_isda_engine(market.isda())
    extrapolated = DiscountCurve(nodes, discounts, ACT365)
    extrapolated.enable_extrapolation()
    contract = MakeCreditDefaultSwap(Date(20, 6, 2029), 0.01, market.settings, nominal=1e6).build()
    contract.set_isda_engine(market.isda(discount=extrapolated))
    assert contract.default_leg_npv() == pytest.approx(protection, rel=1e-6)
    assert contract.default_leg_npv() == pytest.approx(flat.default_leg_npv(), rel=1e-11)
    assert contract.fair_spread() == pytest.approx(flat.fair_spread(), rel=1e-11)
    strict = MakeCreditDefaultSwap(Date(20, 6, 2029), 0.01, market.settings, nominal=1e6).build()
    strict.set_isda_engine(market.isda(discount=DiscountCurve(nodes, discounts, ACT365)))
    with pytest.raises(zelmar.ZelmarError) as caught:
        strict.npv()
    assert_located(caught.value, "time (5.254794520547946) is past max curve time (3)")


@pytest.mark.parametrize("shift", [0.0, 1e-14, -1e-14, 1e-9, -1e-9])
def test_unfixed_isda_model_where_forwards_cancel_the_hazard(shift):
    # Flat forwards of -2% + shift against a flat 2% hazard: at shift 0 the
    # protection is 0.6e6 * 0.02 over the 365 days to maturity and the NPV
    # 1862.72 (a quadrature of the contract); near it the unfixed model
    # agrees with the Taylor fix.
    market = Market()
    discount = FlatForward(TODAY, -0.02 + shift, ACT365)
    unfixed = market.contract()
    unfixed.set_isda_engine(market.isda(NumericalFix.NoFix, discount=discount))
    taylor = market.contract()
    taylor.set_isda_engine(market.isda(NumericalFix.Taylor, discount=discount))
    assert unfixed.default_leg_npv() == pytest.approx(12000.0 * (1 - shift / 2), rel=1e-12)
    assert unfixed.npv() == pytest.approx(taylor.npv(), rel=1e-10)
    assert unfixed.coupon_leg_npv() == pytest.approx(taylor.coupon_leg_npv(), rel=1e-10)
    assert unfixed.npv() == pytest.approx(1862.72, abs=0.005)


def test_unfixed_isda_model_far_from_the_cancellation():
    # 3% forwards against 2% hazard: the exact integral
    # 0.6e6 h / (r + h) (1 - e^-(r + h)), as under the Taylor fix.
    market = Market()
    unfixed = market.contract()
    unfixed.set_isda_engine(market.isda(NumericalFix.NoFix))
    assert unfixed.default_leg_npv() == pytest.approx(0.6e6 * 0.4 * -math.expm1(-0.05), rel=1e-12)
    assert unfixed.npv() == pytest.approx(1879.3203308928778, rel=1e-12)


RECOVERY_USERS = {
    "MidPointCdsEngine": lambda m, r: MidPointCdsEngine(m.credit, r, m.discount, m.settings),
    "IsdaCdsEngine": lambda m, r: IsdaCdsEngine(m.credit, r, m.discount, m.settings),
    "SpreadCdsHelper": lambda m, r: SpreadCdsHelper(
        SimpleQuote(0.01), Period(1, "Years"), 1, WEEKENDS, Frequency.Quarterly, BDC.Following, DateGeneration.CDS,
        ACT360, r, m.discount, m.settings),
    "UpfrontCdsHelper": lambda m, r: UpfrontCdsHelper(
        SimpleQuote(0.01), 0.05, Period(1, "Years"), 1, WEEKENDS, Frequency.Quarterly, BDC.Following,
        DateGeneration.CDS, ACT360, r, m.discount, m.settings),
    "implied_hazard_rate": lambda m, r: m.priced.implied_hazard_rate(0.0, m.discount, ACT365, r, 1e-12,
                                                                      PricingModel.Isda),
}


@pytest.mark.parametrize("user", list(RECOVERY_USERS))
@pytest.mark.parametrize("recovery, text", [
    (-0.5, "-0.5"), (1.5, "1.5"), (math.nan, "NaN"), (math.inf, "inf"), (-math.inf, "-inf"),
])
def test_recovery_rates_outside_the_unit_interval_are_refused(user, recovery, text):
    market = Market()
    market.priced = market.contract()
    market.priced.set_engine(market.midpoint())
    npv = market.priced.npv()
    with pytest.raises(zelmar.ZelmarError) as caught:
        RECOVERY_USERS[user](market, recovery)
    assert_located(caught.value, f"recovery rate ({text}) must lie in [0, 1]")
    # The priced swap is left as it was; the control row still builds.
    assert market.priced.is_calculated() and market.priced.npv() == npv
    RECOVERY_USERS[user](market, RECOVERY)


def test_contracts_and_engines_are_bound_to_their_thread():
    market = Market()
    contract = market.contract()
    builder = MakeCreditDefaultSwap(Date(20, 6, 2029), 0.01, market.settings)
    for call, path in ((contract.notional, "zelmar::credit::PyCreditDefaultSwap"),
                       (builder.build, "zelmar::credit::PyMakeCreditDefaultSwap")):
        outcome = run_in_thread(call)
        assert type(outcome.get("error")) is zelmar.ZelmarStop, outcome
        assert str(outcome["error"]) == f"{path} is unsendable, but sent to another thread"


def test_engines_are_bound_to_their_thread():
    market = Market()
    engines = [(market.midpoint(), "set_engine", "zelmar::creditengine::PyMidPointCdsEngine"),
               (market.isda(), "set_isda_engine", "zelmar::creditengine::PyIsdaCdsEngine")]
    for engine, setter, path in engines:
        def install():
            # Everything but the engine is made, and dropped, on the other thread.
            settings = zelmar.Settings()
            schedule = Schedule(Date(20, 3, 2024), Date(20, 3, 2025), Frequency.Quarterly,
                                Calendar.weekends_only(), BDC.Following, rule=DateGeneration.CDS)
            contract = CreditDefaultSwap(ProtectionSide.Buyer, 1e6, 0.01, schedule, BDC.Following,
                                         zelmar.time.DayCounter.actual360(), True, True, settings)
            try:
                getattr(contract, setter)(engine)
                seen = None
            except BaseException as error:  # noqa: B036
                seen = (type(error), str(error))
            del settings, schedule, contract
            return seen

        outcome = run_in_thread(install)
        assert outcome.get("value") == (zelmar.ZelmarStop, f"{path} is unsendable, but sent to another thread"), outcome
