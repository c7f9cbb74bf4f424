"""CDS helpers and the bootstrapped credit curves: dating, laziness, round
trips of quotes repriced at their contracts' fair spreads, refits.

Market as in test_credit_cds: evaluation on Wednesday 20 March 2024, a flat
3% Actual/365 (Fixed) discount curve, recovery 0.4, weekends-only calendar."""

import os

import pytest

import zelmar
from support import ACT360, ACT365, assert_located, notes, run_in_thread
from zelmar.instruments import PricingModel
from zelmar.pricingengines import MidPointCdsEngine
from zelmar.quotes import SimpleQuote
from zelmar.termstructures import (DefaultProbabilityHelper, FlatForward, PiecewiseDefaultCurve,
                                   PiecewiseDefaultDensityCurve, SpreadCdsHelper, UpfrontCdsHelper)
from zelmar.time import BusinessDayConvention as BDC
from zelmar.time import Calendar, Date, DateGeneration, Frequency, Period

TODAY = Date(20, 3, 2024)
WEEKENDS = Calendar.weekends_only()
RECOVERY = 0.4


class Market:
    def __init__(self, today=TODAY):
        self.settings = zelmar.Settings()
        if today is not None:
            self.settings.set_evaluation_date(today)
        self.discount = FlatForward(TODAY, 0.03, ACT365)

    def spread(self, quote, years=1, model=None, **terms):
        arguments = (quote, Period(years, "Years"), 1, WEEKENDS, Frequency.Quarterly, BDC.Following,
                     DateGeneration.CDS, ACT360, RECOVERY, self.discount, self.settings)
        if model is None and not terms:
            return SpreadCdsHelper(*arguments)
        return SpreadCdsHelper.with_terms(*arguments, model=model or PricingModel.Midpoint, **terms)

    def upfront(self, quote, years=1, **terms):
        return UpfrontCdsHelper(quote, 0.01, Period(years, "Years"), 1, WEEKENDS, Frequency.Quarterly, BDC.Following,
                                DateGeneration.CDS, ACT360, RECOVERY, self.discount, self.settings, **terms)


def test_helper_dates_and_first_answers():
    market = Market()
    midpoint = market.spread(SimpleQuote(0.01))
    isda = market.spread(SimpleQuote(0.01), model=PricingModel.Isda)
    assert midpoint.pillar_date() == midpoint.latest_date() == Date(20, 6, 2025)
    assert isda.pillar_date() == isda.latest_date() == Date(21, 6, 2025)
    with pytest.raises(zelmar.ZelmarError) as caught:
        midpoint.implied_quote()
    assert_located(caught.value, "the helper's credit default swap is built when the bootstrapping curve is set")
    market.settings.set_evaluation_date(Date(20, 6, 2024))
    assert midpoint.pillar_date() == Date(22, 9, 2025)
    undated = Market(today=None)
    for build in (lambda: undated.spread(SimpleQuote(0.01)), lambda: undated.upfront(SimpleQuote(0.0))):
        with pytest.raises(zelmar.ZelmarError) as caught:
            build()
        assert_located(caught.value, "a relative-date helper always tracks an evaluation date")
    with pytest.raises(TypeError, match="cannot create"):
        DefaultProbabilityHelper()
    with pytest.raises(TypeError) as caught:
        SpreadCdsHelper.with_terms(SimpleQuote(0.01), Period(1, "Years"), 1, WEEKENDS, Frequency.Quarterly,
                                   BDC.Following, DateGeneration.CDS, ACT360, RECOVERY, market.discount,
                                   market.settings, model=0)
    assert any("model" in note for note in notes(caught.value))


def test_bad_helper_lists():
    market = Market()
    with pytest.raises(TypeError) as caught:
        PiecewiseDefaultCurve(TODAY, [market.spread(SimpleQuote(0.01)), 1], ACT365)
    assert any("helpers" in note for note in notes(caught.value))
    with pytest.raises(zelmar.ZelmarError) as caught:
        PiecewiseDefaultCurve(TODAY, [], ACT365)
    assert_located(caught.value, "no bootstrap helpers given")
    with pytest.raises(ValueError, match="^interpolation must be BackwardFlat or Linear$"):
        PiecewiseDefaultDensityCurve(TODAY, [], ACT365, "Cubic")


HAZARD = 0.02
SPREADS = {
    "Midpoint": [0.011880447630510152, 0.011880679440537573, 0.011880519653188511, 0.01188044964161839],
    "Isda": [0.011906138982420307, 0.011894709112240899, 0.011890099310363899, 0.011886218114324944],
}
PILLARS = [Date(20, 6, 2025), Date(22, 6, 2026), Date(21, 6, 2027), Date(20, 6, 2029)]


def test_one_helper_bootstraps_one_flat_rate():
    for model, rate in ((PricingModel.Midpoint, 0.016834377902170693), (PricingModel.Isda, 0.016797902170465576)):
        market = Market()
        curve = PiecewiseDefaultCurve(TODAY, [market.spread(SimpleQuote(0.01), model=model)], ACT365)
        assert curve.data() == pytest.approx([rate, rate], rel=1e-9)
    for interpolation in ("BackwardFlat", "Linear"):
        market = Market()
        density = PiecewiseDefaultDensityCurve(TODAY, [market.spread(SimpleQuote(0.01))], ACT365, interpolation)
        assert density.data() == pytest.approx([0.0166594511556442] * 2, rel=1e-10)
        assert density.default_densities() == density.data()
        assert density.nodes() == list(zip(density.dates(), density.data()))


@pytest.mark.parametrize("model", [PricingModel.Midpoint, PricingModel.Isda])
def test_round_trip_of_fair_spreads(model):
    market = Market()
    quotes = [SimpleQuote(s) for s in SPREADS[str(model).split('.')[1]]]
    helpers = [market.spread(q, years, model=model) for q, years in zip(quotes, (1, 2, 3, 5))]
    curve = PiecewiseDefaultCurve(TODAY, helpers, ACT365)
    curve.calculate()
    assert curve.data() == pytest.approx([HAZARD] * 5, abs=1e-9)
    shift = 1 if model == PricingModel.Isda else 0
    assert curve.dates() == [TODAY] + [d + shift for d in PILLARS]
    assert curve.times()[0] == 0.0 and curve.nodes() == list(zip(curve.dates(), curve.data()))
    for quote, helper in zip(quotes, helpers):
        assert helper.implied_quote() == pytest.approx(quote.value(), rel=1e-10)
    # Re-entrance: a moved quote refits at the next answer.
    quotes[0].set_value(0.012)
    assert helpers[0].implied_quote() == pytest.approx(0.012, rel=1e-10)


def test_round_trip_of_upfronts():
    market = Market()
    quotes = [SimpleQuote(u) for u in (0.0023009746149720185, 0.005698215135616368, 0.008775844969564078)]
    helpers = [market.upfront(q, years) for q, years in zip(quotes, (1, 3, 5))]
    curve = PiecewiseDefaultCurve(TODAY, helpers, ACT365)
    assert curve.data() == pytest.approx([HAZARD] * 4, abs=1e-9)
    for quote, helper in zip(quotes, helpers):
        assert helper.implied_quote() == pytest.approx(quote.value(), abs=1e-10)


def test_the_upfront_helper_leaves_the_cash_flow_flag_as_found():
    for flag in (None, True, False):
        market = Market()
        if flag is not None:
            market.settings.set_include_todays_cash_flows(flag)
        helper = market.upfront(SimpleQuote(0.0023009746149720185))
        curve = PiecewiseDefaultCurve(TODAY, [helper], ACT365)
        curve.calculate()
        helper.implied_quote()
        assert market.settings.include_todays_cash_flows() == flag
    market = Market()
    failing = market.upfront(SimpleQuote(0.0), upfront_settlement_days=0)
    curve = PiecewiseDefaultCurve(TODAY, [failing], ACT365)
    with pytest.raises(zelmar.ZelmarError, match="The cash settlement date must not be before the protection start"):
        curve.calculate()
    assert market.settings.include_todays_cash_flows() is None


def test_laziness_and_bootstrap_failures():
    market = Market()
    helper = market.spread(SimpleQuote(0.01))
    curve = PiecewiseDefaultCurve(TODAY, [helper, helper], ACT365)
    with pytest.raises(zelmar.ZelmarError, match="more than one instrument with pillar"):
        curve.calculate()
    late = PiecewiseDefaultCurve(Date(20, 3, 2030), [helper], ACT365)
    for query in (late.calculate, lambda: late.survival_probability(1.0, True), late.data):
        with pytest.raises(zelmar.ZelmarError) as caught:
            query()
        assert_located(caught.value, "all instruments expired")
    with pytest.raises(zelmar.ZelmarError) as caught:
        late.survival_probability(1.0)
    assert_located(caught.value, "time (1) is past max curve time (0)")


def test_a_never_bootstrapped_curve_passes_helper_changes_on():
    market = Market(today=Date(1, 6, 2025))
    quote = SimpleQuote(0.01)
    curve = PiecewiseDefaultCurve(TODAY, [market.spread(quote)], ACT365)
    from test_credit_cds import Market as CdsMarket
    expired = CdsMarket(today=Date(1, 6, 2025)).contract()
    expired.set_engine(MidPointCdsEngine(curve, RECOVERY, market.discount, market.settings))
    assert expired.npv() == 0.0 and expired.is_calculated()
    quote.set_value(0.011)
    assert not expired.is_calculated()


def test_helpers_and_piecewise_curves_are_bound_to_their_thread():
    market = Market()
    spread, upfront = market.spread(SimpleQuote(0.01)), market.upfront(SimpleQuote(0.0))
    cases = [
        (spread.pillar_date, "zelmar::credithelpers::PyDefaultProbabilityHelper"),
        (upfront.implied_quote, "zelmar::credithelpers::PyDefaultProbabilityHelper"),
        (PiecewiseDefaultCurve(TODAY, [spread], ACT365).calculate, "zelmar::credit::PyPiecewiseDefaultCurve"),
        (PiecewiseDefaultDensityCurve(TODAY, [spread], ACT365).calculate,
         "zelmar::creditdensity::PyPiecewiseDefaultDensityCurve"),
    ]
    for call, path in cases:
        outcome = run_in_thread(call)
        assert type(outcome.get("error")) is zelmar.ZelmarStop, outcome
        assert str(outcome["error"]) == f"{path} is unsendable, but sent to another thread"


def test_the_credit_example_runs(run_python):
    path = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "credit.py")
    output = run_python(f"import runpy; runpy.run_path({os.path.abspath(path)!r}, run_name='__main__')")
    assert "pillar" in output and "implied hazard rate" in output and "ISDA NPV" in output


# --- A fresh curve fits what a re-fit fits ---------------------------------------

# Spreads of 1, 2, 3, 5, 7 and 10 years on 15 January 2025; the curve's last
# hazard rate is below 100 % at first.
REFIT_DATE = Date(15, 1, 2025)
REFIT_YEARS = (1, 2, 3, 5, 7, 10)
REFIT_SPREADS = [0.0039, 0.0069, 0.0090, 0.0103, 0.0111, 0.0631]
# Where no hazard rate can reach (a search on [2^-52, 16] a year).
NO_ROOT = "root not bracketed: f[0.0000000000000002220446049250313, 16] -> ["


def refit_curve(model, spreads, curve_type=PiecewiseDefaultCurve):
    settings = zelmar.Settings()
    settings.set_evaluation_date(REFIT_DATE)
    discount = FlatForward(REFIT_DATE, 0.03, ACT365)
    quotes = [SimpleQuote(s) for s in spreads]
    helpers = [SpreadCdsHelper.with_terms(q, Period(years, "Years"), 1, WEEKENDS, Frequency.Quarterly,
                                          BDC.Following, DateGeneration.CDS, ACT360, RECOVERY, discount, settings,
                                          model=model)
               for q, years in zip(quotes, REFIT_YEARS)]
    return quotes, helpers, curve_type(REFIT_DATE, helpers, ACT365)


@pytest.mark.parametrize("model", [PricingModel.Midpoint, PricingModel.Isda])
def test_a_fresh_curve_fits_the_quotes_a_refit_fits(model):
    # The 10-year spread moves from 6.31 % to 7.23 %: the re-fit's last hazard
    # rate leaves the first cold bracket [2^-52, 1], and a fresh curve on the
    # same quotes finds it all the same.
    quotes, _, refit = refit_curve(model, REFIT_SPREADS)
    assert refit.data()[-1] < 1.0
    quotes[-1].set_value(0.0723)
    warm = refit.data()
    assert warm[-1] > 1.5
    final = [q.value() for q in quotes]
    _, helpers, fresh = refit_curve(model, final)
    assert fresh.data() == pytest.approx(warm, rel=0, abs=1e-12)
    assert fresh.dates() == refit.dates()
    for spread, helper in zip(final, helpers):
        assert helper.implied_quote() == pytest.approx(spread, rel=0, abs=1e-15)


@pytest.mark.parametrize("model, first_spread, last_spread", [
    (PricingModel.Midpoint, 0.0631, 0.1),    # above what any hazard rate gives
    (PricingModel.Isda, 0.0631, 0.1),
    (PricingModel.Midpoint, 0.0631, 0.005),  # below: the last hazard rate would be negative
    (PricingModel.Isda, 0.0631, 0.005),
    # From a last hazard rate of 15.5 a re-fit's bracket reaches 31 and used
    # to fit 7.801 %; a fresh curve's stops at 16, where no fit is meaningful.
    (PricingModel.Midpoint, 0.078, 0.07801),
], ids=["midpoint-high", "isda-high", "midpoint-low", "isda-low", "midpoint-beyond-16"])
def test_quotes_without_a_fit_fail_the_same_fresh_and_warm(model, first_spread, last_spread):
    quotes, _, refit = refit_curve(model, REFIT_SPREADS[:-1] + [first_spread])
    refit.calculate()
    quotes[-1].set_value(last_spread)
    with pytest.raises(zelmar.ZelmarError) as warm:
        refit.data()
    _, _, fresh = refit_curve(model, REFIT_SPREADS[:-1] + [last_spread])
    with pytest.raises(zelmar.ZelmarError) as cold:
        fresh.data()
    assert str(warm.value) == str(cold.value)
    pillar = "2035-03-21" if model == PricingModel.Isda else "2035-03-20"
    assert f"bootstrap failed at pillar {pillar} (maturity {pillar}): {NO_ROOT}" in str(cold.value)
    # Both curves fit again once the quote comes back.
    quotes[-1].set_value(first_spread)
    assert refit.data()[-1] == pytest.approx(refit_curve(model, REFIT_SPREADS[:-1] + [first_spread])[2].data()[-1],
                                             rel=0, abs=1e-12)


def test_a_fresh_curve_fits_a_long_contract_a_refit_fits():
    # One 50-year contract under the ISDA model. At 400 % the hazard rate is
    # about 6.8 a year; the re-fit to 500 % searches up to twice that and
    # finds about 8.5, within the widest cold bracket [2^-52, 16]. A fresh
    # curve must find it too, although e^(-16 * 50) is 0 in doubles.
    market = Market()
    quote = SimpleQuote(4.0)
    refit = PiecewiseDefaultCurve(TODAY, [market.spread(quote, 50, PricingModel.Isda)], ACT365)
    assert 6.0 < refit.data()[-1] < 7.0
    quote.set_value(5.0)
    warm = refit.data()
    assert 8.0 < warm[-1] < 16.0
    fresh = PiecewiseDefaultCurve(TODAY, [market.spread(SimpleQuote(5.0), 50, PricingModel.Isda)], ACT365)
    assert fresh.data() == pytest.approx(warm, rel=0, abs=1e-12)
