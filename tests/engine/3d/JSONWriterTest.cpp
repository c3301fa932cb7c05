// The model-file JSON writer, byte for byte: CR LF and tab layout, number formats, line limits,
// escaping, and the text read back by a JSON parser.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

#include "engine/3d/JSONWriter.h"

namespace engine {
namespace {

using json::BaseJSONWriter;

// Keeps only the pointer, so the text has to outlive the record; the tests pass string literals.
struct IdRecord : json::ConstSerializable {
    explicit IdRecord(const char* i) : id(i) {}
    void serialize(BaseJSONWriter& w) const override {
        w.beginBlock(BaseJSONWriter::kObject, -1, 0);
        w.write("id");
        w.write(id);
        w.endBlock();
    }
    const char* id;
};

// A root object holding the key "a" whose value the body writes.
std::string underKey(const std::function<void(BaseJSONWriter&)>& body) {
    // The writer appends to this string through a reference, so the text is complete once the root
    // block is closed.
    std::string out;
    json::JSONWriter w(out);
    w.beginBlock(BaseJSONWriter::kObject, -1, 0);
    w.write("a");
    body(w);
    w.endBlock();
    return out;
}

// The counterpart of underKey: the exact text around a value that sits one level deep, hence the
// single tab.
std::string wrapped(const std::string& value) { return "{\r\n\t\"a\": " + value + "\r\n}"; }

// Inside an object, write calls alternate between key and value, and the writer adds the
// separators itself. The blanks belong to the number formats: 5 is padded to three characters, and
// a float keeps a blank where a minus sign would stand.
TEST(JSONWriter, DocumentLayoutByteForByte) {
    std::string out;
    json::JSONWriter w(out);
    IdRecord x("x"), y("y");
    const std::vector<IdRecord*> list = {&x, &y};
    w.beginBlock(BaseJSONWriter::kObject, -1, 0);
    w.write("version"), w.write(std::string("0.7"));
    w.write("count"), w.write(5);
    w.write("flag"), w.write(true);
    w.write("floats"), w.writeArray(std::vector<float>{1, -1, 0.5f}, 8);
    w.write("empty"), w.writeArray(std::vector<float>{}, 0);
    w.write("list"), w.writeList(list);
    w.endBlock();
    EXPECT_EQ(out,
              "{\r\n"
              "\t\"version\": \"0.7\", \r\n"
              "\t\"count\":   5, \r\n"
              "\t\"flag\": true, \r\n"
              "\t\"floats\": [ 1.000000, -1.000000,  0.500000], \r\n"
              "\t\"empty\": [], \r\n"
              "\t\"list\": [\r\n"
              "\t\t{\r\n"
              "\t\t\t\"id\": \"x\"\r\n"
              "\t\t}, \r\n"
              "\t\t{\r\n"
              "\t\t\t\"id\": \"y\"\r\n"
              "\t\t}\r\n"
              "\t]\r\n"
              "}");
    // A separate parser confirms that the padded numbers and line breaks are still valid JSON.
    rapidjson::Document doc;
    doc.Parse(out.c_str());
    ASSERT_FALSE(doc.HasParseError());
    EXPECT_EQ(doc["list"][1]["id"].GetString(), std::string("y"));
    EXPECT_EQ(doc["floats"][2].GetDouble(), 0.5);
}

TEST(JSONWriter, SmallArrayOfObjectsSharesLinesBetweenItems) {
    // Objects in an array announced within its line limit: "}, {" joins the items.
    const std::string out = underKey([](BaseJSONWriter& w) {
        // Two items within a limit of 8 put no line break around the items, yet the array still
        // counts as a level, so the fields are indented by three tabs.
        w.beginBlock(BaseJSONWriter::kArray, 2, 8);
        for (const char* type : {"GL_FLOAT", "GL_BYTE"}) {
            w.beginBlock(BaseJSONWriter::kObject, -1, 0);
            w.write("size"), w.write(3u);
            w.write("type"), w.write(type);
            w.endBlock();
        }
        w.endBlock();
    });
    EXPECT_EQ(out, wrapped("[{\r\n\t\t\t\"size\":   3, \r\n\t\t\t\"type\": \"GL_FLOAT\"\r\n\t\t}, "
                           "{\r\n\t\t\t\"size\":   3, \r\n\t\t\t\"type\": \"GL_BYTE\"\r\n\t\t}]"));
}

TEST(JSONWriter, LineLimitsOfArrays) {
    auto numbers = [](int n) {
        std::vector<uint16_t> v;
        for (int i = 1; i <= n; ++i) v.push_back(static_cast<uint16_t>(i));
        return v;
    };
    // A count up to the limit stays on the bracket's line, as 8 of 8 does. Above it the brackets
    // get lines of their own and a break follows each full group: 10 with limit 4 gives rows of 4,
    // 4 and 2. A limit of 0 puts each value on its own line, but an empty array is still [].
    struct Case {
        int count;
        uint32_t limit;
        const char* text;
    } cases[] = {
        {0, 0, "[]"},
        {3, 8, "[  1,   2,   3]"},
        {8, 8, "[  1,   2,   3,   4,   5,   6,   7,   8]"},
        {2, 0, "[\r\n\t\t  1, \r\n\t\t  2\r\n\t]"},
        {10, 4, "[\r\n\t\t  1,   2,   3,   4, \r\n\t\t  5,   6,   7,   8, \r\n\t\t  9,  10\r\n\t]"},
        {13, 12, "[\r\n\t\t  1,   2,   3,   4,   5,   6,   7,   8,   9,  10,  11,  12, \r\n\t\t 13\r\n\t]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(underKey([&](BaseJSONWriter& w) { w.writeArray(numbers(c.count), c.limit); }), wrapped(c.text))
            << c.count << " / " << c.limit;

    // The default limit: 32 per line, the 33rd after ", " and a line break; a 4x4 matrix on one line.
    std::vector<float> values(33, 2.0f);
    const std::string longOut = underKey([&](BaseJSONWriter& w) { w.writeArray(values.data(), values.size()); });
    std::string line;
    // The second blank after the comma is the sign position of the number, not part of the
    // separator.
    for (int i = 0; i < 32; ++i) line += i ? ",  2.000000" : " 2.000000";
    EXPECT_EQ(longOut, wrapped("[\r\n\t\t" + line + ", \r\n\t\t 2.000000\r\n\t]"));
    const std::string matrix = underKey([&](BaseJSONWriter& w) { w.writeArray(values.data(), 16); });
    // Searching from index 10 skips the break after the root's opening brace. The next one found
    // must be the last three characters, CR LF and the closing brace.
    EXPECT_EQ(matrix.find("\r\n", 10), matrix.size() - 3);  // only the root's closing break
}

TEST(JSONWriter, NumberFormatsMatchPrintf) {
    struct IntCase { int32_t value; const char* text; } ints[] = {
        {0, "  0"}, {5, "  5"}, {12, " 12"}, {-1, " -1"}, {123, " 123"}, {-123, "-123"},
        {std::numeric_limits<int32_t>::min(), "-2147483648"},
    };
    // The padding is three characters wide with one reserved for the sign, so 123 still gets a
    // leading blank and wider values simply grow.
    for (const IntCase& c : ints) {
        std::string out;
        json::appendPaddedInt(out, c.value);
        EXPECT_EQ(out, c.text);
    }
    // An unsigned value of 2^31 or more comes out negative, as "% 3i" had it.
    EXPECT_EQ(underKey([](BaseJSONWriter& w) { w.write(0x80000000u); }), wrapped("-2147483648"));

    // Six decimals with the blank sign; ties at the seventh decimal and huge values included.
    for (float f : {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 0.0078125f, -0.0078125f, 1e-7f, -4e-7f, 3.14159265f, 123456.789f,
                    1e30f, -3.4e38f, 0x1p126f, 16380.0f}) {
        // The longest value here has 39 digits before the point, so 400 characters leave ample
        // room. The expected text comes from the platform's own snprintf, including its treatment
        // of ties and of negative zero.
        char expected[400];
        std::snprintf(expected, sizeof expected, "% 8f", static_cast<double>(f));
        std::string out;
        json::appendFixed6(out, f);
        EXPECT_EQ(out, expected) << f;
    }
}

TEST(JSONWriter, NonFiniteFloatsStayNumbers) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // JSON has no infinity or NaN, so a finite number is written instead. Each expected value
    // equals the input with bit 24 cleared: infinity 0x7F800000 becomes 0x7E800000, which is
    // 2^126, and the usual quiet NaN 0x7FC00000 becomes 0x7EC00000, 1.5 times that.
    struct Case { float in; float shown; } cases[] = {
        {inf, 0x1p126f}, {-inf, -0x1p126f}, {nan, std::bit_cast<float>(0x7EC00000u)}};
    for (const Case& c : cases) {
        char expected[400];
        std::snprintf(expected, sizeof expected, "% 8f", static_cast<double>(c.shown));
        EXPECT_EQ(underKey([&](BaseJSONWriter& w) { w.write(c.in); }), wrapped(expected));
    }
}

TEST(JSONWriter, StringsAreEscapedAndReadBack) {
    const std::string name = "a\"b\\c\td\r\n\x01\x1f \xe6\xa8\xa1/x.png";
    const std::string out = underKey([&](BaseJSONWriter& w) { w.write(name); });
    EXPECT_EQ(out, wrapped("\"a\\\"b\\\\c\\td\\r\\n\\u0001\\u001f \xe6\xa8\xa1/x.png\""));
    rapidjson::Document doc;
    doc.Parse(out.c_str());
    ASSERT_FALSE(doc.HasParseError());
    EXPECT_EQ(std::string(doc["a"].GetString(), doc["a"].GetStringLength()), name);
}

TEST(JSONWriter, ExtraClosesNeverIndentBelowZero) {
    std::string out;
    json::JSONWriter w(out);
    w.beginBlock(BaseJSONWriter::kObject, -1, 0);
    w.endBlock();
    w.endBlock();  // nothing open: closes at depth 0
    w.beginBlock(BaseJSONWriter::kArray, 1, 8);
    w.write(7);
    w.endBlock();
    // The surplus close adds a line break and a square bracket without any tab, and the array
    // opened after it is written normally, so the depth did not go negative.
    EXPECT_EQ(out, "{\r\n\t\r\n}\r\n][  7]");
}

}  // namespace
}  // namespace engine
