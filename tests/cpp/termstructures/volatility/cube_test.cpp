/*
 * Tests for Cube, a stack of layers, each a matrix over sorted option times (rows) and swap
 * lengths (columns), with one interpolation per layer. Writers (set_element, set_layer, set_point)
 * change the stored points and axes; reads through values_at go through the interpolations, so
 * writes show only after update_interpolations rebuilds them. The tests check the order of the
 * construction checks, that a refused write leaves the cube as it was, that set_point inserts new
 * rows and columns in axis order, which layers use backward-flat-linear interpolation, that reads
 * are clamped to the grid, and that a failed rebuild keeps the old interpolations.
 */
#include "termstructures/volatility/swaption/sabrvolcube/cube.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "errors.hpp"
#include "testing/error_text.hpp"
#include "testing/volatility.hpp"

namespace kestrone {
namespace {

using testing::error_text;
using testing::nan;

// Labels for the option axis: d_mid lies between d1 and d2, and d_early lies before d1.
const Date d1(15, 1, 2026), d2(15, 1, 2027), d_mid(15, 7, 2026), d_early(15, 7, 2025);
const Period y5(5, TimeUnit::Years), y10(10, TimeUnit::Years), y20(20, TimeUnit::Years);

// Option times (1, 2) by swap lengths (5, 10).
Cube small_cube(std::size_t layers = 2, bool backward_flat = false) {
    // backward_flat picks the interpolation kind of the first layers only; LayerKinds shows that
    // the first five are affected.
    return Cube({d1, d2}, {y5, y10}, {1.0, 2.0}, {5.0, 10.0}, layers, true, backward_flat);
}

// Layer k holds 100 (k + 1) t + L at the node (t, L): affine, so bilinear
// interpolation reproduces it exactly.
double affine(std::size_t k, double t, double length) { return 100.0 * (k + 1) * t + length; }

// The rebuild at the end is what lets values_at see the written nodes.
void fill_affine(Cube& cube) {
    for (std::size_t k = 0; k < cube.layer_count(); ++k)
        for (std::size_t i = 0; i < cube.option_times().size(); ++i)
            for (std::size_t j = 0; j < cube.swap_lengths().size(); ++j)
                cube.set_element(k, i, j, affine(k, cube.option_times()[i], cube.swap_lengths()[j]));
    cube.update_interpolations();
}

// Copies one row into a vector so that a mismatch prints element by element.
std::vector<double> row_of(const Matrix& m, std::size_t i) {
    const auto r = m.row(i);
    return {r.begin(), r.end()};
}

TEST(Cube, ConstructionChecksInOrder) {
    struct Case {
        std::vector<Date> dates;
        std::vector<Period> tenors;
        std::vector<double> times, lengths;
        std::size_t layers;
        std::string message;
    };
    // The last case also has decreasing option times, yet it reports the layer count, so counts
    // and sizes are checked before the interpolations see the axes.
    const std::vector<Case> cases{
        {{d1}, {y5}, {1.0}, {5.0}, 0, "Cube::new: option_times.len() < 2 (got 1)"},
        {{d1}, {y5}, {1.0, 2.0}, {5.0}, 0, "Cube::new: swap_lengths.len() < 2 (got 1)"},
        {{d1}, {y5}, {1.0, 2.0}, {5.0, 10.0}, 0, "Cube::new: option_times/option_dates size mismatch (2 vs 1)"},
        {{d1, d2}, {y5}, {1.0, 2.0}, {5.0, 10.0}, 0, "Cube::new: swap_tenors/swap_lengths size mismatch (1 vs 2)"},
        {{d1, d2}, {y5, y10}, {2.0, 1.0}, {5.0, 10.0}, 0, "Cube::new: layer_count < 1 (got 0)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(error_text([&] { Cube(c.dates, c.tenors, c.times, c.lengths, c.layers, true, false); }), c.message);
    // A thrown error records the source file that raised it.
    try {
        Cube({d1}, {y5}, {1.0}, {5.0}, 1, true, false);
    } catch (const KestroneError& e) {
        EXPECT_NE(std::string(e.file()).find("termstructures/volatility/swaption/sabrvolcube/cube"), std::string::npos);
    }
    // Axes the interpolations refuse fail the construction. The bilinear kind
    // runs over (swap length, option time), the backward-flat-linear kind
    // over (option time, swap length).
    EXPECT_EQ(error_text([&] { Cube({d1, d2}, {y5, y10}, {2.0, 1.0}, {5.0, 10.0}, 1, true, false); }),
              "y values must be strictly increasing");
    EXPECT_EQ(error_text([&] { Cube({d1, d2}, {y5, y10}, {2.0, 1.0}, {5.0, 10.0}, 1, true, true); }),
              "x values must be strictly increasing");
    EXPECT_EQ(error_text([&] { Cube({d1, d2}, {y5, y10}, {1.0, 2.0}, {5.0, nan}, 1, true, false); }),
              "x values must be finite, got NaN");
    EXPECT_EQ(error_text([&] { Cube({d1, d2}, {y5, y10}, {1.0, 2.0}, {5.0, nan}, 1, true, true); }),
              "y values must be finite, got NaN");

    // A new cube is zero-filled in every layer and can be read at once.
    const Cube cube = small_cube(3);
    EXPECT_EQ(cube.layer_count(), 3u);
    EXPECT_EQ(cube.points().size(), 3u);
    for (const Matrix& m : cube.points()) EXPECT_EQ(m, Matrix::zeros(2, 2));
    EXPECT_EQ(cube.values_at(1.5, 7.5), std::vector<double>(3, 0.0));
    EXPECT_EQ(cube.option_dates(), (std::vector<Date>{d1, d2}));
    EXPECT_EQ(cube.swap_tenors(), (std::vector<Period>{y5, y10}));
}

TEST(Cube, WritersRefuseBadIndexesAndLeaveTheCubeUnchanged) {
    Cube cube = small_cube(2);
    fill_affine(cube);
    const std::vector<Matrix> before = cube.points();
    struct Case {
        std::function<void()> write;
        std::string message;
    };
    // The set_point case would insert the option time 1.5, so the unchanged option axis shows that
    // the value count is checked before any node is added.
    const std::vector<Case> cases{
        {[&] { cube.set_element(2, 0, 0, 1.0); }, "Cube::set_element: layer index 2 out of 2 layers"},
        {[&] { cube.set_element(1, 2, 0, 1.0); }, "Cube::set_element: row index 2 out of 2 option nodes"},
        {[&] { cube.set_element(1, 1, 2, 1.0); }, "Cube::set_element: column index 2 out of 2 swap nodes"},
        {[&] { cube.set_layer(2, Matrix::zeros(2, 2)); }, "Cube::set_layer: layer index 2 out of 2 layers"},
        {[&] { cube.set_layer(0, Matrix::zeros(3, 2)); }, "Cube::set_layer: 3 rows, expected 2 option nodes"},
        {[&] { cube.set_layer(0, Matrix::zeros(2, 1)); }, "Cube::set_layer: 1 columns, expected 2 swap nodes"},
        {[&] { cube.set_point(d_mid, y5, 1.5, 5.0, std::vector<double>{1.0}); },
         "Cube::set_point: point has 1 values, expected 2 layers"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_text(c.write), c.message);
        EXPECT_EQ(cube.points(), before);
        EXPECT_EQ(cube.option_times(), (std::vector<double>{1.0, 2.0}));
    }
    // A NaN coordinate cannot be placed on an axis: a broken invariant.
    EXPECT_EQ(error_text([&] { cube.set_point(d_mid, y5, nan, 5.0, std::vector<double>{1.0, 2.0}); }),
              "<stop: cube axis values are finite and comparable>");
    EXPECT_EQ(error_text([&] { cube.set_point(d_mid, y5, 1.0, nan, std::vector<double>{1.0, 2.0}); }),
              "<stop: cube axis values are finite and comparable>");
    EXPECT_EQ(cube.points(), before);

    // set_layer replaces only the layer it names.
    cube.set_layer(1, Matrix::from_rows({{1, 2}, {3, 4}}));
    EXPECT_EQ(cube.points()[1], Matrix::from_rows({{1, 2}, {3, 4}}));
    EXPECT_EQ(cube.points()[0], before[0]);
}

TEST(Cube, SetPointInsertsMissingNodesInOrder) {
    // Values of the two layers before the write: layer k at (i, j) is
    // 10 (k + 1) + 2 i + j, so every old value can be traced.
    struct Case {
        std::string name;
        Date date;
        Period tenor;
        double t, length;
        std::vector<double> times, lengths;
        std::vector<Date> dates;
        std::vector<Period> tenors;
        // Layer 0 after the write, row by row; layer 1 is the same plus 10
        // except at the written node (which holds 8 against layer 0's 7) and
        // in new rows and columns (0).
        std::vector<std::vector<double>> layer0, layer1;
    };
    // In the first case the time 1.5 becomes row 1 between the old rows 10, 11 and 12, 13; its
    // only nonzero entry is the written column, with 7 in layer 0 and 8 in layer 1.
    const std::vector<Case> cases{
        {"between the option times", d_mid, y10, 1.5, 10.0,
         {1.0, 1.5, 2.0}, {5.0, 10.0}, {d1, d_mid, d2}, {y5, y10},
         {{10, 11}, {0, 7}, {12, 13}}, {{20, 21}, {0, 8}, {22, 23}}},
        {"before the first option time", d_early, y5, 0.5, 5.0,
         {0.5, 1.0, 2.0}, {5.0, 10.0}, {d_early, d1, d2}, {y5, y10},
         {{7, 0}, {10, 11}, {12, 13}}, {{8, 0}, {20, 21}, {22, 23}}},
        {"after the last swap length", d2, y20, 2.0, 20.0,
         {1.0, 2.0}, {5.0, 10.0, 20.0}, {d1, d2}, {y5, y10, y20},
         {{10, 11, 0}, {12, 13, 7}}, {{20, 21, 0}, {22, 23, 8}}},
        {"a new row and a new column", d_mid, y20, 1.5, 20.0,
         {1.0, 1.5, 2.0}, {5.0, 10.0, 20.0}, {d1, d_mid, d2}, {y5, y10, y20},
         {{10, 11, 0}, {0, 0, 7}, {12, 13, 0}}, {{20, 21, 0}, {0, 0, 8}, {22, 23, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cube cube = small_cube(2);
        for (std::size_t k = 0; k < 2; ++k)
            for (std::size_t i = 0; i < 2; ++i)
                for (std::size_t j = 0; j < 2; ++j) cube.set_element(k, i, j, 10.0 * (k + 1) + 2.0 * i + j);
        // One value per layer, in layer order.
        cube.set_point(c.date, c.tenor, c.t, c.length, std::vector<double>{7, 8});
        EXPECT_EQ(cube.option_times(), c.times);
        EXPECT_EQ(cube.swap_lengths(), c.lengths);
        EXPECT_EQ(cube.option_dates(), c.dates);
        EXPECT_EQ(cube.swap_tenors(), c.tenors);
        ASSERT_EQ(cube.points()[0].rows(), c.layer0.size());
        for (std::size_t i = 0; i < c.layer0.size(); ++i) {
            EXPECT_EQ(row_of(cube.points()[0], i), c.layer0[i]) << "row " << i;
            EXPECT_EQ(row_of(cube.points()[1], i), c.layer1[i]) << "row " << i;
        }
    }
}

TEST(Cube, SetPointOnAnExistingNodeWritesInPlace) {
    Cube cube = small_cube(2);
    fill_affine(cube);
    const Date relabelled(16, 1, 2027);
    const Period in_months(120, TimeUnit::Months);
    // The node is found by its time and length (2.0 and 10.0), not by its labels, so no row or
    // column is added.
    cube.set_point(relabelled, in_months, 2.0, 10.0, std::vector<double>{-1, -2});
    EXPECT_EQ(cube.points()[0], Matrix::from_rows({{affine(0, 1, 5), affine(0, 1, 10)}, {affine(0, 2, 5), -1}}));
    EXPECT_EQ(cube.points()[1], Matrix::from_rows({{affine(1, 1, 5), affine(1, 1, 10)}, {affine(1, 2, 5), -2}}));
    // The node's labels are overwritten with the given ones.
    EXPECT_EQ(cube.option_dates(), (std::vector<Date>{d1, relabelled}));
    EXPECT_EQ(cube.swap_tenors()[1].length(), 120);
    EXPECT_EQ(cube.swap_tenors()[1].unit(), TimeUnit::Months);
}

TEST(Cube, LayerKinds) {
    for (bool backward_flat : {false, true}) {
        const Cube cube = small_cube(8, backward_flat);
        for (std::size_t k = 0; k < 8; ++k) {
            // Only a backward-flat cube uses that kind, and only in layers 0 to 4.
            const bool expect_backward = backward_flat && k < 5;
            EXPECT_EQ(std::holds_alternative<BackwardFlatLinearInterpolation>(cube.interpolations()[k].kind()),
                      expect_backward)
                << "layer " << k << (backward_flat ? " of a backward-flat cube" : "");
        }
    }
    // Between option times a backward-flat layer takes the later time's
    // values; a bilinear one the mean. Along the swap axis both are linear.
    Cube cube = small_cube(8, true);
    fill_affine(cube);
    // At t = 1.5, layer 0 reads t = 2: 200 + 7.5 = 207.5, while the bilinear layer 5 reads 600 *
    // 1.5 + 7.5 = 907.5.
    const auto v = cube.values_at(1.5, 7.5);
    EXPECT_EQ(v[0], affine(0, 2.0, 7.5));
    EXPECT_EQ(v[4], affine(4, 2.0, 7.5));
    EXPECT_EQ(v[5], affine(5, 1.5, 7.5));
    EXPECT_EQ(v[7], affine(7, 1.5, 7.5));
}

TEST(Cube, ReadsClampIntoTheGrid) {
    for (bool backward_flat : {false, true}) {
        SCOPED_TRACE(backward_flat ? "backward-flat linear" : "bilinear");
        Cube cube = small_cube(1, backward_flat);
        fill_affine(cube);
        struct Case {
            double t, length;
            double expected;
        };
        const std::vector<Case> cases{
            {0.25, 2.0, affine(0, 1.0, 5.0)},     // before both axes
            {3.0, 30.0, affine(0, 2.0, 10.0)},    // after both axes
            {0.5, 7.5, affine(0, 1.0, 7.5)},      // before the option axis only
            {2.0, 1.0, affine(0, 2.0, 5.0)},      // before the swap axis only
            {-1.0, 40.0, affine(0, 1.0, 10.0)},
        };
        for (const Case& c : cases) EXPECT_EQ(cube.values_at(c.t, c.length)[0], c.expected) << c.t << ", " << c.length;
        // Past the option axis at a swap length inside: the last row.
        EXPECT_EQ(cube.values_at(5.0, 7.5)[0], affine(0, 2.0, 7.5));
        // NaN is refused by the interpolation itself.
        EXPECT_EQ(error_text([&] { cube.values_at(nan, 7.5); }), "interpolation cannot be evaluated at NaN");
    }
    // The buffer form reads every layer.
    Cube cube = small_cube(3);
    fill_affine(cube);
    std::vector<double> out(3);
    // out must already hold one slot per layer; affine(2, 1.25, 6) gives 300 * 1.25 + 6 = 381.
    cube.values_at(1.25, 6.0, out);
    EXPECT_EQ(out, cube.values_at(1.25, 6.0));
    EXPECT_DOUBLE_EQ(out[2], affine(2, 1.25, 6.0));
}

TEST(Cube, WritesAreReadOnlyAfterTheInterpolationsAreRebuilt) {
    Cube cube = small_cube(2);
    fill_affine(cube);
    cube.set_element(0, 0, 0, 1000.0);
    cube.set_layer(1, Matrix::from_rows({{1, 1}, {1, 1}}));
    // Both writes are still hidden: 100 + 5 = 105 and 200 + 5 = 205, read from the last rebuild.
    EXPECT_EQ(cube.values_at(1.0, 5.0), (std::vector<double>{affine(0, 1, 5), affine(1, 1, 5)}));
    // A node inserted but not yet interpolated: the old grid still answers.
    cube.set_point(d_mid, y5, 1.5, 5.0, std::vector<double>{-50, -60});
    // The old interpolation still answers at t = 1.5: 150 + 5 and 300 + 5.
    EXPECT_EQ(cube.values_at(1.5, 5.0), (std::vector<double>{affine(0, 1.5, 5), affine(1, 1.5, 5)}));
    cube.update_interpolations();
    EXPECT_EQ(cube.values_at(1.0, 5.0), (std::vector<double>{1000.0, 1.0}));
    EXPECT_EQ(cube.values_at(1.5, 5.0), (std::vector<double>{-50.0, -60.0}));

    // A rebuild that fails keeps the previous interpolations.
    cube.set_element(0, 1, 1, nan);
    EXPECT_EQ(error_text([&] { cube.update_interpolations(); }), "z values must be finite, got z[1][1] = NaN");
    // The failed rebuild left the interpolations built at the previous rebuild in place.
    EXPECT_EQ(cube.values_at(1.5, 5.0), (std::vector<double>{-50.0, -60.0}));
}

}  // namespace
}  // namespace kestrone
