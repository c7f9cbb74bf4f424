#pragma once
// The side of an option, shared by every option pricer and instrument: the
// payoff of a call is max(F - K, 0) and of a put max(K - F, 0), which is
// max(w (F - K), 0) with w = +1 for a call and -1 for a put.
//
// Only `Put` means a put: any other value (reachable only by a cast) is a
// call everywhere, in the sign, in the printed name and in every formula, so
// that no pricer can treat it as a third kind with a zero payoff.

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
constexpr double option_sign(OptionType type) noexcept { return type == OptionType::Put ? -1.0 : 1.0; }

// "Put" for a put, "Call" otherwise, as messages print them.
std::string_view to_string(OptionType type) noexcept;
void format_value(std::string& out, OptionType type);
std::ostream& operator<<(std::ostream& out, OptionType type);

}  // namespace kestrone
