// Host lookup, the MAC address and URLs with a fallback host.
#include "SysTestHost.h"

#include <cctype>

#include "engine/base/Director.h"
#include "script/sys/HostHelpers.h"

namespace engine::testing {
namespace {

using namespace GlobalFunc;

class HostHelpersTest : public SysTest {
protected:
    void SetUp() override
    {
        SysTest::SetUp();
        // The director's scheduler runs the queue through which the asynchronous lookups answer.
        Director::getInstance();
    }
};

TEST_F(HostHelpersTest, LiteralsResolveToThemselvesAndUnknownNamesToNothing)
{
    EXPECT_EQ(GetHostIPByName("127.0.0.1", true), "127.0.0.1");
    EXPECT_EQ(GetHostIPByName("127.0.0.1", false), "127.0.0.1");
    EXPECT_EQ(GetHostIPByName("::1", true), "::1");  // no IPv4 entry: the first that converts
    EXPECT_EQ(GetHostIPByName("", false), "");
    const std::string localhost = GetHostIPByName("localhost", true);
    EXPECT_EQ(localhost, "127.0.0.1");
    EXPECT_EQ(evalText("sys_.GetHostByName('127.0.0.1')"), "127.0.0.1");

    EXPECT_EQ(GetHostIPByName("no-such-host.invalid", false), "");
    const std::string log = engineLog();
    EXPECT_NE(log.find("ERROR: GetIP getaddrinfo error for no-such-host.invalid: "), std::string::npos) << log;
    EXPECT_NE(log.find("ERROR: GetHostIPByName curl failed! :"), std::string::npos) << log;
}

// Either lookup may finish first, so the answers are sorted before comparing. An argument that is
// not callable raises nothing and adds no answer.
TEST_F(HostHelpersTest, TwoAsyncLookupsEachReachTheirOwnCallable)
{
    run("got = []\n"
        "sys_.GetHostByNameAsync('127.0.0.1', lambda a: got.append(('first', a)))\n"
        "sys_.GetHostByNameAsync('::1', lambda a: got.append(('second', a)))\n"
        "sys_.GetHostByNameAsync('127.0.0.1', 'not callable')\n");
    ASSERT_TRUE(pumpUntil("len(got) == 2"));
    EXPECT_EQ(evalText("repr(sorted(got))"), "[('first', '127.0.0.1'), ('second', '::1')]");
}

TEST_F(HostHelpersTest, MacIsTwelveUpperCaseHexDigitsAndTheIdentifierSixteen)
{
    const std::string mac = evalText("sys_.GetMAC()");
    if (mac.empty())
        GTEST_SKIP() << "no Ethernet adapter";
    ASSERT_EQ(mac.size(), 12u) << mac;
    // isdigit is undefined for negative values, and a plain char may be signed, hence the cast.
    for (char c : mac)
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F')) << mac;
    EXPECT_EQ(GetMacIdentifier(), "0000" + mac);
    EXPECT_EQ(GetMACAddress(), mac);
}

// The fallback replaces just the host: port 8080, the path and the query stay, and the brackets go
// with the old host. A text without a scheme comes back unchanged.
TEST_F(HostHelpersTest, FallbackHostReplacesOnlyAHostThatDoesNotResolve)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://no-such-host.invalid:8080/a/b?x=1", "http://127.0.0.1:8080/a/b?x=1"},
        {"http://no-such-host.invalid/p", "http://127.0.0.1/p"},
        {"https://[no-such-host.invalid]:99/p", "https://127.0.0.1:99/p"},
        {"http://localhost:8080/a?b", "http://localhost:8080/a?b"},
        {"http://127.0.0.1/a", "http://127.0.0.1/a"},
        {"no scheme", "no scheme"},
    };
    for (const auto& [url, expected] : cases) EXPECT_EQ(UrlWithFallbackHost(url, "127.0.0.1"), expected) << url;
    // A fallback with its own port replaces the port too, so 8080 becomes 81. An empty fallback
    // leaves the URL as it was.
    EXPECT_EQ(UrlWithFallbackHost("http://no-such-host.invalid:8080/a", "10.0.0.1:81"), "http://10.0.0.1:81/a");
    EXPECT_EQ(UrlWithFallbackHost("http://no-such-host.invalid/a", ""), "http://no-such-host.invalid/a");
}

}  // namespace
}  // namespace engine::testing
