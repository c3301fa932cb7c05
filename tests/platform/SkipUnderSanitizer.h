#pragma once
// Sanitizers own the fatal signals and report a deliberate fault as a finding: tests that
// crash on purpose skip themselves in a sanitized build.
#include <gtest/gtest.h>

#ifdef ZQ_SANITIZED
#define SKIP_DELIBERATE_CRASH_UNDER_SANITIZER() GTEST_SKIP() << "deliberate crash under a sanitizer"
#else
#define SKIP_DELIBERATE_CRASH_UNDER_SANITIZER() static_cast<void>(0)
#endif
