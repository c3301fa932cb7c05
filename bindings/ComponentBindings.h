#pragma once
// CComponent, CProfileComponent, CEffect3DProfileComponent and CSkeletonIKComponent.
#include "bindings/BindingTypes.h"
#include "engine/2d/Component.h"

namespace engine::bindings {

// The wrapper type of the component's class (a class without its own type takes its base's).
PyTypeObject* componentWrapperType(Component& component);

void defineComponentTypes();

}  // namespace engine::bindings
