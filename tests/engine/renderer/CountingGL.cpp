/*
 * Replaces the entries of the GL table with functions that log each call as text and, if asked,
 * pass it on to the function that was there before. The constructor saves the table, clears the
 * shared log and installs the wrappers; the destructor puts the saved table back. There is one
 * saved table and one set of static wrapper state, so two CountingGL objects must not overlap.
 */
#include "tests/engine/renderer/CountingGL.h"

#include <cstdint>
#include <type_traits>

#include "engine/renderer/GLApi.h"

namespace engine::testing {

namespace {

template <class T>
long long asNumber(T value) {
    if constexpr (std::is_pointer_v<T>)
        return static_cast<long long>(reinterpret_cast<std::intptr_t>(value));
    else
        return static_cast<long long>(value);
}

template <auto Member>
struct Wrap;

// Takes the signature apart from the member's type, so that call fits the table entry exactly. The
// state is static because a plain function pointer can carry none.
template <class R, class... A, R (*GLApi::*Member)(A...)>
struct Wrap<Member> {
    static inline R (*previous)(A...) = nullptr;
    static inline const char* name = nullptr;
    static inline bool forward = false;

    static R call(A... args) {
        std::string text = name;
        text += '(';
        bool first = true;
        ((text += (first ? "" : ","), text += std::to_string(asNumber(args)), first = false), ...);
        text += ')';
        glCalls().calls.push_back(std::move(text));
        if constexpr (std::is_void_v<R>) {
            if (forward) previous(args...);
        } else {
            // Without forwarding the caller gets a zero or null answer.
            return forward ? previous(args...) : R{};
        }
    }

    static void install(GLApi& api, const char* entryName, bool forwardToGL) {
        name = entryName;
        forward = forwardToGL;
        // Must be read before the entry is replaced, or call would forward to itself.
        previous = api.*Member;
        api.*Member = &call;
    }
};

#define ZQ_WRAP(entry) Wrap<&GLApi::entry>::install(api, #entry, forward);

GLApi g_saved;

}  // namespace

int GLCallLog::count(std::string_view entry) const {
    int n = 0;
    // The bracket must follow the name at once, so "uniform4f" does not count "uniform4fv(".
    for (const std::string& call : calls)
        if (call.size() > entry.size() && call.compare(0, entry.size(), entry) == 0 && call[entry.size()] == '(') ++n;
    return n;
}

int GLCallLog::countPrefix(std::string_view prefix) const {
    int n = 0;
    for (const std::string& call : calls)
        if (call.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
}

GLCallLog& glCalls() {
    static GLCallLog log;
    return log;
}

CountingGL::CountingGL(bool forward) {
    GLApi& api = glApi();
    g_saved = api;
    glCalls().clear();
    ZQ_GL_API_ENTRIES(ZQ_WRAP)
}

CountingGL::~CountingGL() { glApi() = g_saved; }

}  // namespace engine::testing
