/*
 * Keeps the process-wide seed source: a lazily built Mersenne Twister guarded by one mutex, plus
 * atomic function-pointer seams that tests swap in for the clock, the entropy word and the draw
 * itself. build_from_clock feeds from_second, and the first get builds the instance through it.
 * Every get draws under the lock and marks the instance poisoned if the draw throws.
 */
#include "math/randomnumbers/seedgenerator.hpp"

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>

#include "errors.hpp"

namespace kestrone {

namespace {

std::atomic<SeedGenerator::ClockSource> clock_seam{nullptr};
std::atomic<SeedGenerator::EntropySource> entropy_seam{nullptr};
std::atomic<SeedGenerator::SeedOverride> seed_seam{nullptr};
std::atomic<std::uint64_t> handed_out{0};

std::int64_t system_second() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::floor<std::chrono::seconds>(since_epoch).count();
}

std::uint32_t system_entropy() noexcept {
    try {
        std::random_device device;
        return static_cast<std::uint32_t>(device());
    } catch (...) {
        // No system random source: the stream then depends on the second only.
        return 0;
    }
}

MersenneTwisterUniformRng build_from_clock() {
    const auto clock = clock_seam.load();
    const std::int64_t second = clock != nullptr ? clock() : system_second();
    // A negative second would wrap in the unsigned cast below, so it stops instead; thrown out of
    // instance(), this leaves the static unbuilt for the next call.
    if (second < 0) KS_STOP("system clock is set before the Unix epoch");
    const auto entropy = entropy_seam.load();
    return SeedGenerator::from_second(static_cast<std::uint64_t>(second),
                                      entropy != nullptr ? entropy() : system_entropy());
}

struct Instance {
    std::mutex mutex;
    bool poisoned = false;
    MersenneTwisterUniformRng rng;

    explicit Instance(MersenneTwisterUniformRng built) : rng(built) {}
};

// A function-local static: a construction that throws leaves it unbuilt, and
// the next call tries again; concurrent first callers wait for the builder.
Instance& instance() {
    static Instance built(build_from_clock());
    return built;
}

// Marks the mutex poisoned if anything escapes while it is held.
class PoisonGuard {
  public:
    explicit PoisonGuard(bool& poisoned) noexcept : poisoned_(poisoned) {}
    PoisonGuard(const PoisonGuard&) = delete;
    PoisonGuard& operator=(const PoisonGuard&) = delete;
    // Left unreleased only when the draw under the lock throws; the flag then stays set and every
    // later get stops.
    ~PoisonGuard() {
        if (!released_) poisoned_ = true;
    }
    void release() noexcept { released_ = true; }

  private:
    bool& poisoned_;
    bool released_ = false;
};

}  // namespace

MersenneTwisterUniformRng SeedGenerator::from_second(std::uint64_t second, std::uint32_t entropy) {
    // Only the low 32 bits of the second take part, so with equal entropy, seconds that differ by
    // a multiple of 2^32 give the same generator.
    auto a = MersenneTwisterUniformRng::from_literal_seed(static_cast<std::uint32_t>(second) ^ entropy);
    auto b = MersenneTwisterUniformRng::from_literal_seed(a.next_u32());
    const std::uint32_t d = b.next_u32();
    std::array<std::uint32_t, 4> words{};
    for (auto& word : words) word = b.next_u32();
    auto g = MersenneTwisterUniformRng::from_seeds(words);
    // Skips between 0 and 999 outputs of G; a d divisible by 1000 skips none.
    for (std::uint32_t skipped = d % 1000; skipped > 0; --skipped) g.next_u32();
    return g;
}

std::uint32_t SeedGenerator::get() {
    Instance& generator = instance();
    std::lock_guard lock(generator.mutex);
    if (generator.poisoned) KS_STOP("seed generator mutex poisoned");
    PoisonGuard guard(generator.poisoned);
    const auto seam = seed_seam.load();
    const std::uint32_t seed = seam != nullptr ? seam() : generator.rng.next_u32();
    guard.release();
    // Counted only after release, so a seam or draw that throws leaves the count unchanged.
    handed_out.fetch_add(1);
    return seed;
}

void SeedGenerator::set_clock_for_testing(ClockSource clock) noexcept { clock_seam.store(clock); }
void SeedGenerator::set_entropy_for_testing(EntropySource entropy) noexcept { entropy_seam.store(entropy); }
void SeedGenerator::set_seed_override_for_testing(SeedOverride seed) noexcept { seed_seam.store(seed); }
std::uint64_t SeedGenerator::seeds_handed_out() noexcept { return handed_out.load(); }

}  // namespace kestrone
