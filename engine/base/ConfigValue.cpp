/*
 * Converts a stored configuration value to the type a caller asks for, whatever type it was stored
 * as. Conversions never fail: an empty value or unreadable text becomes zero, false or empty text.
 */
#include "engine/base/ConfigValue.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

bool ConfigValue::asBool() const {
    // Only these four texts are false, so "0.0" and "no" count as true.
    if (auto* text = std::get_if<std::string>(&value_))
        return !(text->empty() || *text == "0" || *text == "false" || *text == "False");
    return asDouble() != 0;
}

// The case numbers are positions in the variant's declaration; reordering its types there breaks
// this switch and the one in asString.
double ConfigValue::asDouble() const {
    switch (value_.index()) {
        case 1: return std::get<bool>(value_) ? 1 : 0;
        case 2: return std::get<int>(value_);
        case 3: return std::get<float>(value_);
        case 4: return std::get<double>(value_);
        case 5: return std::strtod(std::get<std::string>(value_).c_str(), nullptr);
        default: return 0;
    }
}

int ConfigValue::asInt() const {
    if (auto* number = std::get_if<int>(&value_)) return *number;
    if (auto* text = std::get_if<std::string>(&value_))
        return static_cast<int>(std::strtol(text->c_str(), nullptr, 10));
    // Fractions are cut towards zero, so 2.9 becomes 2.
    return static_cast<int>(asDouble());
}

std::string ConfigValue::asString() const {
    char text[64];
    switch (value_.index()) {
        case 1: return std::get<bool>(value_) ? "true" : "false";
        case 2: return std::to_string(std::get<int>(value_));
        case 3: std::snprintf(text, sizeof text, "%g", std::get<float>(value_)); return text;
        case 4: std::snprintf(text, sizeof text, "%g", std::get<double>(value_)); return text;
        case 5: return std::get<std::string>(value_);
        default: return "";
    }
}

}  // namespace engine
