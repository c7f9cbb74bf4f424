"""OIS, fixed-rate bond and overnight-future helpers, and the overnight index
future: curves bootstrapped from them checked against hand formulas on the
curve's own discount factors, their dates, their refusals, and the changes
that make the curves built over them refit."""

import math
import weakref

import pytest

import zelmar
from support import ACT365, TODAY, assert_located, run_in_thread
from zelmar.indexes import Estr, Sofr
from zelmar.instruments import OvernightIndexFuture
from zelmar.quotes import SimpleQuote
from zelmar.termstructures import (
    BondPriceType,
    FixedRateBondHelper,
    FlatForward,
    OISRateHelper,
    OvernightIndexFutureRateHelper,
    PiecewiseLogLinearDiscount,
    Pillar,
    RateAveraging,
    RateHelper,
    SofrFutureRateHelper,
)
from zelmar.time import BusinessDayConvention, Calendar, Date, DateGeneration, DayCounter, Frequency, Period, Schedule

THIRTY360 = DayCounter.thirty360_bond_basis()
NO_DAYS = Period(0, "Days")
# Spot of an ESTR swap: TODAY (Monday 15 January 2024) plus two TARGET days.
# Each later 17 January rolled Modified Following (weekends in 2026 and 2027).
ANNIVERSARIES = [Date(17, 1, 2024), Date(17, 1, 2025), Date(19, 1, 2026), Date(18, 1, 2027), Date(17, 1, 2028),
                 Date(17, 1, 2029)]
OIS_QUOTES = [(1, 0.039), (2, 0.036), (3, 0.034), (5, 0.032)]


def settings_on(date=TODAY):
    settings = zelmar.Settings()
    settings.set_evaluation_date(date)
    return settings


def curve_over(helpers):
    """A curve over the helpers, bootstrapped at once."""
    curve = PiecewiseLogLinearDiscount(TODAY, helpers, ACT365)
    curve.discount(0.0)
    return curve


def ois(quote, years, index, settings, **kwargs):
    """An annual ESTR swap helper at spot, without lag, payments Following."""
    kwargs.setdefault("payment_lag", 0)
    return OISRateHelper(2, Period(years, "Years"), quote, index, kwargs.pop("payment_lag"),
                         BusinessDayConvention.Following, Frequency.Annual, NO_DAYS, settings, **kwargs)


class OisMarket:
    def __init__(self, **kwargs):
        self.settings = settings_on()
        self.quotes = [SimpleQuote(rate) for _, rate in OIS_QUOTES]
        self.estr = Estr(None, self.settings)
        self.helpers = [ois(quote, years, self.estr, self.settings, **kwargs)
                        for quote, (years, _) in zip(self.quotes, OIS_QUOTES)]


def annuity(P, dates):
    """Sum of tau_i P(e_i), tau on ESTR's Actual/360 between accrual dates."""
    return sum((end - start) / 360 * P(end) for start, end in zip(dates, dates[1:]))


# --- OIS helpers ------------------------------------------------------------------------


def test_ois_curve_reprices_its_swaps_by_the_closed_form():
    market = OisMarket()
    curve = curve_over(market.helpers)
    P = curve.discount_date
    for helper, (years, rate) in zip(market.helpers, OIS_QUOTES):
        dates = ANNIVERSARIES[: years + 1]
        assert (helper.earliest_date(), helper.maturity_date(), helper.pillar_date()) == (dates[0], dates[-1],
                                                                                          dates[-1])
        assert abs(helper.quote_error()) < 1e-10
        # Daily compounding of the overnight forwards telescopes, so the
        # overnight leg is worth P(spot) - P(end).
        assert (P(dates[0]) - P(dates[-1])) / annuity(P, dates) == pytest.approx(rate, abs=1e-10)


def test_ois_on_an_exogenous_discount_curve_refits_when_that_curve_moves():
    settings = settings_on()
    rate = SimpleQuote(0.02)
    discount = FlatForward.from_quote(TODAY, rate, ACT365)
    estr = Estr(None, settings)
    helpers = [ois(SimpleQuote(quote), years, estr, settings, discounting_curve=discount)
               for years, quote in OIS_QUOTES]
    curve = curve_over(helpers)
    for level in (0.02, 0.05):
        rate.set_value(level)
        F, D = curve.discount_date, discount.discount_date
        for helper, (years, quote) in zip(helpers, OIS_QUOTES):
            assert abs(helper.quote_error()) < 1e-10
            # Forecast on the bootstrapped curve, discounted on the other.
            dates = ANNIVERSARIES[: years + 1]
            floating = sum((F(s) / F(e) - 1) * D(e) for s, e in zip(dates, dates[1:]))
            assert floating / annuity(D, dates) == pytest.approx(quote, abs=1e-10), (level, years)


def test_ois_spread_none_is_a_zero_spread_and_a_given_one_moves_the_curve():
    plain = curve_over(OisMarket().helpers)
    spread = SimpleQuote(0.0)
    market = OisMarket(overnight_spread=spread)
    spread_curve = curve_over(market.helpers)
    assert spread_curve.data() == pytest.approx(plain.data(), abs=1e-14)
    spread.set_value(0.001)
    # The quoted rates are now met with 10bp less of overnight rate.
    assert all(abs(helper.quote_error()) < 1e-10 for helper in market.helpers)
    moved, P = spread_curve.data(), spread_curve.discount_date
    assert all(a > b for a, b in zip(moved[1:], plain.data()[1:]))
    dates = ANNIVERSARIES[:2]
    overnight = (P(dates[0]) / P(dates[1]) - 1) / ((dates[1] - dates[0]) / 360)
    assert overnight == pytest.approx(0.039 - 0.001, abs=1e-10)


def test_ois_dates_follow_the_settings_passed_not_the_index():
    own, other = settings_on(), settings_on()
    helper = ois(SimpleQuote(0.03), 1, Estr(None, other), own)
    other.set_evaluation_date(Date(22, 1, 2024))
    assert helper.earliest_date() == Date(17, 1, 2024)
    own.set_evaluation_date(Date(16, 1, 2024))
    assert (helper.earliest_date(), helper.maturity_date()) == (Date(18, 1, 2024), Date(20, 1, 2025))


def test_ois_payment_lag_puts_the_later_dates_on_the_last_payment():
    settings = settings_on()
    helper = ois(SimpleQuote(0.03), 1, Estr(None, settings), settings, payment_lag=2)
    # Friday 17 January 2025 plus two TARGET days.
    assert helper.maturity_date() == Date(17, 1, 2025)
    assert helper.latest_relevant_date() == helper.latest_date() == helper.pillar_date() == Date(21, 1, 2025)


def test_ois_refusals_in_order():
    settings = settings_on()
    estr, quote = Estr(None, settings), SimpleQuote(0.03)
    cases = [
        # A negative lag is refused plainly, after the conversions and before the pillar rule.
        (dict(payment_lag=-1), zelmar.ZelmarError, "payment_lag (-1) must not be negative"),
        (dict(payment_lag=-2**31, pillar=Pillar.CustomDate), zelmar.ZelmarError,
         "payment_lag (-2147483648) must not be negative"),
        (dict(payment_lag=-1, averaging_method=1), TypeError, None),
        (dict(payment_lag=2**31), OverflowError, None),
        (dict(pillar=Pillar.CustomDate), zelmar.ZelmarError, "custom pillar date must be provided"),
        (dict(custom_pillar_date=Date(1, 6, 2024)), zelmar.ZelmarError,
         "custom pillar date requires CustomDate convention"),
        (dict(settlement_days=-1), OverflowError, None),
        (dict(settings=None), TypeError, None),
        (dict(forward_start=None), TypeError, None),
        (dict(quote=0.03), TypeError, None),
    ]
    for changes, error, message in cases:
        kwargs = dict(settlement_days=2, tenor=Period(1, "Years"), quote=quote, overnight_index=estr,
                      payment_lag=0, payment_convention=BusinessDayConvention.Following,
                      payment_frequency=Frequency.Annual, forward_start=NO_DAYS, settings=settings)
        kwargs.update(changes)
        with pytest.raises(error) as caught:
            OISRateHelper(**kwargs)
        if message is not None:
            assert str(caught.value) == message, changes
    with pytest.raises(zelmar.ZelmarError) as caught:
        ois(quote, 1, estr, zelmar.Settings())
    assert_located(caught.value, "no evaluation date set: MakeOIS needs a reference date to derive the start date")
    # Defaults: compounded averaging and the last relevant date.
    explicit = ois(quote, 1, estr, settings, averaging_method=RateAveraging.Compound, pillar=Pillar.LastRelevantDate)
    implicit = ois(quote, 1, estr, settings)
    assert explicit.pillar_date() == implicit.pillar_date()
    assert curve_over([explicit]).data() == curve_over([implicit]).data()


# --- Fixed-rate bond helpers ---------------------------------------------------------------

# Annual 4% bonds on TARGET with 30/360 accruals, settling two TARGET days
# after TODAY, on Wednesday 17 January 2024.
SETTLEMENT = Date(17, 1, 2024)


def bond(price, schedule, price_type=BondPriceType.Clean, coupons=(0.04,), settings=None, **kwargs):
    return FixedRateBondHelper(price, 2, 100.0, schedule, list(coupons), THIRTY360, BusinessDayConvention.Following,
                               100.0, price_type, settings or settings_on(), **kwargs)


def annual(start, end):
    return Schedule(start, end, Frequency.Annual, Calendar.target(), BusinessDayConvention.Unadjusted,
                    DateGeneration.Backward)


# Settles on its coupon date: the 2024 coupon has gone, nothing has accrued.
# The 2026 and 2027 coupon dates fall on a Saturday and a Sunday, so those
# payments roll to the Monday after.
ON_COUPON = annual(Date(17, 1, 2023), Date(17, 1, 2027))
ON_COUPON_PAYMENTS = [Date(17, 1, 2025), Date(19, 1, 2026), Date(18, 1, 2027)]
# Settles half a 30/360 year into its first coupon period: 2.0 accrued.
MID_COUPON = annual(Date(17, 7, 2023), Date(17, 7, 2026))
MID_COUPON_PAYMENTS = [Date(17, 7, 2024), Date(17, 7, 2025), Date(17, 7, 2026)]


def dirty_price(P, payments, flows, settlement=SETTLEMENT):
    """Per 100 of face: the flows discounted to the settlement date."""
    return sum(flow * P(date) for flow, date in zip(flows, payments)) / P(settlement)


@pytest.mark.parametrize(
    "schedule, payments, coupons, flows, accrued",
    [
        (ON_COUPON, ON_COUPON_PAYMENTS, [0.04], [4.0, 4.0, 104.0], 0.0),
        # One rate per period; the 3% of the 2023 period has been paid.
        (ON_COUPON, ON_COUPON_PAYMENTS, [0.03, 0.04, 0.05, 0.06], [4.0, 5.0, 106.0], 0.0),
        (MID_COUPON, MID_COUPON_PAYMENTS, [0.04], [4.0, 4.0, 104.0], 2.0),
    ],
)
def test_clean_and_dirty_quotes_fit_the_same_curve(schedule, payments, coupons, flows, accrued):
    clean = bond(SimpleQuote(101.0), schedule, BondPriceType.Clean, coupons)
    dirty = bond(SimpleQuote(101.0 + accrued), schedule, BondPriceType.Dirty, coupons)
    clean_curve, dirty_curve = curve_over([clean]), curve_over([dirty])
    assert abs(clean.quote_error()) < 1e-8 and abs(dirty.quote_error()) < 1e-8
    assert dirty_curve.data() == pytest.approx(clean_curve.data(), abs=1e-12)
    assert dirty_price(clean_curve.discount_date, payments, flows) == pytest.approx(101.0 + accrued, abs=1e-8)


def test_bond_dates_are_fixed_and_its_curve_refits_when_the_evaluation_date_moves():
    settings = settings_on()
    helper = bond(SimpleQuote(101.0), ON_COUPON, settings=settings, issue_date=None)
    dates = (helper.earliest_date(), helper.maturity_date(), helper.latest_relevant_date(), helper.pillar_date(),
             helper.latest_date())
    # The next flow after settlement, then the last payment, rolled past the
    # schedule's end on Sunday 17 January 2027.
    assert dates == (Date(17, 1, 2025), *[Date(18, 1, 2027)] * 4)
    curve = curve_over([helper])
    before = curve.data()
    settings.set_evaluation_date(Date(16, 1, 2024))
    # Settlement moves to Thursday 18 January, one 30/360 day of a 4.0 coupon
    # accrued; the curve refits on its next query.
    assert abs(helper.quote_error()) < 1e-8
    assert curve.data() != before
    P = curve.discount_date
    assert dirty_price(P, ON_COUPON_PAYMENTS, [4.0, 4.0, 104.0], Date(18, 1, 2024)) == pytest.approx(
        101.0 + 4.0 / 360, abs=1e-8)
    assert (helper.earliest_date(), helper.maturity_date(), helper.latest_relevant_date(), helper.pillar_date(),
            helper.latest_date()) == dates


def test_bond_refusals():
    with pytest.raises(zelmar.ZelmarError) as caught:
        bond(SimpleQuote(101.0), ON_COUPON, settings=zelmar.Settings())
    assert_located(caught.value, "no evaluation date set: a bond needs a settlement date")
    price, settings = SimpleQuote(101.0), settings_on()
    args = [price, 2, 100.0, ON_COUPON, [0.04], THIRTY360, BusinessDayConvention.Following, 100.0,
            BondPriceType.Clean, settings]
    cases = [
        # The library counts settlement days signed: no count wraps.
        (1, 2**31, zelmar.ZelmarError, "settlement_days (2147483648) is beyond the largest day count (2147483647)"),
        (1, -1, OverflowError, None),
        (4, "0.04", TypeError, None),
        (4, [], zelmar.ZelmarError, "no coupon rates given"),
        (8, 1, TypeError, None),
        (9, None, TypeError, None),
    ]
    for position, value, error, message in cases:
        changed = list(args)
        changed[position] = value
        with pytest.raises(error) as caught:
            FixedRateBondHelper(*changed)
        if message is not None:
            assert str(caught.value).endswith(message), (position, value)


# --- Overnight index futures ---------------------------------------------------------------

# A flat 3% continuous curve from TODAY: over [v, m) the SOFR forwards
# compound to P(v)/P(m) = exp(0.03 (m - v) / 365), so the compounded rate is
# (exp(0.03 days / 365) - 1) / (days / 360).
VALUE, MATURITY = Date(20, 3, 2024), Date(20, 6, 2024)
DAYS = MATURITY - VALUE
COMPOUNDED = (math.exp(0.03 * DAYS / 365) - 1) / (DAYS / 360)


def sofr_on_flat_curve(settings=None):
    return Sofr(FlatForward(TODAY, 0.03, ACT365), settings or settings_on())


def test_overnight_index_future_prices_against_the_closed_form():
    sofr = sofr_on_flat_curve()
    plain = OvernightIndexFuture(sofr, VALUE, MATURITY)
    assert (plain.value_date(), plain.maturity_date()) == (VALUE, MATURITY) and DAYS == 92
    assert plain.convexity_adjustment() == 0.0
    assert plain.npv() == pytest.approx(100 * (1 - COMPOUNDED), abs=1e-10)
    adjustment = SimpleQuote(0.002)
    adjusted = OvernightIndexFuture(sofr, VALUE, MATURITY, adjustment)
    assert adjusted.convexity_adjustment() == 0.002
    assert adjusted.npv() == pytest.approx(100 * (1 - COMPOUNDED - 0.002), abs=1e-10)
    adjustment.set_value(0.001)
    assert adjusted.npv() == pytest.approx(100 * (1 - COMPOUNDED - 0.001), abs=1e-10)
    # Averaged, each day's forward r_i over n_i days contributes
    # r_i n_i / 360 = exp(0.03 n_i / 365) - 1, which is 0.03 n_i / 365 up to
    # 6e-8 for n_i of at most four days: over at most 65 fixings and a tau of
    # 92/360 the average is 0.03 * 360 / 365 to within 2e-5, where the
    # compounded rate lies 1.1e-4 above it (R^2 tau / 2).
    averaged = OvernightIndexFuture(sofr, VALUE, MATURITY, None, RateAveraging.Simple)
    assert averaged.npv() == pytest.approx(100 * (1 - 0.03 * 360 / 365), abs=2e-3)


def test_overnight_index_future_expiry_and_refusals():
    settings = settings_on()
    future = OvernightIndexFuture(sofr_on_flat_curve(settings), VALUE, MATURITY)
    assert not future.is_expired() and future.npv() > 0
    settings.set_evaluation_date(Date(21, 6, 2024))
    assert future.is_expired() and future.npv() == 0.0
    for value, maturity in ((VALUE, VALUE), (MATURITY, VALUE)):
        with pytest.raises(zelmar.ZelmarError) as caught:
            OvernightIndexFuture(sofr_on_flat_curve(), value, maturity)
        assert_located(caught.value, "invalid overnight future reference dates")
    undated = OvernightIndexFuture(Sofr(None, zelmar.Settings()), VALUE, MATURITY)
    for query in (undated.npv, undated.is_expired):
        with pytest.raises(zelmar.ZelmarError) as caught:
            query()
        assert_located(caught.value, "no evaluation date set: an event needs a reference date")
    with pytest.raises(TypeError):
        OvernightIndexFuture(sofr_on_flat_curve(), VALUE, MATURITY, 0.002)


# Listed quarterly contracts whose periods run between business days, so
# the compounding telescopes exactly: the third Wednesdays of September and
# December 2024 and March and June 2025.
QUARTERLIES = [(9, Date(18, 9, 2024), Date(18, 12, 2024), 95.0), (12, Date(18, 12, 2024), Date(19, 3, 2025), 95.2),
               (3, Date(19, 3, 2025), Date(18, 6, 2025), 95.5)]


def test_sofr_futures_curve_reprices_by_the_closed_form():
    settings = settings_on()
    adjustment = SimpleQuote(0.0005)
    helpers = [SofrFutureRateHelper(SimpleQuote(price), month, 2025 if month == 3 else 2024, Frequency.Quarterly,
                                    settings, adjustment) for month, _, _, price in QUARTERLIES]
    curve = curve_over(helpers)
    P = curve.discount_date
    for helper, (_, start, end, price) in zip(helpers, QUARTERLIES):
        assert (helper.earliest_date(), helper.maturity_date()) == (start, end)
        assert abs(helper.quote_error()) < 1e-8
        rate = (P(start) / P(end) - 1) / ((end - start) / 360)
        assert 100 * (1 - rate - 0.0005) == pytest.approx(price, abs=1e-8)


# The default pillar sits where the price's last forecast ends: a monthly
# average forecasts its last fixing to the next business day, past a
# maturity on New Year's Day.
@pytest.mark.parametrize(
    "month, year, frequency, start, end, last",
    [
        (3, 2024, Frequency.Quarterly, Date(20, 3, 2024), Date(19, 6, 2024), Date(19, 6, 2024)),
        (2, 2024, Frequency.Monthly, Date(1, 2, 2024), Date(1, 3, 2024), Date(1, 3, 2024)),
        (12, 2024, Frequency.Monthly, Date(1, 12, 2024), Date(1, 1, 2025), Date(2, 1, 2025)),
    ],
)
def test_sofr_reference_periods(month, year, frequency, start, end, last):
    helper = SofrFutureRateHelper(SimpleQuote(95.0), month, year, frequency, settings_on())
    assert (helper.earliest_date(), helper.maturity_date(), helper.pillar_date()) == (start, end, last)
    assert (helper.latest_relevant_date(), helper.latest_date()) == (last, last)


def test_overnight_future_helper_refusals():
    price, settings = SimpleQuote(95.0), settings_on()
    sofr = Sofr(None, settings)
    march = (price, 3, 2024, Frequency.Quarterly, settings)

    def sofr_helper(*args, **kwargs):
        return lambda: SofrFutureRateHelper(*args, **kwargs)

    def future_helper(*args, **kwargs):
        return lambda: OvernightIndexFutureRateHelper(price, *args, **kwargs)

    plain, located = str, assert_located
    cases = [
        # The month is checked after the conversions, before anything else.
        (sofr_helper(price, 13, 2024, Frequency.Annual, settings), ValueError, plain, "month outside 1-12"),
        (sofr_helper(price, 0, 2024, Frequency.Quarterly, settings, pillar=Pillar.CustomDate), ValueError, plain,
         "month outside 1-12"),
        (sofr_helper(price, 13, 2024, Frequency.Quarterly, None), TypeError, None, None),
        (sofr_helper(price, -1, 2024, Frequency.Quarterly, settings), OverflowError, None, None),
        (sofr_helper(price, 3, 2**31, Frequency.Quarterly, settings), OverflowError, None, None),
        (sofr_helper(price, 3, 2024, Frequency.Annual, settings), zelmar.ZelmarError, located,
         "only monthly and quarterly SOFR futures accepted"),
        (sofr_helper(price, 3, 2024, Frequency.Semiannual, settings), zelmar.ZelmarError, located,
         "only monthly and quarterly SOFR futures accepted"),
        (sofr_helper(price, 12, 2199, Frequency.Monthly, settings), zelmar.ZelmarError, located,
         "SOFR reference period outside supported date range"),
        (sofr_helper(*march, pillar=Pillar.CustomDate), zelmar.ZelmarError, plain,
         "custom pillar date must be provided"),
        (sofr_helper(*march, custom_pillar_date=Date(1, 5, 2024)), zelmar.ZelmarError, plain,
         "custom pillar date requires CustomDate convention"),
        (sofr_helper(*march, pillar=Pillar.CustomDate, custom_pillar_date=Date(19, 3, 2024)), zelmar.ZelmarError,
         located, "custom pillar date before start of reference period"),
        (sofr_helper(*march, pillar=Pillar.CustomDate, custom_pillar_date=Date(20, 6, 2024)), zelmar.ZelmarError,
         located, "custom pillar date after end of reference period"),
        (future_helper(VALUE, VALUE, sofr), zelmar.ZelmarError, located, "invalid overnight future reference dates"),
        (future_helper(VALUE, MATURITY, sofr, pillar=Pillar.CustomDate), zelmar.ZelmarError, plain,
         "custom pillar date must be provided"),
        (future_helper(VALUE, MATURITY, sofr, pillar=Pillar.CustomDate, custom_pillar_date=Date(21, 6, 2024)),
         zelmar.ZelmarError, located, "custom pillar date after end of reference period"),
        (future_helper(VALUE, MATURITY, sofr, averaging_method=0), TypeError, None, None),
    ]
    for build, error, check, message in cases:
        with pytest.raises(error) as caught:
            build()
        if check is plain:
            assert str(caught.value) == message
        elif check is located:
            located(caught.value, message)
    custom = OvernightIndexFutureRateHelper(price, VALUE, MATURITY, sofr, pillar=Pillar.CustomDate,
                                            custom_pillar_date=Date(1, 6, 2024))
    assert (custom.pillar_date(), custom.latest_date()) == (Date(1, 6, 2024), MATURITY)


# --- Changes that make the curves refit --------------------------------------------------

# Each case builds helpers and returns them with the change to make. The
# first query after the change is a helper's quote_error(): it must bring
# the stale curve up to date, not stop, and find every helper repriced.


def fitted_ois_quote():
    market = OisMarket()
    return market.helpers, lambda: market.quotes[2].set_value(0.035), 1e-10


def ois_spread():
    spread = SimpleQuote(0.0)
    market = OisMarket(overnight_spread=spread)
    return market.helpers, lambda: spread.set_value(0.002), 1e-10


def ois_exogenous_discount():
    rate = SimpleQuote(0.02)
    market = OisMarket(discounting_curve=FlatForward.from_quote(TODAY, rate, ACT365))
    return market.helpers, lambda: rate.set_value(0.06), 1e-10


def ois_evaluation_date():
    market = OisMarket()
    return market.helpers, lambda: market.settings.set_evaluation_date(Date(22, 1, 2024)), 1e-10


def bond_price():
    price = SimpleQuote(101.0)
    return [bond(price, ON_COUPON)], lambda: price.set_value(100.5), 1e-8


def bond_evaluation_date():
    settings = settings_on()
    return [bond(SimpleQuote(101.0), ON_COUPON, settings=settings)], (
        lambda: settings.set_evaluation_date(Date(5, 2, 2024))), 1e-8


def overnight_future_price():
    price, settings = SimpleQuote(95.0), settings_on()
    helper = OvernightIndexFutureRateHelper(price, VALUE, MATURITY, Sofr(None, settings))
    return [helper], lambda: price.set_value(95.5), 1e-8


def overnight_future_convexity():
    adjustment, settings = SimpleQuote(0.0), settings_on()
    helper = OvernightIndexFutureRateHelper(SimpleQuote(95.0), VALUE, MATURITY, Sofr(None, settings), adjustment)
    return [helper], lambda: adjustment.set_value(0.003), 1e-8


def sofr_future_price():
    price = SimpleQuote(95.0)
    return [SofrFutureRateHelper(price, 2, 2024, Frequency.Monthly, settings_on())], (
        lambda: price.set_value(94.0)), 1e-8


@pytest.mark.parametrize(
    "case",
    [fitted_ois_quote, ois_spread, ois_exogenous_discount, ois_evaluation_date, bond_price, bond_evaluation_date,
     overnight_future_price, overnight_future_convexity, sofr_future_price],
)
def test_a_change_makes_the_curve_refit_on_its_next_query(case):
    helpers, change, tolerance = case()
    curve = curve_over(helpers)
    before = curve.data()
    change()
    assert all(abs(helper.quote_error()) < tolerance for helper in helpers)
    assert curve.data() != pytest.approx(before, abs=1e-12)


# --- The classes -----------------------------------------------------------------------------


@pytest.mark.parametrize(
    "cls, module, base",
    [
        (OISRateHelper, "zelmar.termstructures", RateHelper),
        (FixedRateBondHelper, "zelmar.termstructures", RateHelper),
        (OvernightIndexFutureRateHelper, "zelmar.termstructures", RateHelper),
        (SofrFutureRateHelper, "zelmar.termstructures", RateHelper),
        (OvernightIndexFuture, "zelmar.instruments", object),
    ],
)
def test_class_rows(cls, module, base):
    assert cls.__module__ == module and cls.__bases__ == (base,)
    with pytest.raises(TypeError):
        type("Derived", (cls,), {})


def test_instances_take_no_attributes_and_no_weak_references():
    settings = settings_on()
    instances = [ois(SimpleQuote(0.03), 1, Estr(None, settings), settings), bond(SimpleQuote(101.0), ON_COUPON),
                 SofrFutureRateHelper(SimpleQuote(95.0), 3, 2024, Frequency.Quarterly, settings),
                 OvernightIndexFuture(sofr_on_flat_curve(), VALUE, MATURITY)]
    for instance in instances:
        with pytest.raises(AttributeError):
            instance.anything = 1
        with pytest.raises(TypeError):
            weakref.ref(instance)


def test_used_or_dropped_on_another_thread_each_level_is_named():
    import sys

    future = OvernightIndexFuture(sofr_on_flat_curve(), VALUE, MATURITY)
    outcome = run_in_thread(future.npv)
    assert type(outcome["error"]) is zelmar.ZelmarStop
    assert str(outcome["error"]) == (
        "zelmar::overnightfuture::PyOvernightIndexFuture is unsendable, but sent to another thread")

    def build():
        # Dates, periods and schedules are thread-bound too: all made here.
        settings = zelmar.Settings()
        settings.set_evaluation_date(Date(15, 1, 2024))
        schedule = Schedule(Date(17, 1, 2023), Date(17, 1, 2027), Frequency.Annual, Calendar.target(),
                            BusinessDayConvention.Unadjusted)
        return {"helpers": [
            OISRateHelper(2, Period(1, "Years"), SimpleQuote(0.03), Estr(None, settings), 0,
                          BusinessDayConvention.Following, Frequency.Annual, Period(0, "Days"), settings),
            FixedRateBondHelper(SimpleQuote(101.0), 2, 100.0, schedule, [0.04], DayCounter.actual360(),
                                BusinessDayConvention.Following, 100.0, BondPriceType.Clean, settings),
            OvernightIndexFutureRateHelper(SimpleQuote(95.0), Date(20, 3, 2024), Date(20, 6, 2024),
                                           Sofr(None, settings)),
            SofrFutureRateHelper(SimpleQuote(95.0), 3, 2024, Frequency.Quarterly, settings)]}

    holder = run_in_thread(build)["value"]
    helpers = holder["helpers"]
    seen = []
    previous = sys.unraisablehook
    sys.unraisablehook = lambda report: seen.append(str(report.exc_value).split(" is unsendable")[0])
    try:
        for _ in range(len(helpers)):
            helpers.pop(0)
    finally:
        sys.unraisablehook = previous
    base = "zelmar::helpers::PyRateHelper"
    assert seen == ["zelmar::helpers::PyOISRateHelper", base, "zelmar::helpers::PyFixedRateBondHelper", base,
                    "zelmar::overnightfuture::PyOvernightIndexFutureRateHelper", base,
                    "zelmar::overnightfuture::PySofrFutureRateHelper", base]
