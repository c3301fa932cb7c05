#pragma once
// A counting layer over the renderer's GL entry table: while a CountingGL lives, every call
// through the table is logged as "name(arg,arg...)". With forwarding the call then reaches the
// real GL (on the render thread); without it nothing is called, so the caches and batching can
// be tested without a context (getError answers 0).
#include <string>
#include <string_view>
#include <vector>

namespace engine::testing {

struct GLCallLog {
    std::vector<std::string> calls;
    int count(std::string_view name) const;
    // Calls whose text starts with the given prefix ("bindTexture(3553,7").
    int countPrefix(std::string_view prefix) const;
    void clear() { calls.clear(); }
};

GLCallLog& glCalls();

class CountingGL {
public:
    explicit CountingGL(bool forwardToGL);
    ~CountingGL();
    CountingGL(const CountingGL&) = delete;
    CountingGL& operator=(const CountingGL&) = delete;
};

}  // namespace engine::testing
