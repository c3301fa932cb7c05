#pragma once
// The texts recorded as the graphics start-up error.
#include <string>

namespace engine {

// True when the user's language is simplified Chinese (LANG of zh_CN / zh_SG).
bool systemLanguageIsSimplifiedChinese();
std::string windowCreationFailedMessage(bool chinese, const std::string& glfwError);
// Cut to 255 bytes.
std::string glVersionTooOldMessage(bool chinese, const std::string& version);

}  // namespace engine
