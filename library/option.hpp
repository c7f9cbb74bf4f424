#pragma once
// The side of an option, shared by every option pricer and instrument: the
// payoff of a call is max(F - K, 0) and of a put max(K - F, 0), which is
// max(w (F - K), 0) with w = +1 for a call and -1 for a put.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace kestrone {

enum class OptionType : std::int32_t {
    Call = 1,
    Put = -1,
};

// The sign w of the payoff above, as a double for the formulas.
constexpr double option_sign(OptionType type) noexcept { return static_cast<double>(type); }

// "Call" or "Put", as messages print them.
std::string_view to_string(OptionType type) noexcept;
void format_value(std::string& out, OptionType type);
std::ostream& operator<<(std::ostream& out, OptionType type);

}  // namespace kestrone
