// What the reference entries of the sheet cache's lists, the advance sprite's play callbacks and
// LoadPackageFiles say they take and answer, run as a game calls them: each claim is a line the
// game writes with what the call answered.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// Runs one game that writes its own sheets and packs, calls the engine on them and records each
// answer as an event. Start does the synchronous calls in order, and their answers depend on what
// was loaded before. The asynchronous load and the animations finish later: their callbacks take
// names out of the waiting set, and two of them store a line in heard. Loop waits until the set is
// empty or 600 frames have passed, then writes those lines in a fixed order, so the event list
// does not depend on which callback came first.
const char* const kGame = R"(
import os, struct
import C_object as C, C_sys
cache = C.CSpriteFrameCache.GetInstance()
keep = []
frames = 0
waiting = set(['async', 'play', 'kept', 'removed'])
heard = {}  # the callbacks' lines, written in one order at the end

def sheet(name, names):
    records = ''.join('<key>%s</key><dict><key>frame</key><string>{{%d,0},{32,32}}</string>'
                      '<key>offset</key><string>{0,0}</string><key>rotated</key><false/>'
                      '<key>sourceSize</key><string>{32,32}</string></dict>' % (n, 32 * i) for i, n in enumerate(names))
    with open('../Resources/' + name, 'w') as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict><key>frames</key><dict>%s'
                  '</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>size</key>'
                  '<string>{64,64}</string><key>textureFileName</key><string>block.png</string></dict></dict>'
                  '</plist>\n' % records)

def pack(path, name, content):
    h, k = 0, 1
    for c in name.encode():
        h = (((c * k + h) & 0xFFFFFFFF) % 0x8000000B) * -17 & 0xFFFFFFFF
        k += 1
    with open(path, 'wb') as out:
        out.write(struct.pack('<4sIIIII8s', b'PACK', 1, 32 + len(content), 32, 0, 0, b'') + content +
                  struct.pack('<IIII', h ^ 0x12345678, 32, len(content), len(content)))

def done(*args):
    heard['async'] = 'async callback %r, paths %r, names %r' % (args, sorted(cache.GetPlistPaths()),
                                                               cache.GetFrameNamesOfPlist('c.plist'))
    waiting.discard('async')

def played(*args):
    heard['play'] = 'PlayAnimation callback %r' % (args,)
    waiting.discard('play')

def Start():
    for name, names in (('a.plist', ['a1', 'a2']), ('b.plist', ['b1', 'b2']), ('c.plist', ['c1'])):
        sheet(name, names)
    cache.AddSpriteFramesWithFile('a.plist')
    event('loaded: %r %r' % (cache.GetPlistPaths(), cache.GetFrameNamesOfPlist('a.plist')))
    cache.AddPlistInfoToCache('a.plist')
    event('info after the load: %r %r' % (cache.GetPlistPaths(), cache.GetFrameNamesOfPlist('a.plist')))
    cache.AddPlistInfoToCache('b.plist')
    b1 = cache.GetSpriteFrameByName('b1')
    event('info first: %r %r, frame made %d with its image %d' % (cache.GetPlistPaths(), cache.GetFrameNamesOfPlist('b.plist'),
                                                                  b1 is not None, b1.GetTexture() is not None))
    cache.AddSpriteFramesWithFile('b.plist')
    event('then loaded: %r %r' % (cache.GetPlistPaths(), cache.GetFrameNamesOfPlist('b.plist')))
    event('other sheets: %r %r' % (cache.GetFrameNamesOfPlist('zzz.plist'), cache.GetFrameNamesOfPlist('')))
    cache.AddSpriteFramesWithFileAsync('c.plist', done, 7)

    scene = C.CScene()
    walker, kept, removed = C.CAdvanceSprite(), C.CAdvanceSprite(), C.CAdvanceSprite()
    for sprite in (walker, kept, removed):
        sprite.InitWithPlistFile('walk', 'a.plist')
        scene.AddChild(sprite)
    keep.extend([scene, walker, kept, removed])
    walker.PlayAnimation('walk', 2, played)
    def answer(name, value):
        def callback(*args):
            waiting.discard(name)
            return value
        return callback
    kept.PlayAnimationAndDelItself('walk', 1, answer('kept', False))
    removed.PlayAnimationAndDelItself('walk', 1, answer('removed', True))
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)

    pack('../Resources/one.pak', 'hello.txt', b'from one')
    pack('../Resources/two.pak', 'hello.txt', b'from two')
    with open('../Resources/packs.txt', 'w') as out:
        out.write('one.pak\n' + os.path.abspath('../Resources/two.pak') + '\n')
    event('pack list %d: %r' % (C_sys.LoadPackageFiles('packs.txt'), C_sys.LoadFile('hello.txt')))
    with open('../Resources/reversed.txt', 'w') as out:
        out.write('two.pak\none.pak\n')
    event('full list path %d: %r' % (C_sys.LoadPackageFiles(os.path.abspath('../Resources/reversed.txt')),
                                     C_sys.LoadFile('hello.txt')))
    with open('../Resources/none.txt', 'w') as out:
        out.write('gone.pak\n')
    event('no pack %d: %r' % (C_sys.LoadPackageFiles('none.txt'), C_sys.LoadFile('hello.txt')))
    C_sys.LoadPackageFiles('packs.txt')
    event('missing list %d: %r' % (C_sys.LoadPackageFiles('nolist.txt'), C_sys.LoadFile('hello.txt')))
    event('missing full path %d: %r' % (C_sys.LoadPackageFiles(os.path.abspath('../Resources/nolist.txt')),
                                        C_sys.LoadFile('hello.txt')))

def Loop(seconds):
    global frames
    frames += 1
    if waiting and frames < 600:
        return 0
    for name in ('async', 'play'):
        event(heard.get(name, 'no %s callback' % name))
    event('waiting for %r; kept on its parent %d, removed from it %d' % (sorted(waiting), keep[2].GetParent() is not None,
                                                                         keep[3].GetParent() is None))
    return 1
)";

TEST(SheetAndPackReferenceEndToEnd, TheCallsTakeAndAnswerWhatTheirEntriesSay) {
    GameRoot root;
    // The packs this game writes have a 32-byte header (4 + 5 * 4 + 8), then the content, then a
    // 16-byte entry. For the 8 bytes of 'from one' the entry starts at 32 + 8 = 40, the number
    // stored in the header behind the 1. The name's hash multiplies each byte by its position,
    // counted from 1, and is masked to 32 bits because Python's integers do not wrap.
    root.writeGame(kGame);
    // The sheets name block.png as their texture, so it has to be in place before the run. This
    // overload throws when the source is missing or the target already exists, which ends the test
    // as failed.
    std::filesystem::copy_file(std::string(ZQ_SOURCE_ROOT) + "/sample/Resources/block.png",
                               root.path() + "/Resources/block.png");
    const RunResult result = runToCleanEnd(root);
    // A sheet loaded with AddSpriteFramesWithFile alone is not listed, and adding its info
    // afterwards does not change that; b.plist is listed because its info came first. Of two packs
    // holding the same file, the one named earlier in the list wins. A list whose only pack is
    // missing still answers 1 but drops the packs loaded before. A missing list answers 0, and
    // there the path matters: by its short name the loaded packs stay, by its full path they are
    // gone. The callback that returned True had its sprite removed, the one that returned False
    // kept it.
    EXPECT_EQ(root.events(),
              (std::vector<std::string>{
                  "loaded: None None",
                  "info after the load: None None",
                  "info first: ['b.plist'] ['b1', 'b2'], frame made 1 with its image 1",
                  "then loaded: ['b.plist'] ['b1', 'b2']",
                  "other sheets: None None",
                  "pack list 1: b'from one'",
                  "full list path 1: b'from two'",
                  "no pack 1: None",
                  "missing list 0: b'from one'",
                  "missing full path 0: None",
                  "async callback (7,), paths ['b.plist', 'c.plist'], names ['c1']",
                  "PlayAnimation callback ()",
                  "waiting for []; kept on its parent 1, removed from it 1",
              }))
        << result.output;
}

}  // namespace
}  // namespace apptest
