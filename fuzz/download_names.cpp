// Reply headers and URLs from outside: the Content-Disposition name (which must stay one path
// component), the name taken from a URL and the URL's split.
#include <string>

#include "utils/DownloadNames.h"
#include "utils/UrlText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string name = engine::GlobalFunc::ContentDispositionName(text);
    if (name.find_first_of("/\\") != std::string::npos || name == "." || name == "..") __builtin_trap();
    engine::GlobalFunc::DownloadNameFromUrl(text);
    std::string scheme, path;
    engine::GlobalFunc::SplitUrl(text, scheme, path);
    return 0;
}
