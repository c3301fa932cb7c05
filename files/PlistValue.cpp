/*
 * Stores and converts the typed values of a property list. ValueMap keeps its entries in a vector
 * and maps each key to a position in it; no method removes entries, so those positions stay valid.
 * The conversions switch on the stored type and fall back to false, 0 or empty for types that do
 * not convert. They rely on Type listing its names in the order of the variant's alternatives.
 */
#include "files/PlistValue.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <strings.h>

namespace engine {

namespace {

// The int a number truncates to, held at the int's bounds beyond them and 0 for NaN: a
// malformed file's number must not reach an undefined conversion.
int saturatedInt(std::int64_t v) {
    // The clamp runs in 64 bits before the cast, so 3000000000 becomes 2147483647 instead of
    // wrapping.
    return static_cast<int>(
        std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int saturatedInt(double v) {
    if (std::isnan(v)) return 0;
    // The limits lie one past the int range because the cast drops the fraction: 2147483647.9
    // still converts to 2147483647, and -2147483648.5 to -2147483648.
    if (v >= 2147483648.0) return std::numeric_limits<int>::max();
    if (v <= -2147483649.0) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace

// The returned reference, like a pointer from find, holds only until the next new key, which may
// reallocate the vector.
Value& ValueMap::set(const std::string& key, Value value) {
    // The current size is the position a new key will take. For a duplicate, try_emplace keeps the
    // old position, so the value is replaced but its place in the order is not.
    auto [it, inserted] = index_.try_emplace(key, entries_.size());
    if (inserted) return entries_.emplace_back(key, std::move(value)).second;
    return entries_[it->second].second = std::move(value);
}

const Value* ValueMap::find(const std::string& key) const {
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

bool Value::asBool() const {
    switch (getType()) {
        case Type::Bool: return std::get<bool>(data_);
        case Type::Integer: return std::get<std::int64_t>(data_) != 0;
        case Type::Real: return std::get<double>(data_) != 0;
        case Type::String: {
            const std::string& s = std::get<std::string>(data_);
            return !(s.empty() || s == "0" || strcasecmp(s.c_str(), "false") == 0);
        }
        default: return false;
    }
}

int Value::asInt() const {
    switch (getType()) {
        case Type::Bool: return std::get<bool>(data_) ? 1 : 0;
        case Type::Integer: return saturatedInt(std::get<std::int64_t>(data_));
        case Type::Real: return saturatedInt(std::get<double>(data_));
        // As atoi reads it, without its undefined overflow (strtoll holds at its bounds).
        case Type::String: {
            const std::int64_t read = std::strtoll(std::get<std::string>(data_).c_str(), nullptr, 10);
            return saturatedInt(read);
        }
        default: return 0;
    }
}

double Value::asDouble() const {
    switch (getType()) {
        case Type::Bool: return std::get<bool>(data_) ? 1 : 0;
        case Type::Integer: return static_cast<double>(std::get<std::int64_t>(data_));
        case Type::Real: return std::get<double>(data_);
        case Type::String: return std::atof(std::get<std::string>(data_).c_str());
        default: return 0;
    }
}

std::string Value::asString() const {
    switch (getType()) {
        case Type::Bool: return std::get<bool>(data_) ? "true" : "false";
        case Type::Integer: return std::to_string(std::get<std::int64_t>(data_));
        case Type::Real: {
            char text[32];
            // Keeps seven significant digits: 0.123456789 becomes "0.1234568" and 12345678 becomes
            // "1.234568e+07".
            std::snprintf(text, sizeof text, "%.7g", std::get<double>(data_));
            return text;
        }
        case Type::String: return std::get<std::string>(data_);
        default: return {};
    }
}

const ValueVector& Value::asValueVector() const {
    static const ValueVector empty;
    return getType() == Type::Vector ? *std::get<std::shared_ptr<ValueVector>>(data_) : empty;
}

const ValueMap& Value::asValueMap() const {
    static const ValueMap empty;
    return getType() == Type::Map ? *std::get<std::shared_ptr<ValueMap>>(data_) : empty;
}

}  // namespace engine
