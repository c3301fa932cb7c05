#pragma once
// CMaterialObj2D: the script type of a 2D material.
#include <Python.h>

namespace engine {
class MaterialObj2D;
}

namespace engine::bindings {

extern PyTypeObject CMaterialObj2DType;

// "O": None (null) or a live CMaterialObj2D; anything else fails the call with a TypeError.
bool parseMaterialObj2DArgument(PyObject* args, MaterialObj2D*& material);
void defineMaterialObj2DType();

// The red, green and blue indexes of a T-colour from a tuple or list of one to three integers
// (missing ones 0): 1 when read, 0 for another shape, -1 with an exception set.
int readColourIndexes(PyObject* colours, int rgb[3]);

}  // namespace engine::bindings
