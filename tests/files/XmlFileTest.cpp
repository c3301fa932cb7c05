// The shared XML loader and the plist dictionary reader over it.
#include <fstream>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "files/FileUtils.h"
#include "files/PlistReader.h"
#include "files/PlistValue.h"
#include "files/XmlFile.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/CapturedErrors.h"

namespace engine {
namespace {

class XmlFileTest : public ::testing::Test {
protected:
    // Binary mode keeps "\r\n" as given, which the line and column checks depend on. The stream is
    // a temporary, so the file is flushed and closed before the path is returned.
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = folder_.path() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Parses the file; answers the number of top-level nodes.
    int parseCount(const std::string& path, bool* ok = nullptr) {
        XmlFile file(path);
        XmlDocument document;
        const bool parsed = file.parse(document);
        // A failed parse and a blank file both count 0 nodes, so only this flag tells them apart.
        if (ok) *ok = parsed;
        int count = 0;
        // Walks siblings at the top level only: "<a><b/></a>" counts as 1.
        for (const XmlNode* node = document.first_node(); node; node = node->next_sibling()) ++count;
        return count;
    }
    platform::test::TempFolder folder_;
    testing::CapturedErrors errors_;
};

// A byte order mark, a file of blanks and an absent file are all ordinary input, so none of them
// may leave an error line.
TEST_F(XmlFileTest, ByteOrderMarksWhitespaceAndMissingFiles) {
    EXPECT_EQ(parseCount(write("bom.xml", "\xEF\xBB\xBF<a><b/></a>")), 1);
    bool ok = false;
    EXPECT_EQ(parseCount(write("blank.xml", " \n\t "), &ok), 0);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(XmlFile(folder_.path() + "/absent.xml").empty());
    EXPECT_TRUE(errors_.lines().empty()) << errors_.joined();
}

TEST_F(XmlFileTest, ASyntaxErrorReportsOnceAndEmptiesTheDocument) {
    bool ok = true;
    // Closing names are not compared with opening ones, so "</a>" here closes b and the parse goes
    // on to the unquoted x=1. That is the first error and the only one reported, and the nodes
    // read before it are dropped as well.
    const std::string path = write("two.xml", "<a><b></a><c x=1></c>");
    EXPECT_EQ(parseCount(path, &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(errors_.count("format_wrong: xml parse ERROR:"), 1);
    EXPECT_TRUE(errors_.contains(path));
    EXPECT_EQ(parseCount(write("text.xml", "x<a/>")), 0);
    EXPECT_TRUE(errors_.contains("expected <"));
    // The 5000 tags are never closed, but the depth limit has to stop the parse before it reaches
    // the missing end.
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "<a>";
    EXPECT_EQ(parseCount(write("deep.xml", deep)), 0);
    EXPECT_TRUE(errors_.contains("nested deeper"));
}

// The report says where the text as written broke, though the parse rewrites its buffer before
// that point (names cut off by zeros, entities shortened in place).
TEST_F(XmlFileTest, ASyntaxErrorNamesItsLineAndColumnInTheTextAsWritten) {
    struct Case {
        const char* text;
        const char* line;  // after "format_wrong: xml parse ERROR: "
    };
    // Lines and columns count from 1. In "  <b x=1/>" the two blanks and "<b x=" fill columns 1 to
    // 7, so the bare 1 stands at column 8. A tab counts as one column, "\r\n" ends one line, and
    // an error at the end of the data points one past the last character: "<a><b></a>" has 10
    // characters and reports column 11.
    const Case cases[] = {
        {"x<a/>", "expected < at line 1, column 1"},
        {"<a>\n  <b x=1/>\n</a>", "expected ' or \" at line 2, column 8"},
        {"<a><b></a>", "unexpected end of data at line 1, column 11"},
        {"<a\n>&amp;&amp;&amp;\n\n\n<b x=2/></a>", "expected ' or \" at line 5, column 6"},
        {"<plist>\n<dict>\n\t<key>frames</ke", "expected > at line 3, column 17"},
        {"<a>\r\n<b>\r\n</b x>", "expected > at line 3, column 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The captured lines pile up over the cases, so each case is measured against the count
        // before it.
        const int before = static_cast<int>(errors_.lines().size());
        EXPECT_EQ(parseCount(write("case.xml", c.text)), 0);
        // An ASSERT, because back() on the next line needs at least one captured line.
        ASSERT_EQ(static_cast<int>(errors_.lines().size()), before + 1) << errors_.joined();
        const std::string& reported = errors_.lines().back();
        // The line break at the end of the searched text stops "column 1" from matching "column
        // 11".
        EXPECT_NE(reported.find(std::string("format_wrong: xml parse ERROR: ") + c.line + "\n"), std::string::npos)
            << reported;
    }
}

TEST_F(XmlFileTest, PlistsReadAsTypedValuesInDocumentOrder) {
    const std::string path = write("p.plist",
                                   "<plist><dict><key>z</key><integer>-3</integer><key>a</key><real>1.5</real>"
                                   "<key>t</key><true/><key>s</key><string></string>"
                                   "<key>list</key><array><string>x</string><false/></array>"
                                   "<key>d</key><dict><key>k</key><string>v</string></dict></dict></plist>");
    const ValueMap map = FileUtils::getInstance()->getValueMapFromFile(path);
    std::vector<std::string> keys;
    for (const auto& [key, value] : map) keys.push_back(key);
    // The map keeps the order of the document; a sorted map would put "a" first.
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "t", "s", "list", "d"}));
    EXPECT_EQ(map.find("z")->asInt(), -3);
    EXPECT_EQ(map.find("a")->asDouble(), 1.5);
    EXPECT_TRUE(map.find("t")->asBool());
    EXPECT_EQ(map.find("s")->asString(), "");
    ASSERT_EQ(map.find("list")->asValueVector().size(), 2u);
    EXPECT_FALSE(map.find("list")->asValueVector()[1].asBool());
    EXPECT_EQ(map.find("d")->asValueMap().find("k")->asString(), "v");
    // A plist that breaks off gives an empty map, not the part read so far.
    EXPECT_TRUE(FileUtils::getInstance()->getValueMapFromFile(write("bad.plist", "<plist><dict>")).empty());
    EXPECT_TRUE(FileUtils::getInstance()->getValueMapFromFileThreadSafe("").empty());
}

// A number beyond an int, from any kind of value, stops at the int's bounds; NaN and text
// that is no number read as 0.
TEST(PlistValueTest, NumbersBeyondAnIntHoldAtItsBounds) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    // Fractions are cut toward zero, so -3.9 gives -3. The 64-bit value 4294967297 is 2^32 + 1,
    // which a plain narrowing would turn into 1 where the upper bound is wanted. Text is read as
    // far as it is a number: leading blanks and trailing letters are allowed, so " -12abc" gives
    // -12.
    const struct {
        Value value;
        int expected;
    } cases[] = {
        {Value(1e38), kMax},
        {Value(-1e38), kMin},
        {Value(std::numeric_limits<double>::quiet_NaN()), 0},
        {Value(2147483647.9), kMax},
        {Value(-2147483648.9), kMin},
        {Value(-3.9), -3},
        {Value(std::int64_t(4294967297)), kMax},
        {Value(std::int64_t(-4294967297)), kMin},
        {Value(std::int64_t(-7)), -7},
        {Value(std::string("99999999999999999999")), kMax},
        {Value(std::string(" -12abc")), -12},
        {Value(std::string("-99999999999")), kMin},
        {Value(std::string("none")), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.asInt(), c.expected) << c.value.asString();
}

}  // namespace
}  // namespace engine
