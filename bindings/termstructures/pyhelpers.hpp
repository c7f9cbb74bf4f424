#pragma once
// The Python rate helpers of zelmar.termstructures and the conversion of
// helper-list arguments.
//
// `RateHelper` holds the shared library helper as the bootstrap interface;
// each concrete class is a level below it that adds only its constructors.
// `FuturesRateHelper` also keeps the helper under its concrete type, for its
// one query of its own. A curve built over helpers shares the very library
// helpers, so a later change of a helper's quote reaches the curve.

#include <memory>
#include <vector>

#include "cashflows/rateaveraging.hpp"
#include "core.hpp"
#include "enums.hpp"
#include "quote.hpp"
#include "termstructures/bootstraphelper.hpp"
#include "termstructures/yields/bondhelpers.hpp"
#include "termstructures/yields/ratehelpers.hpp"
#include "time/date.hpp"

namespace zelmar::helpers {

// Shared by the OIS helper's and the OIS builder's arguments; Python values as
// the library's: Simple 0, Compound 1.
struct RateAveragingTag {
    static constexpr const char* name = "RateAveraging";
    static constexpr const char* members[] = {"Simple", "Compound"};
};
using RateAveragingEnum = Enumeration<RateAveragingTag>;
static_assert(static_cast<int>(kestrone::RateAveraging::Simple) == 0 &&
              static_cast<int>(kestrone::RateAveraging::Compound) == 1);

inline kestrone::RateAveraging extract_rate_averaging(nb::handle object, const char* parameter) {
    return static_cast<kestrone::RateAveraging>(RateAveragingEnum::extract(object, parameter));
}

// Each member's position is the library value of the same name.
struct PillarTag {
    static constexpr const char* name = "Pillar";
    static constexpr const char* members[] = {"MaturityDate", "LastRelevantDate", "CustomDate"};
};
struct FuturesTypeTag {
    static constexpr const char* name = "FuturesType";
    static constexpr const char* members[] = {"Imm", "Asx", "Custom"};
};
struct BondPriceTypeTag {
    static constexpr const char* name = "BondPriceType";
    static constexpr const char* members[] = {"Clean", "Dirty"};
};
using PillarEnum = Enumeration<PillarTag>;
static_assert(static_cast<int>(kestrone::Pillar::CustomDate) == 2 &&
              static_cast<int>(kestrone::FuturesType::Custom) == 2 &&
              static_cast<int>(kestrone::BondPriceType::Dirty) == 1);

kestrone::Pillar extract_pillar(nb::handle object, const char* parameter);
kestrone::FuturesType extract_futures_type(nb::handle object, const char* parameter);
kestrone::BondPriceType extract_bond_price_type(nb::handle object, const char* parameter);

// The default of every `pillar` parameter.
inline nb::object default_pillar() { return PillarEnum::member(static_cast<int>(kestrone::Pillar::LastRelevantDate)); }

// The library's pillar choice from the `pillar` and `custom_pillar_date`
// arguments: a custom date goes with `CustomDate` and with nothing else. A
// refusal is the whole text of the exception.
std::pair<kestrone::Pillar, kestrone::Date> resolve_pillar_choice(kestrone::Pillar pillar,
                                                                  std::optional<kestrone::Date> custom_date);

// The two pillar arguments converted and resolved, for a constructor whose
// pillar parameters stand next to each other.
std::pair<kestrone::Pillar, kestrone::Date> pillar_argument(Call& call, nb::handle pillar,
                                                            nb::handle custom_pillar_date);

// The handle of the quote a helper fits: the caller's quote itself,
// registered, so that its changes reach the helper and its curves.
kestrone::QuoteHandle fitted_quote(Call& call, nb::handle quote, const char* parameter);

// An optional quote: empty for None (read as zero), else registered unless
// the caller asked for a handle that passes no changes on.
kestrone::QuoteHandle optional_quote(std::shared_ptr<kestrone::Quote> target, bool registered = true);

using RateHelperPtr = std::shared_ptr<kestrone::RateHelper>;

class PyRateHelper : public Wrapped<PyRateHelper, RateHelperPtr> {
  public:
    static constexpr const char* type_path = "zelmar::helpers::PyRateHelper";
    static constexpr const char* python_name = "RateHelper";
    using Wrapped::Wrapped;
};

class PyDepositRateHelper : public Subclass<PyDepositRateHelper, PyRateHelper> {
  public:
    static constexpr const char* type_path = "zelmar::helpers::PyDepositRateHelper";
    static constexpr const char* python_name = "DepositRateHelper";
    using Subclass::Subclass;
};

class PyFraRateHelper : public Subclass<PyFraRateHelper, PyRateHelper> {
  public:
    static constexpr const char* type_path = "zelmar::helpers::PyFraRateHelper";
    static constexpr const char* python_name = "FraRateHelper";
    using Subclass::Subclass;
};

class PyFuturesRateHelper
    : public SubclassWith<PyFuturesRateHelper, PyRateHelper, std::shared_ptr<kestrone::FuturesRateHelper>> {
  public:
    static constexpr const char* type_path = "zelmar::helpers::PyFuturesRateHelper";
    static constexpr const char* python_name = "FuturesRateHelper";
    using SubclassWith::SubclassWith;
};

class PySwapRateHelper : public Subclass<PySwapRateHelper, PyRateHelper> {
  public:
    static constexpr const char* type_path = "zelmar::helpers::PySwapRateHelper";
    static constexpr const char* python_name = "SwapRateHelper";
    using Subclass::Subclass;
};

class PyOISRateHelper : public Subclass<PyOISRateHelper, PyRateHelper> {
  public:
    static constexpr const char* type_path = "zelmar::helpers::PyOISRateHelper";
    static constexpr const char* python_name = "OISRateHelper";
    using Subclass::Subclass;
};

class PyFixedRateBondHelper : public Subclass<PyFixedRateBondHelper, PyRateHelper> {
  public:
    static constexpr const char* type_path = "zelmar::helpers::PyFixedRateBondHelper";
    static constexpr const char* python_name = "FixedRateBondHelper";
    using Subclass::Subclass;
};

}  // namespace zelmar::helpers

namespace zelmar::overnightfuture {

class PyOvernightIndexFutureRateHelper : public Subclass<PyOvernightIndexFutureRateHelper, helpers::PyRateHelper> {
  public:
    static constexpr const char* type_path = "zelmar::overnightfuture::PyOvernightIndexFutureRateHelper";
    static constexpr const char* python_name = "OvernightIndexFutureRateHelper";
    using Subclass::Subclass;
};

class PySofrFutureRateHelper : public Subclass<PySofrFutureRateHelper, helpers::PyRateHelper> {
  public:
    static constexpr const char* type_path = "zelmar::overnightfuture::PySofrFutureRateHelper";
    static constexpr const char* python_name = "SofrFutureRateHelper";
    using Subclass::Subclass;
};

}  // namespace zelmar::overnightfuture

namespace zelmar {

// A list (any sequence but a str) of `RateHelper` objects of any subclass:
// the shared library helpers, in list order.
std::vector<helpers::RateHelperPtr> extract_rate_helpers(Call& call, nb::handle object, const char* parameter);

}  // namespace zelmar
