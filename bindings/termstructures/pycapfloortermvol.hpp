#pragma once
// The Python cap/floor term volatility surface of zelmar.termstructures, the
// conversion of surface arguments, and the shape check of cap/floor grids
// that the inflation price surfaces share.
//
// `CapFloorTermVolSurface` holds one shared reference to its core surface;
// a stripper built on it shares that surface and so follows its quotes.

#include <cstddef>
#include <memory>
#include <vector>

#include "core.hpp"
#include "grid.hpp"
#include "math/matrix.hpp"
#include "termstructures/volatility/capfloor/capfloortermvolsurface.hpp"

namespace zelmar::capfloortermvol {

using CapFloorTermVolSurfacePtr = std::shared_ptr<kestrone::CapFloorTermVolSurface>;

class PyCapFloorTermVolSurface : public Wrapped<PyCapFloorTermVolSurface, CapFloorTermVolSurfacePtr> {
  public:
    static constexpr const char* type_path = "zelmar::capfloortermvol::PyCapFloorTermVolSurface";
    static constexpr const char* python_name = "CapFloorTermVolSurface";
    using Wrapped::Wrapped;
};

}  // namespace zelmar::capfloortermvol

namespace zelmar {

// The refusals of a malformed cap/floor grid. Price grids use them too, so
// they speak of a volatility grid whatever the cells hold.
inline constexpr GridShapeTexts cap_floor_term_grid_texts{
    "cap/floor term volatility grid must have at least one row",
    "cap/floor term volatility grid rows must have at least one column",
    "cap/floor term volatility grid rows must all have the same length",
};

// The common row length of a well-formed cap/floor grid of any cell type.
template <class Row>
std::size_t check_cap_floor_term_grid(const std::vector<Row>& rows) {
    return check_grid_shape(rows, cap_floor_term_grid_texts);
}

// The checked grid of numbers as a matrix, row i holding row i of the grid.
kestrone::Matrix cap_floor_term_quote_matrix(const std::vector<std::vector<double>>& rows);

// A `CapFloorTermVolSurface` argument: a view of the shared core surface,
// which a holder beyond the call copies.
const capfloortermvol::CapFloorTermVolSurfacePtr& extract_cap_floor_term_vol_surface(Call& call, nb::handle object,
                                                                                    const char* parameter);

}  // namespace zelmar
