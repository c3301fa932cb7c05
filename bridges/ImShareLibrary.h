#pragma once
// The messaging share library (setting ZQ_IMSHARE_LIBRARY, else libZaVarivIvid.so beside the
// program), loaded on first use. Without it, or without an entry, every call answers the
// type's empty value (0, false, null), after one "not available" line.
#include <type_traits>

#include "bridges/ImShareEntries.h"

namespace imshare {

// The entry of that number (1 to 49) as its type, or null.
void* entry(int number);

template <class Function>
Function entryAs(int number) {
    return reinterpret_cast<Function>(entry(number));
}

// Calls entry number with the arguments, or answers Result{} when it is missing.
template <class Function, class... A>
auto call(int number, A... args) {
    Function function = entryAs<Function>(number);
    using Result = decltype(function(args...));
    if constexpr (std::is_void_v<Result>) {
        if (function) function(args...);
    } else {
        return function ? function(args...) : Result{};
    }
}

}  // namespace imshare
