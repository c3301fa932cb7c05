#pragma once
// BIG5 as code page 950. Characters the other side cannot represent become '?'.
#include <string>
#include <string_view>

namespace engine {

std::string ConvertBIG5ToUTF8(std::string_view text);
std::string ConvertUTF8ToBIG5(std::string_view text);

}  // namespace engine
