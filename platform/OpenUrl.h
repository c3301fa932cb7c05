#pragma once
// Opening links in the user's browser: only http and https URLs, handed to xdg-open
// as one argument (no shell), so the text cannot become a command.
#include <string_view>

namespace engine::platform {

bool isWebUrl(std::string_view url);
// Starts xdg-open for a web URL without waiting for it; false when the URL is refused
// or the program cannot be started.
bool openWebUrl(std::string_view url);

}  // namespace engine::platform
