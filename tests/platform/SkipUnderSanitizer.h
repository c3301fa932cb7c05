#pragma once
// Sanitizers own the fatal signals and report a deliberate fault as a finding: tests that
// crash on purpose skip themselves in a sanitized build.
#include <gtest/gtest.h>

// Their shadow memory also fills any address-space limit a test sets to make allocations fail.
#ifdef ZQ_SANITIZED
#define SKIP_UNDER_SANITIZER(why) GTEST_SKIP() << why
#else
#define SKIP_UNDER_SANITIZER(why) static_cast<void>(0)
#endif
#define SKIP_DELIBERATE_CRASH_UNDER_SANITIZER() SKIP_UNDER_SANITIZER("deliberate crash under a sanitizer")
