#pragma once
// zelmar.quotes.SimpleQuote and its extractors.

#include <cstdint>
#include <memory>

#include "core.hpp"
#include "quotes/simplequote.hpp"

namespace zelmar::market {

class PySimpleQuote : public Wrapped<PySimpleQuote, std::shared_ptr<kestrone::SimpleQuote>> {
  public:
    static constexpr const char* type_path = "zelmar::market::PySimpleQuote";
    static constexpr const char* python_name = "SimpleQuote";
    using Wrapped::Wrapped;
};

}  // namespace zelmar::market

namespace zelmar {

// The calling thread's count of user bootstrap callbacks in progress. The
// bridges that call the user's functions raise and lower it; quotes refuse
// to change while it is not zero.
std::uint64_t& bootstrap_callback_depth() noexcept;

const std::shared_ptr<kestrone::SimpleQuote>& extract_simple_quote(Call& call, nb::handle object,
                                                                   const char* parameter);
std::shared_ptr<kestrone::SimpleQuote> extract_optional_simple_quote(Call& call, nb::handle object,
                                                                     const char* parameter);

}  // namespace zelmar
