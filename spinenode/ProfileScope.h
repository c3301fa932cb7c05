#pragma once
// Times a section with the node's profile component, when it has one.
#include "engine/2d/Component.h"
#include "engine/2d/Node.h"
#include "engine/2d/ProfileComponent.h"

namespace spine {

class ProfileScope {
public:
    explicit ProfileScope(engine::Node& node)
        : profile_(static_cast<engine::ProfileComponent*>(node.getComponentByKind(engine::Component::kProfile))) {
        if (profile_) profile_->beginSample();
    }
    ~ProfileScope() {
        if (profile_) profile_->endSample();
    }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    engine::ProfileComponent* profile_;
};

}  // namespace spine
