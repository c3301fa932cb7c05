#pragma once
// A script target the director calls (key presses, background, memory warnings ...). The
// script host makes them: a weakly held object with a method name, or a strongly held callable.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <variant>

namespace engine {

// One call argument: an integer ("i"), a float ("f"/"d"), a bool ("B"), a text ("s") or an
// opaque script object ("O", null for None).
using DirectorHookArg = std::variant<std::int64_t, double, bool, std::string, void*>;

class DirectorHook {
public:
    virtual ~DirectorHook() = default;
    // Takes and restores the interpreter lock itself. Answers the call's integer result (None
    // and an unparsable result as 0), or nullopt when nothing was called (dead target, not a
    // bound method, failed call: the error is printed).
    virtual std::optional<std::int64_t> call(std::initializer_list<DirectorHookArg> arguments) = 0;
};

}  // namespace engine
