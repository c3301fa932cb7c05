#pragma once
// Touches a test leaves down stay in the process's touch table: cancelled through the view at
// the test's end, they leave the next test the indices it expects.
#include <vector>

#include "engine/window/GLView.h"
#include "engine/window/Touch.h"

namespace engine::testing {

inline void cancelTouchesLeftDown(GLView& view) {
    std::vector<int> ids;
    for (const auto& [id, index] : touchTable().indexOfId) ids.push_back(id);
    const std::vector<float> xs(ids.size(), 0.0f), ys(ids.size(), 0.0f);
    if (!ids.empty()) view.handleTouchesCancel(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
}

}  // namespace engine::testing
