"""Vanilla swaps, their builder and swap indexes from Python, against the
closed forms of a flat curve; the swap's lazy states and refusals."""

import pytest

import zelmar
from support import RATE, TODAY, assert_located, discount, market, notes
from zelmar.indexes import Currency, Euribor, GbpLibor, Sofr, SwapIndex
from zelmar.instruments import MakeVanillaSwap, SwapType, VanillaSwap
from zelmar.quotes import SimpleQuote
from zelmar.termstructures import FlatForward
from zelmar.time import BusinessDayConvention, Calendar, Date, DateGeneration, DayCounter, Frequency, Period
from zelmar.time import Schedule

MF = BusinessDayConvention.ModifiedFollowing
THIRTY360 = DayCounter.thirty360_bond_basis()

# The 5-year EUR swap at spot from Monday 15 January 2024: spot is two TARGET
# days on, Wednesday 17 January; the annual fixed leg (30/360 Bond Basis,
# Modified Following on TARGET) pays on these dates, 17 January rolled off
# the weekends of 2026 and 2027.
START, END = Date(17, 1, 2024), Date(17, 1, 2029)
FIXED_DATES = [Date(17, 1, 2025), Date(19, 1, 2026), Date(18, 1, 2027), Date(17, 1, 2028), END]
# 30/360 fractions: a whole year, one year and two days, two years less two
# days each side of the 2027 roll, and two whole years.
FIXED_FRACTIONS = [1.0, 362 / 360, 359 / 360, 359 / 360, 1.0]
# The semiannual floating periods (Modified Following on TARGET).
FLOATING_DATES = [START, Date(17, 7, 2024), Date(17, 1, 2025), Date(17, 7, 2025), Date(19, 1, 2026),
                  Date(17, 7, 2026), Date(18, 1, 2027), Date(19, 7, 2027), Date(17, 1, 2028), Date(17, 7, 2028), END]


def annuity(rate=RATE):
    return sum(tau * discount(d, rate) for tau, d in zip(FIXED_FRACTIONS, FIXED_DATES))


def floating_leg(forwarding, discounting):
    """Each par coupon pays P(a)/P(b) - 1 at the end b of its period [a, b]
    on the forwarding curve, discounted on the other."""
    return sum(
        (discount(a, forwarding) / discount(b, forwarding) - 1) * discount(b, discounting)
        for a, b in zip(FLOATING_DATES, FLOATING_DATES[1:])
    )


def par_rate(rate=RATE):
    """With par coupons the floating leg telescopes to P(start) - P(end)."""
    return (discount(START, rate) - discount(END, rate)) / annuity(rate)


def five_year_swap(swap_type, fixed_rate, nominal, settings, index):
    fixed = Schedule(START, END, Frequency.Annual, Calendar.target(), MF, DateGeneration.Backward, MF)
    floating = Schedule(START, END, Frequency.Semiannual, Calendar.target(), MF, DateGeneration.Backward, MF)
    return VanillaSwap(
        swap_type, nominal, fixed, fixed_rate, THIRTY360, floating, index, 0.0, DayCounter.actual360(), settings
    )


def euribor_swap_index(index, settings, discount_curve=None):
    terms = ("EuriborSwapIsdaFixA", Period(5, "Years"), 2, Currency.eur(), Calendar.target(), Period(1, "Years"),
             MF, THIRTY360, index)
    if discount_curve is None:
        return SwapIndex(*terms, settings)
    return SwapIndex.with_exogenous_discount(*terms, discount_curve, settings)


def test_par_swap_from_the_builder_against_the_closed_form():
    settings, curve = market()
    euribor = Euribor(Period(6, "Months"), curve, settings)
    swap = MakeVanillaSwap(Period(5, "Years"), euribor, settings).build()
    assert swap.fixed_rate() == pytest.approx(par_rate(), rel=1e-12)
    assert abs(swap.npv()) < 1e-12
    assert swap.fixed_rate() == pytest.approx(swap.fair_rate(), rel=1e-13)
    assert swap.nominal() == 1.0
    # The swap index fixed today builds the same swap.
    index = euribor_swap_index(euribor, settings)
    assert not index.exogenous_discount()
    assert index.fixing(TODAY) == pytest.approx(par_rate(), rel=1e-12)
    exogenous = euribor_swap_index(euribor, settings, curve)
    assert exogenous.exogenous_discount()
    assert exogenous.fixing(TODAY) == pytest.approx(index.fixing(TODAY), rel=1e-14)
    assert index.fixed_leg_tenor() == Period(1, "Years") and index.currency().code() == "EUR"


def test_off_market_swaps_against_the_closed_form():
    settings, curve = market()
    euribor = Euribor(Period(6, "Months"), curve, settings)
    strike, nominal = 0.04, 1e6
    payer_value = nominal * (discount(START) - discount(END) - strike * annuity())
    payer = five_year_swap(SwapType.Payer, strike, nominal, settings, euribor)
    receiver = five_year_swap(SwapType.Receiver, strike, nominal, settings, euribor)
    assert payer.price(curve, settings) == pytest.approx(payer_value, rel=1e-10)
    assert receiver.price(curve, settings) == pytest.approx(-payer_value, rel=1e-10)
    assert payer.fair_rate() == pytest.approx(par_rate(), rel=1e-12)
    built = MakeVanillaSwap(Period(5, "Years"), euribor, settings, fixed_rate=strike, nominal=nominal).build()
    assert built.npv() == pytest.approx(payer_value, rel=1e-10)


def test_exogenous_discounting_follows_its_own_curve():
    settings, curve = market()
    euribor = Euribor(Period(6, "Months"), curve, settings)
    other = FlatForward(TODAY, 0.05, DayCounter.actual365_fixed())
    # The floating leg is still forecast on the forwarding curve.
    expected = floating_leg(RATE, 0.05) / annuity(0.05)
    assert euribor_swap_index(euribor, settings, other).fixing(TODAY) == pytest.approx(expected, rel=1e-12)


def test_swap_index_reads_past_fixings_under_its_own_name():
    settings, curve = market()
    euribor = Euribor(Period(6, "Months"), curve, settings)
    index = euribor_swap_index(euribor, settings)
    euribor.add_fixing(Date(10, 1, 2024), 0.039)
    with pytest.raises(zelmar.ZelmarError) as caught:
        index.fixing(Date(10, 1, 2024))
    assert "Missing EuriborSwapIsdaFixA5Y 30/360 (Bond Basis) fixing for" in str(caught.value)
    assert not hasattr(index, "add_fixing")
    with pytest.raises(zelmar.ZelmarError, match="Fixing date .* is not valid"):
        index.fixing(Date(1, 1, 2024))


def test_swap_index_settlement_days_never_wrap():
    settings, curve = market()
    euribor = Euribor(Period(6, "Months"), curve, settings)
    terms = ["EuriborSwapIsdaFixA", Period(5, "Years"), 2**31, Currency.eur(), Calendar.target(), Period(1, "Years"),
             MF, THIRTY360, euribor, settings]
    with pytest.raises(zelmar.ZelmarError) as caught:
        SwapIndex(*terms)
    assert str(caught.value) == "settlement_days (2147483648) is beyond the largest day count (2147483647)"
    terms[2] = -2
    with pytest.raises(OverflowError) as caught:
        SwapIndex.with_exogenous_discount(*terms[:-1], curve, settings)
    assert notes(caught.value) == ["while processing 'settlement_days'"]


def test_swap_index_without_forwarding_curve_cannot_forecast():
    settings, _ = market()
    index = euribor_swap_index(Euribor(Period(6, "Months"), None, settings), settings)
    with pytest.raises(zelmar.ZelmarError, match="empty"):
        index.fixing(Date(1, 2, 2024))


def test_lazy_states_of_a_swap():
    settings, _ = market()
    quote = SimpleQuote(RATE)
    curve = FlatForward.from_quote(TODAY, quote, DayCounter.actual365_fixed())
    euribor = Euribor(Period(6, "Months"), curve, settings)
    swap = five_year_swap(SwapType.Payer, 0.03, 100.0, settings, euribor)
    # Without engine: the stored terms answer, the valuation is refused.
    assert (swap.fixed_rate(), swap.nominal(), swap.is_calculated()) == (0.03, 100.0, False)
    for query in (swap.npv, swap.fair_rate, swap.calculate, swap.results):
        with pytest.raises(zelmar.ZelmarError) as caught:
            query()
        assert_located(caught.value, "null pricing engine")
    swap.set_engine(curve, settings)
    assert not swap.is_calculated()
    first = swap.npv()
    assert swap.is_calculated()
    quote.set_value(0.04)
    assert not swap.is_calculated()
    assert swap.npv() == pytest.approx(100 * (discount(START, 0.04) - discount(END, 0.04) - 0.03 * annuity(0.04)))
    assert swap.npv() != first
    # A second price with another curve prices on that curve only.
    other = FlatForward(TODAY, 0.05, DayCounter.actual365_fixed())
    discounted_elsewhere = 100 * (floating_leg(0.04, 0.05) - 0.03 * annuity(0.05))
    assert swap.price(other, settings) == pytest.approx(discounted_elsewhere, rel=1e-12)
    swap.set_engine(other, settings)
    assert swap.npv() == pytest.approx(discounted_elsewhere, rel=1e-12)


def test_build_twice_gives_independent_swaps():
    settings, curve = market()
    builder = MakeVanillaSwap(Period(5, "Years"), Euribor(Period(6, "Months"), curve, settings), settings, 0.03)
    first, second = builder.build(), builder.build()
    assert first is not second
    first.npv()
    assert first.is_calculated() and not second.is_calculated()
    other = FlatForward(TODAY, 0.05, DayCounter.actual365_fixed())
    first.set_engine(other, settings)
    assert second.npv() == pytest.approx(discount(START) - discount(END) - 0.03 * annuity(), rel=1e-10)
    assert first.npv() != pytest.approx(second.npv())


def test_builder_options():
    settings, curve = market()
    euribor = Euribor(Period(6, "Months"), curve, settings)
    spot = MakeVanillaSwap(Period(5, "Years"), euribor, settings, 0.03).build().npv()
    # A forward start of 0 days is the spot swap; an effective date wins over a forward start.
    assert MakeVanillaSwap(Period(5, "Years"), euribor, settings, 0.03, Period(0, "Days")).build().npv() == spot
    dated = MakeVanillaSwap(
        Period(5, "Years"), euribor, settings, 0.03, forward_start=Period(1, "Years"), effective_date=START
    )
    assert dated.build().npv() == spot
    # An explicit fixed leg: semiannual on Actual/360 has its own annuity.
    semiannual = MakeVanillaSwap(
        Period(5, "Years"), euribor, settings, fixed_leg_tenor=Period(6, "Months"),
        fixed_leg_day_count=DayCounter.actual360(),
    ).build()
    assert abs(semiannual.npv()) < 1e-12 and semiannual.fixed_rate() != pytest.approx(par_rate(), rel=1e-6)


def test_builder_refusals():
    settings, curve = market()
    gbp = GbpLibor(Period(6, "Months"), curve, settings)
    with pytest.raises(zelmar.ZelmarError) as caught:
        MakeVanillaSwap(Period(5, "Years"), gbp, settings).build()
    assert_located(caught.value, "unknown fixed leg default tenor for GBP")
    with pytest.raises(zelmar.ZelmarError) as caught:
        MakeVanillaSwap(Period(5, "Years"), gbp, settings, fixed_leg_tenor=Period(1, "Years")).build()
    assert_located(caught.value, "unknown fixed leg day counter for GBP")
    both = MakeVanillaSwap(
        Period(5, "Years"), gbp, settings, fixed_leg_tenor=Period(1, "Years"),
        fixed_leg_day_count=DayCounter.actual365_fixed(),
    )
    assert abs(both.build().npv()) < 1e-12
    undated = zelmar.Settings()
    with pytest.raises(zelmar.ZelmarError) as caught:
        MakeVanillaSwap(Period(5, "Years"), Euribor(Period(6, "Months"), curve, undated), undated).build()
    assert_located(
        caught.value, "no evaluation date set: MakeVanillaSwap needs a reference date to derive the start date"
    )


def test_swap_arguments_are_converted_in_order_and_named():
    settings, curve = market()
    sofr = Sofr(curve, settings)
    with pytest.raises(TypeError) as caught:
        MakeVanillaSwap(Period(5, "Years"), sofr, settings)
    assert str(caught.value) == "'Sofr' object is not an instance of 'IborIndex'"
    assert notes(caught.value) == ["while processing 'ibor_index'"]
    euribor = Euribor(Period(6, "Months"), curve, settings)
    with pytest.raises(TypeError) as caught:
        five_year_swap(0, 0.03, 1.0, settings, euribor)
    assert str(caught.value) == "'int' object is not an instance of 'SwapType'"
    assert notes(caught.value) == ["while processing 'swap_type'"]
    with pytest.raises(TypeError) as caught:
        MakeVanillaSwap(Period(5, "Years"), euribor, settings, nominal="1")
    assert notes(caught.value) == ["while processing 'nominal'"]
    with pytest.raises(TypeError) as caught:
        five_year_swap(SwapType.Payer, 0.03, 1.0, settings, euribor).set_engine(None, settings)
    assert notes(caught.value) == ["while processing 'curve'"]


def test_swap_type_members():
    assert int(SwapType.Receiver) == 1 and int(SwapType.Payer) == 0
    assert SwapType.Receiver == 1 and SwapType.Payer != SwapType.Receiver
    assert repr(SwapType.Payer) == "SwapType.Payer"
    with pytest.raises(TypeError):
        SwapType.Payer < SwapType.Receiver
