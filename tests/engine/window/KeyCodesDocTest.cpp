// The key-code table of docs/README.md is what keyboard listeners receive: every documented
// key (ranges by their ends) answers its documented code.
#include <GLFW/glfw3.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/window/KeyboardCodes.h"

namespace engine {
namespace {

// The documented name of each key the table lists, with its window-system key; a range
// ("A ... Z") is checked at both ends.
const std::map<std::string, std::vector<int>> kKeys = {
    {"Pause", {GLFW_KEY_PAUSE}}, {"Scroll Lock", {GLFW_KEY_SCROLL_LOCK}}, {"Print Screen", {GLFW_KEY_PRINT_SCREEN}},
    {"Escape", {GLFW_KEY_ESCAPE}}, {"Backspace", {GLFW_KEY_BACKSPACE}}, {"Tab", {GLFW_KEY_TAB}},
    {"Caps Lock", {GLFW_KEY_CAPS_LOCK}}, {"Left Shift", {GLFW_KEY_LEFT_SHIFT}}, {"Right Shift", {GLFW_KEY_RIGHT_SHIFT}},
    {"Left Ctrl", {GLFW_KEY_LEFT_CONTROL}}, {"Right Ctrl", {GLFW_KEY_RIGHT_CONTROL}}, {"Left Alt", {GLFW_KEY_LEFT_ALT}},
    {"Right Alt", {GLFW_KEY_RIGHT_ALT}}, {"Super (Windows)", {GLFW_KEY_LEFT_SUPER, GLFW_KEY_RIGHT_SUPER}},
    {"Insert", {GLFW_KEY_INSERT}}, {"Home", {GLFW_KEY_HOME}}, {"Page Up", {GLFW_KEY_PAGE_UP}},
    {"Delete", {GLFW_KEY_DELETE}}, {"End", {GLFW_KEY_END}}, {"Page Down", {GLFW_KEY_PAGE_DOWN}},
    {"Left", {GLFW_KEY_LEFT}}, {"Right", {GLFW_KEY_RIGHT}}, {"Up", {GLFW_KEY_UP}}, {"Down", {GLFW_KEY_DOWN}},
    {"Num Lock", {GLFW_KEY_NUM_LOCK}}, {"Keypad +", {GLFW_KEY_KP_ADD}}, {"Keypad -", {GLFW_KEY_KP_SUBTRACT}},
    {"Keypad *", {GLFW_KEY_KP_MULTIPLY}}, {"Keypad /", {GLFW_KEY_KP_DIVIDE}}, {"Keypad Enter", {GLFW_KEY_KP_ENTER}},
    {"Space", {GLFW_KEY_SPACE}}, {"'", {GLFW_KEY_APOSTROPHE}}, {",", {GLFW_KEY_COMMA}}, {"-", {GLFW_KEY_MINUS}},
    {".", {GLFW_KEY_PERIOD}}, {"/", {GLFW_KEY_SLASH}}, {";", {GLFW_KEY_SEMICOLON}}, {"=", {GLFW_KEY_EQUAL}},
    {"[", {GLFW_KEY_LEFT_BRACKET}}, {"\\", {GLFW_KEY_BACKSLASH}}, {"]", {GLFW_KEY_RIGHT_BRACKET}},
    {"`", {GLFW_KEY_GRAVE_ACCENT}}, {"Enter", {GLFW_KEY_ENTER}}, {"Keypad .", {GLFW_KEY_KP_DECIMAL}},
    {"Menu", {GLFW_KEY_MENU}},
};
// Ranges: name -> first and last window-system keys of each road to them.
const std::map<std::string, std::vector<std::pair<int, int>>> kRanges = {
    {"F1 ... F12", {{GLFW_KEY_F1, GLFW_KEY_F12}}},
    {"0 ... 9 (and keypad 0 ... 9)", {{GLFW_KEY_0, GLFW_KEY_9}, {GLFW_KEY_KP_0, GLFW_KEY_KP_9}}},
    {"A ... Z", {{GLFW_KEY_A, GLFW_KEY_Z}}},
};

std::vector<std::string> cellsOf(const std::string& row) {
    std::vector<std::string> cells;
    std::stringstream in(row);
    for (std::string cell; std::getline(in, cell, '|');) {
        cell.erase(0, cell.find_first_not_of(' '));
        cell.erase(cell.find_last_not_of(' ') + 1);
        cells.push_back(cell);
    }
    return cells;  // "", key, code, key, code, ...
}

TEST(KeyCodesDoc, EveryDocumentedKeyAnswersItsDocumentedCode) {
    std::ifstream in(std::string(ZQ_TEST_DATA) + "/../../docs/README.md");
    ASSERT_TRUE(in) << "docs/README.md";
    std::string line;
    while (std::getline(in, line) && line != "<!-- key codes -->") {}
    std::getline(in, line);
    std::getline(in, line);
    std::size_t checked = 0;
    while (std::getline(in, line) && line != "<!-- end of key codes -->") {
        const std::vector<std::string> cells = cellsOf(line);
        for (std::size_t i = 1; i + 1 < cells.size(); i += 2) {
            const std::string& key = cells[i];
            const std::string& code = cells[i + 1];
            if (auto range = kRanges.find(key); range != kRanges.end()) {
                const int first = std::stoi(code);
                const int last = std::stoi(code.substr(code.rfind(' ') + 1));
                for (const auto& [low, high] : range->second) {
                    EXPECT_EQ(engineKeyCode(low), first) << key;
                    EXPECT_EQ(engineKeyCode(high), last) << key;
                    EXPECT_EQ(high - low, last - first) << key;
                }
            } else {
                auto found = kKeys.find(key);
                ASSERT_NE(found, kKeys.end()) << "undocumented name in the test: " << key;
                for (int glfwKey : found->second) EXPECT_EQ(engineKeyCode(glfwKey), std::stoi(code)) << key;
            }
            ++checked;
        }
    }
    EXPECT_EQ(checked, kKeys.size() + kRanges.size());
}

}  // namespace
}  // namespace engine
