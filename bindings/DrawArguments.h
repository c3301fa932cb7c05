#pragma once
// Arguments of the draw nodes' script methods: bad arguments are printed with the stack and
// cleared, so the call draws nothing and scripts see None; colours come as four bytes.
#include <array>
#include <cstddef>
#include <utility>

#include "bindings/CountArgument.h"
#include "engine/kit/Colors.h"
#include "engine/kit/Math.h"
#include "script/PythonApi.h"
#include "script/PythonError.h"

namespace engine::bindings {

using Bytes4 = unsigned char[4];

// A segment count given as "O": 0 to kMaxSegments, else false with the error set; a count past
// it makes gigabytes of points.
constexpr long kMaxSegments = 1L << 20;
inline bool segmentCount(PyObject* object, unsigned& out) { return countArgument(object, "segments", kMaxSegments, out); }
// The same for the methods that print bad arguments and draw nothing.
inline bool segmentCountOrPrinted(PyObject* object, unsigned& out) {
    if (segmentCount(object, out)) return true;
    Debug::printPythonError();
    return false;
}

inline Color4F colourOf(const Bytes4& c) { return {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f}; }

template <class... P>
bool parsedOrPrinted(PyObject* args, const char* format, P*... out) {
    if (PyArg_ParseTuple(args, format, out...)) return true;
    Debug::printPythonError();
    return false;
}

namespace detail {
template <std::size_t N, std::size_t... I, class... P>
bool parseFloatsFirst(PyObject* args, const char* format, std::array<float, N>& floats, std::index_sequence<I...>,
                      P*... rest) {
    return parsedOrPrinted(args, format, &floats[I]..., rest...);
}
}  // namespace detail

// N floats, then the other arguments of the format.
template <std::size_t N, class... P>
bool parsedFloatsFirst(PyObject* args, const char* format, std::array<float, N>& floats, P*... rest) {
    return detail::parseFloatsFirst(args, format, floats, std::make_index_sequence<N>(), rest...);
}

template <std::size_t N>
Vec3 pointAt(const std::array<float, N>& floats, std::size_t index) {
    return {floats[3 * index], floats[3 * index + 1], floats[3 * index + 2]};
}

}  // namespace engine::bindings
