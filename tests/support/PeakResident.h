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

}  // namespace engine::testing
