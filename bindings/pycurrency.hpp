/*
 * Holds the library currency itself as the wrapped value, not through a pointer, and declares the
 * extractor that turns a Currency argument back into a reference to it.
 */
#pragma once
// zelmar.indexes.Currency and its extractor.

#include "core.hpp"
#include "currency.hpp"

namespace zelmar::currency {

class PyCurrency : public Wrapped<PyCurrency, kestrone::Currency> {
  public:
    static constexpr const char* type_path = "zelmar::currency::PyCurrency";
    static constexpr const char* python_name = "Currency";
    using Wrapped::Wrapped;
};

}  // namespace zelmar::currency

namespace zelmar {

const kestrone::Currency& extract_currency(Call& call, nb::handle object, const char* parameter);

}  // namespace zelmar
