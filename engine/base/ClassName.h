#pragma once
// Readable run-time class names for assertion and diagnostic texts.
#include <string>
#include <typeinfo>

namespace engine {

std::string runtimeClassName(const std::type_info& type);

template <class T>
std::string classNameOf(const T& object) {
    return runtimeClassName(typeid(object));
}

}  // namespace engine
