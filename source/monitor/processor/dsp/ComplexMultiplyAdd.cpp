#include "ComplexMultiplyAdd.h"

// Where the toolchain can, the loop is also compiled for AVX2 and FMA and the variant that
// the processor runs is chosen when the library is loaded; elsewhere it is vectorised for
// the baseline instruction set. ThreadSanitizer instruments the chooser too, which then runs
// before the sanitizer is ready, so its builds keep the baseline.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__ELF__) && ! defined(__clang__) && ! defined(__SANITIZE_THREAD__)
 #define VQK_WIDEST_VECTORS __attribute__ ((target_clones ("arch=x86-64-v3", "default")))
#else
 #define VQK_WIDEST_VECTORS
#endif

namespace spectrum
{
// (a + ib)(c + id) = (ac - bd) + i(bc + ad): each bin takes the direct part (c, c) times
// (a, b) plus the crossed part (-d, d) times (b, a).
VQK_WIDEST_VECTORS
void multiplyAdd (const float* __restrict x, const float* __restrict direct, const float* __restrict crossed,
                  float* __restrict acc, int numBins) noexcept
{
    for (int k = 0; k < numBins; ++k)
    {
        const auto re = x[2 * k], im = x[2 * k + 1];
        acc[2 * k] += re * direct[2 * k] + im * crossed[2 * k];
        acc[2 * k + 1] += im * direct[2 * k + 1] + re * crossed[2 * k + 1];
    }
}
} // namespace spectrum
