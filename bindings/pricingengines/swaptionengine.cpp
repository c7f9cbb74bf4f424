// zelmar.pricingengines: the Black and Bachelier swaption engines.

#include "modules.hpp"
#include "pricingengines/pyswaptionengine.hpp"

namespace zelmar::swaptionengine {

namespace {

constexpr const char* module_path = "zelmar.pricingengines";

}  // namespace

}  // namespace zelmar::swaptionengine

void zelmar::register_swaption_engines(Modules& modules) {
    using namespace swaptionengine;
    CashAnnuityModelEnum::define(modules.pricingengines, module_path,
                                 "Which date a cash-settled par-yield annuity discounts to: SwapRate or "
                                 "DiscountCurve. Read only for the (Cash, ParYieldCurve) settlement pair.");
}
