#pragma once
// CMatrix and CQuat, the value types of C_math, and the argument and result conversions of
// matrices and vectors that C_math's functions share with them.
#include "bindings/BindingTypes.h"
#include "engine/base/MathValues.h"

namespace engine::bindings {

extern PyTypeObject CMatrixType;
extern PyTypeObject CQuatType;

void defineMathTypes();

// The matrix of a live CMatrix; null with TypeError naming the function and argument for
// anything else.
Matrix* requiredMatrix(PyObject* object, const char* function, const char* argument);

// A tuple of exactly count numbers (a list is refused) into floats; false with TypeError.
bool floatTuple(PyObject* object, float* out, int count);

// The floats as one tuple, built directly (no format to read: per-frame calls use it).
PyObject* floatsTuple(const float* values, int count);
// The 16 elements in storage order, as one tuple.
PyObject* matrixTuple(const Mat4& m);
// (translation, rotation (x, y, z, w), scale).
PyObject* decompositionTuple(const Mat4& m);
// Divided by its length; unchanged when of unit length already or shorter than 2e-37.
Vec3 normalizedVector(Vec3 v);

}  // namespace engine::bindings
