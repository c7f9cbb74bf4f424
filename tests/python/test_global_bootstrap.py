"""The global (least-squares) bootstrap from Python: the user's penalty and
dates functions as the fit calls them, how their failures surface, the quote
guard while they run, extra nodes and extra variables."""

import gc
import math
import weakref

import pytest
import zelmar
from support import TODAY, assert_located
from test_bootstrap import ANNIVERSARIES, SPOT, Market, thirty360
from zelmar.quotes import SimpleQuote
from zelmar.termstructures import (
    FuturesRateHelper,
    FuturesType,
    PiecewiseLogLinearDiscount,
    PiecewiseYieldCurve,
    SimpleQuoteVariables,
    SwapRateHelper,
)
from zelmar.time import BusinessDayConvention, Calendar, Date, DayCounter, Frequency, Period

ACT365 = DayCounter.actual365_fixed()
MUTATION = "SimpleQuote mutation is not allowed inside bootstrap callbacks"


@pytest.fixture
def market():
    return Market()


def global_curve(market, interpolation="LogLinear", **kwargs):
    return PiecewiseYieldCurve(TODAY, market.helpers, ACT365, interpolation, "global", **kwargs)


def assert_fitted(helpers, tolerance=1e-10):
    worst = max(abs(helper.quote_error()) for helper in helpers)
    assert worst < tolerance, worst


def count_changing_penalty():
    """Two residuals at the first call, three at every later one."""
    calls = []

    def penalty(times, data):
        calls.append(None)
        return [0.0] * (2 if len(calls) == 1 else 3)

    return penalty


def test_global_fits_agree_with_the_iterative_ones_at_every_pillar(market):
    pillars = PiecewiseLogLinearDiscount(TODAY, market.helpers, ACT365).dates()
    # Without functions nothing is added (no dates, no residuals).
    for interpolation in ("LogLinear", "Linear"):
        iterative = PiecewiseYieldCurve(TODAY, market.helpers, ACT365, interpolation)
        curve = global_curve(market, interpolation)
        for date in pillars + [Date(1, 3, 2027), Date(20, 10, 2031)]:
            assert curve.discount_date(date) == pytest.approx(iterative.discount_date(date), abs=1e-10)
        assert_fitted(market.helpers)


def test_a_fit_without_penalties_is_the_fit_with_a_penalty_of_no_residuals(market):
    # Without a penalty the fit prices, at each step of its Jacobian, only
    # the helpers that the moved node reaches; the nodes must not change.
    pillars = PiecewiseLogLinearDiscount(TODAY, market.helpers, ACT365).dates()
    for interpolation in ("LogLinear", "Linear"):
        plain = global_curve(market, interpolation)
        plain_nodes = [plain.discount_date(date) for date in pillars]
        empty = global_curve(market, interpolation, additional_penalties=lambda times, data: [])
        assert [empty.discount_date(date) for date in pillars] == plain_nodes


def test_the_penalty_function_sees_copies_of_the_trial_nodes(market):
    seen = []

    def penalty(times, data):
        seen.append((type(times), type(data), list(times), list(data)))
        # The lists are the function's own: changing them changes no node.
        times[1], data[1] = 99.0, -1.0
        return []

    curve = global_curve(market, additional_penalties=penalty)
    curve.discount(1.0)
    assert_fitted(market.helpers)
    reference = PiecewiseLogLinearDiscount(TODAY, market.helpers, ACT365)
    dates = reference.dates()
    assert len(seen) > 1
    times_type, data_type, times, data = seen[-1]
    assert times_type is list and data_type is list
    # The reference node first, at time 0 with value 1, then one per helper.
    assert times == [(date - TODAY) / 365 for date in dates]
    assert data[0] == 1.0
    # The last call is made at (or next to) the solution.
    assert data == pytest.approx([reference.discount_date(date) for date in dates], abs=1e-8)


PENALTY_FAILURES = [
    # (penalty function, message of the query's failure)
    (lambda t, d: (_ for _ in ()).throw(ValueError("boom")),
     "additional_penalties callback failed: ValueError: boom"),
    (lambda t, d: [0.0, math.nan], "additional_penalties must return finite residuals"),
    (lambda t, d: (-math.inf,), "additional_penalties must return finite residuals"),
    (lambda t, d: 1.0,
     "additional_penalties callback failed: TypeError: 'float' object is not an instance of 'Sequence'"),
    (lambda t, d: "0",
     "additional_penalties callback failed: TypeError: 'str' object is not an instance of 'Sequence'"),
    (lambda t, d: [0.0, "x"], "additional_penalties callback failed: TypeError: must be real number, not str"),
    (count_changing_penalty(), "additional_penalties residual count changed during calculation"),
]


@pytest.mark.parametrize("penalty, message", PENALTY_FAILURES)
def test_penalty_failures_fail_the_query_and_leave_the_thread_clean(market, penalty, message):
    calls = []

    def counted(times, data):
        calls.append(None)
        return penalty(times, data)

    curve = global_curve(market, additional_penalties=counted)
    with pytest.raises(zelmar.ZelmarError) as caught:
        curve.discount(1.0)
    assert_located(caught.value, message)
    # The curve stays stale: max_date (which never raises) and the next
    # query fit again.
    before = len(calls)
    assert curve.max_date() - TODAY >= 0
    try:
        curve.discount_date(Date(1, 1, 2030))
    except zelmar.ZelmarError:
        pass
    assert len(calls) > before
    # The quote guard is down again on this thread.
    market.swap_quotes[0].set_value(0.0351)
    assert market.swap_quotes[0].value() == 0.0351


def test_an_exception_whose_text_fails_is_still_reported(market):
    class Opaque(Exception):
        def __str__(self):
            raise RuntimeError("no text")

    def penalty(times, data):
        raise Opaque()

    with pytest.raises(zelmar.ZelmarError) as caught:
        global_curve(market, additional_penalties=penalty).discount(1.0)
    assert_located(caught.value, "additional_penalties callback failed: Opaque: <exception str() failed>")


DATES_FAILURES = [
    (lambda: [Date(1, 1, 2030), 7],
     "additional_dates callback failed: TypeError: 'int' object is not an instance of 'Date'"),
    (lambda: Date(1, 1, 2030),
     "additional_dates callback failed: TypeError: 'Date' object is not an instance of 'Sequence'"),
    (lambda: 1 / 0, "additional_dates callback failed: ZeroDivisionError: division by zero"),
]


@pytest.mark.parametrize("dates, message", DATES_FAILURES)
def test_dates_failures_fail_the_query(market, dates, message):
    curve = global_curve(market, additional_dates=dates)
    with pytest.raises(zelmar.ZelmarError) as caught:
        curve.discount(1.0)
    assert_located(caught.value, message)
    market.deposit_quotes[0].set_value(0.0361)


def test_residual_count_is_fixed_anew_by_every_calculation(market):
    sizes = {"now": 2}

    def penalty(times, data):
        return [0.0] * sizes["now"]

    curve = global_curve(market, additional_penalties=penalty)
    curve.discount(1.0)
    # A quote change starts a new calculation, which may return another
    # count, as long as every call of it does.
    sizes["now"] = 3
    market.swap_quotes[2].set_value(0.0301)
    assert curve.discount(1.0) > 0.0
    assert_fitted(market.helpers)


def test_quotes_refuse_to_move_while_a_callback_runs(market):
    outside = SimpleQuote(1.0)
    refusals = []

    def attempt():
        try:
            outside.set_value(2.0)
        except zelmar.ZelmarError as error:
            refusals.append(str(error))

    def penalty(times, data):
        attempt()
        return []

    def dates():
        attempt()
        return []

    global_curve(market, additional_penalties=penalty, additional_dates=dates).discount(1.0)
    assert refusals and set(refusals) == {MUTATION}
    # The plain message: the refusal is the binding's own, not the library's.
    assert outside.value() == 1.0
    outside.set_value(3.0)
    assert outside.value() == 3.0


def test_nested_callbacks_keep_the_guard_up_until_the_outermost_returns(market):
    inner_market = Market()
    outside = SimpleQuote(1.0)
    seen = []

    def inner_penalty(times, data):
        return []

    inner = global_curve(inner_market, additional_penalties=inner_penalty)

    def outer_penalty(times, data):
        if not seen:
            inner.discount(1.0)  # runs the inner curve's fit and its callback
            try:
                outside.set_value(2.0)
                seen.append("moved")
            except zelmar.ZelmarError:
                seen.append("refused")
        return []

    global_curve(market, additional_penalties=outer_penalty).discount(1.0)
    assert seen == ["refused"] and outside.value() == 1.0
    outside.set_value(2.0)
    assert_fitted(inner_market.helpers)


def test_extra_dates_add_nodes_only_after_the_reference_date(market):
    reference = PiecewiseLogLinearDiscount(TODAY, market.helpers, ACT365)
    extra = Date(16, 10, 2028)
    target = reference.discount_date(extra) * 0.999  # off the log-linear line
    seen = {}

    def dates():
        return [TODAY, Date(1, 1, 2024), extra]

    def penalty(times, data):
        # The extra node sits at the extra date's time; pin its value.
        k = times.index((extra - TODAY) / 365)
        seen["nodes"] = len(times)
        return [data[k] - target]

    curve = global_curve(market, additional_dates=dates, additional_penalties=penalty)
    assert curve.discount_date(extra) == pytest.approx(target, abs=1e-12)
    # Nodes: the reference date, one per helper, and the one later date.
    assert seen["nodes"] == len(market.helpers) + 2
    assert_fitted(market.helpers)


def test_additional_helpers_are_linked_without_a_node(market):
    four_years = SwapRateHelper(SimpleQuote(0.0295), Period(4, "Years"), Calendar.target(), Frequency.Annual,
                                BusinessDayConvention.ModifiedFollowing, DayCounter.thirty360_bond_basis(),
                                market.euribor)
    read = []

    def penalty(times, data):
        # Priced off the trial nodes, as the fit moves them.
        read.append((len(times), four_years.quote_error()))
        return []

    curve = global_curve(market, additional_helpers=[four_years], additional_penalties=penalty)
    curve.discount(1.0)
    assert_fitted(market.helpers)
    assert {nodes for nodes, _ in read} == {len(market.helpers) + 1}
    assert len({error for _, error in read}) > 1
    # Its implied rate is the curve's own 4-year par rate: the floating leg
    # telescopes to P(spot) - P(end), over the 30/360 annuity.
    P = curve.discount_date
    dates = ANNIVERSARIES[:5]
    annuity = sum(thirty360(a, b) * P(b) for a, b in zip(dates, dates[1:]))
    assert four_years.implied_quote() == pytest.approx((P(SPOT) - P(dates[-1])) / annuity, abs=1e-12)


def test_a_variable_pinned_by_a_penalty_ends_at_its_target(market):
    level = SimpleQuote(0.5)
    variables = SimpleQuoteVariables([level], [0.01], [0.0])

    def penalty(times, data):
        return [level.value() - 0.042]

    curve = global_curve(market, additional_penalties=penalty, additional_variables=variables)
    curve.discount(1.0)
    assert level.value() == pytest.approx(0.042, abs=1e-10)
    assert_fitted(market.helpers)
    # A refit starts from the quote's fitted value and keeps it.
    market.swap_quotes[1].set_value(0.0321)
    curve.discount(1.0)
    assert level.value() == pytest.approx(0.042, abs=1e-10)


REENTERED = ("global bootstrap re-entered during calculation; additional-variable helpers must use unregistered "
             "quote handles")


@pytest.mark.parametrize("registered", [False, True])
def test_a_variable_that_a_helper_observes_fails_the_fit(market, registered):
    # Two IMM futures share a convexity quote that the fit solves, pinned by
    # a penalty. Held unregistered, the fit's writes into it reach nobody;
    # registered, each write would make the curve stale while it is being
    # fitted, so the fit refuses, whichever query starts it.
    adjustment = SimpleQuote(0.0)
    futures = [FuturesRateHelper(SimpleQuote(price), start, 3, Calendar.target(),
                                 BusinessDayConvention.ModifiedFollowing, False, DayCounter.actual360(), adjustment,
                                 FuturesType.Imm, register_conv_adj=registered)
               for start, price in ((Date(20, 3, 2024), 96.2), (Date(19, 6, 2024), 96.4))]
    helpers = market.deposits + futures + market.swaps
    calls = []

    def penalty(times, data):
        calls.append(None)
        return [adjustment.value() - 0.0005]

    curve = PiecewiseYieldCurve(TODAY, helpers, ACT365, bootstrap="global",
                                additional_variables=SimpleQuoteVariables([adjustment], [0.001]),
                                additional_penalties=penalty)
    if registered:
        for query in (lambda: curve.discount(1.0), market.swaps[2].quote_error):
            with pytest.raises(zelmar.ZelmarError) as caught:
                query()
            assert_located(caught.value, REENTERED)
        assert curve.max_date() - TODAY > 0
        return
    curve.discount(1.0)
    assert adjustment.value() == pytest.approx(0.0005, abs=1e-10)
    assert_fitted(helpers)
    # The fitted curve stays fitted: later queries start no second fit.
    fitted = len(calls)
    assert abs(market.swaps[2].quote_error()) < 1e-10 and curve.discount(2.0) > 0.0
    assert len(calls) == fitted


def test_simple_quote_variables_checks():
    one, two = SimpleQuote(0.1), SimpleQuote(0.2)
    located_cases = [
        (([one], [0.1, 0.2]), "too many initialGuesses (2) for 1 quotes"),
        (([one], None, [0.0, 0.0]), "too many lowerBounds (2) for 1 quotes"),
        # The count checks come before the guesses are looked at.
        (([one], [math.nan, 0.2]), "too many initialGuesses (2) for 1 quotes"),
    ]
    for args, message in located_cases:
        with pytest.raises(zelmar.ZelmarError) as caught:
            SimpleQuoteVariables(*args)
        assert_located(caught.value, message)
    plain_cases = [
        ([one], None, [0.0]),  # no guess: 0.0, not above the bound 0.0
        ([one], [0.5], [-math.inf]),
        ([one], [0.5], [math.nan]),
        ([one], [math.inf]),
        ([one, two], [0.5, math.nan]),
        ([one, two], [0.5, 0.1], [0.0, 0.1]),
    ]
    for args in plain_cases:
        with pytest.raises(zelmar.ZelmarError) as caught:
            SimpleQuoteVariables(*args)
        assert str(caught.value) == "initial guesses must be finite and strictly above finite lower bounds", args
    SimpleQuoteVariables([one, two], [0.5])  # the second starts at 0.0, unbounded
    SimpleQuoteVariables([one, two], [0.5, 1e-300], [0.0, 0.0])
    SimpleQuoteVariables([])
    with pytest.raises(TypeError) as caught:
        SimpleQuoteVariables([0.1])
    assert "while processing 'quotes'" in getattr(caught.value, "__notes__", [])
    with pytest.raises(TypeError):
        SimpleQuoteVariables([one], "0")


def test_global_only_arguments(market):
    dc, helpers = ACT365, market.helpers
    cases = [
        (dict(additional_dates=[]), "additional_dates must be callable"),
        (dict(additional_penalties=1, additional_dates=2), "additional_penalties must be callable"),
        (dict(interpolation="Cubic", additional_dates=2), "additional_dates must be callable"),
        (dict(interpolation="cubic"), 'unknown interpolation "cubic", expected LogLinear, Linear or Cubic'),
    ]
    for kwargs, message in cases:
        with pytest.raises(zelmar.ZelmarError) as caught:
            PiecewiseYieldCurve(TODAY, helpers, dc, bootstrap="global", **kwargs)
        assert str(caught.value) == message, kwargs
    variables = SimpleQuoteVariables([SimpleQuote(0.1)], [0.1])
    with pytest.raises(zelmar.ZelmarError) as caught:
        PiecewiseYieldCurve(TODAY, helpers, dc, additional_variables=variables)
    assert str(caught.value).endswith('require bootstrap="global"')
    with pytest.raises(TypeError) as caught:
        PiecewiseYieldCurve(TODAY, helpers, dc, bootstrap="global", additional_variables=[SimpleQuote(0.1)])
    assert "while processing 'additional_variables'" in getattr(caught.value, "__notes__", [])
    with pytest.raises(zelmar.ZelmarError) as caught:
        PiecewiseYieldCurve(TODAY, [], dc, bootstrap="global")
    assert_located(caught.value, "no bootstrap helpers given")


def test_the_curve_holds_its_functions_and_releases_them_with_itself(market):
    class Penalty:
        def __call__(self, times, data):
            return []

    penalty = Penalty()
    released = weakref.ref(penalty)
    curve = global_curve(market, additional_penalties=penalty)
    del penalty
    curve.discount(1.0)
    assert released() is not None
    del curve
    gc.collect()
    assert released() is None
    # A refused construction keeps nothing either.
    penalty = Penalty()
    released = weakref.ref(penalty)
    with pytest.raises(zelmar.ZelmarError):
        global_curve(market, "Cubic", additional_penalties=penalty)
    del penalty
    assert released() is None


def test_a_function_reaches_its_curve_through_a_weak_reference(market):
    holder = {"reads": []}

    def penalty(times, data):
        curve = holder["curve"]()
        # The curve counts as calculated while it fits: this reads the trial
        # nodes and starts no second fit.
        holder["reads"].append(curve.discount(times[-1]) - data[-1])
        return []

    curve = global_curve(market, additional_penalties=penalty)
    holder["curve"] = weakref.ref(curve)
    assert curve.discount(10.0) > 0.0
    assert holder["reads"] and max(abs(gap) for gap in holder["reads"]) < 1e-15
    assert_fitted(market.helpers)
