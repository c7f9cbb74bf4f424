// zelmar.termstructures: the yield-curve base and the flat, zero, discount and
// forward curves.
//
// Every curve is a `YieldTermStructure` whose handle links to the core curve
// its constructor built; the queries are the base's and reach the core curve
// through the handle on every call, so nothing is cached here. Zero and
// forward rates are always continuously compounded at annual frequency, and
// only the rate of the core's `InterestRate` is returned.

#include "termstructures/pycurve.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "errors.hpp"
#include "modules.hpp"
#include "pymarket.hpp"
#include "pytime.hpp"
#include "termstructures/yields/discountcurve.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "termstructures/yields/forwardcurve.hpp"
#include "termstructures/yields/zerocurve.hpp"

namespace zelmar {

// Returns a reference to the handle held by the PyYieldTermStructure object, not a copy. Callers
// that keep it, such as contract_arguments for the credit helpers, copy it into their own storage.
const curve::CurveHandle& extract_yield_term_structure(Call& call, nb::handle object, const char* parameter) {
    return extract_value<curve::PyYieldTermStructure>(call, object, parameter);
}

// Pointer form of the same lookup, used for parameters that accept None as well as a curve.
const curve::CurveHandle* extract_optional_yield_term_structure(Call& call, nb::handle object,
                                                                const char* parameter) {
    return extract_optional_value<curve::PyYieldTermStructure>(call, object, parameter);
}

}  // namespace zelmar

namespace zelmar::curve {

namespace {

using kestrone::Compounding;
using kestrone::Date;
using kestrone::DayCounter;
using kestrone::Frequency;

// All five classes in this file register under this path.
constexpr const char* module_path = "zelmar.termstructures";

// --- The class registry rows of this area -------------------------------------

constexpr ClassRow yield_term_structure_class{
    module_path,
    "Shared base for every yield curve: discount factors, zero and forward rates.\n\n"
    "Concrete curves subclass it and supply only their constructor; every query is answered by the core curve "
    "behind the object's handle, which every holder of the curve shares (its extrapolation switch included). "
    "Times are year fractions in the curve's own day count.",
    /*subclassable=*/true};

constexpr ClassRow flat_forward_class{
    module_path,
    "FlatForward(reference_date, rate, day_counter)\n--\n\n"
    "A flat continuously-compounded yield curve behind a Handle.\n\n"
    "The reference date is the given date; the rate is continuously compounded at annual frequency, and the curve "
    "answers every time up to the largest date. FlatForward.from_quote builds one that follows a SimpleQuote."};

// The zero, discount and forward rows each say a query past the last node needs extrapolation.
// FlatForward's row carries no such limit because its curve answers up to the largest date.
constexpr ClassRow zero_curve_class{
    module_path,
    "ZeroCurve(dates, yields, day_counter, interpolation=\"Linear\")\n--\n\n"
    "A yield curve interpolating continuously-compounded zero rates between nodes.\n\n"
    "The first date is the reference date. The curve is finite in time: a query past the last node needs "
    "enable_extrapolation() or extrapolate=True. Unlike ForwardCurve, it offers a cubic interpolation."};

constexpr ClassRow discount_curve_class{
    module_path,
    "DiscountCurve(dates, discounts, day_counter, calendar=None, interpolation=\"LogLinear\")\n--\n\n"
    "A yield curve interpolating discount factors between nodes.\n\n"
    "The first date is the reference date and its discount must be 1.0. The curve is finite in time: a query "
    "past the last node needs enable_extrapolation() or extrapolate=True. Unlike ForwardCurve, it offers a "
    "cubic interpolation."};

constexpr ClassRow forward_curve_class{
    module_path,
    "ForwardCurve(dates, forwards, day_counter)\n--\n\n"
    "A yield curve interpolating instantaneous forward rates backward-flat.\n\n"
    "The first date is the reference date; on each interval the forward is the later node's rate. The curve is "
    "finite in time: a query past the last node needs enable_extrapolation() or extrapolate=True. There is no "
    "cubic option, unlike ZeroCurve and DiscountCurve."};

// --- Queries ----------------------------------------------------------------------

void register_yield_term_structure(nb::handle module) {
    // Every query below fetches current_link() again on each call, so it answers from the curve
    // the handle links to at that moment. Arguments are always converted before the link is
    // fetched, so a bad argument is reported without touching the curve.
    Class<PyYieldTermStructure> cls(module, yield_term_structure_class);
    cls.method(
           "discount", Access::Shared, "(self, t: float, extrapolate: bool = False) -> float",
           [](PyYieldTermStructure& self, Call&, nb::handle t, nb::handle extrapolate) {
               const double time = extract_float(t, "t");
               const bool extra = extract_bool(extrapolate, "extrapolate");
               // The time goes straight to the core. Sign and range checks on t are the core's, as
               // the Raises section describes.
               return self.value().current_link()->discount(time, extra);
           },
           arg("t"), arg("extrapolate") = false,
           "Return the discount factor at year-fraction t.\n\n"
           "Args:\n    t (float): the time, a year fraction in the curve's day count.\n"
           "    extrapolate (bool): answer past the maximum time for this query.\n\n"
           "Raises:\n    ZelmarError: for a negative time, or one past the maximum without extrapolation.")
        .method(
            "discount_date", Access::Shared, "(self, date: zelmar.time.Date, extrapolate: bool = False) -> float",
            [](PyYieldTermStructure& self, Call& call, nb::handle date, nb::handle extrapolate) {
                const Date d = extract_date(call, date, "date");
                const bool extra = extract_bool(extrapolate, "extrapolate");
                // The link is fetched once and used for the range check, the time conversion and
                // the query, so all three see the same curve.
                const auto curve = self.value().current_link();
                // Checked as a date first (before the reference date, past the
                // maximum date), where the core's date query tests only the time.
                curve->check_range_date(d, extra);
                // The date becomes a year fraction from the reference date in the curve's day
                // counter. The same extrapolate flag is passed again because the time query checks
                // its own range.
                return curve->discount(curve->time_from_reference(d), extra);
            },
            arg("date"), arg("extrapolate") = false,
            "Return the discount factor from date back to the reference date.\n\n"
            "Args:\n    date (Date): the date.\n"
            "    extrapolate (bool): answer past the maximum date for this query.\n\n"
            "Raises:\n    ZelmarError: for a date before the reference date, or past the maximum without "
            "extrapolation.")
        .method(
            "zero_rate", Access::Shared, "(self, t: float, extrapolate: bool = False) -> float",
            [](PyYieldTermStructure& self, Call&, nb::handle t, nb::handle extrapolate) {
                const double time = extract_float(t, "t");
                const bool extra = extract_bool(extrapolate, "extrapolate");
                // The core returns an InterestRate that carries its compounding and frequency.
                // .rate() keeps only the number, so the caller gets the continuously-compounded
                // value with no convention attached.
                return self.value()
                    .current_link()
                    ->zero_rate(time, Compounding::Continuous, Frequency::Annual, extra)
                    .rate();
            },
            arg("t"), arg("extrapolate") = false,
            "Return the continuously-compounded zero rate at year-fraction t.\n\n"
            "A time of 0 is taken as 0.0001.\n\n"
            "Args:\n    t (float): the time.\n    extrapolate (bool): answer past the maximum time for this query.")
        .method(
            "forward_rate", Access::Shared, "(self, t1: float, t2: float, extrapolate: bool = False) -> float",
            [](PyYieldTermStructure& self, Call&, nb::handle t1, nb::handle t2, nb::handle extrapolate) {
                const double start = extract_float(t1, "t1");
                const double end = extract_float(t2, "t2");
                const bool extra = extract_bool(extrapolate, "extrapolate");
                // One link serves both the check below and the query. The check is written as
                // !(start > end), so equal times pass and yield the instantaneous forward. For
                // example, t1 = 2 with t2 = 1 is refused here as "2 later than 1", while t1 = t2 =
                // 1 reaches the core.
                const auto curve = self.value().current_link();
                // Decreasing times in the words of the date queries; the core's
                // own refusal (which also takes a NaN) names them t1 and t2.
                KS_REQUIRE(!(start > end), "{} later than {}", start, end);
                // As in zero_rate, only the rate of the returned InterestRate is kept.
                return curve->forward_rate(start, end, Compounding::Continuous, Frequency::Annual, extra).rate();
            },
            arg("t1"), arg("t2"), arg("extrapolate") = false,
            "Return the continuously-compounded forward rate between t1 and t2.\n\n"
            "Equal times give the instantaneous forward.\n\n"
            "Args:\n    t1 (float): the start.\n    t2 (float): the end, not before t1.\n"
            "    extrapolate (bool): answer past the maximum time for this query.")
        .method(
            "reference_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](PyYieldTermStructure& self, Call&) {
                return time::PyDate(self.value().current_link()->reference_date());
            },
            "Return the date at which the discount factor is 1.0.\n\nEach call returns a new Date.")
        .method(
            "max_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](PyYieldTermStructure& self, Call&) { return time::PyDate(self.value().current_link()->max_date()); },
            "Return the latest date for which the curve can return values.\n\nEach call returns a new Date.")
        .method(
            "allows_extrapolation", Access::Shared, "(self) -> bool",
            [](PyYieldTermStructure& self, Call&) { return self.value().current_link()->allows_extrapolation(); },
            "Return whether the curve answers dates and times beyond its maximum.")
        .method(
            "enable_extrapolation", Access::Shared, "(self) -> None",
            [](PyYieldTermStructure& self, Call&) { self.value().current_link()->enable_extrapolation(); },
            "Allow extrapolation past the maximum date and time.\n\n"
            "The switch belongs to the core curve: every holder of the curve sees it.")
        .method(
            "disable_extrapolation", Access::Shared, "(self) -> None",
            [](PyYieldTermStructure& self, Call&) { self.value().current_link()->disable_extrapolation(); },
            "Forbid extrapolation past the maximum date and time.\n\n"
            "The switch belongs to the core curve: every holder of the curve sees it.");
}

// --- The plain curves ---------------------------------------------------------------

// The handle of a curve that its constructor built: a new link, no owner.
template <class Curve>
CurveHandle new_handle(std::shared_ptr<Curve> curve) {
    // Upcasts the concrete curve pointer to the core YieldTermStructure pointer the handle is
    // built from. The pointer is moved, so no extra reference count is taken on the way.
    return CurveHandle(std::shared_ptr<kestrone::YieldTermStructure>(std::move(curve)));
}

// Marked noreturn so each constructor lambda can end on this call after its if-chain without a
// trailing return. Each lambda's return type is then deduced from its real returns alone.
[[noreturn]] void refuse_interpolation(const std::string& name, const char* expected) {
    raise_zelmar_error(kestrone::format("unknown interpolation {}, expected {}", quoted_text(name), expected));
}

void register_flat_forward(nb::handle module) {
    // Registers FlatForward with a constructor on a fixed rate and the static from_quote on a
    // followed quote. Both wrap a fresh handle from new_handle in a PyFlatForward.
    Class<PyFlatForward> cls(module, flat_forward_class);
    cls.constructor(
           "(self, reference_date: zelmar.time.Date, rate: float, day_counter: zelmar.time.DayCounter) -> None",
           [](Call& call, nb::handle reference_date, nb::handle rate, nb::handle day_counter) {
               const Date reference = extract_date(call, reference_date, "reference_date");
               const double value = extract_float(rate, "rate");
               const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
               // The rate is copied into the curve at construction, so this curve never moves.
               // from_quote is the variant that tracks a quote.
               return PyFlatForward(new_handle(std::make_shared<kestrone::FlatForward>(reference, value, dc)));
           },
           arg("reference_date"), arg("rate"), arg("day_counter"),
           "Build the flat curve.\n\n"
           "Args:\n    reference_date (Date): the date of discount 1.0.\n"
           "    rate (float): the continuously-compounded rate.\n    day_counter (DayCounter): the time measure.")
        .static_method(
            "from_quote",
            "(reference_date: zelmar.time.Date, quote: zelmar.quotes.SimpleQuote, "
            "day_counter: zelmar.time.DayCounter) -> FlatForward",
            [](Call& call, nb::handle reference_date, nb::handle quote, nb::handle day_counter) {
                const Date reference = extract_date(call, reference_date, "reference_date");
                // The quote comes back as a core Quote pointer. Wrapping it in a QuoteHandle is
                // what lets the curve follow later set_value calls on the caller's SimpleQuote.
                std::shared_ptr<kestrone::Quote> rate = extract_simple_quote(call, quote, "quote");
                const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
                return PyFlatForward(new_handle(
                    kestrone::FlatForward::from_quote_handle(reference, kestrone::QuoteHandle(std::move(rate)), dc)));
            },
            arg("reference_date"), arg("quote"), arg("day_counter"),
            "Build a flat curve backed by a retained, observable quote.\n\n"
            "The curve keeps the quote itself: a later set_value on it moves the curve for every holder.\n\n"
            "Args:\n    reference_date (Date): the date of discount 1.0.\n"
            "    quote (SimpleQuote): the continuously-compounded rate.\n"
            "    day_counter (DayCounter): the time measure.");
}

// Registers ZeroCurve with one constructor that picks the core class from the interpolation name.
void register_zero_curve(nb::handle module) {
    Class<PyZeroCurve> cls(module, zero_curve_class);
    cls.constructor(
        "(self, dates: collections.abc.Sequence[zelmar.time.Date], yields: collections.abc.Sequence[float], "
        "day_counter: zelmar.time.DayCounter, interpolation: str = \"Linear\") -> None",
        [](Call& call, nb::handle dates, nb::handle yields, nb::handle day_counter, nb::handle interpolation) {
            std::vector<Date> nodes = extract_date_sequence(call, dates, "dates");
            std::vector<double> rates = extract_float_sequence(yields, "yields");
            const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
            // Matched exactly and case-sensitively. "Linear" and "Cubic" choose the two core
            // classes, while a name such as "linear" or "CUBIC" falls through to
            // refuse_interpolation, which names the allowed spellings.
            const std::string name = extract_str(interpolation, "interpolation");
            if (name == "Linear")
                return PyZeroCurve(
                    new_handle(std::make_shared<kestrone::ZeroCurve>(std::move(nodes), std::move(rates), dc)));
            if (name == "Cubic")
                return PyZeroCurve(
                    new_handle(std::make_shared<kestrone::CubicZeroCurve>(std::move(nodes), std::move(rates), dc)));
            refuse_interpolation(name, "Linear or Cubic");
        },
        arg("dates"), arg("yields"), arg("day_counter"), arg("interpolation") = "Linear",
        "Build the curve over its (date, zero-rate) nodes.\n\n"
        "Args:\n    dates (Sequence[Date]): the node dates, increasing; the first is the reference date.\n"
        "    yields (Sequence[float]): the continuously-compounded zero rates, one per date.\n"
        "    day_counter (DayCounter): the time measure.\n"
        "    interpolation (str): \"Linear\" in the zero rate (the shipped behaviour) or \"Cubic\" (non-monotonic); "
        "matched exactly.");
}

// Registers DiscountCurve with the same name dispatch as ZeroCurve, but with "LogLinear" as the
// default and an optional calendar.
void register_discount_curve(nb::handle module) {
    Class<PyDiscountCurve> cls(module, discount_curve_class);
    cls.constructor(
        "(self, dates: collections.abc.Sequence[zelmar.time.Date], discounts: collections.abc.Sequence[float], "
        "day_counter: zelmar.time.DayCounter, calendar: zelmar.time.Calendar | None = None, "
        "interpolation: str = \"LogLinear\") -> None",
        [](Call& call, nb::handle dates, nb::handle discounts, nb::handle day_counter, nb::handle calendar,
           nb::handle interpolation) {
            std::vector<Date> nodes = extract_date_sequence(call, dates, "dates");
            std::vector<double> factors = extract_float_sequence(discounts, "discounts");
            const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
            // The optional calendar is moved into whichever core curve is chosen, whether it holds
            // a value or not.
            std::optional<kestrone::Calendar> holidays = extract_optional_calendar(call, calendar, "calendar");
            const std::string name = extract_str(interpolation, "interpolation");
            // Matched exactly, as for ZeroCurve. For example, "Loglinear" is refused with
            // "LogLinear or Cubic" named in the message.
            if (name == "LogLinear")
                return PyDiscountCurve(new_handle(std::make_shared<kestrone::DiscountCurve>(
                    std::move(nodes), std::move(factors), dc, std::move(holidays))));
            if (name == "Cubic")
                return PyDiscountCurve(new_handle(std::make_shared<kestrone::CubicDiscountCurve>(
                    std::move(nodes), std::move(factors), dc, std::move(holidays))));
            refuse_interpolation(name, "LogLinear or Cubic");
        },
        arg("dates"), arg("discounts"), arg("day_counter"), arg("calendar") = nb::none(),
        arg("interpolation") = "LogLinear",
        "Build the curve over its (date, discount-factor) nodes.\n\n"
        "Args:\n    dates (Sequence[Date]): the node dates, increasing; the first is the reference date.\n"
        "    discounts (Sequence[float]): the discount factors, one per date; the first must be 1.0.\n"
        "    day_counter (DayCounter): the time measure.\n    calendar (Calendar | None): the curve's calendar.\n"
        "    interpolation (str): \"LogLinear\" (the shipped behaviour: piecewise-constant forwards) or \"Cubic\" "
        "(non-monotonic); matched exactly.");
}

// Registers ForwardCurve. It takes no interpolation argument, so the only shape is the core
// ForwardCurve's.
void register_forward_curve(nb::handle module) {
    Class<PyForwardCurve> cls(module, forward_curve_class);
    cls.constructor(
        "(self, dates: collections.abc.Sequence[zelmar.time.Date], forwards: collections.abc.Sequence[float], "
        "day_counter: zelmar.time.DayCounter) -> None",
        [](Call& call, nb::handle dates, nb::handle forwards, nb::handle day_counter) {
            std::vector<Date> nodes = extract_date_sequence(call, dates, "dates");
            std::vector<double> rates = extract_float_sequence(forwards, "forwards");
            const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
            // One node is enough for a forward curve; none is refused in its
            // own words before the core sees the nodes.
            KS_REQUIRE(!nodes.empty(), "the constructor requires at least one node");
            // The empty check above runs only after all three arguments are extracted, so a bad
            // day_counter is reported before an empty dates list. A non-empty list goes to the
            // core unchanged.
            return PyForwardCurve(
                new_handle(std::make_shared<kestrone::ForwardCurve>(std::move(nodes), std::move(rates), dc)));
        },
        arg("dates"), arg("forwards"), arg("day_counter"),
        "Build the curve over its (date, forward-rate) nodes.\n\n"
        "Args:\n    dates (Sequence[Date]): the node dates, increasing; the first is the reference date.\n"
        "    forwards (Sequence[float]): the continuously-compounded instantaneous forwards, one per date.\n"
        "    day_counter (DayCounter): the time measure.");
}

}  // namespace

}  // namespace zelmar::curve

// Registers the curve classes on the termstructures module: the shared base first, then the four
// concrete curves. The credit helpers take curves of the base type as their discount_curve.
void zelmar::register_curves(Modules& modules) {
    using namespace curve;
    register_yield_term_structure(modules.termstructures);
    register_flat_forward(modules.termstructures);
    register_zero_curve(modules.termstructures);
    register_discount_curve(modules.termstructures);
    register_forward_curve(modules.termstructures);
}
