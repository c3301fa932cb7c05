/*
 * Wraps one iconv descriptor, opened by the constructor and closed by the destructor. The strict
 * and the replacing conversion share a helper that appends output piece by piece and reports where
 * the input was refused.
 */
#include "utils/IconvText.h"

#include <cerrno>
#include <iconv.h>

namespace engine {

namespace {
const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);
}

IconvText::IconvText(const char* toCode, const char* fromCode)
    : handle_(iconv_open(toCode, fromCode)) {}

IconvText::~IconvText() {
    if (valid()) iconv_close(static_cast<iconv_t>(handle_));
}

bool IconvText::valid() const { return static_cast<iconv_t>(handle_) != kInvalid; }

bool IconvText::convertSome(std::string_view input, std::string& out, size_t& consumed) {
    auto cd = static_cast<iconv_t>(handle_);
    // Puts the descriptor back in its initial state, which an earlier conversion may have left
    // changed.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char buffer[4096];
    for (;;) {
        char* outPtr = buffer;
        size_t outLeft = sizeof(buffer);
        const size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, outPtr);
        if (result != static_cast<size_t>(-1)) break;
        // E2BIG just means the buffer is full, so the loop empties it and goes on. Other errors
        // leave in at the refused sequence, and consumed counts the bytes before it.
        if (errno != E2BIG) {
            consumed = input.size() - inLeft;
            return false;
        }
    }
    char* outPtr = buffer;
    size_t outLeft = sizeof(buffer);
    // A stateful target encoding may still owe a closing shift sequence.
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, outPtr);
    consumed = input.size();
    return true;
}

bool IconvText::convertExact(std::string_view input, std::string& out) {
    out.clear();
    size_t consumed = 0;
    return valid() && convertSome(input, out, consumed);
}

std::string IconvText::convertReplacing(std::string_view input, char replacement,
                                        size_t (*skipInvalid)(std::string_view rest)) {
    std::string out;
    if (!valid()) return out;
    while (!input.empty()) {
        size_t consumed = 0;
        if (convertSome(input, out, consumed)) break;
        out.push_back(replacement);
        input.remove_prefix(consumed);
        const size_t skip = skipInvalid(input);
        // Skipping at least one byte guarantees progress; the upper limit keeps remove_prefix
        // within the input.
        input.remove_prefix(skip < 1 ? 1 : (skip > input.size() ? input.size() : skip));
    }
    return out;
}

}  // namespace engine
