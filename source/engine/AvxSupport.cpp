#include "AvxKernels.h"

#include <atomic>

namespace avx
{
namespace
{
bool processorHasAvx2() noexcept
{
#if defined(HOV_AVX_KERNELS_BUILT) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
#else
    return false;
#endif
}

// Asked once as the library loads, so the audio thread never waits on a first-use guard.
const bool processorAllows = processorHasAvx2();
std::atomic<bool> allowedByCaller { true };
} // namespace

bool enabled() noexcept { return processorAllows && allowedByCaller.load (std::memory_order_relaxed); }

void setAllowed (bool allowed) noexcept { allowedByCaller.store (allowed, std::memory_order_relaxed); }
} // namespace avx
