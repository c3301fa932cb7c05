/*
 * Implements the script types CMatrix and CQuat and the conversions between Python tuples and the
 * engine's vectors, matrices and quaternions. SetValue stores a value; the other methods defined
 * here compute from it and answer plain numbers and tuples, so a result must go through SetValue
 * to be kept in an object. defineMathTypes builds the method tables and fills the blank type
 * objects, and has to run before either type is used.
 */
#include "bindings/MathTypes.h"

#include <algorithm>
#include <cmath>

namespace engine::bindings {

PyTypeObject CMatrixType = blankTypeObject("CMatrix", 0);
PyTypeObject CQuatType = blankTypeObject("CQuat", 0);

// Elements may be ints or other objects that convert to float. On failure out can be partly
// filled: with a bad third element the first two are already written, so callers read it only
// after true.
bool floatTuple(PyObject* object, float* out, int count) {
    if (!PyTuple_Check(object) || PyTuple_GET_SIZE(object) != count) {
        PyErr_Format(PyExc_TypeError, "a tuple of %d numbers is required", count);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const double value = PyFloat_AsDouble(PyTuple_GET_ITEM(object, i));
        // -1.0 is both a valid number and PyFloat_AsDouble's failure value, so the pending
        // exception is what tells them apart.
        if (value == -1.0 && PyErr_Occurred()) return false;
        out[i] = static_cast<float>(value);
    }
    return true;
}

PyObject* floatsTuple(const float* values, int count) {
    PyObject* tuple = PyTuple_New(count);
    if (!tuple) return nullptr;
    for (int i = 0; i < count; ++i) {
        // Values are stored as floats and widened here, so a script that set 0.1 reads back about
        // 0.10000000149.
        PyObject* value = PyFloat_FromDouble(values[i]);
        if (!value) {
            // Slots not yet filled are null, which the tuple's destructor allows, so this also
            // frees the floats stored so far.
            Py_DECREF(tuple);
            return nullptr;
        }
        // The tuple takes over the reference, so value is not released here.
        PyTuple_SET_ITEM(tuple, i, value);
    }
    return tuple;
}

PyObject* matrixTuple(const Mat4& m) { return floatsTuple(m.m, 16); }

PyObject* decompositionTuple(const Mat4& m) {
    Vec3 scale{1, 1, 1}, translation;
    Quaternion rotation;
    // decompose takes the scale first and the translation last, the reverse of the tuple built
    // below.
    m.decompose(&scale, &rotation, &translation);
    return Py_BuildValue("(fff)(ffff)(fff)", translation.x, translation.y, translation.z, rotation.x, rotation.y,
                         rotation.z, rotation.w, scale.x, scale.y, scale.z);
}

Vec3 normalizedVector(Vec3 v) {
    const float squared = v.dot(v);
    if (squared == 1.0f) return v;
    const float length = std::sqrt(squared);
    // Keeps a zero vector from being divided by 0. For (3, 4, 0) the squared length is 25 and the
    // length 5, which gives (0.6, 0.8, 0).
    if (length < 2e-37f) return v;
    return v * (1 / length);
}

namespace {

template <class T>
T* requiredValue(PyObject* object, PyTypeObject* type, const char* function, const char* argument) {
    // The type test comes first, as the object may be read as a wrapper of T only once it has
    // passed; subclasses pass too. A wrapper without a live value ends in the same TypeError as a
    // wrong type.
    T* value = PyObject_TypeCheck(object, type) ? engineObject<T>(object) : nullptr;
    if (!value) PyErr_Format(PyExc_TypeError, "%s: %s must be a live %s", function, argument, type->tp_name);
    return value;
}

// A new value object, owned by the wrapper; a second __init__ warns and replaces it.
template <class T>
int initValue(PyObject* self, PyObject*, PyObject*) {
    Python::warnIfInitialised(self);
    Python::linkWrapper(reinterpret_cast<Python::PyRefObject*>(self), new T(), false);
    return 0;
}

float squaredNorm(const Quaternion& q) { return q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w; }

// Divided by its length; unchanged when of unit length already or shorter than 1e-6.
Quaternion normalizedQuat(const Quaternion& q) {
    const float n = squaredNorm(q);
    if (n == 1.0f) return q;
    const float length = std::sqrt(n);
    if (length < 1e-6f) return q;
    const float inverse = 1 / length;
    return {q.x * inverse, q.y * inverse, q.z * inverse, q.w * inverse};
}

// The conjugate divided by the squared length: (0, 0, 2, 0) has n = 4 and gives z = -0.5, and the
// two multiply to the identity. The lower limit is on the squared length, so quaternions shorter
// than 0.001 come back unchanged.
Quaternion inversedQuat(const Quaternion& q) {
    const float n = squaredNorm(q);
    if (n == 1.0f) return q.conjugated();
    if (n < 1e-6f) return q;
    const float inverse = 1 / n;
    return {-q.x * inverse, -q.y * inverse, -q.z * inverse, q.w * inverse};
}

PyObject* quatTuple(const Quaternion& q) { return Py_BuildValue("(ffff)", q.x, q.y, q.z, q.w); }

using M = Methods<Matrix, "Matrix">;
using Q = Methods<Quat, "Quat">;

PyObject* setMatrix(Matrix& matrix, PyObject* values) {
    // Parsed into a local first, so a bad tuple leaves the stored matrix as it was.
    Mat4 m;
    if (!floatTuple(values, m.m, 16)) return nullptr;
    matrix.value = m;
    Py_RETURN_NONE;
}

PyObject* multiplyMatrix(Matrix& matrix, PyObject* other) {
    Matrix* right = requiredValue<Matrix>(other, &CMatrixType, "CMatrix.Multiply", "argument 1");
    // The other matrix acts on a point first and this one second. Neither operand changes.
    return right ? matrixTuple(matrix.value * right->value) : nullptr;
}

PyObject* inversedMatrix(Matrix& matrix) {
    const Mat4& m = matrix.value;
    // fabs lets mirroring matrices, whose determinant is negative, be inverted as well. A matrix
    // that scales an axis by 0 has determinant 0 and comes back unchanged, with no exception to
    // tell the script.
    return matrixTuple(std::fabs(m.determinant()) <= 2e-37f ? m : m.inverse());
}

PyObject* setQuat(Quat& quat, PyObject* values) {
    float q[4];
    if (!floatTuple(values, q, 4)) return nullptr;
    quat.value = {q[0], q[1], q[2], q[3]};
    Py_RETURN_NONE;
}

PyObject* multiplyQuat(Quat& quat, PyObject* other) {
    Quat* right = requiredValue<Quat>(other, &CQuatType, "CQuat.Multiply", "argument 1");
    return right ? quatTuple(quat.value * right->value) : nullptr;
}

// With w the cosine of half the angle, (0, 0, 0.7071, 0.7071) gives 90 degrees about z, and w =
// -0.7071 gives 270. The identity has no axis: it answers 0 degrees with the axis (0, 0, 0).
PyObject* axisAngle(Quat& quat) {
    const Quaternion q = normalizedQuat(quat.value);
    const Vec3 axis = normalizedVector({q.x, q.y, q.z});
    // Rounding may leave w just past 1, where acos has no value.
    const float angle = 2 * std::acos(std::clamp(q.w, -1.0f, 1.0f));
    return Py_BuildValue("f(fff)", radiansToDegrees(angle), axis.x, axis.y, axis.z);
}

}  // namespace

Matrix* requiredMatrix(PyObject* object, const char* function, const char* argument) {
    return requiredValue<Matrix>(object, &CMatrixType, function, argument);
}

// PyInit_C_math calls this once. The types keep pointing into the tables built here, so the tables
// must never be freed.
void defineMathTypes() {
    PyMethodDef* matrix = buildTable(
        {
            M::def<"SetValue", setMatrix>(
                {"values",
                 "Sets the matrix from a tuple of 16 numbers, column by column (answers None)"}),
            M::def<"GetValue", [](Matrix& m) { return matrixTuple(m.value); }>(
                {nullptr,
                 "The matrix as 16 numbers, column by column"}),
            M::def<"TransformPoint", [](Matrix& m, Vec3 p) { return m.value.transformPoint(p); }>(
                {"x, y, z",
                 "The point transformed by the matrix"}),
            M::def<"TransformVector", [](Matrix& m, Vec3 v) { return m.value.transformVector(v); }>(
                {"x, y, z",
                 "The direction transformed by the matrix (without its translation)"}),
            M::def<"Multiply", multiplyMatrix>({"other", "The 16 numbers of this matrix times the other CMatrix"}),
            M::def<"GetInversed", inversedMatrix>(
                {nullptr,
                 "The 16 numbers of the inverse (the matrix itself when it has none)"}),
            M::def<"Decompose", [](Matrix& m) { return decompositionTuple(m.value); }>(
                {nullptr,
                 "The matrix's (translation, rotation quaternion, scale)"}),
        },
        {baseSet()});
    defineType(CMatrixType, "CMatrix", matrix, initValue<Matrix>, false, false, "CMatrix()\nA 4 x 4 matrix, the identity at first");
    PyMethodDef* quat = buildTable(
        {
            Q::def<"SetValue", setQuat>({"values", "Sets the quaternion from a tuple (x, y, z, w) (answers None)"}),
            Q::def<"GetValue", [](Quat& q) { return quatTuple(q.value); }>(
                {nullptr,
                 "The quaternion as (x, y, z, w)"}),
            Q::def<"Multiply", multiplyQuat>({"other", "This quaternion times the other CQuat, as (x, y, z, w)"}),
            Q::def<"GetInversed", [](Quat& q) { return quatTuple(inversedQuat(q.value)); }>(
                {nullptr,
                 "The inverse quaternion as (x, y, z, w)"}),
            Q::def<"GetConjugated", [](Quat& q) { return quatTuple(q.value.conjugated()); }>(
                {nullptr,
                 "The conjugate quaternion as (x, y, z, w)"}),
            Q::def<"GetNormalized", [](Quat& q) { return quatTuple(normalizedQuat(q.value)); }>(
                {nullptr,
                 "The quaternion scaled to length 1, as (x, y, z, w)"}),
            Q::def<"ToAxisAngle", axisAngle>({nullptr, "The rotation as (degrees, (x, y, z) axis)"}),
        },
        {baseSet()});
    defineType(CQuatType, "CQuat", quat, initValue<Quat>, false, false, "CQuat()\nA rotation quaternion, (0, 0, 0, 1) at first");
}

}  // namespace engine::bindings
