"""Inflation indexes from Python: names, fixings in the Settings store, the
forecast rule, ratio indexes, and link_to."""

import pytest

import zelmar
from inflation_market import (
    ACT365,
    LAG,
    MONTH,
    MONTHLY,
    RPI,
    TARGET,
    TODAY,
    forecast_rpi,
    node_rate,
    quoted_yoy_index,
    rpi_with_fixings,
    settings_on,
    yoy_curve,
    zero_curve,
    ZERO_RATES,
)
from support import assert_located, library_date, notes, run_in_thread
from zelmar.indexes import CpiInterpolationType, YoYInflationIndex, ZeroInflationIndex
from zelmar.time import Date


@pytest.mark.parametrize("factory, name", [(ZeroInflationIndex.uk_rpi, "UK RPI"),
                                           (ZeroInflationIndex.uk_hicp, "UK HICP"),
                                           (ZeroInflationIndex.eu_hicp, "EU HICP")])
def test_named_indexes(factory, name):
    index = factory(settings_on())
    assert type(index) is ZeroInflationIndex
    assert index.name() == name and repr(index) == f"ZeroInflationIndex({name})"


def test_yoy_index_forms():
    settings = settings_on()
    rpi = ZeroInflationIndex.uk_rpi(settings)
    ratio = YoYInflationIndex.from_underlying(rpi)
    assert (ratio.name(), repr(ratio), ratio.ratio()) == ("UK YYR_RPI", "YoYInflationIndex(UK YYR_RPI)", True)
    assert ratio.underlying_index() is rpi
    quoted = quoted_yoy_index(settings)
    assert (quoted.name(), quoted.ratio(), quoted.underlying_index()) == ("UK YOY", False, None)


def test_construction_refusals():
    settings = settings_on()
    with pytest.raises(TypeError):
        ZeroInflationIndex()
    ratio = YoYInflationIndex.from_underlying(ZeroInflationIndex.uk_rpi(settings))
    with pytest.raises(TypeError) as caught:
        YoYInflationIndex.from_underlying(ratio)
    assert any("underlying" in note for note in notes(caught.value))
    # The currency's counts are signed 32-bit integers.
    arguments = ["YOY", "UK", "UK", False, MONTHLY, MONTH, "pound", "GBP", 2**31, "£", "p", 100, settings]
    with pytest.raises(OverflowError):
        YoYInflationIndex(*arguments)
    arguments[3] = None
    with pytest.raises(TypeError):
        YoYInflationIndex(*arguments)


def test_a_fixing_fills_its_month():
    settings = settings_on()
    rpi = ZeroInflationIndex.uk_rpi(settings)
    rpi.add_fixing(Date(15, 10, 2024), 300.0)
    assert [rpi.fixing(Date(d, 10, 2024)) for d in (1, 15, 31)] == [300.0] * 3
    assert rpi.last_fixing_date() == Date(1, 10, 2024)
    # forecast_todays_fixing changes nothing.
    assert rpi.fixing(Date(3, 10, 2024), True) == 300.0
    with pytest.raises(TypeError):
        rpi.fixing(Date(3, 10, 2024), None)


def test_needs_forecast_follows_the_availability_lag():
    # On 15 January 2025, with one month's lag, December 2024 is the latest
    # publishable month: needed until its figure is stored.
    settings = settings_on()
    rpi = ZeroInflationIndex.uk_rpi(settings)
    rpi.add_fixing(Date(1, 11, 2024), 301.2)
    cases = [(Date(20, 11, 2024), False), (Date(5, 12, 2024), True), (Date(1, 1, 2025), True)]
    assert [rpi.needs_forecast(d) for d, _ in cases] == [needed for _, needed in cases]
    rpi.add_fixing(Date(1, 12, 2024), 302.0)
    assert rpi.needs_forecast(Date(5, 12, 2024)) is False
    assert rpi.needs_forecast(Date(1, 1, 2025)) is True
    with pytest.raises(zelmar.ZelmarError) as caught:
        ZeroInflationIndex.uk_rpi(zelmar.Settings()).needs_forecast(Date(1, 1, 2025))
    assert_located(caught.value, "no evaluation date set: an index fixing needs a reference date")


def test_fixings_belong_to_the_settings():
    shared = settings_on()
    first = ZeroInflationIndex.uk_rpi(shared)
    first.add_fixing(Date(1, 10, 2024), 300.0)
    assert ZeroInflationIndex.uk_rpi(shared).fixing(Date(9, 10, 2024)) == 300.0
    other = ZeroInflationIndex.uk_rpi(settings_on())
    with pytest.raises(zelmar.ZelmarError) as caught:
        other.fixing(Date(9, 10, 2024))
    assert_located(caught.value, "Missing UK RPI fixing for 2024-10-01")
    with pytest.raises(zelmar.ZelmarError) as caught:
        other.last_fixing_date()
    assert_located(caught.value, "no fixings stored for UK RPI")


def test_a_different_figure_on_a_filled_month_is_refused():
    rpi = rpi_with_fixings(settings_on())
    rpi.add_fixing(Date(20, 10, 2024), 300.0)  # the same figure again is accepted
    with pytest.raises(zelmar.ZelmarError) as caught:
        rpi.add_fixing(Date(20, 10, 2024), 305.0)
    # The store names the month's first day, in its diagnostic form.
    assert_located(caught.value,
                   f"duplicated fixing 305 on {library_date(Date(1, 10, 2024))} while 300 is already present")
    assert rpi.fixing(Date(20, 10, 2024)) == 300.0 and rpi.fixing(Date(1, 10, 2024)) == 300.0


def test_ratio_index_divides_the_underlying_levels():
    settings = settings_on(Date(15, 5, 2024))
    rpi = ZeroInflationIndex.uk_rpi(settings)
    rpi.add_fixing(Date(1, 3, 2023), 290.0)
    rpi.add_fixing(Date(1, 3, 2024), 300.0)
    ratio = YoYInflationIndex.from_underlying(rpi)
    assert ratio.fixing(Date(10, 3, 2024)) == pytest.approx(300 / 290 - 1, rel=1e-15)
    # A figure filed under the ratio's own name is stored but never read.
    ratio.add_fixing(Date(10, 3, 2024), 0.5)
    assert ratio.fixing(Date(10, 3, 2024)) == pytest.approx(300 / 290 - 1, rel=1e-15)
    # It lands in the store under "UK YYR_RPI": a quoted index of that name
    # reads it back.
    same_name = YoYInflationIndex("YYR_RPI", "UK", "UK", False, MONTHLY, MONTH, "British pound sterling", "GBP", 826,
                                  "£", "p", 100, settings)
    assert same_name.name() == ratio.name() and same_name.fixing(Date(20, 3, 2024)) == 0.5
    assert ratio.last_fixing_date() == Date(1, 3, 2024)
    assert ratio.needs_forecast(Date(10, 3, 2024)) is False


def test_link_to_makes_forecasts():
    settings = settings_on()
    rpi = rpi_with_fixings(settings)
    june_2027 = Date(15, 6, 2027)
    with pytest.raises(zelmar.ZelmarError) as caught:
        rpi.fixing(june_2027)
    assert_located(caught.value, "empty Handle cannot be dereferenced")
    rpi.link_to(zero_curve())
    # z on 1 June 2027 and t = 973/365 from the base date 1 October 2024.
    start = Date(1, 6, 2027)
    assert node_rate(start, ZERO_RATES) == pytest.approx(0.02266429353778751, rel=1e-15)
    assert start - Date(1, 10, 2024) == 973
    assert rpi.fixing(june_2027) == pytest.approx(forecast_rpi(start), rel=1e-14)
    assert rpi.fixing(june_2027) == pytest.approx(318.4690849828352, rel=1e-14)
    # History still answers where it covers the date.
    assert rpi.fixing(Date(2, 11, 2024)) == RPI[Date(1, 11, 2024)]
    # A second link moves the index: the curve dated one year later reads
    # its nodes at other times from the same base date.
    steeper = zelmar.termstructures.InterpolatedZeroInflationCurve(TODAY, [Date(1, 10, 2024), Date(1, 10, 2029)],
                                                                    [0.02, 0.03], MONTHLY, ACT365)
    rpi.link_to(steeper)
    z = 0.02 + 0.01 * (start - Date(1, 10, 2024)) / (Date(1, 10, 2029) - Date(1, 10, 2024))
    assert rpi.fixing(june_2027) == pytest.approx(300 * (1 + z) ** (973 / 365), rel=1e-14)


def test_yoy_link_is_its_own():
    settings = settings_on()
    rpi = rpi_with_fixings(settings)
    ratio = YoYInflationIndex.from_underlying(rpi)
    ratio.link_to(yoy_curve())
    # A year-on-year forecast is the curve's rate at the period start.
    assert ratio.fixing(Date(20, 3, 2026)) == pytest.approx(node_rate(Date(1, 3, 2026), [0.02, 0.025]), rel=1e-15)
    with pytest.raises(zelmar.ZelmarError) as caught:
        rpi.fixing(Date(20, 3, 2026))
    assert_located(caught.value, "empty Handle cannot be dereferenced")
    # Linking the underlying leaves a ratio index made from it unlinked.
    rpi.link_to(zero_curve())
    other_ratio = YoYInflationIndex.from_underlying(rpi)
    with pytest.raises(zelmar.ZelmarError) as caught:
        other_ratio.fixing(Date(20, 3, 2026))
    assert_located(caught.value, "empty Handle cannot be dereferenced")
    for index, curve in ((rpi, yoy_curve()), (ratio, zero_curve())):
        with pytest.raises(TypeError) as caught:
            index.link_to(curve)
        assert any("curve" in note for note in notes(caught.value))


def test_cpi_interpolation_type_is_refused_as_an_integer():
    # The enumeration's own semantics are checked with the others; here it
    # is taken only as a member.
    settings = settings_on()
    assert CpiInterpolationType.Linear == 1 and int(CpiInterpolationType.Flat) == 0
    with pytest.raises(TypeError) as caught:
        zelmar.instruments.ZeroCouponInflationSwap(
            zelmar.instruments.SwapType.Payer, 1.0, TODAY, Date(15, 1, 2030), TARGET,
            zelmar.time.BusinessDayConvention.Following, ACT365, 0.02, ZeroInflationIndex.uk_rpi(settings), LAG, 1,
            None, None, settings)
    assert any("observation_interpolation" in note for note in notes(caught.value))


def test_indexes_are_bound_to_their_thread():
    settings = settings_on()
    rpi = ZeroInflationIndex.uk_rpi(settings)
    cases = [(rpi, "zelmar::inflation::PyZeroInflationIndex"),
             (YoYInflationIndex.from_underlying(rpi), "zelmar::inflation::PyYoYInflationIndex")]
    for index, path in cases:
        outcome = run_in_thread(index.name)
        assert type(outcome.get("error")) is zelmar.ZelmarStop, outcome
        assert str(outcome["error"]) == f"{path} is unsendable, but sent to another thread"
