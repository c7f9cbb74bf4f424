// The rates classes where Python cannot reach them yet: legs and cash flows
// (no Python class makes a Leg before the inflation API), the filter and dict
// of additional results (no engine sets any yet), one engine object on two
// swaps, and the conversions of index, swap, leg and engine arguments with
// the second reference that a family's class level holds.

#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <nanobind/stl/pair.h>
#include <nanobind/stl/tuple.h>

#include "cashflows/pycashflows.hpp"
#include "cashflows/simplecashflow.hpp"
#include "instruments/pyinstruments.hpp"
#include "interpreter.hpp"
#include "pricingengines/pyswapengine.hpp"
#include "results/pyresults.hpp"
#include "termstructures/pycurve.hpp"
#include "termstructures/yields/flatforward.hpp"

namespace zelmar::testing {
namespace {

using kestrone::Date;
using kestrone::Month;

// Shared market set-up: a Settings object with evaluation date 15 January 2024, a flat 3%
// Actual/365 Fixed curve, and P(d), the discount factor of that curve for date d, which the tests
// use to compute expected values on their own; `d - today` is used as a day count.
constexpr const char* market_code =
    "import math\n"
    "from zelmar import Settings\n"
    "from zelmar.indexes import Euribor, EurLibor, GbpLibor, JpyLibor, UsdLibor, CustomIborIndex, IborIndex\n"
    "from zelmar.indexes import Currency, Estr, Eonia, Sofr\n"
    "from zelmar.instruments import MakeVanillaSwap, ForwardRateAgreement, Position\n"
    "from zelmar.cashflows import IborLeg, npv\n"
    "from zelmar.pricingengines import DiscountingSwapEngine\n"
    "Date, Period = time.Date, time.Period\n"
    "today = Date(15, 1, 2024)\n"
    "settings = Settings()\n"
    "settings.set_evaluation_date(today)\n"
    "curve = termstructures.FlatForward(today, 0.03, time.DayCounter.actual365_fixed())\n"
    "def P(d):\n"
    "    return math.exp(-0.03 * (d - today) / 365)\n";

// A leg of four simple flows on a flat 3% curve, as `leg`; an empty one as
// `empty`; and a curve whose handle is empty as `unlinked`.
nb::dict leg_scope(const char* code) {
    nb::dict scope = run(market_code);
    kestrone::Leg flows;
    // These amounts and dates are the `a` and `d` lists that the NPV test repeats in Python;
    // changing one here needs the other changed too.
    for (const auto& [amount, date] : std::vector<std::pair<double, Date>>{{100.0, Date(15, Month::March, 2024)},
                                                                          {100.0, Date(17, Month::June, 2024)},
                                                                          {100.0, Date(16, Month::September, 2024)},
                                                                          {1100.0, Date(16, Month::December, 2024)}})
        flows.push_back(std::make_shared<kestrone::SimpleCashFlow>(amount, date));
    scope["leg"] = nb::cast(cashflows::PyLeg(flows));
    scope["empty"] = nb::cast(cashflows::PyLeg(kestrone::Leg{}));
    // An empty CurveHandle wrapped as a curve, for the dereference refusals.
    scope["unlinked"] = nb::cast(curve::PyYieldTermStructure(curve::CurveHandle()));
    // The snippet runs in the same scope, after these names are set.
    nb::exec(nb::str(code), scope);
    return scope;
}

TEST(Legs, IndexingCountsFromTheEndAndIteratesByTheIndexProtocol) {
    // Positions 4 and -5 are the first ones past each end of a four-flow leg and 2**40 lies far
    // beyond; -4 reaches the first flow as -1 reaches the last.
    nb::dict scope = leg_scope(
        "lengths = (len(leg), len(empty))\n"
        "last = leg[-1].date() == Date(16, 12, 2024) and leg[-1].amount() == 1100.0\n"
        "first = leg[0].date() == leg[-4].date() == Date(15, 3, 2024)\n"
        "dates = [flow.date() for flow in leg]\n"
        "in_order = dates == [Date(15, 3, 2024), Date(17, 6, 2024), Date(16, 9, 2024), Date(16, 12, 2024)]\n"
        "nothing = list(empty)\n"
        "refusals = []\n"
        "for position in (4, -5, 2**40):\n"
        "    try:\n"
        "        leg[position]\n"
        "    except IndexError as error:\n"
        "        refusals.append(str(error))\n"
        "try:\n"
        "    leg['0']\n"
        "except TypeError as error:\n"
        "    wrong = (str(error), error.__notes__)\n"
        "shared = leg[1].date() == leg[1].date()\n");
    EXPECT_EQ(nb::cast<std::vector<int>>(scope["lengths"]), (std::vector<int>{4, 0}));
    EXPECT_TRUE(nb::cast<bool>(scope["last"]));
    EXPECT_TRUE(nb::cast<bool>(scope["first"]));
    EXPECT_TRUE(nb::cast<bool>(scope["in_order"]));
    EXPECT_EQ(nb::len(nb::borrow<nb::list>(scope["nothing"])), 0u);
    // The index as the caller wrote it, not as adjusted.
    EXPECT_EQ(nb::cast<std::vector<std::string>>(scope["refusals"]),
              (std::vector<std::string>{"leg index 4 out of range for 4 flows", "leg index -5 out of range for 4 flows",
                                        "leg index 1099511627776 out of range for 4 flows"}));
    // A string index fails integer conversion with TypeError, noted under the parameter name
    // 'index'.
    const auto wrong = nb::cast<std::pair<std::string, std::vector<std::string>>>(scope["wrong"]);
    EXPECT_EQ(wrong.first, "'str' object cannot be interpreted as an integer");
    EXPECT_EQ(wrong.second, std::vector<std::string>{"while processing 'index'"});
    // Two items of one position share the library flow.
    nb::object leg = scope["leg"];
    // The item read from Python holds the same library flow pointer as position 1 of the PyLeg's
    // own vector.
    const auto first = nb::inst_ptr<cashflows::PyCashFlow>(leg[nb::int_(1)])->value();
    EXPECT_EQ(first, nb::inst_ptr<cashflows::PyLeg>(leg)->value()[1]);
}

TEST(Legs, NpvDiscountsTheRemainingFlowsToTheNpvDate) {
    // value(first, at) sums the flows from index `first` on, each discounted to today, then
    // divides by P(at) to carry the sum to the NPV date; with `at` after today P(at) < 1, so the
    // division raises the value.
    nb::dict scope = leg_scope(
        "d = [Date(15, 3, 2024), Date(17, 6, 2024), Date(16, 9, 2024), Date(16, 12, 2024)]\n"
        "a = [100.0, 100.0, 100.0, 1100.0]\n"
        "def value(first, at=today):\n"
        "    return sum(x * P(y) for x, y in zip(a[first:], d[first:])) / P(at)\n"
        "cases = [\n"
        "    (npv(leg, curve, settings), value(0)),\n"
        "    # a later NPV date divides by a discount below one\n"
        "    (npv(leg, curve, settings, npv_date=d[1]), value(0, d[1])),\n"
        "    # a flow paid on the settlement date counts only when included\n"
        "    (npv(leg, curve, settings, True, d[1]), value(1, d[1])),\n"
        "    (npv(leg, curve, settings, False, d[1]), value(2, d[1])),\n"
        "    (npv(leg, curve, settings, None, d[1]), value(2, d[1])),\n"
        "    (npv(leg, curve, settings, settlement_date=d[1], npv_date=today), value(2)),\n"
        "]\n"
        "past = npv(leg, curve, settings, settlement_date=Date(16, 1, 2025))\n"
        "undated = Settings()\n"
        "nothing = npv(empty, curve, undated)\n"
        "# on the evaluation date the Settings' flag wins over the argument\n"
        "settings.set_evaluation_date(d[1])\n"
        "settings.set_include_todays_cash_flows(True)\n"
        "todays = [npv(leg, curve, settings, False), value(1, d[1])]\n"
        "settings.set_include_todays_cash_flows(False)\n"
        "todays += [npv(leg, curve, settings, True), value(2, d[1])]\n");
    // The settlement date d[1] is the second flow's own date, so the include flag picks value(1,
    // d[1]) with that flow or value(2, d[1]) without it, and None drops it like False; where d[1]
    // is passed as the fifth argument alone, the expected values both drop earlier flows and
    // discount to d[1].
    for (nb::handle pair : nb::borrow<nb::list>(scope["cases"])) {
        const auto [computed, expected] = nb::cast<std::pair<double, double>>(pair);
        EXPECT_NEAR(computed, expected, 1e-10 * expected);
    }
    // A settlement date of 16 January 2025 is after the last flow, so nothing remains and the NPV
    // is exactly zero.
    EXPECT_EQ(nb::cast<double>(scope["past"]), 0.0);
    // An empty leg gives zero even with Settings that have no evaluation date, whereas the refusal
    // test shows that a non-empty leg needs that date.
    EXPECT_EQ(nb::cast<double>(scope["nothing"]), 0.0);
    // With the evaluation date moved to d[1], the Settings flag decides whether the d[1] flow
    // counts: True keeps it against a False argument (value(1)), False drops it against a True one
    // (value(2)).
    const auto todays = nb::cast<std::vector<double>>(scope["todays"]);
    EXPECT_NEAR(todays[0], todays[1], 1e-10 * todays[1]);
    EXPECT_NEAR(todays[2], todays[3], 1e-10 * todays[3]);
}

TEST(Legs, NpvRefusals) {
    // refusal() keeps only the text after the first ': ', and returns it with the exception's
    // class name and its notes, if any.
    nb::dict scope = leg_scope(
        "def refusal(call):\n"
        "    try:\n"
        "        call()\n"
        "    except Exception as error:\n"
        "        return (type(error).__name__, str(error).split(': ', 1)[-1], getattr(error, '__notes__', []))\n"
        "found = [\n"
        "    refusal(lambda: npv(leg, unlinked, settings)),\n"
        "    refusal(lambda: npv(empty, unlinked, settings)),\n"
        "    refusal(lambda: npv(leg, curve, Settings())),\n"
        "    refusal(lambda: npv(leg, curve, settings, npv_date=Date(1, 1, 2024))),\n"
        "    refusal(lambda: npv([], curve, settings)),\n"
        "    refusal(lambda: npv(leg, curve, settings, 1)),\n"
        "]\n");
    using Found = std::tuple<std::string, std::string, std::vector<std::string>>;
    // The unlinked curve is refused for the empty leg too, so the curve is dereferenced even with
    // no flows, unlike the evaluation date, which the empty leg of the NPV test did not need; the
    // integer 1 is refused for the flag, so there is no integer-to-bool conversion.
    EXPECT_EQ(nb::cast<std::vector<Found>>(scope["found"]),
              (std::vector<Found>{
                  {"ZelmarError", "empty Handle cannot be dereferenced", {}},
                  {"ZelmarError", "empty Handle cannot be dereferenced", {}},
                  {"ZelmarError", "no evaluation date set: an event needs a reference date", {}},
                  // The curve's own refusal of a time before its reference date: -14/365.
                  {"ZelmarError", "negative time (-0.038356164383561646) given", {}},
                  {"TypeError", "'list' object is not an instance of 'Leg'", {"while processing 'leg'"}},
                  {"TypeError", "'int' object is not an instance of 'bool'",
                   {"while processing 'include_settlement_date_flows'"}},
              }));
}

TEST(Legs, IborLegsBuildCouponsThatFixOnTheirIndex) {
    nb::dict scope = run(market_code);
    // Two years of semiannual periods from 17 July 2023 give four coupons, hence the size check
    // below; `blind` has the same index tenor with no forecasting curve.
    nb::exec(nb::str("sched = time.Schedule(Date(17, 7, 2023), Date(17, 7, 2025), time.Frequency.Semiannual,\n"
                     "                      time.Calendar.target(), time.BusinessDayConvention.ModifiedFollowing)\n"
                     "forecast = IborLeg(sched, Euribor(Period(6, 'Months'), curve, settings)).with_notional(100.0)\n"
                     "blind = IborLeg(sched, Euribor(Period(6, 'Months'), None, settings)).with_notional(100.0)\n"),
             scope);
    kestrone::Leg built;
    kestrone::Leg unforecast;
    // The legs are extracted and built inside raised_by because extraction needs a Call; building
    // `blind` succeeds without a curve, which is only asked for when an amount is computed.
    EXPECT_FALSE(raised_by([&](Call& call) {
        built = build_ibor_leg(extract_ibor_leg(call, scope["forecast"]));
        unforecast = build_ibor_leg(extract_ibor_leg(call, scope["blind"]));
    }));
    ASSERT_EQ(built.size(), 4u);
    // The built legs go back to Python wrapped as PyLeg so their coupons can be queried there.
    scope["flows"] = nb::cast(cashflows::PyLeg(built));
    scope["blind_flows"] = nb::cast(cashflows::PyLeg(unforecast));
    // The fixing is added through a new Euribor object with no curve, yet flows[0] then prices, so
    // the coupon's index sees fixings stored through another object of the same index.
    nb::exec(nb::str("def refusal(call):\n"
                     "    try:\n"
                     "        call()\n"
                     "    except Exception as error:\n"
                     "        return str(error).split(': ', 1)[-1]\n"
                     "# The first coupon fixed on 13 July 2023, before today: it must be stored.\n"
                     "missing = refusal(lambda: flows[0].amount())\n"
                     "no_curve = refusal(lambda: blind_flows[2].amount())\n"
                     "# The third runs from 17 July 2024 to 17 January 2025 (184 days) at par.\n"
                     "third = flows[2].amount()\n"
                     "expected = 100.0 * (P(Date(17, 7, 2024)) / P(Date(17, 1, 2025)) - 1)\n"
                     "Euribor(Period(6, 'Months'), None, settings).add_fixing(Date(13, 7, 2023), 0.04)\n"
                     "stored = flows[0].amount()\n"),
             scope);
    // The missing-fixing message names the index with its day counter and the fixing date in its
    // internal form.
    EXPECT_EQ(nb::cast<std::string>(scope["missing"]),
              "Missing Euribor6M Actual/360 fixing for Date { serial_number: 45120 }");
    // The third blind coupon fixes after today and must be forecast, which fails for want of a
    // curve.
    EXPECT_EQ(nb::cast<std::string>(scope["no_curve"]), "null term structure set to this instance of Euribor6M Actual/360");
    // Worked figure: 0.03 × 184/365 ≈ 0.015123, so the amount is about 100 × (e^0.015123 − 1) ≈
    // 1.524; the absolute tolerance 1e-12 is tight on that size.
    EXPECT_NEAR(nb::cast<double>(scope["third"]), nb::cast<double>(scope["expected"]), 1e-12);
    // 17 July 2023 to 17 January 2024: 184 days on Actual/360.
    EXPECT_NEAR(nb::cast<double>(scope["stored"]), 100.0 * 0.04 * 184.0 / 360.0, 1e-12);
}

// --- Results -----------------------------------------------------------------------

TEST(Results, OnlyRealNumbersEnterTheSnapshotInByteOrder) {
    kestrone::InstrumentValues values;
    values.npv = 1.25;
    values.valuation_date = Date(15, Month::January, 2024);
    // Each value is stored as a shared pointer to a const std::any, the form the results map
    // holds.
    const auto put = [&](const char* name, std::any value) {
        values.additional_results[name] = std::make_shared<const std::any>(std::move(value));
    };
    put("b", 1.5);
    put("A", 2.0);
    put("a", -0.5);
    put("nan", std::numeric_limits<double>::quiet_NaN());
    put("count", 3);
    put("single", 1.0f);
    put("curve", std::vector<double>{1.0, 2.0});
    put("text", std::string("x"));
    // A null entry sits beside the typed ones; it is left out with the int, float, vector and
    // string entries, since the snapshot keeps only double values, NaN included.
    values.additional_results["absent"] = nullptr;
    const results::PyResults snapshot = snapshot_results(values);
    const results::Snapshot& taken = snapshot.value();
    EXPECT_EQ(taken.npv, 1.25);
    // No error estimate was set, so the snapshot's optional stays empty and Python later sees
    // None.
    EXPECT_FALSE(taken.error_estimate);
    std::vector<std::string> names;
    for (const auto& [name, value] : taken.additional_results) names.push_back(name);
    // Byte order puts 'A' (0x41) before 'a' (0x61), then 'b' and 'nan'.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "a", "b", "nan"}));
    // The snapshot holds copies: the instrument's results may go.
    values.additional_results.clear();

    nb::dict scope = run("");
    scope["r"] = nb::cast(snapshot);
    // Each read of additional_results builds a new dict: deleting from the first leaves the
    // second, and a fresh read, unchanged.
    nb::exec(nb::str("first, second = r.additional_results, r.additional_results\n"
                     "distinct = first is not second and first.keys() == second.keys()\n"
                     "keys = list(first)\n"
                     "values = [first['A'], first['a'], first['b']]\n"
                     "nan = first['nan'] != first['nan']\n"
                     "del first['A']\n"
                     "kept = 'A' in second and 'A' in r.additional_results\n"
                     "plain = (r.npv, r.error_estimate, r.valuation_date == time.Date(15, 1, 2024))\n"),
             scope);
    EXPECT_TRUE(nb::cast<bool>(scope["distinct"]));
    EXPECT_EQ(nb::cast<std::vector<std::string>>(scope["keys"]), (std::vector<std::string>{"A", "a", "b", "nan"}));
    EXPECT_EQ(nb::cast<std::vector<double>>(scope["values"]), (std::vector<double>{2.0, -0.5, 1.5}));
    // NaN is detected in Python by its inequality with itself.
    EXPECT_TRUE(nb::cast<bool>(scope["nan"]));
    EXPECT_TRUE(nb::cast<bool>(scope["kept"]));
    nb::tuple plain = scope["plain"];
    EXPECT_EQ(nb::cast<double>(plain[0]), 1.25);
    EXPECT_TRUE(plain[1].is_none());
    EXPECT_TRUE(nb::cast<bool>(plain[2]));
}

TEST(Results, TheDictBuilderMakesAFreshDictInMapOrder) {
    const results::RealResults entries{{"zeta", 1.0}, {"Zeta", 2.0}, {"\xc3\xa9t\xc3\xa9", 3.0}};
    nb::dict first = additional_results_to_dict(entries);
    nb::dict second = additional_results_to_dict(entries);
    // Each call builds a new dict, so a caller may change its own freely.
    EXPECT_FALSE(first.is(second));
    std::vector<std::string> keys;
    for (nb::handle key : first.keys()) keys.push_back(nb::cast<std::string>(key));
    // Byte order: upper case, lower case, then the two-byte UTF-8 letter.
    EXPECT_EQ(keys, (std::vector<std::string>{"Zeta", "zeta", "\xc3\xa9t\xc3\xa9"}));
    EXPECT_EQ(nb::len(additional_results_to_dict({})), 0u);
}

// --- One engine, two swaps ------------------------------------------------------------

TEST(SwapEngine, OneEngineServesTwoSwapsAndFollowsItsHandle) {
    nb::dict scope = run(market_code);
    // Two flat curves on the same date, 3% and 5%; the discounting handle starts on the 3% one and
    // is relinked to the 5% one mid-test, while `euribor` forecasts off the unchanged market
    // `curve`.
    const auto low = std::make_shared<kestrone::FlatForward>(Date(15, Month::January, 2024), 0.03,
                                                             kestrone::DayCounter::actual365_fixed());
    const auto high = std::make_shared<kestrone::FlatForward>(Date(15, Month::January, 2024), 0.05,
                                                              kestrone::DayCounter::actual365_fixed());
    curve::CurveHandle relinkable(low);
    scope["discounting"] = nb::cast(curve::PyYieldTermStructure(relinkable));
    nb::exec(nb::str("engine = DiscountingSwapEngine(discounting, settings)\n"
                     "euribor = Euribor(Period(6, 'Months'), curve, settings)\n"
                     "one = MakeVanillaSwap(Period(5, 'Years'), euribor, settings, 0.03).build()\n"
                     "two = MakeVanillaSwap(Period(2, 'Years'), euribor, settings, 0.01).build()\n"),
             scope);
    std::vector<double> before;
    std::vector<double> after;
    EXPECT_FALSE(raised_by([&](Call& call) {
        // The engine and both swaps are taken by reference from their Python objects, so attaching
        // the engine here is seen by the Python swaps afterwards.
        const inflation::SwapEnginePtr& engine = extract_discounting_swap_engine(call, scope["engine"], "engine");
        const kestrone::VanillaSwap& one = extract_vanilla_swap(call, scope["one"]);
        const kestrone::VanillaSwap& two = extract_vanilla_swap(call, scope["two"]);
        one->set_pricing_engine(engine);
        two->set_pricing_engine(engine);
        before = {one->npv(), two->npv()};
        // Relinking the handle the engine discounts on marks both swaps as needing recalculation,
        // so the second NPVs come from the 5% curve.
        relinkable.link_to(high);
        EXPECT_FALSE(one->is_calculated() || two->is_calculated());
        after = {one->npv(), two->npv()};
    }));
    // The Python swaps are the library swaps the engine now prices.
    nb::exec(nb::str("python_side = [one.npv(), two.npv()]\n"), scope);
    EXPECT_EQ(nb::cast<std::vector<double>>(scope["python_side"]), after);
    // Both NPVs change, so each swap followed the relinked handle rather than a copy of the old
    // curve.
    EXPECT_NE(before[0], after[0]);
    EXPECT_NE(before[1], after[1]);
}

// --- Conversions ------------------------------------------------------------------------

TEST(RatesConversion, EveryIborClassGivesItsOneIndexAndOvernightOnesAreRefused) {
    nb::dict scope = run(market_code);
    // House subclasses IborIndex in Python, so the conversion is checked on a user subclass as
    // well as on the built-in families.
    nb::exec(nb::str("class House(IborIndex):\n"
                     "    pass\n"
                     "cal = time.Calendar.target()\n"
                     "mf = time.BusinessDayConvention.ModifiedFollowing\n"
                     "dc = time.DayCounter.actual360()\n"
                     "six = Period(6, 'Months')\n"
                     "ibor = [Euribor(six, curve, settings), EurLibor(six, curve, settings),\n"
                     "        GbpLibor(six, curve, settings), JpyLibor(six, curve, settings),\n"
                     "        UsdLibor(six, curve, settings),\n"
                     "        CustomIborIndex('C', six, 2, Currency.eur(), cal, cal, cal, mf, True, dc, curve, settings),\n"
                     "        IborIndex('I', six, 2, Currency.eur(), cal, mf, True, dc, curve, settings),\n"
                     "        House('H', six, 2, Currency.eur(), cal, mf, True, dc, curve, settings)]\n"
                     "overnight = [Estr(curve, settings), Eonia(curve, settings), Sofr(curve, settings)]\n"),
             scope);
    for (nb::handle object : nb::borrow<nb::list>(scope["ibor"])) {
        const hullwhite::IborIndexPtr& held = nb::inst_ptr<hullwhite::PyIborIndex>(object)->value();
        // Each object yields a reference to the index pointer its wrapper holds, checked by
        // address, and each is refused as an overnight index.
        EXPECT_FALSE(raised_by([&](Call& call) { EXPECT_EQ(&extract_ibor_index(call, object, "ibor_index"), &held); }));
        EXPECT_TRUE(raised_by([&](Call& call) { extract_overnight_index(call, object, "index"); }));
    }
    // A family's level holds a second owner of the same index.
    nb::object euribor = nb::borrow<nb::list>(scope["ibor"])[0];
    const auto& family = *nb::inst_ptr<hullwhite::PyEuribor>(euribor);
    // The family level's own() pointer equals the base's value(), and the count of two is those
    // two holders alone: the conversions above kept no copy.
    EXPECT_EQ(family.own(), family.value());
    EXPECT_EQ(family.value().use_count(), 2);
    for (nb::handle object : nb::borrow<nb::list>(scope["overnight"])) {
        const auto raised = raised_by([&](Call& call) { extract_ibor_index(call, object, "index"); });
        ASSERT_TRUE(raised);
        EXPECT_TRUE(raised->type.is(nb::handle(PyExc_TypeError)));
        // The expected text is built from python_type_name, so each overnight class is reported
        // under its own Python name.
        EXPECT_EQ(raised->message,
                  kestrone::format("'{}' object is not an instance of 'IborIndex'", python_type_name(object)));
        EXPECT_EQ(raised->notes, std::vector<std::string>{"while processing 'index'"});
        // The same objects pass as overnight indices, again returning the wrapper's own pointer.
        const helpers::OvernightIndexPtr& held = nb::inst_ptr<helpers::PyOvernightIndex>(object)->value();
        EXPECT_FALSE(raised_by([&](Call& call) {
            EXPECT_EQ(&extract_overnight_index(call, object, "overnight_index"), &held);
        }));
    }
    const auto raised = raised_by([&](Call& call) { extract_overnight_index(call, euribor, "overnight_index"); });
    ASSERT_TRUE(raised);
    // The reverse holds too: a Euribor is refused as an overnight index.
    EXPECT_EQ(raised->message, "'Euribor' object is not an instance of 'OvernightIndex'");
}

TEST(RatesConversion, SwapAndLegArgumentsAreNotedByTheirOneName) {
    nb::dict scope = run(market_code);
    nb::exec(nb::str("euribor = Euribor(Period(6, 'Months'), curve, settings)\n"
                     "swap = MakeVanillaSwap(Period(5, 'Years'), euribor, settings).build()\n"
                     "fra = ForwardRateAgreement(euribor, Date(6, 3, 2024), Position.Long, 0.03, 1.0, None)\n"),
             scope);
    struct Case {
        std::function<void(Call&)> convert;
        std::string message;
        std::string note;
    };
    // extract_vanilla_swap and extract_ibor_leg take no argument name, yet their notes say 'swap'
    // and 'leg'.
    const std::vector<Case> cases = {
        {[&](Call& call) { extract_vanilla_swap(call, scope["fra"]); },
         "'ForwardRateAgreement' object is not an instance of 'VanillaSwap'", "while processing 'swap'"},
        {[&](Call& call) { extract_ibor_leg(call, scope["swap"]); },
         "'VanillaSwap' object is not an instance of 'IborLeg'", "while processing 'leg'"},
        {[&](Call& call) { extract_leg(call, nb::none(), "leg"); }, "'None' is not an instance of 'Leg'",
         "while processing 'leg'"},
        {[&](Call& call) { extract_swap_index(call, scope["euribor"], "swap_index"); },
         "'Euribor' object is not an instance of 'SwapIndex'", "while processing 'swap_index'"},
        {[&](Call& call) { extract_discounting_swap_engine(call, scope["curve"], "engine"); },
         "'FlatForward' object is not an instance of 'DiscountingSwapEngine'", "while processing 'engine'"},
    };
    for (const Case& c : cases) {
        const auto raised = raised_by(c.convert);
        ASSERT_TRUE(raised) << c.message;
        EXPECT_EQ(raised->message, c.message);
        EXPECT_EQ(raised->notes, std::vector<std::string>{c.note});
    }
    // A swap held exclusively by a running method is refused, noted as the swap.
    nb::object swap = scope["swap"];
    // The Borrow lasts to the end of the test, so the extraction below meets it.
    Borrow exclusive(nb::inst_ptr<swap::PyVanillaSwap>(swap)->owner(), Access::Exclusive);
    const auto held = raised_by([&](Call& call) { extract_vanilla_swap(call, swap); });
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->type.is(nb::handle(PyExc_RuntimeError)));
    EXPECT_EQ(held->message, "Already mutably borrowed");
    EXPECT_EQ(held->notes, std::vector<std::string>{"while processing 'swap'"});
}

TEST(RatesConversion, AFamilyDroppedOnAnotherThreadKeepsBothReferences) {
    // The Estr is made on a worker thread with no curve and a fresh Settings; the unraisable hook
    // is installed before any drop so the reports of both levels are collected.
    nb::dict scope = run(
        "import sys, threading\n"
        "from zelmar.indexes import Estr\n"
        "from zelmar import Settings\n"
        "made = {}\n"
        "worker = threading.Thread(target=lambda: made.setdefault('estr', Estr(None, Settings())))\n"
        "worker.start()\n"
        "worker.join()\n"
        "seen = []\n"
        "sys.unraisablehook = lambda report: seen.append(str(report.exc_value))\n");
    nb::dict made = scope["made"];
    // own() is the family level's reference; the weak pointer counts it and the base's without
    // adding one.
    const std::weak_ptr<kestrone::OvernightIndex> index = nb::inst_ptr<helpers::PyEstr>(made["estr"])->own();
    EXPECT_EQ(index.use_count(), 2);
    // Clearing the dict drops the object on the main thread; both levels refuse the drop and
    // report it.
    made.clear();
    // The default unraisable hook is put back so later tests no longer collect into `seen`.
    run("import sys\nsys.unraisablehook = sys.__unraisablehook__\n");
    EXPECT_EQ(nb::cast<std::vector<std::string>>(scope["seen"]),
              (std::vector<std::string>{
                  "zelmar::helpers::PyEstr is unsendable, but is being dropped on another thread",
                  "zelmar::helpers::PyOvernightIndex is unsendable, but is being dropped on another thread"}));
    // Neither reference was released: the index outlives the object.
    EXPECT_EQ(index.use_count(), 2);
}

}  // namespace
}  // namespace zelmar::testing
