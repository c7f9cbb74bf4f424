#include "cashflows/simplecashflow.hpp"

#include "errors.hpp"
#include "null.hpp"

namespace kestrone {

SimpleCashFlow::SimpleCashFlow(double amount, Date date) : amount_(amount), date_(date) {
    KS_REQUIRE(!date.is_null(), "null date SimpleCashFlow");
    // The null real marks an amount nobody set.
    KS_REQUIRE(!is_null(amount), "null amount SimpleCashFlow");
}

}  // namespace kestrone
