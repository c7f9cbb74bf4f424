#pragma once
// The Python Heston classes: the process of zelmar.processes, the model and
// its calibration helper of zelmar.models, and their argument conversions.
//
// Each object holds one shared core object. The model shares its market
// handles (not its process) with the process it was built from; engines and
// helpers built on the model share the model, so a calibration is seen by
// everything priced through it.

#include <memory>

#include "core.hpp"
#include "models/equity/hestonmodel.hpp"
#include "models/equity/hestonmodelhelper.hpp"
#include "processes/hestonprocess.hpp"

// What the documentation of every road to the analytic Heston engine says of
// its accuracy and of the refusal of an impossible price.
#define ZELMAR_HESTON_ACCURACY_DOC                                                                              \
    "Accuracy: the Fourier integral is a Gauss-Laguerre sum of fixed order, and its error depends on the "     \
    "option. Order 64 is within 1e-6 S of an exact integration only for |rho| <= 0.9 and maturities of 30 "     \
    "days or more; a 30-day at-the-money call with kappa 0.3, theta 0.01, sigma 1, rho 0.99, v0 0.01 (r 3%, "   \
    "q 1%) is 3.3% low at order 64 and within 0.07% at 192. With |rho| near 1 and a month or less to expiry "   \
    "even order 192 can miss by a few tenths of a percent. A value outside the no-arbitrage bounds "          \
    "(max(0, discounted forward intrinsic value) up to S exp(-qT) for a call, K exp(-rT) for a put) by more "  \
    "than 1e-9 S is refused with a message that names the order; a higher order is the remedy."

namespace zelmar::heston {

using HestonProcessPtr = std::shared_ptr<kestrone::HestonProcess>;
using HestonModelPtr = std::shared_ptr<kestrone::HestonModel>;
using HestonModelHelperPtr = std::shared_ptr<kestrone::HestonModelHelper>;

class PyHestonProcess : public Wrapped<PyHestonProcess, HestonProcessPtr> {
  public:
    static constexpr const char* type_path = "zelmar::heston::PyHestonProcess";
    static constexpr const char* python_name = "HestonProcess";
    using Wrapped::Wrapped;
};

class PyHestonModel : public Wrapped<PyHestonModel, HestonModelPtr> {
  public:
    static constexpr const char* type_path = "zelmar::heston::PyHestonModel";
    static constexpr const char* python_name = "HestonModel";
    using Wrapped::Wrapped;
};

class PyHestonModelHelper : public Wrapped<PyHestonModelHelper, HestonModelHelperPtr> {
  public:
    static constexpr const char* type_path = "zelmar::heston::PyHestonModelHelper";
    static constexpr const char* python_name = "HestonModelHelper";
    using Wrapped::Wrapped;
};

}  // namespace zelmar::heston

namespace zelmar {

const heston::HestonProcessPtr& extract_heston_process(Call& call, nb::handle object, const char* parameter);
const heston::HestonModelPtr& extract_heston_model(Call& call, nb::handle object, const char* parameter);

}  // namespace zelmar
