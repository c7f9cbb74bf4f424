#pragma once
// The four methods that every sequence class of zelmar.randomnumbers shares:
// `dimension`, `next_sequence`, `last_sequence` and `next_sequences`.
//
// `Points` says how a generator hands out its points, as a view valid until
// its next draw: `next(g)` draws one, `last(g)` reads the current one,
// `next_rows(g, out, count)` draws count into consecutive rows of `out`, and
// `before_drawing(g, count)` may refuse count more draws before any is made.

#include <algorithm>
#include <cstdint>
#include <span>

#include "core.hpp"
#include "randomnumbers/drawbuffer.hpp"

namespace zelmar {

// Through the generator's own batch draw where it has one, else row by row
// through `next`.
template <class Points>
struct CopiedRows {
    static void next_rows(auto& generator, double* out, std::uint64_t count) {
        if constexpr (requires { generator.next_sequences(out, count); }) {
            generator.next_sequences(out, count);
            return;
        }
        const std::size_t dimension = generator.dimension();
        for (std::uint64_t i = 0; i < count; ++i, out += dimension) {
            const std::span<const double> point = Points::next(generator);
            std::copy(point.begin(), point.end(), out);
        }
    }
};

// Generators whose points are weighted samples (the sequence generators).
struct SamplePoints : CopiedRows<SamplePoints> {
    static std::span<const double> next(auto& generator) { return generator.next_sequence().value; }
    static std::span<const double> last(const auto& generator) { return generator.last_sequence().value; }
    static void before_drawing(const auto&, std::uint64_t) noexcept {}
};

// Generators whose points are plain views (Sobol, Halton).
struct SpanPoints : CopiedRows<SpanPoints> {
    static std::span<const double> next(auto& generator) { return generator.next_sequence(); }
    static std::span<const double> last(const auto& generator) { return generator.last_sequence(); }
    static void before_drawing(const auto&, std::uint64_t) noexcept {}
};

// The docstrings that differ between the classes.
struct SequenceDocs {
    const char* next_sequence;
    const char* next_sequences;
};

template <class Points, class Self>
void define_sequence_methods(Class<Self>& cls, const SequenceDocs& docs) {
    cls.method(
           "dimension", Access::Shared, "(self) -> int",
           [](Self& self, Call&) -> std::uint64_t { return self.value().dimension(); },
           "Return the number of entries of each point.")
        .method(
            "next_sequence", Access::Exclusive, "(self) -> numpy.ndarray",
            [](Self& self, Call&) {
                Points::before_drawing(self.value(), 1);
                return point_array(Points::next(self.value()));
            },
            docs.next_sequence)
        .method(
            "last_sequence", Access::Shared, "(self) -> numpy.ndarray",
            [](Self& self, Call&) { return point_array(Points::last(self.value())); },
            "Return a copy of the current point, without drawing: zeros before the first draw.")
        .method(
            "next_sequences", Access::Exclusive, "(self, count: int) -> numpy.ndarray",
            [](Self& self, Call&, nb::handle count) {
                const std::uint64_t rows = extract_uint64(count, "count");
                auto& generator = self.value();
                return draw_rows(
                    rows, generator.dimension(),
                    [&generator](double* out, std::uint64_t n) { Points::next_rows(generator, out, n); },
                    [&generator, rows] { Points::before_drawing(generator, rows); });
            },
            arg("count"), docs.next_sequences);
}

}  // namespace zelmar
