#pragma once
// C_math: vector, transform and ray functions on nodes and plain tuples, with the types
// CMatrix, CQuat and CRegionQuadtree.
#include "script/PythonApi.h"

PyObject* PyInit_C_math();
