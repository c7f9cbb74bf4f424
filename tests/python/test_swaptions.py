"""Swaptions, their exercises and the Black and Bachelier engines from Python:
prices against the closed forms on a flat curve, the lazy states, the
settlement pairs and the refusals."""

import math
import os

import pytest

import zelmar
from support import ACT365, TODAY, assert_located, discount, notes, run_in_thread
from zelmar.indexes import Currency, Estr, Euribor, SwapIndex
from zelmar.instruments import (
    BermudanExercise,
    EuropeanExercise,
    MakeOis,
    MakeSwaption,
    SettlementMethod,
    SettlementType,
    Swaption,
    SwapType,
    VanillaSwap,
)
from zelmar.models import CalibrationErrorType, HullWhite, SwaptionHelper
from zelmar.optimization import EndCriteria, LevenbergMarquardt
from zelmar.pricingengines import BachelierSwaptionEngine, BlackSwaptionEngine, CashAnnuityModel, TreeSwaptionEngine
from zelmar.quotes import SimpleQuote
from zelmar.termstructures import FlatForward
from zelmar.time import BusinessDayConvention, Calendar, Date, DateGeneration, DayCounter, Frequency, Period
from zelmar.time import Schedule

MF = BusinessDayConvention.ModifiedFollowing
THIRTY360 = DayCounter.thirty360_bond_basis()
RATE = 0.03
NOMINAL = 100.0

# A 1y x 5y swaption: exercise on Wednesday 15 January 2025, one year (366
# days: 2024 is a leap year) after the evaluation date; the swap starts two
# TARGET days later and pays an annual 30/360 fixed leg on 17 January rolled
# Modified Following off the weekends of 2026 and 2027.
EXERCISE = Date(15, 1, 2025)
START, END = Date(17, 1, 2025), Date(17, 1, 2030)
FIXED_DATES = [Date(19, 1, 2026), Date(18, 1, 2027), Date(17, 1, 2028), Date(17, 1, 2029), END]
FIXED_FRACTIONS = [362 / 360, 359 / 360, 359 / 360, 1.0, 1.0]
EXPIRY_TIME = 366 / 365


def annuity(rate=RATE):
    """The fixed leg's basis-point value per unit rate: N * sum tau_i P(pay_i)."""
    return NOMINAL * sum(tau * discount(d, rate) for tau, d in zip(FIXED_FRACTIONS, FIXED_DATES))


def forward(rate=RATE):
    """Par floating coupons telescope to N (P(start) - P(end))."""
    return NOMINAL * (discount(START, rate) - discount(END, rate)) / annuity(rate)


def normal_cdf(x):
    return 0.5 * math.erfc(-x / math.sqrt(2.0))


def normal_pdf(x):
    return math.exp(-x * x / 2) / math.sqrt(2 * math.pi)


def black(w, f, k, s):
    d1 = (math.log(f / k) + s * s / 2) / s
    return w * (f * normal_cdf(w * d1) - k * normal_cdf(w * (d1 - s)))


def bachelier(w, f, k, s):
    d = (f - k) / s
    return w * (f - k) * normal_cdf(w * d) + s * normal_pdf(d)


class Market:
    def __init__(self, rate=RATE):
        self.settings = zelmar.Settings()
        self.settings.set_evaluation_date(TODAY)
        self.curve = FlatForward(TODAY, rate, ACT365)
        self.index = Euribor(Period(6, "Months"), self.curve, self.settings)

    def swap(self, swap_type=SwapType.Payer, strike=0.03):
        fixed = Schedule(START, END, Frequency.Annual, Calendar.target(), MF, DateGeneration.Backward, MF)
        floating = Schedule(START, END, Frequency.Semiannual, Calendar.target(), MF, DateGeneration.Backward, MF)
        return VanillaSwap(swap_type, NOMINAL, fixed, strike, THIRTY360, floating, self.index, 0.0,
                           DayCounter.actual360(), self.settings)

    def swaption(self, swap_type=SwapType.Payer, strike=0.03, settlement=None, exercise=EXERCISE):
        settlement = settlement or (SettlementType.Physical, SettlementMethod.PhysicalOTC)
        return Swaption(self.swap(swap_type, strike), EuropeanExercise(exercise), *settlement, self.settings)

    def black(self, vol=0.2, displacement=0.0, model=None):
        extra = () if model is None else (model,)
        return BlackSwaptionEngine.with_flat_vol(self.curve, SimpleQuote(vol), ACT365, displacement, self.settings,
                                                 *extra)

    def bachelier(self, vol=0.01, displacement=0.0, model=None):
        extra = () if model is None else (model,)
        return BachelierSwaptionEngine.with_flat_vol(self.curve, SimpleQuote(vol), ACT365, displacement,
                                                     self.settings, *extra)


# --- Prices against the closed forms ---------------------------------------------------------------------------


@pytest.mark.parametrize("swap_type, w", [(SwapType.Payer, 1), (SwapType.Receiver, -1)])
@pytest.mark.parametrize("strike", [0.025, 0.03, 0.04])
@pytest.mark.parametrize(
    "engine, formula, vol",
    [("black", black, 0.2), ("bachelier", bachelier, 0.0075)],
)
def test_npv_is_the_annuity_times_the_formula(swap_type, w, strike, engine, formula, vol):
    market = Market()
    swaption = market.swaption(swap_type, strike)
    swaption.set_black_engine(market.black(vol)) if engine == "black" else swaption.set_bachelier_engine(
        market.bachelier(vol))
    extra = swaption.results().additional_results
    assert extra["annuity"] == pytest.approx(annuity(), rel=1e-12)
    assert extra["atmForward"] == pytest.approx(forward(), rel=1e-10)
    assert extra["strike"] == strike
    assert extra["stdDev"] == pytest.approx(vol * math.sqrt(EXPIRY_TIME), rel=1e-12)
    expected = annuity() * formula(w, forward(), strike, vol * math.sqrt(EXPIRY_TIME))
    assert swaption.npv() == pytest.approx(expected, rel=1e-9)


@pytest.mark.parametrize("engine", ["black", "bachelier"])
def test_payer_minus_receiver_is_the_forward_swap(engine):
    market = Market()
    prices = []
    for swap_type in (SwapType.Payer, SwapType.Receiver):
        swaption = market.swaption(swap_type, 0.035)
        swaption.set_black_engine(market.black()) if engine == "black" else swaption.set_bachelier_engine(
            market.bachelier())
        prices.append(swaption.npv())
    assert prices[0] - prices[1] == pytest.approx(annuity() * (forward() - 0.035), rel=1e-9)


@pytest.mark.parametrize("engine", ["black", "bachelier"])
def test_the_annuity_model_matters_only_for_par_yield_cash(engine):
    market = Market()
    make = market.black if engine == "black" else market.bachelier
    default, swap_rate, discount_curve = make(), make(model=CashAnnuityModel.SwapRate), make(
        model=CashAnnuityModel.DiscountCurve)
    pairs = [(SettlementType.Physical, SettlementMethod.PhysicalOTC),
             (SettlementType.Physical, SettlementMethod.PhysicalCleared),
             (SettlementType.Cash, SettlementMethod.CollateralizedCashPrice)]
    physical = None
    for pair in pairs:
        swaption = market.swaption(settlement=pair)
        prices = []
        for chosen in (default, swap_rate, discount_curve):
            swaption.set_black_engine(chosen) if engine == "black" else swaption.set_bachelier_engine(chosen)
            prices.append(swaption.npv())
        physical = physical or prices[0]
        assert prices == pytest.approx([physical] * 3, rel=1e-14), pair
    # Par-yield cash: the fixed leg is valued at the flat yield F (annual,
    # 30/360) as of today (SwapRate) or as of the swap's start, then
    # discounted on the curve from there (DiscountCurve). 30/360 fractions
    # add up on these dates, so the two differ by P(start) (1 + F)^t(today,
    # start), with t = 362/360.
    cash = market.swaption(settlement=(SettlementType.Cash, SettlementMethod.ParYieldCurve))
    by_model = []
    for chosen in (swap_rate, discount_curve):
        cash.set_black_engine(chosen) if engine == "black" else cash.set_bachelier_engine(chosen)
        by_model.append(cash.results().additional_results["annuity"])
    assert by_model[1] / by_model[0] == pytest.approx(discount(START) * (1 + forward()) ** (362 / 360), rel=1e-10)


def test_flat_quote_changes_reach_the_swaption():
    market = Market()
    quote = SimpleQuote(0.2)
    engine = BlackSwaptionEngine.with_flat_vol(market.curve, quote, ACT365, 0.0, market.settings)
    swaption = market.swaption()
    first = swaption.price(engine)
    assert swaption.is_calculated()
    quote.set_value(0.25)
    assert not swaption.is_calculated()
    expected = annuity() * black(1, forward(), 0.03, 0.25 * math.sqrt(EXPIRY_TIME))
    assert swaption.npv() == pytest.approx(expected, rel=1e-9) and swaption.npv() > first


def test_a_normal_surface_reads_no_displacement():
    market = Market()
    prices = []
    for d in (0.0, 0.02):
        swaption = market.swaption()
        swaption.set_bachelier_engine(market.bachelier(displacement=d))
        prices.append(swaption.npv())
    assert prices[0] == prices[1]


def test_a_displaced_black_engine_shifts_forward_and_strike():
    market = Market()
    swaption = market.swaption(strike=0.02)
    swaption.set_black_engine(market.black(vol=0.15, displacement=0.01))
    expected = annuity() * black(1, forward() + 0.01, 0.03, 0.15 * math.sqrt(EXPIRY_TIME))
    assert swaption.npv() == pytest.approx(expected, rel=1e-9)


@pytest.mark.parametrize(
    "engine, install, message",
    [
        ("black", "set_black_engine", "lognormal volatility must be finite and non-negative"),
        ("bachelier", "set_bachelier_engine", "normal volatility must be finite and non-negative"),
    ],
)
def test_a_negative_volatility_is_refused_until_the_quote_is_set_back(engine, install, message):
    # The engines read the variance, the volatility squared: a negative
    # volatility must not price as its absolute value.
    market = Market()
    quote = SimpleQuote(-0.2 if engine == "black" else -0.0075)
    make = BlackSwaptionEngine if engine == "black" else BachelierSwaptionEngine
    swaption = market.swaption()
    getattr(swaption, install)(make.with_flat_vol(market.curve, quote, ACT365, 0.0, market.settings))
    for vol in (quote.value(), float("-inf")):
        quote.set_value(vol)
        with pytest.raises(zelmar.ZelmarError) as error:
            swaption.npv()
        assert_located(error.value, message)
        assert not swaption.is_calculated()
    quote.set_value(0.2 if engine == "black" else 0.0075)
    formula = black if engine == "black" else bachelier
    expected = annuity() * formula(1, forward(), 0.03, quote.value() * math.sqrt(EXPIRY_TIME))
    assert swaption.npv() == pytest.approx(expected, rel=1e-9)


def test_the_black_engine_revalues_the_shared_swap_on_its_own_curve():
    market = Market()
    swap = market.swap()
    swaption = Swaption(swap, EuropeanExercise(EXERCISE), SettlementType.Physical, SettlementMethod.PhysicalOTC,
                        market.settings)
    other = FlatForward(TODAY, 0.05, ACT365)
    swap.set_engine(other, market.settings)
    on_other = swap.npv()
    swaption.set_black_engine(market.black())
    swaption.npv()
    # The swap now carries the swaption engine's discounting engine.
    assert swap.npv() != on_other
    assert swap.npv() == pytest.approx(annuity() * (forward() - 0.03), rel=1e-9)


# --- Lazy states ---------------------------------------------------------------------------------------------


def test_calculated_flag_cycle():
    market = Market()
    engine = market.black()
    swaption = market.swaption()
    assert not swaption.is_calculated()
    swaption.set_black_engine(engine)
    assert not swaption.is_calculated()
    swaption.npv()
    assert swaption.is_calculated()
    swaption.set_black_engine(engine)  # the same engine again
    assert not swaption.is_calculated()
    swaption.calculate()
    assert swaption.is_calculated()
    market.settings.set_evaluation_date(Date(16, 1, 2024))
    assert not swaption.is_calculated()


def test_a_failed_price_keeps_the_new_engine():
    market = Market()
    settings = zelmar.Settings()  # no evaluation date
    swaption = Swaption(market.swap(), EuropeanExercise(EXERCISE), SettlementType.Physical,
                        SettlementMethod.PhysicalOTC, settings)
    with pytest.raises(zelmar.ZelmarError) as error:
        swaption.price(market.black())
    assert_located(error.value, "no evaluation date set: an event needs a reference date")
    assert not swaption.is_calculated()
    settings.set_evaluation_date(TODAY)
    assert swaption.npv() == pytest.approx(annuity() * black(1, forward(), 0.03, 0.2 * math.sqrt(EXPIRY_TIME)),
                                           rel=1e-9)


def test_price_equals_installing_then_npv():
    market = Market()
    engine = market.black()
    priced = market.swaption().price(engine)
    swaption = market.swaption()
    swaption.set_black_engine(engine)
    assert priced == swaption.npv()


@pytest.mark.parametrize("exercise", [TODAY, Date(10, 1, 2024)])
def test_an_expired_swaption_is_worth_nothing_without_engine(exercise):
    market = Market()
    swaption = market.swaption(exercise=exercise)
    assert swaption.npv() == 0.0 and swaption.is_calculated()
    results = swaption.results()
    assert (results.npv, results.error_estimate, results.valuation_date) == (0.0, 0.0, None)
    assert results.additional_results == {}


@pytest.mark.parametrize(
    "settings, message",
    [
        (None, "null pricing engine"),
        (zelmar.Settings(), "no evaluation date set: an event needs a reference date"),
    ],
)
def test_valuation_failures_before_the_engine(settings, message):
    market = Market()
    settings = settings or market.settings
    swaption = Swaption(market.swap(), EuropeanExercise(EXERCISE), SettlementType.Physical,
                        SettlementMethod.PhysicalOTC, settings)
    for query in (swaption.npv, swaption.results, swaption.calculate):
        with pytest.raises(zelmar.ZelmarError) as error:
            query()
        assert_located(error.value, message)
        assert not swaption.is_calculated()


@pytest.mark.parametrize(
    "pair, message",
    [
        ((SettlementType.Physical, SettlementMethod.ParYieldCurve), "invalid settlement method for physical settlement"),
        ((SettlementType.Physical, SettlementMethod.CollateralizedCashPrice),
         "invalid settlement method for physical settlement"),
        ((SettlementType.Cash, SettlementMethod.PhysicalOTC), "invalid settlement method for cash settlement"),
        ((SettlementType.Cash, SettlementMethod.PhysicalCleared), "invalid settlement method for cash settlement"),
    ],
)
def test_inconsistent_settlement_pairs_fail_when_valued(pair, message):
    market = Market()
    swaption = market.swaption(settlement=pair)  # built without complaint
    swaption.set_black_engine(market.black())
    with pytest.raises(zelmar.ZelmarError) as error:
        swaption.npv()
    assert str(error.value).endswith(message)


# --- Queries without valuation ---------------------------------------------------------------------------------


def test_underlying_queries_need_neither_engine_nor_evaluation_date():
    market = Market()
    swaption = Swaption(market.swap(strike=0.0315), EuropeanExercise(EXERCISE), SettlementType.Physical,
                        SettlementMethod.PhysicalOTC, zelmar.Settings())
    assert swaption.underlying_fixed_rate() == 0.0315
    assert swaption.underlying_nominal() == NOMINAL
    assert swaption.exercise_date() == EXERCISE
    assert not swaption.is_calculated()


def test_bermudan_exercise_sorts_and_keeps_duplicates():
    march, january = Date(15, 3, 2025), Date(15, 1, 2025)
    exercise = BermudanExercise([march, january, march])
    assert exercise.dates() == [january, march, march]
    market = Market()
    swaption = Swaption.from_bermudan(market.swap(), exercise, SettlementType.Physical,
                                      SettlementMethod.PhysicalOTC, market.settings)
    assert swaption.exercise_date() == january
    with pytest.raises(zelmar.ZelmarError) as error:
        BermudanExercise([])
    assert_located(error.value, "no exercise date given")
    with pytest.raises(TypeError) as error:
        BermudanExercise([january, 1.5])
    assert notes(error.value) == ["while processing 'dates'"]
    with pytest.raises(TypeError) as error:
        BermudanExercise("2025-01-15")
    assert notes(error.value) == ["while processing 'dates'"]


@pytest.mark.parametrize(
    "set_engine, message",
    [
        (lambda s, m: s.set_black_engine(m.black()), "not a European option"),
        (lambda s, m: s.set_bachelier_engine(m.bachelier()), "not a European option"),
        (lambda s, m: s.set_jamshidian_engine(HullWhite(m.curve, 0.1, 0.01)),
         "cannot use the Jamshidian decomposition on exotic swaptions"),
    ],
)
def test_european_engines_refuse_a_bermudan_swaption(set_engine, message):
    market = Market()
    swaption = Swaption.from_bermudan(market.swap(), BermudanExercise([EXERCISE, Date(15, 1, 2026)]),
                                      SettlementType.Physical, SettlementMethod.PhysicalOTC, market.settings)
    set_engine(swaption, market)
    with pytest.raises(zelmar.ZelmarError) as error:
        swaption.npv()
    assert str(error.value).endswith(message)


def test_a_swaption_on_an_overnight_indexed_swap():
    market = Market()
    ois = MakeOis(Period(5, "Years"), Estr(market.curve, market.settings), market.settings,
                  forward_start=Period(1, "Years"), fixed_rate=0.03).build()
    swaption = Swaption.from_ois(ois, EuropeanExercise(EXERCISE), SettlementType.Physical,
                                 SettlementMethod.PhysicalOTC, market.settings)
    assert swaption.underlying_fixed_rate() == 0.03
    swaption.set_black_engine(market.black())
    extra = swaption.results().additional_results
    expected = extra["annuity"] * black(1, extra["atmForward"], 0.03, extra["stdDev"])
    assert swaption.npv() == pytest.approx(expected, rel=1e-12) and swaption.npv() > 0


# --- Argument errors ---------------------------------------------------------------------------------------------


def constructor_calls(market):
    swap, european = market.swap(), EuropeanExercise(EXERCISE)
    bermudan = BermudanExercise([EXERCISE])
    ois = MakeOis(Period(5, "Years"), Estr(market.curve, market.settings), market.settings).build()
    physical, otc, settings = SettlementType.Physical, SettlementMethod.PhysicalOTC, market.settings
    return [
        (lambda: Swaption(swap, bermudan, physical, otc, settings), "exercise"),
        (lambda: Swaption(ois, european, physical, otc, settings), "swap"),
        (lambda: Swaption(swap, european, 1, otc, settings), "settlement_type"),
        (lambda: Swaption(swap, european, physical, SettlementType.Cash, settings), "settlement_method"),
        (lambda: Swaption(swap, european, physical, otc, None), "settings"),
        (lambda: Swaption.from_bermudan(swap, european, physical, otc, settings), "exercise"),
        (lambda: Swaption.from_ois(swap, european, physical, otc, settings), "swap"),
        (lambda: EuropeanExercise("2025-01-15"), "date"),
    ]


def test_constructor_type_errors_name_the_argument():
    for call, name in constructor_calls(Market()):
        with pytest.raises(TypeError) as error:
            call()
        assert notes(error.value) == [f"while processing '{name}'"], name


def test_each_setter_takes_only_its_own_engine():
    market = Market()
    swaption = market.swaption()
    black_engine, bachelier_engine = market.black(), market.bachelier()
    model = HullWhite(market.curve, 0.1, 0.01)
    for call, name in [
        (lambda: swaption.set_black_engine(bachelier_engine), "engine"),
        (lambda: swaption.set_bachelier_engine(black_engine), "engine"),
        (lambda: swaption.price(bachelier_engine), "engine"),
        (lambda: swaption.set_jamshidian_engine(black_engine), "model"),
        (lambda: swaption.set_black_engine(model), "engine"),
    ]:
        with pytest.raises(TypeError) as error:
            call()
        assert notes(error.value) == [f"while processing '{name}'"]
    assert not swaption.is_calculated()


def test_engine_constructor_type_errors_name_the_argument():
    market = Market()
    quote = SimpleQuote(0.2)
    for cls in (BlackSwaptionEngine, BachelierSwaptionEngine):
        for call, name in [
            # The order of with_flat_vol given to the constructor.
            (lambda: cls(market.curve, quote, market.settings), "vol"),
            (lambda: cls.with_flat_vol(quote, market.curve, ACT365, 0.0, market.settings), "discount"),
            (lambda: cls.with_flat_vol(market.curve, market.curve, ACT365, 0.0, market.settings), "vol"),
            (lambda: cls.with_flat_vol(market.curve, quote, None, 0.0, market.settings), "day_counter"),
            (lambda: cls.with_flat_vol(market.curve, quote, ACT365, "0", market.settings), "displacement"),
            (lambda: cls.with_flat_vol(market.curve, quote, ACT365, 0.0, None), "settings"),
            (lambda: cls.with_flat_vol(market.curve, quote, ACT365, 0.0, market.settings, None), "model"),
            (lambda: cls.with_flat_vol(market.curve, quote, ACT365, 0.0, market.settings, 1), "model"),
        ]:
            with pytest.raises(TypeError) as error:
                call()
            assert notes(error.value) == [f"while processing '{name}'"], (cls, name)


def test_class_shapes():
    shapes = [
        (Swaption, "zelmar.instruments", "(swap, exercise, settlement_type, settlement_method, settings)"),
        (EuropeanExercise, "zelmar.instruments", "(date)"),
        (BermudanExercise, "zelmar.instruments", "(dates)"),
        (BlackSwaptionEngine, "zelmar.pricingengines", "(vol, discount, settings, model=...)"),
        (BachelierSwaptionEngine, "zelmar.pricingengines", "(vol, discount, settings, model=...)"),
    ]
    for cls, module, signature in shapes:
        assert cls.__module__ == module and cls.__qualname__ == cls.__name__
        assert cls.__text_signature__ == signature
        with pytest.raises(TypeError):
            type("Derived", (cls,), {})


# --- The builder -----------------------------------------------------------------------------------------------------


def swap_index(market, settings=None):
    return SwapIndex("EuriborSwapIsdaFixA", Period(5, "Years"), 2, Currency.eur(), Calendar.target(),
                     Period(1, "Years"), MF, THIRTY360, market.index, settings or market.settings)


def test_the_builder_makes_the_swaption_of_the_index_swap():
    # The index's 5-year swap fixing on 15 January 2025 is the swap of the
    # 1y x 5y swaption above.
    market = Market()
    index = swap_index(market)
    for source in ({"option_tenor": Period(1, "Years")}, {"fixing_date": EXERCISE}):
        swaption = MakeSwaption(index, strike=0.03, nominal=NOMINAL, **source).build()
        assert swaption.exercise_date() == EXERCISE
        assert swaption.underlying_nominal() == NOMINAL and swaption.underlying_fixed_rate() == 0.03
        expected = annuity() * black(1, forward(), 0.03, 0.2 * math.sqrt(EXPIRY_TIME))
        assert swaption.price(market.black()) == pytest.approx(expected, rel=1e-9)


def test_without_strike_the_swaption_is_at_the_money():
    market = Market()
    index = swap_index(market)
    swaption = MakeSwaption(index, Period(1, "Years"), None).build()
    assert swaption.underlying_fixed_rate() == pytest.approx(index.fixing(EXERCISE), rel=1e-14)
    assert swaption.underlying_fixed_rate() == pytest.approx(forward(), rel=1e-10)
    # At the money, payer and receiver are worth the same: the payer alone
    # here, against the closed form at F = K.
    expected = annuity() / NOMINAL * black(1, forward(), forward(), 0.2 * math.sqrt(EXPIRY_TIME))
    assert swaption.price(market.black()) == pytest.approx(expected, rel=1e-9)


def test_each_build_reads_the_evaluation_date_again():
    market = Market()
    index = swap_index(market)
    by_tenor = MakeSwaption(index, Period(1, "Years"))
    by_date = MakeSwaption(index, fixing_date=EXERCISE)
    first, fixed_first = by_tenor.build(), by_date.build()
    market.settings.set_evaluation_date(Date(16, 1, 2024))
    second, fixed_second = by_tenor.build(), by_date.build()
    assert first is not second and fixed_first is not fixed_second
    assert (first.exercise_date(), second.exercise_date()) == (EXERCISE, Date(16, 1, 2025))
    assert fixed_first.exercise_date() == fixed_second.exercise_date() == EXERCISE


def test_exercise_date_settings_of_the_builder():
    market = Market()
    index = swap_index(market)
    on_fixing = MakeSwaption(index, Period(1, "Years"), exercise_date=EXERCISE).build()
    assert on_fixing.exercise_date() == EXERCISE
    before = MakeSwaption(index, Period(1, "Years"), exercise_date=Date(10, 1, 2025)).build()
    assert before.exercise_date() == Date(10, 1, 2025)
    late = MakeSwaption(index, Period(1, "Years"), exercise_date=Date(16, 1, 2025))
    with pytest.raises(zelmar.ZelmarError) as error:
        late.build()
    assert "must be less than or equal to fixing date" in str(error.value)
    # The exercise calendar moves today: Saturday 13 January 2024 rolls to
    # Monday 15 January on TARGET, and a year on is 15 January 2025.
    market.settings.set_evaluation_date(Date(13, 1, 2024))
    rolled = MakeSwaption(index, Period(1, "Years"), exercise_calendar=Calendar.target()).build()
    assert rolled.exercise_date() == EXERCISE


@pytest.mark.parametrize("fixing_date", [None, EXERCISE])
def test_the_builder_needs_an_evaluation_date(fixing_date):
    market = Market()
    index = swap_index(market, zelmar.Settings())
    builder = (MakeSwaption(index, fixing_date=fixing_date) if fixing_date
               else MakeSwaption(index, Period(1, "Years")))
    with pytest.raises(zelmar.ZelmarError) as error:
        builder.build()
    assert_located(error.value, "no evaluation date set: MakeSwaption needs a reference date")


@pytest.mark.parametrize(
    "arguments",
    [{}, {"option_tenor": None}, {"option_tenor": Period(1, "Years"), "fixing_date": EXERCISE},
     {"option_tenor": None, "fixing_date": None}],
)
def test_exactly_one_option_source(arguments):
    with pytest.raises(zelmar.ZelmarError) as error:
        MakeSwaption(swap_index(Market()), **arguments)
    assert str(error.value) == "specify exactly one of option_tenor and fixing_date"


def test_builder_argument_errors_name_the_argument():
    market = Market()
    index, tenor = swap_index(market), Period(1, "Years")
    for keywords, name in [
        ({"nominal": None}, "nominal"),
        ({"settlement_type": None}, "settlement_type"),
        ({"settlement_method": None}, "settlement_method"),
        ({"option_convention": None}, "option_convention"),
        ({"settlement_type": 0}, "settlement_type"),
        ({"exercise_date": 1}, "exercise_date"),
        ({"exercise_calendar": "TARGET"}, "exercise_calendar"),
        ({"indexed_coupons": 1}, "indexed_coupons"),
        ({"fixing_date": tenor}, "fixing_date"),
    ]:
        with pytest.raises(TypeError) as error:
            MakeSwaption(index, tenor if name != "fixing_date" else None, **keywords)
        assert notes(error.value) == [f"while processing '{name}'"], name
    with pytest.raises(TypeError) as error:
        MakeSwaption(market.index, tenor)
    assert notes(error.value) == ["while processing 'swap_index'"]
    # Everything after strike is keyword-only.
    with pytest.raises(TypeError):
        MakeSwaption(index, None, None, EXERCISE)
    MakeSwaption(index, tenor, exercise_date=None, indexed_coupons=None, exercise_calendar=None)
    assert MakeSwaption.__text_signature__.startswith("(swap_index, option_tenor=None, strike=None, *, ")


@pytest.mark.parametrize(
    "engine_class, surface_type, message",
    [
        (BlackSwaptionEngine, "Normal", "BlackSwaptionEngine requires (shifted) lognormal input volatility"),
        (BachelierSwaptionEngine, "ShiftedLognormal", "BachelierSwaptionEngine requires normal input volatility"),
    ],
)
def test_an_engine_on_a_surface_of_the_other_type_fails_when_valued(engine_class, surface_type, message):
    from zelmar.termstructures import ConstantSwaptionVolatility, VolatilityType

    market = Market()
    surface = ConstantSwaptionVolatility(TODAY, Calendar.target(), MF, 0.2, ACT365,
                                         getattr(VolatilityType, surface_type))
    engine = engine_class(surface, market.curve, market.settings)  # built without complaint
    swaption = market.swaption()
    swaption.set_black_engine(engine) if engine_class is BlackSwaptionEngine else swaption.set_bachelier_engine(
        engine)
    with pytest.raises(zelmar.ZelmarError) as error:
        swaption.npv()
    assert str(error.value).endswith(message)
    # On a surface of its own type the engine prices as its flat form does.
    right = ConstantSwaptionVolatility(TODAY, Calendar.target(), MF, 0.2, ACT365,
                                       VolatilityType.ShiftedLognormal if engine_class is BlackSwaptionEngine
                                       else VolatilityType.Normal)
    flat = market.black() if engine_class is BlackSwaptionEngine else market.bachelier(0.2)
    priced = []
    for chosen in (engine_class(right, market.curve, market.settings), flat):
        swaption.set_black_engine(chosen) if engine_class is BlackSwaptionEngine else swaption.set_bachelier_engine(
            chosen)
        priced.append(swaption.npv())
    assert priced[0] == pytest.approx(priced[1], rel=1e-12)


def test_the_rate_options_example_runs(run_python):
    path = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "rate_options.py")
    output = run_python(f"import runpy; runpy.run_path({os.path.abspath(path)!r}, run_name='__main__')")
    assert "Black 20%" in output and "Hull-White: a = " in output and "Bermudan, tree" in output


def test_objects_are_bound_to_their_thread():
    market = Market()
    swaption = market.swaption()
    engine = market.black()
    model = HullWhite(market.curve, 0.1, 0.01)
    cases = [
        (swaption.npv, "zelmar::swaption::PySwaption"),
        (lambda: swaption.set_black_engine(engine), "zelmar::swaption::PySwaption"),
        (model.a, "zelmar::hullwhite::PyHullWhite"),
        (BermudanExercise([EXERCISE]).dates, "zelmar::treeswaption::PyBermudanExercise"),
        (MakeSwaption(swap_index(market), Period(1, "Years")).build, "zelmar::makeswaption::PyMakeSwaption"),
    ]
    for call, path in cases:
        error = run_in_thread(call)["error"]
        assert type(error) is zelmar.ZelmarStop
        assert str(error) == f"{path} is unsendable, but sent to another thread"
    assert not swaption.is_calculated()
    # The settlement members are shared by all threads.
    assert run_in_thread(lambda: int(SettlementType.Cash))["value"] == 1


# --- The Hull-White engines ------------------------------------------------------------------------------------------


def fixed_bond(strike, rate=RATE):
    """The fixed leg with the nominal repaid at the end, on the curve."""
    return annuity(rate) * strike + NOMINAL * discount(END, rate)


@pytest.mark.parametrize(
    "strike, steps, tolerance",
    # The tree converges to the closed form as its steps grow: at 200 steps
    # it is within 1% at the money, at 800 within 0.5% either side of it.
    [(0.0305, 200, 0.01), (0.025, 800, 0.005), (0.0305, 800, 0.005), (0.035, 800, 0.005)],
)
def test_jamshidian_and_tree_agree_and_keep_the_model_free_parity(strike, steps, tolerance):
    # Exercise on the swap's start date: the payer minus the receiver is the
    # forward swap, N P(start) less the fixed coupon bond, whatever the model
    # (to the accuracy of Jamshidian's critical-rate search, and of the tree).
    market = Market()
    model = HullWhite(market.curve, 0.05, 0.008)
    tree = TreeSwaptionEngine(model, steps, market.settings)
    prices = {}
    for name in ("jamshidian", "tree"):
        for swap_type in (SwapType.Payer, SwapType.Receiver):
            swaption = market.swaption(swap_type, strike, exercise=START)
            swaption.set_jamshidian_engine(model) if name == "jamshidian" else swaption.set_tree_engine(tree)
            prices[name, int(swap_type)] = swaption.npv()
    parity = NOMINAL * discount(START) - fixed_bond(strike)
    payer, receiver = int(SwapType.Payer), int(SwapType.Receiver)
    assert prices["jamshidian", payer] - prices["jamshidian", receiver] == pytest.approx(parity, abs=1e-8 * NOMINAL)
    assert prices["tree", payer] - prices["tree", receiver] == pytest.approx(parity, abs=1e-6 * NOMINAL)
    for swap_type in (payer, receiver):
        assert prices["tree", swap_type] == pytest.approx(prices["jamshidian", swap_type], rel=tolerance)


@pytest.mark.parametrize(
    "exercise, shown",
    [
        # A day after the start, mid-life, and after the swap's end, where
        # the decomposition priced coupons long paid at 5% of the nominal.
        (Date(20, 1, 2025), "2025-01-20"),
        (Date(15, 6, 2027), "2027-06-15"),
        (Date(15, 1, 2031), "2031-01-15"),
    ],
)
def test_jamshidian_refuses_an_exercise_after_the_swap_has_started(exercise, shown):
    # The decomposition prices every fixed coupon as a bond from the swap's
    # start; exercised later, the coupons paid before the exercise would
    # still count. The Black engine refuses such a swaption the same way.
    market = Market()
    swaption = market.swaption(exercise=exercise)
    swaption.set_jamshidian_engine(HullWhite(market.curve, 0.1, 0.01))
    with pytest.raises(zelmar.ZelmarError) as error:
        swaption.npv()
    assert_located(error.value,
                   f"swap start (2025-01-17) before exercise date ({shown}) not supported in Jamshidian swaption engine")
    assert not swaption.is_calculated()


def test_bermudan_swaptions_on_the_tree():
    market = Market()
    model = HullWhite(market.curve, 0.05, 0.008)
    tree = TreeSwaptionEngine(model, 100, market.settings)
    european = market.swaption(exercise=START)
    european.set_tree_engine(tree)
    single, several = (
        Swaption.from_bermudan(market.swap(), BermudanExercise(dates), SettlementType.Physical,
                               SettlementMethod.PhysicalOTC, market.settings)
        for dates in ([START], [Date(19, 1, 2027), START, Date(19, 1, 2026)])
    )
    single.set_tree_engine(tree)
    several.set_tree_engine(tree)
    assert single.npv() == pytest.approx(european.npv(), rel=1e-12)
    # More rights are worth more.
    assert several.npv() > european.npv()
    assert several.exercise_date() == START


def test_engines_on_a_model_follow_its_calibration():
    market = Market()
    model = HullWhite(market.curve, 0.1, 0.01)
    tree = TreeSwaptionEngine(model, 100, market.settings)
    by_tree, by_jamshidian = market.swaption(exercise=START), market.swaption(exercise=START)
    by_tree.set_tree_engine(tree)
    by_jamshidian.set_jamshidian_engine(model)
    before = by_tree.npv(), by_jamshidian.npv()
    helpers = [SwaptionHelper(Period(n, "Years"), Period(5, "Years"), 0.2, market.index, Period(1, "Years"),
                              THIRTY360, DayCounter.actual360(), market.curve, CalibrationErrorType.PriceError, 1.0)
               for n in (1, 2, 3)]
    model.calibrate(helpers, LevenbergMarquardt(), EndCriteria(400, 100, 1e-8, 1e-8, 1e-8), False)
    assert not by_tree.is_calculated() and not by_jamshidian.is_calculated()
    after = by_tree.npv(), by_jamshidian.npv()
    assert after[0] != before[0] and after[1] != before[1]
    fresh = HullWhite(market.curve, model.a(), model.sigma())
    check = market.swaption(exercise=START)
    check.set_tree_engine(TreeSwaptionEngine(fresh, 100, market.settings))
    assert after[0] == pytest.approx(check.npv(), rel=1e-12)
    check.set_jamshidian_engine(fresh)
    assert after[1] == pytest.approx(check.npv(), rel=1e-12)


def test_tree_engine_refusals():
    market = Market()
    model = HullWhite(market.curve, 0.1, 0.01)
    with pytest.raises(zelmar.ZelmarError) as error:
        TreeSwaptionEngine(model, 0, market.settings)
    assert_located(error.value, "timeSteps must be positive, 0 not allowed")
    for call, name, exception in [
        (lambda: TreeSwaptionEngine(model, -5, market.settings), "time_steps", OverflowError),
        (lambda: TreeSwaptionEngine(model, 2 ** 64, market.settings), "time_steps", OverflowError),
        (lambda: TreeSwaptionEngine(model, 10.0, market.settings), "time_steps", TypeError),
        (lambda: TreeSwaptionEngine(market.curve, 10, market.settings), "model", TypeError),
        (lambda: TreeSwaptionEngine(model, 10, None), "settings", TypeError),
        (lambda: market.swaption().set_tree_engine(market.black()), "engine", TypeError),
        (lambda: market.swaption().set_black_engine(TreeSwaptionEngine(model, 10, market.settings)), "engine",
         TypeError),
    ]:
        with pytest.raises(exception) as error:
            call()
        assert notes(error.value) == [f"while processing '{name}'"], name
    # The tree values only swaptions on vanilla IBOR swaps.
    ois = MakeOis(Period(5, "Years"), Estr(market.curve, market.settings), market.settings,
                  forward_start=Period(1, "Years"), fixed_rate=0.03).build()
    swaption = Swaption.from_ois(ois, EuropeanExercise(EXERCISE), SettlementType.Physical,
                                 SettlementMethod.PhysicalOTC, market.settings)
    swaption.set_tree_engine(TreeSwaptionEngine(model, 50, market.settings))
    with pytest.raises(zelmar.ZelmarError) as error:
        swaption.npv()
    assert str(error.value).endswith("date snapping requires a vanilla Ibor swap")
    assert TreeSwaptionEngine.__module__ == "zelmar.pricingengines"
    assert TreeSwaptionEngine.__text_signature__ == "(model, time_steps, settings)"
