#pragma once
// The Python Black-Scholes process of zelmar.processes and the conversion of
// process arguments.
//
// The object holds the one shared core process: the engines built on it (the
// analytic engine an option installs, the Monte Carlo engines) share it, so
// they price on its quotes and curves as those stand at valuation time.

#include <memory>

#include "core.hpp"
#include "processes/blackscholesprocess.hpp"

namespace zelmar::process {

using BlackScholesProcessPtr = std::shared_ptr<kestrone::BlackScholesProcess>;

class PyBlackScholesProcess : public Wrapped<PyBlackScholesProcess, BlackScholesProcessPtr> {
  public:
    static constexpr const char* type_path = "zelmar::process::PyBlackScholesProcess";
    static constexpr const char* python_name = "BlackScholesProcess";
    using Wrapped::Wrapped;
};

}  // namespace zelmar::process

namespace zelmar {

// What the classes built from plain numbers (the processes, the Heston
// helper) put behind new handles of their own: a flat curve fixed at the
// reference date, continuously compounded with annual frequency, and a quote.
kestrone::Handle<kestrone::YieldTermStructure> flat_curve_handle(kestrone::Date reference_date, double rate,
                                                                 const kestrone::DayCounter& day_counter);
kestrone::QuoteHandle simple_quote_handle(double value);

// A `BlackScholesProcess` argument: its shared core process.
const process::BlackScholesProcessPtr& extract_black_scholes_process(Call& call, nb::handle object,
                                                                     const char* parameter);

}  // namespace zelmar
