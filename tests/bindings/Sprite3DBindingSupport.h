/*
 * Lets 3D-sprite tests write a small JSON model to disk from the script, load it with CSprite3D
 * and look at the same engine object from C++. SetUp registers the extra types, then imports
 * CSprite3D and defines the writer functions; a test calls quad_model, builds a sprite and hands
 * its variable name to sprite(). TearDown works backwards, from script garbage to the model cache
 * to the base fixture.
 */
#pragma once
// CSprite3D tests through scripts: C_object's 3D types added, and a script-side writer of quad
// models with node records and a skeleton.
#include "ResourceGLHost.h"
#include "bindings/ExtendModule.h"
#include "script/PyRef.h"
#include "script/RefObject.h"
#include "sprite3d/Sprite3D.h"
#include "sprite3d/Sprite3DCache.h"

namespace engine::testing {

// A text model from the script: one mesh of quads (sub-mesh per part), node records and a
// skeleton, as the model writers lay them out.
constexpr const char* kModelWriter = R"(
import json
def quad_model(path, nodes, parts=('a',), skinned=False, animations=()):
    attrs = [{'size': 3, 'type': 'GL_FLOAT', 'attribute': 'VERTEX_ATTRIB_POSITION'},
             {'size': 2, 'type': 'GL_FLOAT', 'attribute': 'VERTEX_ATTRIB_TEX_COORD'}]
    verts = [-1, -1, 0, 0, 0,  1, -1, 0, 1, 0,  1, 1, 0, 1, 1,  -1, 1, 0, 0, 1]
    if skinned:
        attrs += [{'size': 4, 'type': 'GL_FLOAT', 'attribute': 'VERTEX_ATTRIB_BLEND_WEIGHT'},
                  {'size': 4, 'type': 'GL_FLOAT', 'attribute': 'VERTEX_ATTRIB_BLEND_INDEX'}]
        verts = sum([verts[i * 5:i * 5 + 5] + [1, 0, 0, 0, 0, 0, 0, 0] for i in range(4)], [])
    model = {'version': '1.10', 'animations': list(animations),
             'meshes': [{'attributes': attrs, 'vertices': verts,
                         'parts': [{'id': p, 'indices': [0, 1, 2, 0, 2, 3], 'aabb': [-1, -1, 0, 1, 1, 0]} for p in parts]}],
             'materials': [{'id': 'm', 'textures': []}], 'nodes': nodes}
    with open(path, 'w') as f:
        json.dump(model, f)
    return path
def slide_clip():
    key = lambda frame, x: {'keyframe': frame, 'translation': [x, 0, 0], 'rotation': [0, 0, 0, 1], 'scale': [1, 1, 1]}
    return [{'id': 'slide', 'maxFrame': 30, 'bones': [{'boneId': 'root', 'keyframes': [key(0, 0), key(30, 1)]}]}]
def node(name, parts, bones=()):
    return {'id': name, 'parts': [{'meshpartid': p, 'materialid': 'm',
                                   'bones': [{'node': b, 'transform': [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]} for b in bones]}
                                  for p in parts]}
)";

class Sprite3DBinding : public ResourceBindingGLTest {
protected:
    void SetUp() override {
        ResourceBindingGLTest::SetUp();
        // The import in the next statement asks C_object for CSprite3D, so the type has to be
        // registered first.
        addExtendTypes();
        // With skinned=True, quad_model cuts its 20 floats into four runs of 5 and adds 8 to each,
        // so a vertex has 13 floats and hangs with weight 1 on bone 0.
        run(std::string("from C_object import CSprite3D\n") + kModelWriter);
    }
    void TearDown() override {
        // Wrappers caught in reference cycles outlive their last variable; collecting them here
        // comes before the model cache is emptied.
        run("import gc; gc.collect()");
        Sprite3DCache::getInstance()->removeAllSpriteData();
        ResourceBindingGLTest::TearDown();
    }
    // Gives null for an object of another type. The local reference ends with the call and the
    // pointer owns nothing, so the script variable must outlive its use.
    Sprite3D* sprite(const char* variable) {
        Python::PyRef wrapper = eval(variable);
        return dynamic_cast<Sprite3D*>(Python::liveRef(wrapper.get()));
    }
};

}  // namespace engine::testing
