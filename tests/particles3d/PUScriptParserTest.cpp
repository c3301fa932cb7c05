// The block grammar of particle and material scripts: the trees it builds, the inputs it
// refuses with their lines, and the compiled-file cache over real files.
#include <gtest/gtest.h>

#include <fstream>

#include "files/FileUtils.h"
#include "particles3d/PUScriptCompiler.h"
#include "particles3d/PUScriptParser.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/CapturedErrors.h"

namespace engine {
namespace {

// "class v1 v2{...}" for objects and "name v1 v2" for properties, ";" between siblings,
// with each node's line after "@"; checks parent links on the way.
std::string dump(const std::vector<std::unique_ptr<PUScriptNode>>& nodes, const PUScriptNode* parent) {
    std::string out;
    for (const auto& node : nodes) {
        EXPECT_EQ(node->parent, parent) << node->name;
        if (!out.empty()) out += ";";
        out += node->name;
        for (const std::string& value : node->values) out += " " + value;
        out += "@" + std::to_string(node->line);
        if (node->isObject()) out += "{" + dump(node->children, node.get()) + "}";
    }
    return out;
}

TEST(PUScriptParserTest, BuildsObjectsAndPropertiesWithTheirLines) {
    struct Case {
        const char* text;
        const char* tree;
    } cases[] = {
        {"system fire\n{\n  technique\n  {\n    material Flare\n    renderer Billboard\n    {\n"
         "      billboard_type point\n    }\n  }\n}\n",
         "system fire@1{technique@3{material Flare@5;renderer Billboard@6{billboard_type point@8}}}"},
        // Braces on the header's line, one-line objects, empty objects, siblings at the top.
        {"a x { b 1 2 3 } c {}\nd", "a x@1{b 1 2 3@1};c@1{};d@2"},
        // Quoted words keep blanks and braces; comments vanish but keep the line count.
        {"texture \"my file {1}.png\" // tail\n/* one\ntwo */ depth_write off",
         "texture my file {1}.png@1;depth_write off@3"},
        {"emitter Point /* inline */ e1\n{\n}", "emitter Point e1@1{}"},
        // A header whose "{" comes after blank and comment lines.
        {"pass\n\n// note\n{\nlighting off\n}", "pass@1{lighting off@5}"},
        {"", ""},
        {"  // only a comment\n", ""},
        // CR LF line ends and tabs.
        {"a\r\n{\r\n\tb\t2\r\n}\r\n", "a@1{b 2@3}"},
    };
    for (const Case& c : cases) {
        PUScriptError error;
        std::optional<PUScriptTree> tree = PUScriptParser::parse(c.text, "f.pu", &error);
        ASSERT_TRUE(tree) << c.text << " -> " << error.message;
        EXPECT_EQ(tree->file, "f.pu");
        EXPECT_EQ(dump(tree->nodes, nullptr), c.tree) << c.text;
    }
}

TEST(PUScriptParserTest, RefusesMalformedFilesNamingTheLine) {
    struct Case {
        std::string text;
        int line;
        const char* message;
    } cases[] = {
        {"a\n{\nb\n", 1, "object not closed"},
        {"a {}\n}\n", 2, "'}' without an open object"},
        {"\n{ b }", 2, "'{' without a header"},
        {"a {} {", 1, "'{' without a header"},
        {"texture \"open\nb", 1, "quote not closed"},
        {"a\n/* never closed", 2, "comment not closed"},
    };
    for (const Case& c : cases) {
        PUScriptError error;
        EXPECT_FALSE(PUScriptParser::parse(c.text, "f.pu", &error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_EQ(error.message, c.message) << c.text;
    }
}

TEST(PUScriptParserTest, NestingStopsAtTheDepthLimit) {
    auto text = [](int depth) {
        std::string out;
        for (int i = 0; i < depth; ++i) out += "o {";
        return out + std::string(std::size_t(depth), '}');
    };
    EXPECT_TRUE(PUScriptParser::parse(text(PUScriptParser::kMaxDepth), "f"));
    PUScriptError error;
    EXPECT_FALSE(PUScriptParser::parse(text(PUScriptParser::kMaxDepth + 1), "f", &error));
    EXPECT_EQ(error.message, "objects nested too deeply");
}

class PUScriptCompilerTest : public ::testing::Test {
protected:
    void SetUp() override { PUScriptCompiler::getInstance()->purge(); }
    void TearDown() override { PUScriptCompiler::getInstance()->purge(); }

    std::string write(const std::string& name, const std::string& text) {
        const std::string path = folder.path() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    platform::test::TempFolder folder;
};

TEST_F(PUScriptCompilerTest, CachesEachFileUntilPurged) {
    PUScriptCompiler* compiler = PUScriptCompiler::getInstance();
    const std::string path = write("fire.pu", "system fire {}\n");
    const PUScriptTree* first = compiler->compile(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(dump(first->nodes, nullptr), "system fire@1{}");
    EXPECT_EQ(first->file, path);

    // The cached tree answers even after the file changed on disk.
    write("fire.pu", "system smoke {}\n");
    EXPECT_EQ(compiler->compile(path), first);
    EXPECT_EQ(compiler->cachedFileCount(), 1u);

    compiler->purge();
    EXPECT_EQ(compiler->cachedFileCount(), 0u);
    const PUScriptTree* again = compiler->compile(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(dump(again->nodes, nullptr), "system smoke@1{}");
}

TEST_F(PUScriptCompilerTest, MissingEmptyAndMalformedFilesCompileToNothingAndStayUncached) {
    PUScriptCompiler* compiler = PUScriptCompiler::getInstance();
    testing::CapturedErrors errors;
    EXPECT_FALSE(compiler->compile(folder.path() + "/absent.pu"));
    EXPECT_FALSE(compiler->compile(write("empty.pu", "// nothing\n")));
    const std::string broken = write("broken.pu", "system a {\n");
    EXPECT_FALSE(compiler->compile(broken));
    EXPECT_TRUE(errors.contains(broken + ":1: object not closed")) << errors.joined();
    EXPECT_EQ(compiler->cachedFileCount(), 0u);

    // Mended, the same path compiles.
    write("broken.pu", "system a {}\n");
    EXPECT_TRUE(compiler->compile(broken));
}

}  // namespace
}  // namespace engine
