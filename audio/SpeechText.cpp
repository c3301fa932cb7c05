#include "audio/SpeechText.h"

namespace engine {

std::string voiceNamePart(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string URLEncodeReserved(std::string_view text) {
    static constexpr std::string_view kReserved = "!*'();:@&=+$,/?%#[]~\t";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (kReserved.find(c) == std::string_view::npos) {
            out += c;
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        out += '%';
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
    return out;
}

std::string urlForLog(std::string_view url) {
    for (const std::string_view scheme : {std::string_view("https://"), std::string_view("http://")}) {
        if (url.substr(0, scheme.size()) != scheme) continue;
        const std::string_view rest = url.substr(scheme.size());
        // The host ends at the path, the query or the fragment; user information goes too.
        std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
        const size_t at = host.rfind('@');
        if (at != std::string_view::npos) host = host.substr(at + 1);
        return std::string(scheme) + std::string(host);
    }
    return "";
}

}  // namespace engine
