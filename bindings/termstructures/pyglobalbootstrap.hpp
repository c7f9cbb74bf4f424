#pragma once
// The Python side of the global (least-squares) bootstrap: the additional
// variables class and the step that turns the global-only arguments of
// `PiecewiseYieldCurve` into the library's `GlobalBootstrap`.
//
// The user's penalty and dates functions run inside the curve's calculation,
// on the querying thread. While one runs (with its arguments built and its
// result converted), the thread's `bootstrap_callback_depth` is raised, so
// that `SimpleQuote.set_value` refuses: a quote moved from inside a fit
// would notify the curve being fitted. The library keeps both functions for
// as long as the curve lives, whoever holds the curve.

#include <memory>
#include <vector>

#include "core.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/globalbootstrap.hpp"
#include "termstructures/pyhelpers.hpp"

namespace zelmar::bootstrap {

// What `SimpleQuoteVariables` holds: its arguments as given, checked. Every
// curve built over it makes its own library variables over these quotes.
struct SimpleQuoteVariablesInputs {
    std::vector<std::shared_ptr<kestrone::SimpleQuote>> quotes;
    std::vector<double> initial_guesses;
    std::vector<double> lower_bounds;
};

class PySimpleQuoteVariables : public Wrapped<PySimpleQuoteVariables, SimpleQuoteVariablesInputs> {
  public:
    static constexpr const char* type_path = "zelmar::bootstrap::PySimpleQuoteVariables";
    static constexpr const char* python_name = "SimpleQuoteVariables";
    using Wrapped::Wrapped;
};

// The `additional_variables` argument: None gives null.
const SimpleQuoteVariablesInputs* extract_optional_simple_quote_variables(Call& call, nb::handle object,
                                                                         const char* parameter);

// Checks that `penalties`, then `dates`, is None or callable ("{} must be
// callable", the argument's name), then wraps both (None as no function)
// around one residual-count record and builds the bootstrap with the
// additional helpers, no weights and the library's default accuracy and end
// criteria; with `variables`, it also solves those quotes.
kestrone::GlobalBootstrap build_global_bootstrap(std::vector<helpers::RateHelperPtr> additional_helpers,
                                                 nb::handle penalties, nb::handle dates,
                                                 const SimpleQuoteVariablesInputs* variables);

}  // namespace zelmar::bootstrap
