#pragma once
// One entry of the configuration's info dictionary: nothing, a boolean, an integer, a float,
// a double or a text, with the conversions scripts and engine code use.
#include <string>
#include <variant>

namespace engine {

class ConfigValue {
public:
    ConfigValue() = default;
    ConfigValue(bool value) : value_(value) {}
    ConfigValue(int value) : value_(value) {}
    ConfigValue(float value) : value_(value) {}
    ConfigValue(double value) : value_(value) {}
    ConfigValue(std::string value) : value_(std::move(value)) {}
    ConfigValue(const char* value) : value_(std::string(value ? value : "")) {}

    bool isNull() const { return value_.index() == 0; }
    bool isBool() const { return std::holds_alternative<bool>(value_); }
    bool isString() const { return std::holds_alternative<std::string>(value_); }
    bool asBool() const;
    int asInt() const;
    double asDouble() const;
    // The printed form: "true"/"false", numbers, the text itself, "" for nothing.
    std::string asString() const;
    bool operator==(const ConfigValue&) const = default;

private:
    std::variant<std::monostate, bool, int, float, double, std::string> value_;
};

}  // namespace engine
