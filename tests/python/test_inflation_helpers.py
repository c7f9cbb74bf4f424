"""Inflation swap helpers from Python: where a helper puts its curve node
under each pillar choice, the binding's own pillar refusals and their order,
and the library's lag refusals."""

import pytest

import zelmar
from inflation_market import ACT365, LAG, MF, TARGET, nominal_curve, quoted_yoy_index, rpi_with_fixings, settings_on
from support import assert_located, notes, run_in_thread
from zelmar.indexes import CpiInterpolationType
from zelmar.quotes import SimpleQuote
from zelmar.termstructures import Pillar, YearOnYearInflationSwapHelper, ZeroCouponInflationSwapHelper
from zelmar.time import Date, Period

FLAT, LINEAR = CpiInterpolationType.Flat, CpiInterpolationType.Linear


def zero_coupon(settings, maturity=Date(15, 6, 2030), interpolation=FLAT, lag=LAG, **pillar):
    return ZeroCouponInflationSwapHelper(SimpleQuote(0.025), lag, maturity, TARGET, MF, ACT365,
                                         rpi_with_fixings(settings), interpolation, settings, **pillar)


def year_on_year(settings, maturity=Date(15, 6, 2030), interpolation=FLAT, lag=LAG, **pillar):
    return YearOnYearInflationSwapHelper(SimpleQuote(0.025), lag, maturity, TARGET, MF, ACT365,
                                         quoted_yoy_index(settings), interpolation, nominal_curve(), settings,
                                         **pillar)


HELPERS = [zero_coupon, year_on_year]

# Maturity 15 June 2030 less three months observes March 2030. Flat puts the
# node on 1 March whatever the choice; Linear reads March towards April, so
# the latest date is 1 April and the choice picks the node.
PILLARS = [
    (FLAT, Date(15, 6, 2030), {}, Date(1, 3, 2030), Date(1, 3, 2030)),
    (FLAT, Date(15, 6, 2030), dict(pillar=Pillar.MaturityDate), Date(1, 3, 2030), Date(1, 3, 2030)),
    (FLAT, Date(15, 6, 2030), dict(pillar=Pillar.CustomDate, custom_pillar_date=Date(9, 3, 2030)),
     Date(1, 3, 2030), Date(1, 3, 2030)),
    (LINEAR, Date(15, 6, 2030), dict(pillar=Pillar.MaturityDate), Date(1, 4, 2030), Date(1, 4, 2030)),
    # LastRelevantDate: the period start while the maturity is at most half
    # way into its own month ((15 - 1)/30, (16 - 1)/30), else the latest date.
    (LINEAR, Date(15, 6, 2030), {}, Date(1, 3, 2030), Date(1, 4, 2030)),
    (LINEAR, Date(16, 6, 2030), dict(pillar=Pillar.LastRelevantDate), Date(1, 3, 2030), Date(1, 4, 2030)),
    (LINEAR, Date(20, 6, 2030), {}, Date(1, 4, 2030), Date(1, 4, 2030)),
    (LINEAR, Date(15, 6, 2030), dict(pillar=Pillar.CustomDate, custom_pillar_date=Date(1, 4, 2030)),
     Date(1, 4, 2030), Date(1, 4, 2030)),
]


@pytest.mark.parametrize("make", HELPERS, ids=["zero", "yoy"])
@pytest.mark.parametrize("interpolation, maturity, pillar, pillar_date, latest", PILLARS)
def test_pillar_placement(make, interpolation, maturity, pillar, pillar_date, latest):
    helper = make(settings_on(), maturity, interpolation, **pillar)
    assert (helper.pillar_date(), helper.latest_date()) == (pillar_date, latest)


@pytest.mark.parametrize("make", HELPERS, ids=["zero", "yoy"])
def test_custom_pillar_outside_the_window(make):
    with pytest.raises(zelmar.ZelmarError) as caught:
        make(settings_on(), interpolation=LINEAR, pillar=Pillar.CustomDate, custom_pillar_date=Date(2, 4, 2030))
    assert_located(caught.value, "pillar date must be before or equal to the instrument's latest relevant date")
    with pytest.raises(zelmar.ZelmarError) as caught:
        make(settings_on(), interpolation=LINEAR, pillar=Pillar.CustomDate, custom_pillar_date=Date(28, 2, 2030))
    assert_located(caught.value, "pillar date must be later than or equal to the instrument's earliest date")


def test_inflation_fixing_date_is_not_snapped():
    helper = zero_coupon(settings_on(), interpolation=LINEAR)
    assert helper.inflation_fixing_date() == Date(15, 3, 2030)
    assert helper.pillar_date() == Date(1, 3, 2030)


@pytest.mark.parametrize("make", HELPERS, ids=["zero", "yoy"])
def test_pillar_choice_is_checked_first(make):
    # The plain texts come before the library looks for an evaluation date.
    undated = zelmar.Settings()
    for pillar, message in [(dict(pillar=Pillar.CustomDate), "custom pillar date must be provided"),
                            (dict(custom_pillar_date=Date(1, 3, 2030)),
                             "custom pillar date requires CustomDate convention"),
                            (dict(pillar=Pillar.MaturityDate, custom_pillar_date=Date(1, 3, 2030)),
                             "custom pillar date requires CustomDate convention")]:
        with pytest.raises(zelmar.ZelmarError) as caught:
            make(undated, **pillar)
        assert str(caught.value) == message
    with pytest.raises(zelmar.ZelmarError) as caught:
        make(undated)
    assert_located(caught.value, "no evaluation date set: the helper's swap starts at it")
    with pytest.raises(TypeError) as caught:
        make(settings_on(), pillar=None)
    assert any("pillar" in note for note in notes(caught.value))


@pytest.mark.parametrize(
    "make, interpolation, lag, message",
    [
        (zero_coupon, FLAT, Period(0, "Months"),
         "index tries to observe inflation fixings that do not yet exist: availability lag 1M versus obs lag = 0M"),
        (zero_coupon, LINEAR, Period(1, "Months"),
         "inconsistency between swap observation lag 1M, interpolated index period 1M and index availability 1M: "
         "need (obsLag-index period) >= availLag"),
        (year_on_year, LINEAR, Period(1, "Months"),
         "inconsistency between swap observation lag 1M, interpolated index period 1M and index availability 1M: "
         "need (obsLag-index period) >= availLag"),
        # A lag in days cannot be compared with the index's month: refused,
        # never stopped.
        (zero_coupon, LINEAR, Period(90, "Days"),
         "inconsistency between swap observation lag 90D, interpolated index period 1M and index availability 1M: "
         "need (obsLag-index period) >= availLag"),
    ],
)
def test_lag_refusals(make, interpolation, lag, message):
    with pytest.raises(zelmar.ZelmarError) as caught:
        make(settings_on(), interpolation=interpolation, lag=lag)
    assert_located(caught.value, message)


def test_helpers_are_bound_to_their_thread():
    settings = settings_on()
    helper = year_on_year(settings)
    outcome = run_in_thread(helper.latest_date)
    assert str(outcome["error"]) == "zelmar::inflation::PyYoYInflationHelper is unsendable, but sent to another thread"
