#pragma once
// Currencies: plain values that indexes carry and that builders consult for
// currency-dependent defaults. Four are built in; any other is built field by
// field from what the caller supplies, unchecked.

#include <cstdint>
#include <string>

namespace kestrone {

class Currency {
  public:
    Currency(std::string name, std::string code, std::int32_t numeric_code, std::string symbol,
             std::string fraction_symbol, std::int32_t fractions_per_unit);

    static Currency eur();
    static Currency gbp();
    static Currency jpy();
    static Currency usd();

    const std::string& name() const noexcept { return name_; }
    // ISO 4217 three-letter code.
    const std::string& code() const noexcept { return code_; }
    // ISO 4217 numeric code.
    std::int32_t numeric_code() const noexcept { return numeric_code_; }
    // UTF-8, possibly empty.
    const std::string& symbol() const noexcept { return symbol_; }
    // UTF-8, possibly empty.
    const std::string& fraction_symbol() const noexcept { return fraction_symbol_; }
    std::int32_t fractions_per_unit() const noexcept { return fractions_per_unit_; }

    friend bool operator==(const Currency&, const Currency&) = default;

  private:
    std::string name_;
    std::string code_;
    std::int32_t numeric_code_;
    std::string symbol_;
    std::string fraction_symbol_;
    std::int32_t fractions_per_unit_;
};

}  // namespace kestrone
