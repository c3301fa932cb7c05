#pragma once
// The typed values of a property list: booleans, integers, reals, texts, arrays and
// dictionaries. A dictionary keeps its entries in document order (sheets list their frames in
// the order they are drawn), found by key through an index.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;

class ValueMap {
public:
    using Entry = std::pair<std::string, Value>;
    // Replaces the value of a key that is already there (plists keep the last).
    Value& set(const std::string& key, Value value);
    const Value* find(const std::string& key) const;
    bool contains(const std::string& key) const { return find(key) != nullptr; }
    // Defined after Value: a pair holding Value needs the complete type.
    bool empty() const;
    std::size_t size() const;
    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

class Value {
public:
    enum class Type { None, Bool, Integer, Real, String, Vector, Map };

    Value() = default;
    explicit Value(bool v) : data_(v) {}
    explicit Value(std::int64_t v) : data_(v) {}
    explicit Value(double v) : data_(v) {}
    explicit Value(std::string v) : data_(std::move(v)) {}
    explicit Value(ValueVector v) : data_(std::make_shared<ValueVector>(std::move(v))) {}
    explicit Value(ValueMap v) : data_(std::make_shared<ValueMap>(std::move(v))) {}

    Type getType() const { return static_cast<Type>(data_.index()); }
    bool isNull() const { return getType() == Type::None; }
    // Conversions as plists are read: texts convert to numbers and booleans, numbers to text.
    bool asBool() const;
    int asInt() const;
    double asDouble() const;
    float asFloat() const { return static_cast<float>(asDouble()); }
    std::string asString() const;
    // Empty for values of another type.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, std::shared_ptr<ValueVector>,
                 std::shared_ptr<ValueMap>>
        data_;
};

inline bool ValueMap::empty() const { return entries_.empty(); }
inline std::size_t ValueMap::size() const { return entries_.size(); }
inline std::vector<ValueMap::Entry>::const_iterator ValueMap::begin() const { return entries_.begin(); }
inline std::vector<ValueMap::Entry>::const_iterator ValueMap::end() const { return entries_.end(); }

}  // namespace engine
