/*
 * Prints an option side; every printing path goes through to_string, so any value but Put prints
 * as Call.
 */
#include "option.hpp"

#include <ostream>

namespace kestrone {

std::string_view to_string(OptionType type) noexcept {
    return type == OptionType::Put ? "Put" : "Call";
}

void format_value(std::string& out, OptionType type) { out += to_string(type); }

std::ostream& operator<<(std::ostream& out, OptionType type) { return out << to_string(type); }

}  // namespace kestrone
