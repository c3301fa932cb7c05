// JSON text to Python values and back.
#include "ScriptTestHost.h"
#include "script/PyJson.h"

namespace engine::testing {
namespace {

// Turns both directions into plain strings, so that a table row can state its expected result; a
// failed call gives a marker in angle brackets instead of a crash.
class PyJsonTest : public ScriptTest {
protected:
    // The parsed value is bound to a Python name and shown with repr, so 1 and '1' or None and
    // 'None' stay apart in the comparison.
    std::string parsed(const char* text) {
        Python::PyRef value = Python::PyRef::steal(Python::stringToPythonDict(text));
        if (!value) return "<null>";
        bind("parsed", value.get());
        return evalText("repr(parsed)");
    }
    std::string written(const char* expression) {
        Python::PyRef value = eval(expression);
        return value ? Python::PyToJsonString(value.get()) : "<error>";
    }
};

TEST_F(PyJsonTest, TextBecomesValuesWithNothingLeftOut) {
    // The large numbers test exactness: 4294967296 is 2^32, -9007199254740993 is one past what a
    // double holds exactly, and 18446744073709551615 fits only an unsigned 64-bit value. The root
    // must be an array or object, so 42 alone gives null, as does anything but blanks after the
    // root.
    const std::pair<const char*, const char*> cases[] = {
        {"[1,\"a\",null,2.5]", "[1, 'a', None, 2.5]"},
        {"{}", "{}"},
        {"[]", "[]"},
        {"{\"t\":true,\"f\":false,\"n\":null}", "{'t': True, 'f': False, 'n': None}"},
        {"[4294967296,-9007199254740993,18446744073709551615]", "[4294967296, -9007199254740993, 18446744073709551615]"},
        {"{\"k\":{\"l\":[1,{\"m\":\"\\u4e2d\"}]}}", "{'k': {'l': [1, {'m': '中'}]}}"},
        {" [1] ", "[1]"},
        {"\"root text\"", "<null>"},
        {"42", "<null>"},
        {"[1,", "<null>"},
        {"[1] x", "<null>"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parsed(text), expected) << text;
    // Refused text leaves no Python exception behind; the caller learns of it from the null and
    // the log.
    EXPECT_TRUE(takeError().empty());
    EXPECT_NE(engineLog().find("stringToPythonDict-->jsonParseToPaythonError"), std::string::npos);
}

TEST_F(PyJsonTest, DeepNestingIsRefusedWithoutACrash) {
    // The brackets balance, so depth is the only reason to refuse this text; the 100 levels below
    // must pass.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_EQ(Python::stringToPythonDict(deep), nullptr);
    EXPECT_TRUE(takeError().empty());
    const std::string fine = std::string(100, '[') + std::string(100, ']');
    Python::PyRef value = Python::PyRef::steal(Python::stringToPythonDict(fine));
    EXPECT_TRUE(value);
}

TEST_F(PyJsonTest, ValuesBecomeValidJson) {
    // Some kinds change on the way: 1.5 gets six decimals, True becomes 1, the key 1 becomes "1",
    // and a tuple or NaN becomes null.
    const std::pair<const char*, const char*> cases[] = {
        {"{'k': 1.5}", "{\"k\":1.500000}"},
        {"{}", "{}"},
        {"[]", "[]"},
        {"[1, 'a', [True, False]]", "[1,\"a\",[1,0]]"},
        {"['say \"hi\"\\\\ \\n\\t\\x01']", "[\"say \\\"hi\\\"\\\\ \\n\\t\\u0001\"]"},
        {"{'n': None, 't': (1, 2), 'x': float('nan')}", "{\"n\":null,\"t\":null,\"x\":null}"},
        {"[2**40, -3]", "[1099511627776,-3]"},
        {"{1: 'one'}", "{\"1\":\"one\"}"},
        {"'中'", "\"中\""},
        {"None", "null"},
    };
    for (const auto& [expression, expected] : cases) EXPECT_EQ(written(expression), expected) << expression;
    // What is written parses back to the same values.
    EXPECT_EQ(parsed(written("{'a': [1, 'b\"c', None, {'d': 2**40}]}").c_str()),
              "{'a': [1, 'b\"c', None, {'d': 1099511627776}]}");
}

}  // namespace
}  // namespace engine::testing
