// zelmar.quotes: the settable quote.

#include "pymarket.hpp"

#include "modules.hpp"

namespace zelmar {

// A counter kept separately by each thread, starting at 0, and returned by reference so that code
// can raise and lower it around a callback. SimpleQuote.set_value treats any nonzero count on the
// calling thread as being inside a bootstrap callback.
std::uint64_t& bootstrap_callback_depth() noexcept {
    thread_local std::uint64_t depth = 0;
    return depth;
}

// Returns the wrapped quote pointer by reference rather than a copy. A caller that keeps the quote
// copies the shared_ptr, as the cap helper constructor does.
const std::shared_ptr<kestrone::SimpleQuote>& extract_simple_quote(Call& call, nb::handle object,
                                                                   const char* parameter) {
    return extract_wrapped<market::PySimpleQuote>(call, object, parameter).value();
}

std::shared_ptr<kestrone::SimpleQuote> extract_optional_simple_quote(Call& call, nb::handle object,
                                                                     const char* parameter) {
    // None becomes a null pointer before any type check, so only non-None objects must be
    // SimpleQuote instances.
    if (object.is_none()) return nullptr;
    return extract_simple_quote(call, object, parameter);
}

}  // namespace zelmar

void zelmar::register_market(Modules& modules) {
    using market::PySimpleQuote;
    Class<PySimpleQuote> cls(modules.quotes, "SimpleQuote", "zelmar.quotes",
                             "SimpleQuote(value)\n--\n\n"
                             "A mutable, observable market element.\n\n"
                             "It wraps a single value that pricing inputs observe; setting a new value notifies "
                             "dependents, so any cached valuation recomputes lazily.");
    cls.constructor(
           "(self, value: float) -> None",
           [](Call&, nb::handle value) {
               // The float is converted before any allocation, so a bad argument raises without
               // creating a core quote. Each Python SimpleQuote gets a core quote of its own.
               return PySimpleQuote(std::make_shared<kestrone::SimpleQuote>(extract_float(value, "value")));
           },
           arg("value"))
        .method("value", Access::Shared, "(self) -> float",
                [](PySimpleQuote& self, Call&) { return self.value()->value(); },
                "Return the current value.\n\nA quote whose value was never set raises ZelmarError.")
        .method(
            "set_value", Access::Shared, "(self, value: float) -> None",
            [](PySimpleQuote& self, Call&, nb::handle value) {
                // The conversion runs before the callback check, so a bad argument reports the
                // conversion error even inside a callback.
                const double v = extract_float(value, "value");
                // The counter is thread_local, so this refusal covers only calls made on the
                // thread running the callback.
                if (bootstrap_callback_depth() != 0)
                    raise_zelmar_error("SimpleQuote mutation is not allowed inside bootstrap callbacks");
                // The core quote is shared with every handle built from it, for example a
                // CapHelper's, so the new value reaches those observers too.
                self.value()->set_value(v);
            },
            arg("value"), "Set a new value and notify observers.");
}
