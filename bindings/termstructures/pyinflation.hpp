#pragma once
// The Python inflation classes: the indexes and CpiInterpolationType of
// zelmar.indexes; the seasonal corrections, the zero and year-on-year curves
// and their bootstrap helpers of zelmar.termstructures; the two inflation
// swaps of zelmar.instruments; and the conversions by which one of them is
// taken as an argument by another.
//
// An index holds its library index and a copy of the curve handle that the
// library index forecasts through: both copies share one link, so relinking
// the copy (`link_to`) moves the library index. A curve base holds a handle
// made once over the curve its subclass built; the concrete level keeps the
// concrete curve for its node accessors. A helper base holds the library
// helper through the bootstrap interface, which every curve given it shares.
// The C++ namespace is the type path that the thread rule names.

#include <cstdint>
#include <memory>
#include <vector>

#include "core.hpp"
#include "enums.hpp"
#include "handle.hpp"
#include "indexes/inflationindex.hpp"
#include "instruments/yearonyearinflationswap.hpp"
#include "instruments/zerocouponinflationswap.hpp"
#include "pricingengines/inflation/inflationcapfloorengines.hpp"
#include "termstructures/bootstraphelper.hpp"
#include "termstructures/inflation/inflationhelpers.hpp"
#include "termstructures/inflation/inflationtermstructure.hpp"
#include "termstructures/inflation/interpolatedyoyinflationcurve.hpp"
#include "termstructures/inflation/interpolatedzeroinflationcurve.hpp"
#include "termstructures/inflation/piecewiseyoyinflationcurve.hpp"
#include "termstructures/inflation/piecewisezeroinflationcurve.hpp"
#include "termstructures/inflation/seasonality.hpp"
#include "termstructures/volatility/inflation/constantyoyoptionletvol.hpp"
#include "termstructures/inflation/yoycapfloortermpricesurface.hpp"
#include "termstructures/volatility/inflation/kinterpolatedyoyoptionletvol.hpp"

namespace zelmar::inflation {

using ZeroCurveHandle = kestrone::Handle<kestrone::ZeroInflationTermStructure>;
using YoYCurveHandle = kestrone::Handle<kestrone::YoYInflationTermStructure>;
using ZeroIndexPtr = std::shared_ptr<kestrone::ZeroInflationIndex>;
using YoYIndexPtr = std::shared_ptr<kestrone::YoYInflationIndex>;
using ZeroHelperPtr = std::shared_ptr<kestrone::BootstrapHelper<kestrone::ZeroInflationTermStructure>>;
using YoYHelperPtr = std::shared_ptr<kestrone::BootstrapHelper<kestrone::YoYInflationTermStructure>>;

// Python values as the library's: Flat 0, Linear 1.
struct CpiInterpolationTypeTag {
    static constexpr const char* name = "CpiInterpolationType";
    static constexpr const char* members[] = {"Flat", "Linear"};
};
using CpiInterpolationTypeEnum = Enumeration<CpiInterpolationTypeTag>;
static_assert(static_cast<int>(kestrone::CpiInterpolationType::Flat) == 0 &&
              static_cast<int>(kestrone::CpiInterpolationType::Linear) == 1);

// --- Indexes ---------------------------------------------------------------------

struct ZeroIndexValue {
    ZeroIndexPtr index;
    ZeroCurveHandle curve;
};

// `underlying` is the Python `ZeroInflationIndex` a ratio index was made
// from (None for a quoted index), kept so that `underlying_index()` answers
// that very object.
struct YoYIndexValue {
    YoYIndexPtr index;
    YoYCurveHandle curve;
    nb::object underlying;
};

class PyZeroInflationIndex : public Wrapped<PyZeroInflationIndex, ZeroIndexValue> {
  public:
    static constexpr const char* type_path = "zelmar::inflation::PyZeroInflationIndex";
    static constexpr const char* python_name = "ZeroInflationIndex";
    using Wrapped::Wrapped;
};

class PyYoYInflationIndex : public Wrapped<PyYoYInflationIndex, YoYIndexValue> {
  public:
    static constexpr const char* type_path = "zelmar::inflation::PyYoYInflationIndex";
    static constexpr const char* python_name = "YoYInflationIndex";
    using Wrapped::Wrapped;
};

// --- Seasonality -----------------------------------------------------------------

// A Kerkhof object carries both corrections over the same base date and
// factors: the Kerkhof one, which a curve receives, and a monthly
// multiplicative one behind the inherited accessors.
struct SeasonalityValue {
    std::shared_ptr<const kestrone::MultiplicativePriceSeasonality> seasonality;
    std::shared_ptr<const kestrone::KerkhofSeasonality> kerkhof;
};

class PyMultiplicativePriceSeasonality : public Wrapped<PyMultiplicativePriceSeasonality, SeasonalityValue> {
  public:
    static constexpr const char* type_path = "zelmar::inflation::PyMultiplicativePriceSeasonality";
    static constexpr const char* python_name = "MultiplicativePriceSeasonality";
    using Wrapped::Wrapped;
};

class PyKerkhofSeasonality : public Subclass<PyKerkhofSeasonality, PyMultiplicativePriceSeasonality> {
  public:
    static constexpr const char* type_path = "zelmar::inflation::PyKerkhofSeasonality";
    static constexpr const char* python_name = "KerkhofSeasonality";
    using Subclass::Subclass;
};

// --- Curves ----------------------------------------------------------------------

class PyZeroInflationTermStructure : public Wrapped<PyZeroInflationTermStructure, ZeroCurveHandle> {
  public:
    static constexpr const char* type_path = "zelmar::inflation::PyZeroInflationTermStructure";
    static constexpr const char* python_name = "ZeroInflationTermStructure";
    using Wrapped::Wrapped;
};

class PyInterpolatedZeroInflationCurve
    : public SubclassWith<PyInterpolatedZeroInflationCurve, PyZeroInflationTermStructure,
                          std::shared_ptr<kestrone::InterpolatedZeroInflationCurve>> {
  public:
    static constexpr const char* type_path = "zelmar::inflation::PyInterpolatedZeroInflationCurve";
    static constexpr const char* python_name = "InterpolatedZeroInflationCurve";
    using SubclassWith::SubclassWith;
};

class PyPiecewiseZeroInflationCurve
    : public SubclassWith<PyPiecewiseZeroInflationCurve, PyZeroInflationTermStructure,
                          std::shared_ptr<kestrone::PiecewiseZeroInflationCurve>> {
  public:
    static constexpr const char* type_path = "zelmar::inflation::PyPiecewiseZeroInflationCurve";
    static constexpr const char* python_name = "PiecewiseZeroInflationCurve";
    using SubclassWith::SubclassWith;
};

class PyYoYInflationTermStructure : public Wrapped<PyYoYInflationTermStructure, YoYCurveHandle> {
  public:
    static constexpr const char* type_path = "zelmar::inflation::PyYoYInflationTermStructure";
    static constexpr const char* python_name = "YoYInflationTermStructure";
    using Wrapped::Wrapped;
};

class PyInterpolatedYoYInflationCurve
    : public SubclassWith<PyInterpolatedYoYInflationCurve, PyYoYInflationTermStructure,
                          std::shared_ptr<kestrone::InterpolatedYoYInflationCurve>> {
  public:
    static constexpr const char* type_path = "zelmar::inflation::PyInterpolatedYoYInflationCurve";
    static constexpr const char* python_name = "InterpolatedYoYInflationCurve";
    using SubclassWith::SubclassWith;
};

class PyPiecewiseYoYInflationCurve
    : public SubclassWith<PyPiecewiseYoYInflationCurve, PyYoYInflationTermStructure,
                          std::shared_ptr<kestrone::PiecewiseYoYInflationCurve>> {
  public:
    static constexpr const char* type_path = "zelmar::inflation::PyPiecewiseYoYInflationCurve";
    static constexpr const char* python_name = "PiecewiseYoYInflationCurve";
    using SubclassWith::SubclassWith;
};

// --- Helpers ---------------------------------------------------------------------

class PyZeroInflationHelper : public Wrapped<PyZeroInflationHelper, ZeroHelperPtr> {
  public:
    static constexpr const char* type_path = "zelmar::inflation::PyZeroInflationHelper";
    static constexpr const char* python_name = "ZeroInflationHelper";
    using Wrapped::Wrapped;
};

class PyZeroCouponInflationSwapHelper
    : public SubclassWith<PyZeroCouponInflationSwapHelper, PyZeroInflationHelper,
                          std::shared_ptr<kestrone::ZeroCouponInflationSwapHelper>> {
  public:
    static constexpr const char* type_path = "zelmar::inflation::PyZeroCouponInflationSwapHelper";
    static constexpr const char* python_name = "ZeroCouponInflationSwapHelper";
    using SubclassWith::SubclassWith;
};

class PyYoYInflationHelper : public Wrapped<PyYoYInflationHelper, YoYHelperPtr> {
  public:
    static constexpr const char* type_path = "zelmar::inflation::PyYoYInflationHelper";
    static constexpr const char* python_name = "YoYInflationHelper";
    using Wrapped::Wrapped;
};

class PyYearOnYearInflationSwapHelper : public Subclass<PyYearOnYearInflationSwapHelper, PyYoYInflationHelper> {
  public:
    static constexpr const char* type_path = "zelmar::inflation::PyYearOnYearInflationSwapHelper";
    static constexpr const char* python_name = "YearOnYearInflationSwapHelper";
    using Subclass::Subclass;
};

// --- Swaps -----------------------------------------------------------------------

class PyZeroCouponInflationSwap
    : public Wrapped<PyZeroCouponInflationSwap, std::shared_ptr<kestrone::ZeroCouponInflationSwap>> {
  public:
    static constexpr const char* type_path = "zelmar::inflation::PyZeroCouponInflationSwap";
    static constexpr const char* python_name = "ZeroCouponInflationSwap";
    using Wrapped::Wrapped;
};

class PyYearOnYearInflationSwap
    : public Wrapped<PyYearOnYearInflationSwap, std::shared_ptr<kestrone::YearOnYearInflationSwap>> {
  public:
    static constexpr const char* type_path = "zelmar::inflation::PyYearOnYearInflationSwap";
    static constexpr const char* python_name = "YearOnYearInflationSwap";
    using Wrapped::Wrapped;
};

// --- Year-on-year optionlet volatility -----------------------------------------------

class PyConstantYoYOptionletVolatility
    : public Wrapped<PyConstantYoYOptionletVolatility, std::shared_ptr<kestrone::ConstantYoYOptionletVolatility>> {
  public:
    static constexpr const char* type_path = "zelmar::inflation::PyConstantYoYOptionletVolatility";
    static constexpr const char* python_name = "ConstantYoYOptionletVolatility";
    using Wrapped::Wrapped;
};

// --- Year-on-year cap/floor engine ---------------------------------------------------

class PyYoYInflationCapFloorEngine
    : public Wrapped<PyYoYInflationCapFloorEngine, std::shared_ptr<kestrone::YoYInflationCapFloorEngine>> {
  public:
    static constexpr const char* type_path = "zelmar::inflation::PyYoYInflationCapFloorEngine";
    static constexpr const char* python_name = "YoYInflationCapFloorEngine";
    using Wrapped::Wrapped;
};

// --- Quoted cap/floor prices and the volatilities stripped from them -------------

using PriceSurfacePtr = std::shared_ptr<kestrone::YoYCapFloorTermPriceSurface>;

class PyYoYCapFloorTermPriceSurface : public Wrapped<PyYoYCapFloorTermPriceSurface, PriceSurfacePtr> {
  public:
    static constexpr const char* type_path = "zelmar::inflation::PyYoYCapFloorTermPriceSurface";
    static constexpr const char* python_name = "YoYCapFloorTermPriceSurface";
    using Wrapped::Wrapped;
};

// The stripped surface with the lag its `volatility` queries observe with.
struct KInterpolatedSurfaceValue {
    std::shared_ptr<kestrone::KInterpolatedYoYOptionletVolatilitySurface> surface;
    kestrone::Period observation_lag;
};

class PyKInterpolatedYoYOptionletVolatilitySurface
    : public Wrapped<PyKInterpolatedYoYOptionletVolatilitySurface, KInterpolatedSurfaceValue> {
  public:
    static constexpr const char* type_path = "zelmar::inflation::PyKInterpolatedYoYOptionletVolatilitySurface";
    static constexpr const char* python_name = "KInterpolatedYoYOptionletVolatilitySurface";
    using Wrapped::Wrapped;
};

}  // namespace zelmar::inflation

namespace zelmar {

// A `ZeroInflationIndex` argument: a view of its library index and its curve
// handle; a body that keeps either copies it.
const inflation::ZeroIndexValue& extract_zero_inflation_index(Call& call, nb::handle object, const char* parameter);

// A `YoYInflationIndex` argument of either form: a view of its library
// index, its curve handle and its Python underlying (None when quoted).
const inflation::YoYIndexValue& extract_yoy_inflation_index(Call& call, nb::handle object, const char* parameter);

// A `CpiInterpolationType` member (an integer is refused), as the library's
// value or as the member's Python value.
inline int extract_cpi_interpolation_type_value(nb::handle object, const char* parameter) {
    return inflation::CpiInterpolationTypeEnum::extract(object, parameter);
}
inline kestrone::CpiInterpolationType extract_cpi_interpolation_type(nb::handle object, const char* parameter) {
    return static_cast<kestrone::CpiInterpolationType>(extract_cpi_interpolation_type_value(object, parameter));
}

// None, or a `MultiplicativePriceSeasonality` (a `KerkhofSeasonality`
// included): the correction a curve receives, the Kerkhof one where the
// object carries it; null for None.
std::shared_ptr<const kestrone::Seasonality> extract_optional_seasonality(Call& call, nb::handle object,
                                                                         const char* parameter);

// A curve argument of the base class or any subclass: a view of its handle.
const inflation::ZeroCurveHandle& extract_zero_inflation_term_structure(Call& call, nb::handle object,
                                                                        const char* parameter);
const inflation::YoYCurveHandle& extract_yoy_inflation_term_structure(Call& call, nb::handle object,
                                                                      const char* parameter);

// A list (any sequence but a str) of helpers of the curve's kind: the shared
// library helpers, in list order. A wrong item or a non-sequence is the type
// error noted with `parameter`.
std::vector<inflation::ZeroHelperPtr> extract_zero_inflation_helpers(Call& call, nb::handle object,
                                                                     const char* parameter);
std::vector<inflation::YoYHelperPtr> extract_yoy_inflation_helpers(Call& call, nb::handle object,
                                                                   const char* parameter);

// A `ConstantYoYOptionletVolatility` argument: a view of the shared library
// surface, which a holder beyond the call copies.
const std::shared_ptr<kestrone::ConstantYoYOptionletVolatility>& extract_constant_yoy_optionlet_volatility(
    Call& call, nb::handle object, const char* parameter);

// A `YoYCapFloorTermPriceSurface` argument: a view of the shared library
// surface, which a holder beyond the call copies.
const inflation::PriceSurfacePtr& extract_yoy_cap_floor_term_price_surface(Call& call, nb::handle object,
                                                                          const char* parameter);

// A `YoYInflationCapFloorEngine` argument: a view of the shared library
// engine, which an instrument or builder beyond the call copies.
const std::shared_ptr<kestrone::YoYInflationCapFloorEngine>& extract_yoy_inflation_cap_floor_engine(
    Call& call, nb::handle object, const char* parameter);

}  // namespace zelmar
