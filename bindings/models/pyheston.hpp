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
