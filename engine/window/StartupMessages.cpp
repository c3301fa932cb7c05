/*
 * Chooses the language of the graphics start-up errors from the environment and builds their
 * texts. The language test is separate from the builders, which take its result as a flag.
 */
#include "engine/window/StartupMessages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

bool systemLanguageIsSimplifiedChinese() {
    // The first variable that is set and not empty decides alone: with LC_ALL=en_US and LANG=zh_CN
    // the answer is false. Comparing five characters also accepts suffixes such as zh_CN.UTF-8.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return std::strncmp(value, "zh_CN", 5) == 0 || std::strncmp(value, "zh_SG", 5) == 0;
    }
    return false;
}

std::string windowCreationFailedMessage(bool chinese, const std::string& glfwError) {
    std::string message =
        chinese ? "不能创建openGL窗口，请更新你的显卡驱动版本再尝试运行本游戏\n如存在两个以上显卡，请确认切换到较好的显卡设备上运行。"
                : "Can't create gl window, Please update display driver!\nif device has two display card, you should "
                  "try a better display instead!";
    if (!glfwError.empty()) message += (chinese ? "\n更多信息: \n" : "\nMore info: \n") + glfwError;
    return message;
}

std::string glVersionTooOldMessage(bool chinese, const std::string& version) {
    // snprintf stops at the array size, terminator included, so a long version string shortens the
    // end of the message instead of overrunning it.
    char text[256];
    if (chinese)
        std::snprintf(text, sizeof text,
                      "本游戏需要OpenGL驱动1.5或更高版本以上 (你当前的版本为：%s). "
                      "请更新你的显卡驱动版本再尝试运行本游戏\n如存在两个以上显卡，请确认切换到较好的显卡设备上运行。",
                      version.c_str());
    else
        std::snprintf(text, sizeof text,
                      "OpenGL 1.5 or higher is required (your version is %s). Please upgrade the driver of your video "
                      "card.\nif there are two display units existed, you should chosse the better one.",
                      version.c_str());
    return text;
}

}  // namespace engine
