#pragma once
// Conversions between script values and engine values, shared by every binding method:
// each C++ argument type has a parse format and storage, each result type a builder.
//  float "f", int "i", unsigned "I", long "l", bool and bytes "B" (non-zero is true),
//  text "s" (copied into a std::string), any object "O";
//  Vec2 "ff", Vec3 "fff", Size "ff", Rect "ffff", Color3B "BBB";
//  engine objects: Arg<T*> takes a live wrapper whose engine object is a T (anything else
//  fails the call with TypeError naming the method), Opt<T*> takes the same or gives null
//  (the method then does nothing and answers None).
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>

#include "engine/kit/Colors.h"
#include "engine/kit/Math.h"
#include "script/PythonApi.h"
#include "script/RefObject.h"

namespace engine::bindings {

// A fixed text usable as a template argument (method names, labels).
template <std::size_t N>
struct Text {
    char value[N];
    constexpr Text(const char (&text)[N]) {
        for (std::size_t i = 0; i < N; ++i) value[i] = text[i];
    }
};

// The engine object of a live wrapper, as T; null for anything else.
template <class T>
T* engineObject(PyObject* object) {
    return dynamic_cast<T*>(Python::liveRef(object));
}

// None gives null; a live wrapper of the wanted type gives its object; anything else fails the
// call with a TypeError naming the method.
template <class T>
bool objectOrNone(PyObject* object, const char* method, T*& out) {
    out = object == Py_None ? nullptr : engineObject<T>(object);
    if (object == Py_None || out) return true;
    PyErr_Format(PyExc_TypeError, "%s: an argument is not a usable engine object", method);
    return false;
}

// An object argument that may be None or unusable: the method then answers None.
template <class P>
struct Opt {
    P value = nullptr;
};

// An engine object handed to the script by the return rule of its type.
struct Out {
    static constexpr const char* kScriptName = "engine object or None";
    Ref* ref;
    void* typed;
    PyTypeObject* type;
    bool entrusted;
};
template <class T>
Out found(T* object, PyTypeObject* type) {
    return {object, object, type, true};
}
template <class T>
Out made(T* object, PyTypeObject* type) {
    return {object, object, type, false};
}

// Per argument type: the parse format, the storage the parser writes, the conversion and the
// script types it is shown as in the reference (one per script argument).
template <class T, class = void>
struct ArgTraits;

#define ZQ_PLAIN_ARG(Type, Format, Storage, Shown)                   \
    template <>                                                      \
    struct ArgTraits<Type> {                                         \
        static constexpr const char* format = Format;                \
        static constexpr const char* shown = Shown;                  \
        using Storage_ = Storage;                                    \
        static Type convert(const Storage_& s) { return static_cast<Type>(s); } \
    };
ZQ_PLAIN_ARG(float, "f", float, "float")
ZQ_PLAIN_ARG(int, "i", int, "int")
ZQ_PLAIN_ARG(unsigned, "I", unsigned, "int")
ZQ_PLAIN_ARG(long, "l", long, "int")
ZQ_PLAIN_ARG(std::uint8_t, "B", unsigned char, "int")
#undef ZQ_PLAIN_ARG

template <>
struct ArgTraits<bool> {
    static constexpr const char* format = "B";
    static constexpr const char* shown = "bool";
    using Storage_ = unsigned char;
    static bool convert(unsigned char s) { return s != 0; }
};
template <>
struct ArgTraits<std::string> {
    static constexpr const char* format = "s";
    static constexpr const char* shown = "str";
    using Storage_ = const char*;
    static std::string convert(const char* s) { return s ? s : ""; }
};
template <>
struct ArgTraits<const char*> {  // borrowed from the argument tuple for the call
    static constexpr const char* format = "s";
    static constexpr const char* shown = "str";
    using Storage_ = const char*;
    static const char* convert(const char* s) { return s; }
};
template <>
struct ArgTraits<PyObject*> {
    static constexpr const char* format = "O";
    static constexpr const char* shown = "object";
    using Storage_ = PyObject*;
    static PyObject* convert(PyObject* s) { return s; }
};
template <>
struct ArgTraits<Vec2> {
    static constexpr const char* format = "ff";
    static constexpr const char* shown = "float, float";
    using Storage_ = std::tuple<float, float>;
    static Vec2 convert(const Storage_& s) { return {std::get<0>(s), std::get<1>(s)}; }
};
template <>
struct ArgTraits<Size> {
    static constexpr const char* format = "ff";
    static constexpr const char* shown = "float, float";
    using Storage_ = std::tuple<float, float>;
    static Size convert(const Storage_& s) { return {std::get<0>(s), std::get<1>(s)}; }
};
template <>
struct ArgTraits<Vec3> {
    static constexpr const char* format = "fff";
    static constexpr const char* shown = "float, float, float";
    using Storage_ = std::tuple<float, float, float>;
    static Vec3 convert(const Storage_& s) { return {std::get<0>(s), std::get<1>(s), std::get<2>(s)}; }
};
template <>
struct ArgTraits<Rect> {
    static constexpr const char* format = "ffff";
    static constexpr const char* shown = "float, float, float, float";
    using Storage_ = std::tuple<float, float, float, float>;
    static Rect convert(const Storage_& s) { return {std::get<0>(s), std::get<1>(s), std::get<2>(s), std::get<3>(s)}; }
};
template <>
struct ArgTraits<Color3B> {
    static constexpr const char* format = "BBB";
    static constexpr const char* shown = "int, int, int";
    using Storage_ = std::tuple<unsigned char, unsigned char, unsigned char>;
    static Color3B convert(const Storage_& s) { return {std::get<0>(s), std::get<1>(s), std::get<2>(s)}; }
};
template <class T>
struct ArgTraits<T*, std::enable_if_t<std::is_base_of_v<Ref, T>>> {
    static constexpr const char* format = "O";
    static constexpr const char* shown = "engine object";
    using Storage_ = PyObject*;
    static T* convert(PyObject* s) { return engineObject<T>(s); }
};
template <class T>
struct ArgTraits<Opt<T*>> {
    static constexpr const char* format = "O";
    static constexpr const char* shown = "engine object or None";
    using Storage_ = PyObject*;
    static Opt<T*> convert(PyObject* s) { return {engineObject<T>(s)}; }
};

template <class T>
using Plain = std::remove_cvref_t<T>;

// Pointers into the storage, in the order the parser fills them.
template <class S>
auto storagePointers(S& s) {
    if constexpr (requires { std::tuple_size<S>::value; }) {
        return std::apply([](auto&... parts) { return std::make_tuple(&parts...); }, s);
    } else {
        return std::make_tuple(&s);
    }
}

// Results.
inline PyObject* toPython(bool v) { return PyLong_FromLong(v ? 1 : 0); }
// A result the script sees as True or False, where a plain bool answers 1 or 0.
struct Truth {
    static constexpr const char* kScriptName = "bool";
    bool value;
};
inline PyObject* toPython(Truth v) { return PyBool_FromLong(v.value ? 1 : 0); }
inline PyObject* toPython(int v) { return PyLong_FromLong(v); }
inline PyObject* toPython(long v) { return PyLong_FromLong(v); }
inline PyObject* toPython(unsigned v) { return PyLong_FromUnsignedLong(v); }
inline PyObject* toPython(std::uint8_t v) { return PyLong_FromLong(v); }
inline PyObject* toPython(std::uint16_t v) { return PyLong_FromLong(v); }
inline PyObject* toPython(std::size_t v) { return PyLong_FromSize_t(v); }
inline PyObject* toPython(float v) { return PyFloat_FromDouble(v); }
inline PyObject* toPython(const std::string& v) { return PyUnicode_FromStringAndSize(v.data(), static_cast<Py_ssize_t>(v.size())); }
inline PyObject* toPython(Vec2 v) { return Py_BuildValue("(ff)", v.x, v.y); }
inline PyObject* toPython(Size v) { return Py_BuildValue("(ff)", v.width, v.height); }
inline PyObject* toPython(Vec3 v) { return Py_BuildValue("(fff)", v.x, v.y, v.z); }
inline PyObject* toPython(const Rect& v) { return Py_BuildValue("(ffff)", v.origin.x, v.origin.y, v.size.width, v.size.height); }
inline PyObject* toPython(Color3B v) { return Py_BuildValue("(BBB)", v.r, v.g, v.b); }
inline PyObject* toPython(PyObject* v) { return v; }  // a new reference already
inline PyObject* toPython(const Out& v) { return Python::wrapRef(v.ref, v.typed, v.type, v.entrusted); }

}  // namespace engine::bindings
