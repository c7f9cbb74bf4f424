#pragma once
// The Python Hull-White model of zelmar.models and the conversion of model
// arguments.
//
// `HullWhite` holds the one shared core model: every engine and helper built
// on it shares it, so a calibration is seen by everything priced through it.

#include <memory>

#include "core.hpp"
#include "models/shortrate/calibrationhelpers/swaptionhelper.hpp"
#include "models/shortrate/onefactormodels/hullwhite.hpp"

namespace zelmar::hullwhite {

using HullWhitePtr = std::shared_ptr<kestrone::HullWhite>;

class PyHullWhite : public Wrapped<PyHullWhite, HullWhitePtr> {
  public:
    static constexpr const char* type_path = "zelmar::hullwhite::PyHullWhite";
    static constexpr const char* python_name = "HullWhite";
    using Wrapped::Wrapped;
};

using SwaptionHelperPtr = std::shared_ptr<kestrone::SwaptionHelper>;

// The co-terminal swaption calibration instrument. Its volatility is a quote
// of its own that nobody else reaches; its model engine is the one that the
// last `HullWhite.calibrate` installed.
class PySwaptionHelper : public Wrapped<PySwaptionHelper, SwaptionHelperPtr> {
  public:
    static constexpr const char* type_path = "zelmar::hullwhite::PySwaptionHelper";
    static constexpr const char* python_name = "SwaptionHelper";
    using Wrapped::Wrapped;
};

// Adds `calibrate_caps` to the class; defined beside the cap helper, whose
// objects it takes.
void define_cap_calibration(Class<PyHullWhite>& cls);

}  // namespace zelmar::hullwhite

namespace zelmar {

// A `HullWhite` argument: its shared core model.
const hullwhite::HullWhitePtr& extract_hull_white(Call& call, nb::handle object, const char* parameter);

}  // namespace zelmar
