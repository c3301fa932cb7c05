#pragma once
// CSpriteFrame (the sprite-frame method set) and CSpriteFrameCache.
#include <vector>

#include "bindings/BindingTypes.h"

namespace engine {
class SpriteFrame;
}

namespace engine::bindings {

extern PyTypeObject CSpriteFrameType;
extern PyTypeObject CSpriteFrameCacheType;

const PyMethodDef* spriteFrameSet();

// A frame by the return rule: its wrapper, or a new entrusted CSpriteFrame that holds its
// reference through the frame LRU.
PyObject* wrapSpriteFrame(SpriteFrame* frame);

// Polygon lists from scripts (sheet form): an even vertex list, at least as many texture
// coordinates, indices in triangles over existing vertices. Anything else raises TypeError
// naming the method.
struct PolygonLists {
    std::vector<int> vertices, coords, indices;
};
bool readPolygonLists(PyObject* vertices, PyObject* coords, PyObject* indices, const char* method, PolygonLists& out);

// The one argument of a CreateWithSpriteFrame: a live CSpriteFrame's frame, or null with a
// TypeError (or the parser's error) set.
SpriteFrame* spriteFrameArgument(PyObject* args);

void defineSpriteFrameTypes();

}  // namespace engine::bindings
