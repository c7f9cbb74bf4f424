/*
 * Builds currency values: the constructor stores each field unchecked, and the four factory
 * functions return fixed values for the built-in currencies.
 */
#include "currency.hpp"

#include <utility>

namespace kestrone {

// Each string is taken by value and moved in, so a caller passing temporaries makes no extra copy.
Currency::Currency(std::string name, std::string code, std::int32_t numeric_code, std::string symbol,
                   std::string fraction_symbol, std::int32_t fractions_per_unit)
    : name_(std::move(name)),
      code_(std::move(code)),
      numeric_code_(numeric_code),
      symbol_(std::move(symbol)),
      fraction_symbol_(std::move(fraction_symbol)),
      fractions_per_unit_(fractions_per_unit) {}

Currency Currency::eur() { return Currency("European Euro", "EUR", 978, "", "", 100); }

Currency Currency::gbp() { return Currency("British pound sterling", "GBP", 826, "\xC2\xA3", "p", 100); }

Currency Currency::jpy() { return Currency("Japanese yen", "JPY", 392, "\xC2\xA5", "", 100); }

Currency Currency::usd() { return Currency("U.S. dollar", "USD", 840, "$", "\xC2\xA2", 100); }

}  // namespace kestrone
