#pragma once
// The pattern every script method follows, written once:
//   1. alive check (a dead wrapper logs the warning line with its labels and answers None);
//   2. parse (the format is derived from the C++ parameter types, BindingValues.h);
//   3. call the engine operation on the typed engine object;
//   4. build the result (None for void; engine objects by the return rule).
// A method is one table entry:
//   Methods<Node, "Node">::def<"SetRotation", &Node::setRotation>()
//   Methods<Node, "Node">::def<"GetPos", [](Node& n) { return n.getPosition(); }, "getPosition">()
// Methods whose arguments have defaults or keywords take (T&, args, kwargs) and parse with
// parseArgs; static methods take (type, args, kwargs) and have no alive check.
// Each entry may carry its Doc (the script reference is made from these doc strings):
//   N::def<"SetRotation", &Node::setRotation>({"degrees", "Turns the node clockwise"})
//   N::raw<"SetScale", setScale>({"scale: float, scaleY: float = 0 -> None", "Scales the node"})
// A failed call's TypeError (or ValueError, OverflowError) names the method, and errors the
// method prints itself name it and the script line that called it.
#include <cstring>
#include <initializer_list>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "bindings/BindingValues.h"
#include "bindings/FailedArgument.h"
#include "bindings/FastArguments.h"
#include "script/PyRef.h"
#include "script/PythonError.h"

namespace engine::bindings {

// What the reference says of a method. Typed entries: the argument names, one per script
// argument, comma-separated (the types and the result come from the C++ types). Raw and
// static entries: the whole argument list with types and defaults, " -> " and the result.
struct Doc {
    const char* arguments = nullptr;
    const char* line = nullptr;
};

namespace detail {

// The doc strings ("Name(arguments) -> result", then the line), kept for the process.
const char* typedDoc(const char* name, std::initializer_list<const char*> types, const char* result, const Doc& doc);
const char* rawDoc(const char* name, const Doc& doc);

// The script name of a result type.
template <class R>
constexpr const char* resultName() {
    using P = std::remove_cvref_t<R>;
    if constexpr (std::is_void_v<P>) return "None";
    else if constexpr (std::is_same_v<P, bool>) return "bool";
    else if constexpr (std::is_integral_v<P>) return "int";
    else if constexpr (std::is_floating_point_v<P>) return "float";
    else if constexpr (std::is_same_v<P, std::string>) return "str";
    else if constexpr (std::is_same_v<P, Vec2> || std::is_same_v<P, Size>) return "(float, float)";
    else if constexpr (std::is_same_v<P, Vec3>) return "(float, float, float)";
    else if constexpr (std::is_same_v<P, Rect>) return "(float, float, float, float)";
    else if constexpr (std::is_same_v<P, Color3B>) return "(int, int, int)";
    else if constexpr (requires { P::kScriptName; }) return P::kScriptName;
    else return "object";
}

template <class F>
struct Signature : Signature<decltype(&F::operator())> {};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) const> {  // lambdas: the first parameter is the object
    using Result = R;
    using Params = std::tuple<A...>;
};
template <class R, class... A>
struct Signature<R (*)(A...)> {  // plain functions: the first parameter is the object
    using Result = R;
    using Params = std::tuple<A...>;
};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...)> {
    using Result = R;
    using Params = std::tuple<C&, A...>;
};
template <class C, class R, class... A>
struct MemberSignature {
    using Result = R;
    using Params = std::tuple<C&, A...>;
};
template <class C, class R, class... A>
MemberSignature<C, R, A...> memberSignature(R (C::*)(A...));
template <class C, class R, class... A>
MemberSignature<C, R, A...> memberSignature(R (C::*)(A...) const);

template <auto F>
auto signatureOf() {
    if constexpr (std::is_member_function_pointer_v<decltype(F)>) {
        return decltype(memberSignature(F)){};
    } else {
        return Signature<decltype(F)>{};
    }
}
template <auto F>
using SignatureOf = decltype(signatureOf<F>());

template <class Tuple>
struct DropFirst;
template <class First, class... Rest>
struct DropFirst<std::tuple<First, Rest...>> {
    using type = std::tuple<Rest...>;
};

// The parse format of the argument types, as one static string.
template <class... A>
struct Format {
    static const char* get() {
        static const std::string text = [] {
            std::string f;
            ((f += ArgTraits<Plain<A>>::format), ...);
            return f;
        }();
        return text.c_str();
    }
};

// The arguments into the storage: the common road first, the interpreter's parser (from a
// tuple of the same arguments) for everything else and for its errors.
template <class... A>
bool parseInto(PyObject* const* items, Py_ssize_t count, std::tuple<typename ArgTraits<Plain<A>>::Storage_...>& storage) {
    auto pointers = std::apply([](auto&... s) { return std::tuple_cat(storagePointers(s)...); }, storage);
    const bool fast = std::apply(
        [&](auto*... p) {
            void* const outs[] = {static_cast<void*>(p)...};
            return parsePositionalFast(items, count, Format<A...>::get(), outs);
        },
        pointers);
    if (fast) return true;
    Python::PyRef args = Python::PyRef::steal(PyTuple_New(count));
    if (!args) return false;
    for (Py_ssize_t i = 0; i < count; ++i) PyTuple_SET_ITEM(args.get(), i, Py_NewRef(items[i]));
    if (std::apply([&](auto*... p) { return PyArg_ParseTuple(args.get(), Format<A...>::get(), p...) != 0; }, pointers))
        return true;
    nameFailedArgument(args.get(), nullptr, Format<A...>::get(), {});
    return false;
}

// Object arguments that must be usable and are not.
template <class... A>
bool objectsUsable(const std::tuple<Plain<A>...>& values) {
    bool ok = true;
    auto check = [&](const auto& v) {
        if constexpr (std::is_pointer_v<Plain<decltype(v)>> && !std::is_same_v<Plain<decltype(v)>, PyObject*>) {
            ok = ok && v != nullptr;
        }
    };
    std::apply([&](const auto&... v) { (check(v), ...); }, values);
    return ok;
}
template <class... A>
bool optionalsGiven(const std::tuple<Plain<A>...>& values) {
    bool ok = true;
    auto check = [&](const auto& v) {
        if constexpr (requires { v.value; }) ok = ok && v.value != nullptr;
    };
    std::apply([&](const auto&... v) { (check(v), ...); }, values);
    return ok;
}

template <class T>
T& typedObject(PyObject* self) {
    return *static_cast<T*>(reinterpret_cast<Python::PyRefObject*>(self)->ref);
}

template <class R, class Call>
PyObject* finish(Call&& call) {
    if constexpr (std::is_void_v<R>) {
        call();
        Py_RETURN_NONE;
    } else {
        return toPython(call());
    }
}

template <class T, Text Class, Text Name, Text Label, auto F, class... A>
PyObject* typedMethodImpl(PyObject* self, PyObject* const* args, Py_ssize_t count, std::tuple<A...>*) {
    if (!Python::checkAlive(self, Class.value, Label.value)) Py_RETURN_NONE;
    using R = typename SignatureOf<F>::Result;
    const Python::BindingCall call(Name.value);
    T& object = typedObject<T>(self);
    if constexpr (sizeof...(A) == 0) {
        return finish<R>([&]() -> decltype(auto) { return std::invoke(F, object); });
    } else {
        std::tuple<typename ArgTraits<Plain<A>>::Storage_...> storage{};
        if (!parseInto<A...>(args, count, storage)) return Python::nameFailure(Name.value);
        std::tuple<Plain<A>...> values = std::apply(
            [](const auto&... s) { return std::tuple<Plain<A>...>{ArgTraits<Plain<A>>::convert(s)...}; }, storage);
        if (!objectsUsable<A...>(values)) {
            PyErr_Format(PyExc_TypeError, "%s: an argument is not a usable engine object", Name.value);
            return nullptr;
        }
        if (!optionalsGiven<A...>(values)) Py_RETURN_NONE;
        return finish<R>([&]() -> decltype(auto) {
            return std::apply([&](auto&... v) -> decltype(auto) { return std::invoke(F, object, v...); }, values);
        });
    }
}

// Methods with arguments take them in the fast-call convention (no argument tuple).
template <class T, Text Class, Text Name, Text Label, auto F>
PyObject* typedMethod(PyObject* self, PyObject* const* args, Py_ssize_t count) {
    using Params = typename DropFirst<typename SignatureOf<F>::Params>::type;
    return typedMethodImpl<T, Class, Name, Label, F>(self, args, count, static_cast<Params*>(nullptr));
}
template <class T, Text Class, Text Name, Text Label, auto F>
PyObject* typedMethodNoArgs(PyObject* self, PyObject*) {
    return typedMethod<T, Class, Name, Label, F>(self, nullptr, 0);
}

template <class T, Text Class, Text Name, Text Label, auto F>
PyObject* rawMethod(PyObject* self, PyObject* args, PyObject* kwargs) {
    if (!Python::checkAlive(self, Class.value, Label.value)) Py_RETURN_NONE;
    const Python::BindingCall call(Name.value);
    PyObject* result = F(typedObject<T>(self), args, kwargs);
    return result ? result : Python::nameFailure(Name.value);
}

template <Text Name, auto F>
PyObject* staticMethod(PyObject* type, PyObject* args, PyObject* kwargs) {
    const Python::BindingCall call(Name.value);
    PyObject* result = F(reinterpret_cast<PyTypeObject*>(type), args, kwargs);
    return result ? result : Python::nameFailure(Name.value);
}

// The doc of a typed entry: the script types of its parameters after the object.
template <auto F, class... A>
const char* typedDocOf(const char* name, const Doc& doc, std::tuple<A...>*) {
    return typedDoc(name, {ArgTraits<Plain<A>>::shown...}, resultName<typename SignatureOf<F>::Result>(), doc);
}

}  // namespace detail

// The method entries of one engine class; Class is the class label of dead-object warnings.
template <class T, Text Class>
struct Methods {
    template <Text Name, auto F, Text Label = Name>
    static PyMethodDef def(const Doc& doc = {}) {
        using Params = typename detail::DropFirst<typename detail::SignatureOf<F>::Params>::type;
        const char* text = detail::typedDocOf<F>(Name.value, doc, static_cast<Params*>(nullptr));
        if constexpr (std::tuple_size_v<Params> == 0) {
            return {Name.value, &detail::typedMethodNoArgs<T, Class, Name, Label, F>, METH_NOARGS, text};
        } else {
            return {Name.value, asMethod(&detail::typedMethod<T, Class, Name, Label, F>), METH_FASTCALL, text};
        }
    }
    // F(T&, args, kwargs) -> new reference or null.
    template <Text Name, auto F, Text Label = Name>
    static PyMethodDef raw(const Doc& doc = {}) {
        return {Name.value, asMethod(&detail::rawMethod<T, Class, Name, Label, F>), METH_VARARGS | METH_KEYWORDS,
                detail::rawDoc(Name.value, doc)};
    }
    // F(type, args, kwargs), called on the type.
    template <Text Name, auto F>
    static PyMethodDef statik(const Doc& doc = {}) {
        return {Name.value, asMethod(&detail::staticMethod<Name, F>), METH_VARARGS | METH_KEYWORDS | METH_STATIC,
                detail::rawDoc(Name.value, doc)};
    }
};

// PyArg_ParseTupleAndKeywords with a keyword list written as a braced list (at most 20 names;
// kept on the stack, since this runs on every call).
template <class... P>
bool parseArgs(PyObject* args, PyObject* kwargs, const char* format, std::initializer_list<const char*> keywords,
               P*... out) {
    static_assert(sizeof...(P) > 0);
    // Positional arguments only: the common road, with the interpreter's parser behind it.
    if (args && (!kwargs || PyDict_GET_SIZE(kwargs) == 0)) {
        void* const outs[] = {static_cast<void*>(out)...};
        if (parsePositionalFast(&PyTuple_GET_ITEM(args, 0), PyTuple_GET_SIZE(args), format, outs)) return true;
    }
    constexpr std::size_t kMaxKeywords = 20;
    char* names[kMaxKeywords + 1] = {};
    if (keywords.size() > kMaxKeywords) {
        PyErr_SetString(PyExc_SystemError, "too many keywords");
        return false;
    }
    std::size_t count = 0;
    for (const char* k : keywords) names[count++] = const_cast<char*>(k);
    PyObject* empty = nullptr;
    if (!args) args = empty = PyTuple_New(0);
    const bool ok = PyArg_ParseTupleAndKeywords(args, kwargs, format, names, out...) != 0;
    if (!ok) nameFailedArgument(args, kwargs, format, keywords);
    Py_XDECREF(empty);
    return ok;
}

// A parse failure that the method reports itself: printed, an exception named after the label
// printed, the stack logged; no exception stays pending (for initialisers).
void reportParseFailure(const char* label);

// A method table: the entries given, then the sets (each closed by its own terminator, which
// is dropped), then the terminator. Tables live as long as their types (the process).
PyMethodDef* buildTable(std::vector<PyMethodDef> own, std::initializer_list<const PyMethodDef*> sets = {});

}  // namespace engine::bindings
