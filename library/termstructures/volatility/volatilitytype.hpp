#pragma once
// How a volatility is quoted: Black volatilities of the forward and the strike
// both displaced by a shift, or Bachelier (normal) volatilities of the rate
// itself.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace kestrone {

enum class VolatilityType : std::uint8_t {
    ShiftedLognormal = 0,
    Normal = 1,
};

// "ShiftedLognormal" or "Normal".
std::string_view volatility_type_name(VolatilityType type) noexcept;
void format_value(std::string& out, VolatilityType type);
std::ostream& operator<<(std::ostream& out, VolatilityType type);

}  // namespace kestrone
