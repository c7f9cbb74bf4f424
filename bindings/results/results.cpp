// zelmar.results.Results: the NPV, error estimate, valuation date and real
// additional results of one valuation, copied out of the instrument.

#include "results/pyresults.hpp"

#include <any>

#include "modules.hpp"
#include "pytime.hpp"

namespace zelmar {

// Copies one valuation out of an instrument into an immutable `Snapshot` and turns its parts into
// Python values when they are read. `snapshot_results` copies the NPV, the error estimate and the
// valuation date, and keeps only those additional results that hold a `double`, filtered by
// `real_additional_results`. The getters of `Results` map an empty optional to None and a date to
// a `PyDate`, and they build a new dict from the stored map on every read, so the snapshot itself
// is never changed.
results::RealResults real_additional_results(const kestrone::AdditionalResults& additional) {
    results::RealResults real;
    for (const auto& [name, value] : additional) {
        // Engines keep their values type-erased; only a double is a real
        // number here (a float, an integer or a vector is not converted).
        const double* number = value ? std::any_cast<double>(value.get()) : nullptr;
        // A hint at the end gives the right result for names in any order, and it costs amortized
        // constant time when the names arrive in ascending order.
        if (number) real.emplace_hint(real.end(), name, *number);
    }
    return real;
}

results::PyResults snapshot_results(const kestrone::InstrumentValues& values) {
    return results::PyResults(results::Snapshot{values.npv, values.error_estimate, values.valuation_date,
                                                real_additional_results(values.additional_results)});
}

nb::dict additional_results_to_dict(const results::RealResults& additional) {
    nb::dict dict;
    for (const auto& [name, value] : additional) {
        // `PyUnicode_FromStringAndSize` decodes the bytes as UTF-8, so a name that is not valid
        // UTF-8 makes the key creation fail, and that failure is raised.
        nb::object key = nb::steal(PyUnicode_FromStringAndSize(name.data(), static_cast<Py_ssize_t>(name.size())));
        if (!key.is_valid()) throw nb::python_error();
        nb::object number = nb::steal(PyFloat_FromDouble(value));
        // `PyDict_SetItem` does not take over the references, so `key` and `number` release theirs
        // at the end of each pass. On any failure the exception leaves this function and the
        // partly filled dict is released.
        if (!number.is_valid() || PyDict_SetItem(dict.ptr(), key.ptr(), number.ptr()) < 0) throw nb::python_error();
    }
    return dict;
}

}  // namespace zelmar

namespace zelmar::results {

namespace {

nb::object optional_float(const std::optional<double>& value) {
    // An absent value gives None rather than a NaN or 0.0, so a valuation without a figure stays
    // distinguishable from a zero.
    return value ? nb::object(nb::float_(*value)) : nb::none();
}

}  // namespace

}  // namespace zelmar::results

void zelmar::register_results(Modules& modules) {
    using namespace results;
    Class<PyResults> cls(modules.results,
                         ClassRow{"zelmar.results",
                                   "The frozen snapshot of one valuation.\n\n"
                                   "Instruments' results() methods make it; it cannot be built from Python. It holds "
                                   "copies of the NPV, the error estimate, the valuation date and the additional "
                                   "results that are real numbers, and it does not change when the instrument "
                                   "values itself again. It may be read from any thread."});
    cls.getter("npv", "The net present value, or None when the engine gave none.",
               [](PyResults& self, Call&) { return optional_float(self.value().npv); })
        .getter("error_estimate", "The standard error of the value, or None (always None for analytic engines).",
                [](PyResults& self, Call&) { return optional_float(self.value().error_estimate); })
        .getter("valuation_date", "The date the value refers to, or None when the engine did not say.",
                [](PyResults& self, Call&) -> nb::object {
                    const auto& date = self.value().valuation_date;
                    // The stored date is copied into a new `PyDate` on each read, so the
                    // snapshot's own date cannot be changed through the result.
                    return date ? nb::cast(time::PyDate(*date)) : nb::none();
                })
        .getter("additional_results",
                "The engine's further named figures that are real numbers, as a new dict on every read, ordered by "
                "name (byte order).",
                [](PyResults& self, Call&) { return additional_results_to_dict(self.value().additional_results); });
}
