// The platform functions' text helpers, URL splitting and download names.
#include <gtest/gtest.h>

#include "utils/DownloadNames.h"
#include "utils/UrlText.h"
#include "utils/WideText.h"

namespace engine::GlobalFunc {
namespace {

TEST(PlatformText, UrlEncodeReplaceAndSplitCases) {
    EXPECT_EQ(StrURLEncode("a b&c"), "a%20b&c");
    EXPECT_EQ(StrURLEncode("\xE4\xB8\xAD/?="), "%E4%B8%AD/?=");

    struct Replace {
        const char *text, *from, *to, *expected;
    } replaces[] = {
        {"a.b.c", ".", "/", "a/b/c"},
        {"aaa", "a", "aa", "aaaaaa"},  // the replacement holds the searched text: it still ends
        {"xax", "a", "ba", "xbax"},
        {"abab", "ab", "", ""},
        {"text", "", "x", "text"},
    };
    for (const Replace& r : replaces) EXPECT_EQ(ReplaceString(r.text, r.from, r.to), r.expected) << r.text;
    EXPECT_EQ(ReplaceChar("a\\b\\c", '\\', '/'), "a/b/c");

    struct Split {
        const char* text;
        std::vector<std::string> pieces;
    } splits[] = {
        {"a,,b", {"a", "", "b"}},
        {"a,b,", {"a", "b"}},
        {",a", {"", "a"}},
        {"", {}},
    };
    for (const Split& s : splits) {
        std::vector<std::string> pieces{"kept"};
        SplitString(s.text, ",", pieces);
        pieces.erase(pieces.begin());
        EXPECT_EQ(pieces, s.pieces) << s.text;
    }
}

TEST(PlatformText, SplitUrlGivesSchemeHostAndPath) {
    struct Case {
        const char *url, *scheme, *host, *path;
    } cases[] = {
        {"http://example.com:8080/a/b?x=1", "http://", "example.com:8080", "/a/b?x=1"},
        {"https://h/", "https://", "h", "/"},
        {"http://hostonly", "http://", "hostonly", ""},  // logs that the URL has no path
        {"no-scheme/a", "", "", "untouched"},
    };
    for (const Case& c : cases) {
        std::string scheme = "x", path = "untouched";
        EXPECT_EQ(SplitUrl(c.url, scheme, path), c.host) << c.url;
        EXPECT_EQ(scheme, c.scheme) << c.url;
        EXPECT_EQ(path, c.path) << c.url;
    }
}

TEST(PlatformText, AnErrorLineShowsAUrlWithoutItsUserInformationQueryOrFragment) {
    const struct {
        const char *url, *shown;
    } cases[] = {
        {"http://127.0.0.1:8080/score?key=secret", "http://127.0.0.1:8080/score"},
        {"https://user:pass@example.com/a/b#part", "https://example.com/a/b"},
        {"http://example.com?token=1", "http://example.com"},
        {"http://example.com/mail@home/x", "http://example.com/mail@home/x"},
        {"no-scheme/a?b", "no-scheme/a"},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlForErrorLine(c.url), c.shown) << c.url;
}

TEST(PlatformText, WideTextRoundTripsAndDropsTheByteOrderMark) {
    const std::string text = "a\xE4\xB8\xAD\xF0\x9F\x98\x80";  // a, U+4E2D, U+1F600
    const std::u16string wide = AnsiToWide(text);
    EXPECT_EQ(wide, (std::u16string{u'a', u'\u4E2D', 0xD83D, 0xDE00}));
    EXPECT_EQ(WideToUtf8(wide), text);
    EXPECT_EQ(WideToAnsi(wide), text);
    EXPECT_EQ(Utf8Length(wide), 9);
    EXPECT_EQ(AnsiToWide("\xEF\xBB\xBFok"), u"ok");
    EXPECT_EQ(AnsiToWide("\xFF" "a"), (std::u16string{0xFFFD, u'a'}));
    EXPECT_EQ(WideToUtf8(std::u16string{0xD800}), "\xEF\xBF\xBD");
    EXPECT_EQ(AnsiToWide(""), u"");
}

TEST(DownloadNames, NameFromTheUrl) {
    struct Case {
        const char *url, *name;
    } cases[] = {
        {"http://h/pack.zip?sig=1", "pack.zip"},
        {"http://h/files/patch", "download.temp"},
        {"http://h:8080/a.b/c.txt", "c.txt"},
        {"http://h/", "download.temp"},
        {"file.bin", "download.temp"},
    };
    for (const Case& c : cases) EXPECT_EQ(DownloadNameFromUrl(c.url), c.name) << c.url;
}

TEST(DownloadNames, ContentDispositionNamesStayOneComponent) {
    struct Case {
        const char *headers, *name;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Disposition: attachment; filename=\"a.bin\"\r\n\r\n", "a.bin"},
        {"content-disposition: attachment; filename=b.bin; size=3\r\n", "b.bin"},
        {"Content-Disposition: attachment; filename=\"../../etc/passwd\"\r\n", "passwd"},
        {"Content-Disposition: attachment; filename=..\\..\\x.dll\r\n", "x.dll"},
        {"Content-Disposition: attachment; filename=\"..\"\r\n", ""},
        {"Content-Disposition: attachment; filename=\".\"\r\n", ""},
        {"Content-Disposition: attachment; filename=\"dir/\"\r\n", ""},
        {"Content-Disposition: attachment; filename=\"\"\r\n", ""},
        {"Content-Disposition: inline\r\nX-Other: filename=c.bin\r\n", ""},
        {"Content-Type: text/plain\r\n", ""},
        {"Content-Disposition: attachment; filename=tail.bin", "tail.bin"},
    };
    for (const Case& c : cases) EXPECT_EQ(ContentDispositionName(c.headers), c.name) << c.headers;
}

}  // namespace
}  // namespace engine::GlobalFunc
