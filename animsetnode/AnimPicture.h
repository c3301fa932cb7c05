#pragma once
// The picture setter of the sprites of animation sets: a frame of the sprite-frame cache (from
// the block's sheets) or, failing that, the whole image file; the white placeholder when
// neither exists. Stretchy sprites take the picture on their inner sprite.
//
// In the asynchronous mode sprites wait for their sheets, each loaded once in the background
// however many sprites wait for it, and a sprite whose frame no sheet gives waits for its image
// file, which one hidden loader sprite per file fetches. Four maps keep who waits for what;
// each entry holds one reference to its sprite, which the director's end lets go. Game thread
// only.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "animset/SetFileReport.h"
#include "animsetnode/BlendData.h"

namespace engine {
class Node;
class Sprite;
}

namespace engine::extension {

struct AsynSpriteEntry {
    Node* node = nullptr;
    std::string frameName;
    std::string fullFn;
    BlendData blendData;
};
using AsynEntryCompletion = std::function<void(const AsynSpriteEntry&)>;

struct AsyncPictureMaps {
    struct Loading {
        Sprite* loader = nullptr;  // a hidden child of the running scene
        std::vector<AsynSpriteEntry> entries;
    };
    std::map<std::string, std::vector<AsynSpriteEntry>> plistCache;  // sprites waiting per sheet
    std::map<Node*, std::vector<std::string>> spr2Plist;           // sheets each sprite waits for
    std::map<std::string, Loading> spriteTry;                       // image files being fetched
    std::map<Node*, std::string> spr2Path;                          // the file each sprite waits for
};
AsyncPictureMaps& asyncPictureMaps();

// True when the picture was set at once. A name that is neither a frame of the sheets nor an
// image file leaves the placeholder, and line (the set's line naming it) says so.
bool setSpritePicture(Node* node, const std::string& frameName, const std::string& fullFn,
                      const std::vector<std::string>& sheets, bool async, const BlendData& blend,
                      const SetFileLine& line = {});
// Loads the sheets; false when frameName is no frame of them and fullFn no image file, which
// line reports ("found frame 'x', expected a frame of a.plist or an image file").
bool sheetPictureExists(const std::string& frameName, const std::string& fullFn, const std::vector<std::string>& sheets,
                        const SetFileLine& line);
// Registers the node for every sheet naming a ".plist"; the first request of a sheet loads it.
void requestAsynPlists(const std::vector<std::string>& sheets, Node* node, const std::string& frameName,
                       const std::string& fullFn, const BlendData& blend, const AsynEntryCompletion& completion);
// The node stops waiting for these sheets (a load already started still completes).
void cancelAsynPlists(const std::vector<std::string>& sheets, Node* node);
// The sheet's waiting sprites get their frames (or fall back to their files); queued for a
// later scheduler pass on the game thread.
void onAsynPlistLoaded(const std::string& plist, const AsynEntryCompletion& completion);
void applyAsynPlistEntries(const std::string& plist, const AsynEntryCompletion& completion);
void applyAsynPlistEntry(const AsynSpriteEntry& entry);
// The image file in the background: at once from the texture cache, else through the file's
// loader sprite (made on the first request), polled every 0.05 s.
void loadSpriteTextureAsync(Node* node, const std::string& path, const BlendData& blend);
void pollAsyncSpriteTry(Sprite* loader, const std::string& path);
// Whether the particle file names a texture that is a sprite frame, loading the sheets when it
// is not one yet. False for a missing file or one without "textureFileName".
bool checkParticleTextureFrame(const std::string& particlePath, const std::vector<std::string>& sheets);
// Premultiplied textures blend with (1, 771) and opacity-modifies-RGB on, others (770, 771) off.
void updateBlendFuncForTexture(Sprite* sprite);
// The frame name a resource text names: the part after its last "/" unless taken whole.
std::string frameNameOf(const std::string& resource, bool whole);

}  // namespace engine::extension
