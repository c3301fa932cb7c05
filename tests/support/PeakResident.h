#pragma once
// The process's peak resident memory so far, in KiB. A lying size that got allocated and
// filled shows up here; ctest runs every test in a process of its own, so the peak before a
// call is that test's own.
#include <sys/resource.h>

namespace engine::testing {

inline long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// What an allocation of `bytes` that is never written may still cost: nothing, except under
// AddressSanitizer, which marks an eighth of it as shadow when it is made.
inline long untouchedAllocationKiB(unsigned long long bytes) {
#ifdef ZQ_SANITIZED
    return static_cast<long>(bytes / 8 / 1024);
#else
    static_cast<void>(bytes);
    return 0;
#endif
}

}  // namespace engine::testing
