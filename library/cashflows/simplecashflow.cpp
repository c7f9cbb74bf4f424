#include "cashflows/simplecashflow.hpp"

#include <limits>

#include "errors.hpp"

namespace kestrone {

namespace {

// The null real: an amount nobody set.
constexpr double null_amount = static_cast<double>(std::numeric_limits<float>::max());

}  // namespace

SimpleCashFlow::SimpleCashFlow(double amount, Date date) : amount_(amount), date_(date) {
    KS_REQUIRE(!date.is_null(), "null date SimpleCashFlow");
    KS_REQUIRE(amount != null_amount, "null amount SimpleCashFlow");
}

}  // namespace kestrone
