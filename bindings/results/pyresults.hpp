#pragma once
// zelmar.results.Results, the frozen snapshot of one valuation, and the
// conversion of additional results into a Python dict.
//
// A snapshot holds copies only, so it is immutable and shared by all
// threads; it keeps reporting the valuation it was taken from after the
// instrument values itself again.

#include <map>
#include <optional>
#include <string>

#include "core.hpp"
#include "instrument.hpp"
#include "pricingengine.hpp"
#include "time/date.hpp"

namespace zelmar::results {

// The additional results that are real numbers, by name in ascending byte
// order.
using RealResults = std::map<std::string, double>;

struct Snapshot {
    std::optional<double> npv;
    std::optional<double> error_estimate;
    std::optional<kestrone::Date> valuation_date;
    RealResults additional_results;
};

class PyResults : public Wrapped<PyResults, Snapshot> {
  public:
    // Immutable: not bound to a thread.
    static constexpr const char* type_path = nullptr;
    static constexpr const char* python_name = "Results";
    using Wrapped::Wrapped;
};

}  // namespace zelmar::results

namespace zelmar {

// The entries whose value is exactly a `double`; every other kind of value
// is left out, nothing is converted.
results::RealResults real_additional_results(const kestrone::AdditionalResults& additional);

// The snapshot of an instrument's results as they stand (the caller has
// valued the instrument).
results::PyResults snapshot_results(const kestrone::InstrumentValues& values);

// A new dict from name (str) to value (float), inserted in the map's order;
// a failed insertion is raised and the partial dict dropped. Every read of
// `Results.additional_results` builds one afresh through this routine.
nb::dict additional_results_to_dict(const results::RealResults& additional);

}  // namespace zelmar
