#pragma once
// Times a section with the node's profile component, when it has one.
#include "engine/2d/Component.h"
#include "engine/2d/Node.h"
#include "engine/2d/ProfileComponent.h"

namespace engine {

class ProfileScope {
public:
    explicit ProfileScope(Node& node)
        : profile_(static_cast<ProfileComponent*>(node.getComponentByKind(Component::kProfile))) {
        if (profile_) profile_->beginSample();
    }
    ~ProfileScope() {
        if (profile_) profile_->endSample();
    }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    ProfileComponent* profile_;
};

}  // namespace engine
