// The choice between the kernels' four-frame and eight-frame forms, made once when the module is
// loaded: the eight-frame form where the processor runs AVX2 (and the operating system keeps its
// registers), unless TM1_KERNELS=sse2 asks for the four-frame one.
#include <cstdlib>
#include <cstring>

#include "plugin/mix_kernels.h"

namespace kernels {

namespace {

bool processorHasAvx2() {
#if TM1_AVX2_KERNELS && defined(__GNUC__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

bool initialAvx2() {
  const char* forced = std::getenv("TM1_KERNELS");
  if (forced && std::strcmp(forced, "sse2") == 0) return false;
  return processorHasAvx2();
}

}  // namespace

namespace detail {
bool avx2Path = initialAvx2();
}  // namespace detail

bool avx2Available() {
  static const bool available = processorHasAvx2();
  return available;
}

KernelPath kernelPath() { return detail::avx2Path ? KernelPath::kAvx2 : KernelPath::kSse2; }

bool selectKernelPath(KernelPath path) {
  if (path == KernelPath::kAvx2 && !avx2Available()) return false;
  detail::avx2Path = path == KernelPath::kAvx2;
  return true;
}

}  // namespace kernels
