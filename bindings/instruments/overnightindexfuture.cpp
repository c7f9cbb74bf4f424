// zelmar.instruments: the future on an overnight index over an explicit
// reference period, which values itself without a pricing engine.
//
// The price is 100 (1 - R - c): R the period's rate, its days before the
// evaluation date from the index's stored fixings and the rest forecast off
// the index's forwarding curve; c the convexity adjustment. Once the
// maturity date has occurred the future is worth 0. The future observes its
// index, its adjustment quote and the evaluation date, and values itself
// again on the first query after any of them moves.

#include <memory>
#include <utility>

#include "indexes/pyindexes.hpp"
#include "instruments/overnightindexfuture.hpp"
#include "modules.hpp"
#include "pymarket.hpp"
#include "pytime.hpp"
#include "termstructures/pyhelpers.hpp"

namespace zelmar::overnightfuture {

// Python face of the library overnight future. The wrapped shared pointer is built only by the
// constructor below, from the caller's own index and optional quote. Python copies of the object
// reach that same library future.
class PyOvernightIndexFuture
    : public Wrapped<PyOvernightIndexFuture, std::shared_ptr<kestrone::OvernightIndexFuture>> {
  public:
    // Spells the fully qualified C++ name of this class, in the same form as the other wrapped
    // classes.
    static constexpr const char* type_path = "zelmar::overnightfuture::PyOvernightIndexFuture";
    // Name under which the class appears in the zelmar.instruments module.
    static constexpr const char* python_name = "OvernightIndexFuture";
    using Wrapped::Wrapped;
};

namespace {

// Module name and docstring for the class. The text before the "\n--\n\n" marker is the call
// signature, which Python's inspect reads as __text_signature__. The rest is the help text.
constexpr ClassRow overnight_index_future_class{
    "zelmar.instruments",
    "OvernightIndexFuture(index, value_date, maturity_date, convexity_adjustment=None, averaging_method=...)"
    "\n--\n\n"
    "A future on the overnight index over [value_date, maturity_date), priced 100 x (1 - R - c).\n\n"
    "R compounds or averages the index's overnight rates over the period: stored fixings before the evaluation "
    "date, forecasts off the index's curve after it; c is the convexity adjustment. The future is worth 0 once "
    "its maturity date has occurred."};

// Adds OvernightIndexFuture to the given module. npv is registered with exclusive access because
// it may revalue the future and refresh its cached price. The read-only queries take shared
// access.
void register_future(nb::handle module) {
    Class<PyOvernightIndexFuture> cls(module, overnight_index_future_class);
    // The signature string is what Python shows. The lambda gets each argument as a raw handle and
    // converts them in the order written. The first argument that fails to convert raises an error
    // naming its parameter.
    cls.constructor(
           "(self, index: zelmar.indexes.OvernightIndex, value_date: zelmar.time.Date, "
           "maturity_date: zelmar.time.Date, convexity_adjustment: zelmar.quotes.SimpleQuote | None = None, "
           "averaging_method: zelmar.termstructures.RateAveraging = zelmar.termstructures.RateAveraging.Compound) -> None",
           [](Call& call, nb::handle index, nb::handle value_date, nb::handle maturity_date,
              nb::handle convexity_adjustment, nb::handle averaging_method) {
               // Bound by reference and passed on as is, so the future and the caller share one
               // index. Fixings later added to that index, or a relinked curve, reach the future's
               // valuation.
               const auto& overnight = extract_overnight_index(call, index, "index");
               const kestrone::Date start = extract_date(call, value_date, "value_date");
               const kestrone::Date end = extract_date(call, maturity_date, "maturity_date");
               // Empty when the caller passes None. helpers::optional_quote turns the empty case
               // into the library's no-quote form, and convexity_adjustment() then reports 0.0.
               auto adjustment = extract_optional_simple_quote(call, convexity_adjustment, "convexity_adjustment");
               // Default Compound, through the arg default below. The RateAveraging value selects
               // whether the daily rates are compounded or averaged into R.
               const auto averaging = helpers::extract_rate_averaging(averaging_method, "averaging_method");
               // This code compares no dates. A value_date not before maturity_date is left for
               // the library constructor to refuse, with the message the docstring quotes.
               return PyOvernightIndexFuture(std::make_shared<kestrone::OvernightIndexFuture>(
                   overnight, start, end, helpers::optional_quote(std::move(adjustment)), averaging));
           },
           arg("index"), arg("value_date"), arg("maturity_date"), arg("convexity_adjustment") = nb::none(),
           arg("averaging_method") =
               helpers::RateAveragingEnum::member(static_cast<int>(kestrone::RateAveraging::Compound)),
           "Build the future over the index itself, shared: its fixings and curve are the caller's.\n\n"
           "Args:\n    index (OvernightIndex): the index whose overnight rates make R.\n"
           "    value_date (Date): the first accrual day of the period.\n"
           "    maturity_date (Date): the exclusive end of the period.\n"
           "    convexity_adjustment (SimpleQuote | None): a live adjustment subtracted from R; None for none.\n"
           "    averaging_method (RateAveraging): compound or average the daily rates.\n\n"
           "Raises:\n    ZelmarError: \"invalid overnight future reference dates\" unless value_date is before "
           "maturity_date, both within 1901-2199.")
        .method(
            "npv", Access::Exclusive, "(self) -> float",
            [](PyOvernightIndexFuture& self, Call&) { return self.value()->npv(); },
            "Return the futures price, valuing the future first when its result is stale; 0 after expiry.\n\n"
            "Raises:\n    ZelmarError: without an evaluation date, for a missing past fixing, or when the index "
            "has no curve to forecast on.")
        .method(
            "is_expired", Access::Shared, "(self) -> bool",
            [](PyOvernightIndexFuture& self, Call&) { return self.value()->is_expired(); },
            "Return whether the maturity date has occurred at the evaluation date of the index's Settings.")
        .method(
            "value_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](PyOvernightIndexFuture& self, Call&) { return time::PyDate(self.value()->value_date()); },
            "Return the first day of the reference period.")
        .method(
            "maturity_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](PyOvernightIndexFuture& self, Call&) { return time::PyDate(self.value()->maturity_date()); },
            "Return the exclusive end of the reference period.")
        .method(
            "convexity_adjustment", Access::Shared, "(self) -> float",
            [](PyOvernightIndexFuture& self, Call&) { return self.value()->convexity_adjustment(); },
            "Return the adjustment quote's current value, or 0.0 without one.");
}

}  // namespace

}  // namespace zelmar::overnightfuture

// Entry point called while the modules are set up. It registers the future into the instruments
// module only.
void zelmar::register_overnight_index_futures(Modules& modules) {
    // The instruments module must already exist in modules when this runs.
    overnightfuture::register_future(modules.instruments);
}
