#pragma once
// <regex> for the tests. GCC 12 warns, falsely, that std::function's members "may be used
// uninitialized" inside the regex automaton once the sanitizers' instrumentation is inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#else
#include <regex>
#endif
