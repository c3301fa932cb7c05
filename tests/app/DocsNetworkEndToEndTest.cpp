// The guide's network examples: the order a slow and a quick request come back in with and
// without `simultaneous`, the heartbeat that notices a silent server, and a pack list kept
// working when the new one's packs fail.
#include <gtest/gtest.h>

#include "tests/app/DocsExamples.h"

namespace apptest {
namespace {

TEST_F(DocsExamples, AQuickRequestWaitsBehindASlowOneOnlyWhenQueued) {
    expectPrintsAsThePageShows("waits", "simultaneous=False", "waits.out");
}

TEST_F(DocsExamples, AHeartbeatNoticesASilentServerThatIsStillConnected) {
    expectPrintsAsThePageShows("heartbeat", "server silent", "heartbeat.out");
}

// A list whose only pack is missing answers 1 and leaves no pack loaded; the page's function
// puts the working list back.
TEST_F(DocsExamples, APackListWhosePacksFailIsReplacedByTheOldOne) {
    const std::string missing =
        root.path() + "/bin/../Resources/broken.txt, line 1: found no file 'music.pak', expected a PACK file, py stack:";
    expectedMistakes = {missing, missing};  // once a load of the broken list
    const std::vector<std::string> events = run(R"(
import C_sys
import packswap
exec(open('../make_pack.py').read())
with open('../Resources/broken.txt', 'w') as out:
    out.write('music.pak\n')
def Start():
    event('working %d %r' % (C_sys.LoadPackageFiles('packs.txt'), C_sys.LoadFile('levels/one.txt')))
    event('broken alone %d %r' % (C_sys.LoadPackageFiles('broken.txt'), C_sys.LoadFile('levels/one.txt')))
    C_sys.LoadPackageFiles('packs.txt')
    event('switched %r %r' % (packswap.switch_packs('broken.txt', 'packs.txt', 'levels/one.txt'),
                              C_sys.LoadFile('levels/one.txt')))
def Loop(seconds):
    return 1
)");
    EXPECT_EQ(events, (std::vector<std::string>{"working 1 b'3 rows of 7\\n'", "broken alone 1 None",
                                                "switched False b'3 rows of 7\\n'"}))
        << output;
}

}  // namespace
}  // namespace apptest
