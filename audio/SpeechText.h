#pragma once
// Text helpers of the voice-message transfers and the recognisers.
#include <string>
#include <string_view>

namespace engine {

// The text after the path's last "/" or "\".
std::string voiceNamePart(std::string_view path);
// Each of "!*'();:@&=+$,/?%#[]~" and tab becomes "%XX" (upper-case hexadecimal); every other
// byte, spaces and non-ASCII bytes included, stays.
std::string URLEncodeReserved(std::string_view text);
// What a log line may show of a URL: its scheme and host, never the path or the query, where
// credentials and tokens travel. Anything but an http or https URL gives "".
std::string urlForLog(std::string_view url);

}  // namespace engine
