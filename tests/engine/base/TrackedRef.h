#pragma once
// A Ref that reports its destruction and can refuse deletion, for the runtime tests.
#include <functional>

#include "engine/base/Ref.h"

namespace enginetest {

class TrackedRef : public engine::Ref {
public:
    explicit TrackedRef(bool* destroyed = nullptr, bool safe = true)
        : destroyed_(destroyed), safe_(safe) {}
    ~TrackedRef() override {
        if (onDestroy) onDestroy();
        if (destroyed_) *destroyed_ = true;
    }
    bool isSafeToDelete() override { return safe_; }
    void setSafe(bool safe) { safe_ = safe; }

    std::function<void()> onDestroy;

private:
    bool* destroyed_;
    bool safe_;
};

}  // namespace enginetest
