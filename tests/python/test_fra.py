"""Forward-rate agreements from Python against the closed forms of a flat
curve: amount, NPV and forward, the maturity that is priced, the refusals,
and what an FRA answers once its value date has passed."""

import math

import pytest

import zelmar
from support import TODAY, assert_located, discount, market, notes
from zelmar.indexes import EurLibor, Euribor
from zelmar.instruments import ForwardRateAgreement, Position
from zelmar.termstructures import FlatForward
from zelmar.time import Date, DayCounter, Period

# A 6-month Euribor FRA from Wednesday 6 March 2024 to Friday 6 September
# (184 days), fixed Monday 4 March.
VALUE, MATURITY = Date(6, 3, 2024), Date(6, 9, 2024)
TAU = 184 / 360
FORWARD = (discount(VALUE) / discount(MATURITY) - 1) / TAU


def amount(notional, forward, strike, tau):
    return notional * (forward - strike) * tau / (1 + forward * tau)


def test_amount_npv_and_forward_of_both_positions():
    settings, curve = market()
    euribor = Euribor(Period(6, "Months"), curve, settings)
    strike, notional = 0.025, 1e6
    long = ForwardRateAgreement(euribor, VALUE, Position.Long, strike, notional, None)
    short = ForwardRateAgreement(euribor, VALUE, Position.Short, strike, notional, None)
    expected = amount(notional, FORWARD, strike, TAU)
    assert long.forward_rate() == pytest.approx(FORWARD, rel=1e-13)
    assert long.amount() == pytest.approx(expected, rel=1e-11)
    # Discounted from the value date on the forwarding curve when no curve is given.
    assert long.npv() == pytest.approx(expected * discount(VALUE), rel=1e-11)
    assert short.amount() == -long.amount() and short.npv() == -long.npv()
    assert (long.value_date(), long.maturity_date()) == (VALUE, MATURITY)
    # On a curve of its own, only the discounting moves.
    other = FlatForward(TODAY, 0.05, DayCounter.actual365_fixed())
    own = ForwardRateAgreement(euribor, VALUE, Position.Long, strike, notional, other)
    assert own.amount() == pytest.approx(expected, rel=1e-11)
    assert own.npv() == pytest.approx(expected * discount(VALUE, 0.05), rel=1e-11)


def test_an_explicit_maturity_on_a_holiday_is_rolled_and_priced():
    settings, curve = market()
    euribor = Euribor(Period(6, "Months"), curve, settings)
    # Christmas Day and the 26th are TARGET holidays: Friday the 27th.
    fra = ForwardRateAgreement.with_maturity(euribor, VALUE, Date(25, 12, 2024), Position.Long, 0.03, 100.0, None)
    maturity = Date(27, 12, 2024)
    assert fra.maturity_date() == maturity
    tau = (maturity - VALUE) / 360
    forward = (discount(VALUE) / discount(maturity) - 1) / tau
    assert fra.forward_rate() == pytest.approx(forward, rel=1e-13)
    assert fra.npv() == pytest.approx(amount(100.0, forward, 0.03, tau) * discount(VALUE), rel=1e-11)


def test_maturity_is_the_one_the_library_fra_values():
    # Monday 31 May 2021 is a London bank holiday, so Friday the 28th ends May
    # on the EUR Libor fixing calendar (London and TARGET) but not on TARGET,
    # where maturities roll. Six months on TARGET, where the 28th is no
    # month end, is Sunday 28 November, rolled to Monday the 29th; rolled on
    # the fixing calendar, month end to month end, it would be Tuesday the 30th.
    reference = Date(15, 1, 2021)
    settings, curve = market(reference=reference)
    libor = EurLibor(Period(6, "Months"), curve, settings)
    value, maturity = Date(28, 5, 2021), Date(29, 11, 2021)
    fra = ForwardRateAgreement(libor, value, Position.Long, 0.01, 1.0, None)
    assert fra.maturity_date() == maturity == libor.maturity_date(value)
    tau = (maturity - value) / 360
    forward = (discount(value, reference=reference) / discount(maturity, reference=reference) - 1) / tau
    assert fra.forward_rate() == pytest.approx(forward, rel=1e-13)


def test_refusals():
    settings, curve = market()
    euribor = Euribor(Period(6, "Months"), curve, settings)
    for notional in (0.0, -1.0, math.nan):
        with pytest.raises(zelmar.ZelmarError) as caught:
            ForwardRateAgreement(euribor, VALUE, Position.Long, 0.03, notional, None)
        assert_located(caught.value, "notionalAmount must be positive")
    for maturity in (VALUE, Date(1, 3, 2024)):
        with pytest.raises(zelmar.ZelmarError) as caught:
            ForwardRateAgreement.with_maturity(euribor, VALUE, maturity, Position.Short, 0.03, 1.0, None)
        assert_located(caught.value, "valueDate must be earlier than maturityDate")
    with pytest.raises(TypeError) as caught:
        ForwardRateAgreement(euribor, VALUE, 0, 0.03, 1.0, None)
    assert str(caught.value) == "'int' object is not an instance of 'Position'"
    assert notes(caught.value) == ["while processing 'fra_type'"]
    with pytest.raises(TypeError, match="missing 1 required positional argument: 'discount_curve'"):
        ForwardRateAgreement(euribor, VALUE, Position.Long, 0.03, 1.0)


def test_after_the_value_date():
    settings, curve = market()
    euribor = Euribor(Period(6, "Months"), curve, settings)
    fra = ForwardRateAgreement(euribor, VALUE, Position.Long, 0.025, 100.0, None)
    live = fra.amount()
    settings.set_evaluation_date(Date(8, 3, 2024))
    # Expired: NPV 0, and no amount while the fixing of 4 March is missing,
    # whatever was asked before.
    assert fra.npv() == 0.0
    with pytest.raises(zelmar.ZelmarError) as caught:
        fra.amount()
    assert_located(caught.value, "amount not provided")
    assert live == pytest.approx(amount(100.0, FORWARD, 0.025, TAU), rel=1e-11)
    # With the fixing stored, the settled amount.
    euribor.add_fixing(Date(4, 3, 2024), 0.04)
    assert fra.npv() == 0.0
    assert fra.amount() == pytest.approx(amount(100.0, 0.04, 0.025, TAU), rel=1e-14)
    assert fra.forward_rate() == 0.04


def test_position_members():
    assert int(Position.Short) == 1 and Position.Long == 0
    assert repr(Position.Long) == "Position.Long" and Position.Long != Position.Short
