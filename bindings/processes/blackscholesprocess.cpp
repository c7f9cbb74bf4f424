// zelmar.processes: the Black-Scholes process.
//
// The core constructor takes the dividend curve before the risk-free curve;
// that order appears only at the two call sites below, so that no Python
// caller ever meets it.

#include <memory>

#include "interestrate.hpp"
#include "modules.hpp"
#include "processes/pyprocess.hpp"
#include "pytime.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/pyblackvol.hpp"
#include "termstructures/pycurve.hpp"
#include "termstructures/volatility/equityfx/blackconstantvol.hpp"
#include "termstructures/yields/flatforward.hpp"

namespace zelmar {

// A flat curve fixed at `reference_date`, with continuous compounding. A rate of 0.05 gives a
// discount factor of exp(-0.05), about 0.9512, one year later under `day_counter`. The handle is
// its only holder, so nothing outside can relink or move the curve.
kestrone::Handle<kestrone::YieldTermStructure> flat_curve_handle(kestrone::Date reference_date, double rate,
                                                                 const kestrone::DayCounter& day_counter) {
    return kestrone::Handle<kestrone::YieldTermStructure>(std::make_shared<kestrone::FlatForward>(
        reference_date, rate, day_counter, kestrone::Compounding::Continuous, kestrone::Frequency::Annual));
}

// The quote is made here and held only through the returned handle, so the process's spot stays at
// this value.
kestrone::QuoteHandle simple_quote_handle(double value) {
    return kestrone::QuoteHandle(std::make_shared<kestrone::SimpleQuote>(value));
}

// The caller names the parameter, and the reference is to the pointer inside the Python object;
// keeping the process means copying that pointer.
const process::BlackScholesProcessPtr& extract_black_scholes_process(Call& call, nb::handle object,
                                                                     const char* parameter) {
    return extract_value<process::PyBlackScholesProcess>(call, object, parameter);
}

}  // namespace zelmar

namespace zelmar::process {

namespace {

// Docstring of the process class; the "--" line separates the text signature from the description,
// as in the other classes.
constexpr ClassRow black_scholes_process_class{
    "zelmar.processes",
    "BlackScholesProcess(spot, risk_free_rate, dividend_yield, volatility, reference_date, day_counter)\n--\n\n"
    "Generalized Black-Scholes process dS / S = (r - q) dt + sigma dW of a spot price.\n\n"
    "Engines built on the process share it and read its spot, curves and volatility when they value. Built from "
    "numbers, it holds a flat risk-free and a flat dividend curve (continuous, annual) and a constant volatility, "
    "all fixed at the reference date; from_curves shares the caller's curves and volatility instead."};

// Both Python constructors end here, so the spot always becomes a new quote, even for
// `from_curves`. The handles are taken by value and moved into the process.
PyBlackScholesProcess make_process(double spot, curve::CurveHandle risk_free, curve::CurveHandle dividend,
                                   vol::BlackVolHandle volatility) {
    return PyBlackScholesProcess(std::make_shared<kestrone::BlackScholesProcess>(
        simple_quote_handle(spot), std::move(dividend), std::move(risk_free), std::move(volatility)));
}

// The continuously compounded zero rate at time 0: a process built from numbers with
// `risk_free_rate` 0.03 gives back 0.03, since its curve is flat and continuous. For a shared
// curve the rate is read at each call, so it follows later changes to that curve.
double zero_rate_now(const curve::CurveHandle& curve) {
    return curve->zero_rate(0.0, kestrone::Compounding::Continuous, kestrone::Frequency::Annual, true).rate();
}

}  // namespace

}  // namespace zelmar::process

void zelmar::register_black_scholes_process(Modules& modules) {
    using namespace process;
    Class<PyBlackScholesProcess> cls(modules.processes, black_scholes_process_class);
    cls.constructor(
           "(self, spot: float, risk_free_rate: float, dividend_yield: float, volatility: float, "
           "reference_date: zelmar.time.Date, day_counter: zelmar.time.DayCounter) -> None",
           [](Call& call, nb::handle spot, nb::handle risk_free_rate, nb::handle dividend_yield,
              nb::handle volatility, nb::handle reference_date, nb::handle day_counter) {
               // The four floats are read before the date and day counter; only a non-numeric
               // value fails here, since no range is checked.
               const double s = extract_float(spot, "spot");
               const double r = extract_float(risk_free_rate, "risk_free_rate");
               const double q = extract_float(dividend_yield, "dividend_yield");
               const double sigma = extract_float(volatility, "volatility");
               const kestrone::Date reference = extract_date(call, reference_date, "reference_date");
               const kestrone::DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
               // The volatility uses the same reference date and day counter as both curves, so
               // all three measure time alike from that date.
               vol::BlackVolHandle vol(
                   std::make_shared<kestrone::BlackConstantVol>(reference, std::nullopt, sigma, dc));
               // Each call builds two new curves and a new volatility, so two processes made from
               // numbers share no term structure.
               return make_process(s, flat_curve_handle(reference, r, dc), flat_curve_handle(reference, q, dc),
                                   std::move(vol));
           },
           arg("spot"), arg("risk_free_rate"), arg("dividend_yield"), arg("volatility"), arg("reference_date"),
           arg("day_counter"),
           "Build the process from numbers; nothing is checked.\n\n"
           "Args:\n    spot (float): the spot price.\n"
           "    risk_free_rate (float): the continuously compounded risk-free rate.\n"
           "    dividend_yield (float): the continuously compounded dividend yield.\n"
           "    volatility (float): the Black volatility.\n"
           "    reference_date (Date): the date the curves and the volatility start from; they do not move "
           "with any evaluation date.\n"
           "    day_counter (DayCounter): the day count of the curves and the volatility.")
        .static_method(
            "from_curves",
            "(spot: float, risk_free: zelmar.termstructures.YieldTermStructure, "
            "dividend: zelmar.termstructures.YieldTermStructure, vol: zelmar.termstructures.BlackVolTermStructure)"
            " -> zelmar.processes.BlackScholesProcess",
            [](Call& call, nb::handle spot, nb::handle risk_free, nb::handle dividend, nb::handle vol) {
                // Only the spot is a number here; the other three arguments are the caller's term
                // structures.
                const double s = extract_float(spot, "spot");
                const curve::CurveHandle& r = extract_yield_term_structure(call, risk_free, "risk_free");
                const curve::CurveHandle& q = extract_yield_term_structure(call, dividend, "dividend");
                const vol::BlackVolHandle& sigma = extract_black_vol_term_structure(call, vol, "vol");
                // The handles are copied into the process, so it shares the caller's links, and
                // relinking them later reaches every engine on the process.
                return make_process(s, r, q, sigma);
            },
            arg("spot"), arg("risk_free"), arg("dividend"), arg("vol"),
            "Build the process on the caller's curves and volatility, shared: a later change of them (or of a "
            "quote behind them) reaches every engine on the process.\n\n"
            "Args:\n    spot (float): the spot price.\n"
            "    risk_free (YieldTermStructure): the risk-free curve.\n"
            "    dividend (YieldTermStructure): the dividend-yield curve.\n"
            "    vol (BlackVolTermStructure): the Black volatility; the analytic engine takes any, the Monte "
            "Carlo engines only a constant one.")
        .method(
            "risk_free_rate", Access::Shared, "(self) -> float",
            [](PyBlackScholesProcess& self, Call&) { return zero_rate_now(self.value()->risk_free_rate()); },
            "Return the risk-free curve's continuously compounded zero rate at time 0.\n\n"
            "Raises:\n    ZelmarError: when the curve cannot give it.")
        .method(
            "dividend_yield", Access::Shared, "(self) -> float",
            [](PyBlackScholesProcess& self, Call&) { return zero_rate_now(self.value()->dividend_yield()); },
            "Return the dividend curve's continuously compounded zero rate at time 0.\n\n"
            "Raises:\n    ZelmarError: when the curve cannot give it.");
}
