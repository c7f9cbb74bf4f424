// zelmar.indexes.Currency: the four currencies that the indexes need.

#include "pycurrency.hpp"

#include "modules.hpp"

namespace zelmar {

// Unwraps a Python Currency argument into the core currency it holds. The type check, and the
// refusal that names parameter, belong to extract_wrapped. The Ibor index constructors below read
// their currency argument through this function.
const kestrone::Currency& extract_currency(Call& call, nb::handle object, const char* parameter) {
    return extract_wrapped<currency::PyCurrency>(call, object, parameter).value();
}

}  // namespace zelmar

// Adds Currency to the indexes module with four static factories and two read-only methods, code
// and __repr__.
void zelmar::register_currency(Modules& modules) {
    using currency::PyCurrency;
    Class<PyCurrency> cls(modules.indexes, "Currency", "zelmar.indexes",
                          "An ISO 4217 currency specification.\n\n"
                          "Only the four named currencies that the core provides are exposed; there is no "
                          "general constructor, because the core provides only the currencies its indexes need.");
    // Each factory wraps a new PyCurrency around one of the core's named currencies. The Call
    // argument goes unused.
    cls.static_method("eur", "() -> Currency", [](Call&) { return PyCurrency(kestrone::Currency::eur()); },
                      "Return the European Euro.")
        .static_method("usd", "() -> Currency", [](Call&) { return PyCurrency(kestrone::Currency::usd()); },
                       "Return the U.S. dollar.")
        .static_method("gbp", "() -> Currency", [](Call&) { return PyCurrency(kestrone::Currency::gbp()); },
                       "Return the British pound sterling.")
        .static_method("jpy", "() -> Currency", [](Call&) { return PyCurrency(kestrone::Currency::jpy()); },
                       "Return the Japanese yen.")
        .method("code", Access::Shared, "(self) -> str",
                [](PyCurrency& self, Call&) { return self.value().code(); }, "Return the ISO 4217 three-letter code.")
        .method("__repr__", Access::Shared, "(self) -> str",
                [](PyCurrency& self, Call&) { return kestrone::format("Currency({})", self.value().code()); });
}
