#include "bindings/Bindings.h"

#include "bindings/ActionBindings.h"
#include "bindings/DirectorBindings.h"
#include "bindings/LayerBindings.h"
#include "bindings/NodeBindings.h"
#include "bindings/RenderGroupBindings.h"
#include "bindings/SceneBindings.h"
#include "bindings/TextureCacheBindings.h"
#include "bindings/SpriteBindings.h"
#include "bindings/TimerBindings.h"

namespace engine::bindings {

void registerBindingTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    defineNodeType();
    defineLayerTypes();
    defineSpriteTypes();
    defineRenderGroupTypes();
    defineSceneTypes();
    defineDirectorType();
    defineTextureCacheType();
    defineTimerTypes();
    defineActionTypes();
}

}  // namespace engine::bindings
