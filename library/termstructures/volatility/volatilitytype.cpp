/*
 * Names each volatility quoting convention for error messages and streams.
 */
#include "termstructures/volatility/volatilitytype.hpp"

#include <ostream>

namespace kestrone {

std::string_view volatility_type_name(VolatilityType type) noexcept {
    switch (type) {
        case VolatilityType::ShiftedLognormal:
            return "ShiftedLognormal";
        case VolatilityType::Normal:
            return "Normal";
    }
    // A value outside the two enumerators, such as a cast from another byte, falls out of the
    // switch and gets this placeholder.
    return "VolatilityType(?)";
}

// Appends to out; nothing already in out is cleared.
void format_value(std::string& out, VolatilityType type) { out += volatility_type_name(type); }

std::ostream& operator<<(std::ostream& out, VolatilityType type) { return out << volatility_type_name(type); }

}  // namespace kestrone
