// Loading sheets synchronously: the fast entry over the information record, the dictionary
// road for what the record cannot read, and the frames made from either.
#include <cstring>

#include "engine/2d/SpriteFrameCache.h"
#include "engine/2d/SceneServices.h"
#include "engine/base/Log.h"
#include "engine/image/LoadRecord.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "files/FileUtils.h"

namespace engine {

namespace {

// Turns a sheet into frames on the calling thread, by one of two roads. The fast entry skips a
// loaded sheet, then tries a cached information record, then parses a new one, and turns to the
// dictionary only when the format is above 3. Both roads have their texture before they make
// frames, and they refill a stored frame that has none in place, so pointers to it stay valid.
// That texture may still be loading, in which case its size and ETC layout are taken from the
// sheet.
constexpr const char* kSource = "engine\\2d\\CCSpriteFrameCache";

std::string operationName(const char* operation) { return std::string("engine::SpriteFrameCache::") + operation; }

void reportResource(const char* operation, const std::string& resource, int stage, const char* message) {
    logResError(kSource, operationName(operation).c_str(), "ERROR_RES", resource.c_str(), stage, "%s", message);
}

// True while the texture exists but its pixels have not arrived, so its own size and format are no
// guide yet. A null texture does not count as pending.
bool isPending(Texture2D* texture) {
    return texture && (texture->getResState() == Texture2D::kResNotSet || texture->getResState() == Texture2D::kResLoading);
}

// Polygon texture coordinates need the texture size; a sheet without it takes the texture's.
Size polygonTextureSize(Size fromSheet, Texture2D* texture) {
    // Both sides must be above 0 for the sheet's size to count: 512x0 with a 512x256 texture gives
    // 512x256. Without a texture the sheet's size is returned as it is.
    if ((fromSheet.width > 0 && fromSheet.height > 0) || !texture) return fromSheet;
    return Size(static_cast<float>(texture->getPixelsWide()), static_cast<float>(texture->getPixelsHigh()));
}

std::string valueText(const ValueMap& map, const char* key) {
    const Value* value = map.find(key);
    // An absent key reads as empty text here and as 0 in valueFloat, so the frame loop needs no
    // check for each key.
    return value ? value->asString() : std::string();
}

float valueFloat(const ValueMap& map, const char* key) {
    const Value* value = map.find(key);
    return value ? value->asFloat() : 0.0f;
}

}  // namespace

// ---- shared steps ----

Texture2D* SpriteFrameCache::fetchSheetTexture(const std::string& path, bool asyncTexture, int pixelFormat) {
    TextureCache* textures = TextureCache::getInstance();
    // This road may return a texture whose pixels arrive later, which is why the frame makers ask
    // isPending. The pixel format argument is not used on it.
    if (asyncTexture) return textures->addImageAsyncTextureSync(path, lowRes_, {});
    return textures->addImageEX(path, pixelFormat, false, lowRes_, false);
}

void SpriteFrameCache::presetPendingTexture(Texture2D* texture, Size size, bool etc) const {
    if (etc) size.height *= 2;  // an ETC texture keeps its alpha below the colour
    // The comma puts both divisions under the one condition. A 1024x512 ETC sheet becomes
    // 1024x1024 and, in low resolution, 512x512. The casts below cut a fraction off, so a width of
    // 101 halves to 50.
    if (lowRes_) size.width /= 2, size.height /= 2;
    texture->initWithFormatAndSize(etc ? PixelFormat::RGB888 : PixelFormat::RGBA8888, static_cast<int>(size.width),
                                   static_cast<int>(size.height));
}

bool SpriteFrameCache::loadPlistInfo(const std::string& sheet, PlistInfo& info) {
    // On failure the caller may still read info.format; addSpriteFramesWithFileFast decides by it
    // whether to take the dictionary road.
    return parsePlistInfoThreadSafe(FileUtils::getInstance()->fullPathForFilename(sheet), info);
}

// ---- entries ----

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheet) {
    LoadRecord record("SFC: addSpriteFramesWithFileFast:" + sheet + "\n");
    addSpriteFramesWithFileFast(sheet, false);
}

void SpriteFrameCache::addSpriteFramesWithFileAndTextureFile(const std::string& sheet, const std::string& textureFile) {
    // The texture is loaded first, so if that fails, no frame is made and the sheet is not marked
    // as loaded.
    Texture2D* texture = TextureCache::getInstance()->addImageEX(textureFile, Texture2D::getDefaultAlphaPixelFormat(),
                                                                 false, lowRes_, false);
    if (!texture) {
        logResError(kSource, "engine::SpriteFrameCache::addSpriteFramesWithFile", "ERROR_RES", textureFile.c_str(),
                    kResLoading, "SpriteFrameCache: couldn't load texture file. File not found!");
        return;
    }
    addSpriteFramesWithFile(sheet, texture);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheet, Texture2D* texture) {
    if (isSpriteFramesWithFileLoaded(sheet)) return;
    LoadRecord record("SFC: addSpriteFramesWithFile:" + sheet + "\n");
    addSpriteFramesWithDictionary(FileUtils::getInstance()->getValueMapFromFile(sheet), texture, lowRes_);
    loadedFileNames_.insert(sheet);
}

void SpriteFrameCache::addSpriteFramesWithFileEx(const std::string& sheet, bool asyncTexture) {
    if (isSpriteFramesWithFileLoaded(sheet)) return;
    const ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(sheet);
    const Value* metadata = dictionary.find("metadata");
    const std::string textureName = metadata ? valueText(metadata->asValueMap(), "textureFileName") : std::string();
    const std::string texturePath = sheetTexturePath(sheet, textureName);
    Texture2D* texture = fetchSheetTexture(texturePath, asyncTexture, Texture2D::getDefaultAlphaPixelFormat());
    // Returning before the sheet is marked leaves it open to another try.
    if (!texture) {
        reportResource("addSpriteFramesWithFileEx", sheet, kResParsing, "SpriteFrameCache: Couldn't load texture in plist!");
        return;
    }
    addSpriteFramesWithDictionary(dictionary, texture, lowRes_);
    loadedFileNames_.insert(sheet);
}

void SpriteFrameCache::addSpriteFramesWithFileFast(const std::string& sheet, bool asyncTexture) {
    if (sheet.empty()) {
        logResError(kSource, operationName("addSpriteFramesWithFileFast").c_str(), "ERROR_RES", "", kResLoading,
                    "plist filename should not be empty!!, pystack:\n%s", currentScriptStack().c_str());
        return;
    }
    if (isSpriteFramesWithFileLoaded(sheet)) return;
    // True here means that a record existed, not that frames were made, so a texture that fails to
    // load does not lead to a second parse.
    if (loadSpriteFramesByPlistCacheInternal(sheet, asyncTexture)) return;
    // This record is local and gone when the call ends. The information cache is filled by
    // addPlistInfoToCache and by asynchronous loads.
    PlistInfo info;
    if (loadPlistInfo(sheet, info)) {
        if (loadSpriteFramesFromPlistInfo(info, asyncTexture))
            loadedFileNames_.insert(sheet);
        else
            reportResource("addSpriteFramesWithFileFast", sheet, kResLoading, "Preload plist info failed!");
    } else if (info.format > 3) {
        addSpriteFramesWithFileEx(sheet, asyncTexture);
    }
}

bool SpriteFrameCache::loadSpriteFramesByPlistCacheInternal(const std::string& sheet, bool asyncTexture) {
    const PlistInfo* info = findPlistInfo(sheet);
    if (!info) return false;
    if (loadSpriteFramesFromPlistInfo(*info, asyncTexture))
        loadedFileNames_.insert(sheet);
    else
        reportResource("loadSpriteFramesByPlistCacheInternal", sheet, kResParsing, "Couldn't load texture in plist!");
    return true;
}

bool SpriteFrameCache::loadSpriteFramesFromPlistInfo(const PlistInfo& info, bool asyncTexture) {
    // The default format and the premultiply override are shared by all texture loading. They are
    // set just around the fetch and put back after it; otherwise the next texture would load with
    // this sheet's settings.
    const int savedFormat = Texture2D::getDefaultAlphaPixelFormat();
    // A record with format 0 keeps the present default.
    const int format = info.pixelFormat ? info.pixelFormat : savedFormat;
    Texture2D::setDefaultAlphaPixelFormat(format);
    // Passes 1 for a sheet that says yes, 2 for one that says no and 0 for one that says nothing.
    Texture2D::setPremultipliedAlphaOverride(info.hasPremultiplyAlpha ? (info.premultiplyAlpha ? 1 : 2) : 0);
    Texture2D* texture = fetchSheetTexture(info.textureFile, asyncTexture, format);
    Texture2D::setDefaultAlphaPixelFormat(savedFormat);
    Texture2D::setPremultipliedAlphaOverride(0);
    return loadSpriteFramesFromParsedResult(info, texture);
}

// ---- frames from an information record ----

bool SpriteFrameCache::loadSpriteFramesFromParsedResult(const PlistInfo& info, Texture2D* texture) {
    const bool pending = isPending(texture);
    // A pending texture cannot tell yet whether it is ETC, so the file name decides: "ui.pkm"
    // counts as ETC and "ui.png" does not.
    const bool etc = pending ? info.textureFile.find(".pkm") != std::string::npos : texture && texture->isETC();
    // The result speaks of the texture alone, here as at the end: a format outside 0 to 3 makes no
    // frames and still returns true when there is a texture.
    if (info.format < 0 || info.format > 3) return texture != nullptr;
    for (const FrameInfo& item : info.frames) {
        SpriteFrame* stored = findFrame(item.name);
        // A stored frame that has its texture is left alone, so when two sheets share a frame
        // name, the first one loaded wins.
        if (stored && stored->peekTexture()) continue;
        SpriteFrame* frame = stored;
        if (frame)
            frame->initWithTexture(texture, item.rect, item.rotated, item.offset, item.originalSize);
        else
            frame = SpriteFrame::create(texture, item.rect, item.rotated, item.offset, item.originalSize);
        if (info.format == 3) {
            if (item.hasPolygon) {
                PolygonInfo polygon;
                // The polygon reaches the frame only if it could be built; if not, the frame is
                // still stored.
                if (initializePolygonInfo(polygonTextureSize(item.polygonTextureSize, texture), item.rect,
                                          item.polygonOriginalSize, item.vertices, item.uvs, item.triangles, polygon, etc))
                    frame->polygonInfo().moveFrom(&polygon);
            }
            if (item.hasAnchor) frame->setAnchorPoint(item.anchor);
        }
        frame->setLowRes(lowRes_);
        // A refilled frame is in the map already, with its reference. Only a new one needs
        // storeFrame, which retains it and attaches it to the LRU.
        if (frame != stored) storeFrame(item.name, frame);
    }
    // Gives the texture the sheet's size, so that it has one before its pixels arrive.
    if (pending && texture) presetPendingTexture(texture, info.size, etc);
    // With a null texture the loop has still made frames, just without one. The false result keeps
    // callers from marking the sheet, and a later load fills those same frames.
    return texture != nullptr;
}

// ---- the dictionary road ----

void SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture, bool lowRes) {
    const Value* framesValue = dictionary.find("frames");
    if (!framesValue || framesValue->getType() != Value::Type::Map) {
        logErrorDebug("Not a valid dictionary for sprite frames!");
        return;
    }
    const bool pending = isPending(texture);
    // A dictionary without metadata, or without a format in it, is read as format 0.
    int format = 0;
    Size size;
    bool etc = false;
    if (const Value* metadataValue = dictionary.find("metadata")) {
        const ValueMap& metadata = metadataValue->asValueMap();
        if (const Value* f = metadata.find("format")) format = f->asInt();
        size = parseSizeText(valueText(metadata, "size"));
        if (pending && metadata.contains("textureFileName"))
            etc = valueText(metadata, "textureFileName").find(".pkm") != std::string::npos;
    }
    // A texture that is not pending answers for itself, whatever the file name says.
    if (!pending && texture) etc = texture->isETC();

    for (const auto& [name, entry] : framesValue->asValueMap()) {
        const ValueMap& frameDict = entry.asValueMap();
        SpriteFrame* stored = findFrame(name);
        if (stored && stored->getTexture()) continue;
        Rect rect;
        Vec2 offset;
        Size original;
        bool rotated = false;
        switch (format) {
            case 0: {
                rect = Rect(valueFloat(frameDict, "x"), valueFloat(frameDict, "y"), valueFloat(frameDict, "width"),
                            valueFloat(frameDict, "height"));
                offset = Vec2(valueFloat(frameDict, "offsetX"), valueFloat(frameDict, "offsetY"));
                const Value* w = frameDict.find("originalWidth");
                const Value* h = frameDict.find("originalHeight");
                // The sign is dropped, so -64 becomes 64. A 0 only logs the warning; the frame is
                // still made with that original size.
                const int ow = std::abs(w ? w->asInt() : 0), oh = std::abs(h ? h->asInt() : 0);
                if (ow == 0 || oh == 0)
                    logDebug("engine: WARNING: originalWidth/Height not found on the SpriteFrame. AnchorPoint won't "
                             "work as expected. Regenerate the .plist");
                original = Size(static_cast<float>(ow), static_cast<float>(oh));
                break;
            }
            case 1:
            case 2: {
                rect = parseRectText(valueText(frameDict, "frame"));
                const Value* r = frameDict.find("rotated");
                // Rotation counts only in format 2; a "rotated" key in a format 1 sheet is
                // ignored.
                rotated = format == 2 && r && r->asBool();
                offset = parsePointText(valueText(frameDict, "offset"));
                original = parseSizeText(valueText(frameDict, "sourceSize"));
                break;
            }
            case 3: {
                const Rect full = parseRectText(valueText(frameDict, "textureRect"));
                const Size spriteSize = parseSizeText(valueText(frameDict, "spriteSize"));
                // The position comes from textureRect but the size from spriteSize:
                // {{10,20},{32,48}} with {30,40} gives a rect at 10,20 that is 30 wide and 40
                // high.
                rect = Rect(full.origin.x, full.origin.y, spriteSize.width, spriteSize.height);
                const Value* r = frameDict.find("textureRotated");
                rotated = r && r->asBool();
                offset = parsePointText(valueText(frameDict, "spriteOffset"));
                original = parseSizeText(valueText(frameDict, "spriteSourceSize"));
                // An alias holds the frame's name, not the frame, so it still works after the
                // frame of that name is replaced. getSpriteFrameByName follows it.
                if (const Value* aliases = frameDict.find("aliases")) {
                    for (const Value& alias : aliases->asValueVector()) {
                        const std::string aliasName = alias.asString();
                        if (aliases_.count(aliasName))
                            logDebug("engine: WARNING: an alias with name %s already exists", aliasName.c_str());
                        // A repeated alias gets a warning and then points to the later frame.
                        aliases_[aliasName] = name;
                    }
                }
                break;
            }
            // The continue belongs to the loop, not to the switch, so the code below never runs
            // with the empty rect of an unread frame.
            default: continue;  // no frame for other formats
        }
        SpriteFrame* frame = stored;
        if (frame)
            frame->initWithTexture(texture, rect, rotated, offset, original);
        else
            frame = SpriteFrame::create(texture, rect, rotated, offset, original);
        if (format == 3) {
            if (frameDict.contains("vertices")) {
                std::vector<int> vertices, uvs, triangles;
                parseIntegerList(valueText(frameDict, "vertices"), vertices);
                parseIntegerList(valueText(frameDict, "verticesUV"), uvs);
                parseIntegerList(valueText(frameDict, "triangles"), triangles);
                reverseWinding(triangles);
                PolygonInfo polygon;
                // The polygon gets the full textureRect, not the rect with the size of spriteSize
                // used for the frame itself. With 32x48 in the first and 30x40 in the second, it
                // works from 32x48.
                if (initializePolygonInfo(polygonTextureSize(size, texture),
                                          parseRectText(valueText(frameDict, "textureRect")), original, vertices, uvs,
                                          triangles, polygon, etc))
                    frame->polygonInfo().moveFrom(&polygon);
            }
            // Without an "anchor" key the frame's anchor is left as it is.
            if (frameDict.contains("anchor")) frame->setAnchorPoint(parsePointText(valueText(frameDict, "anchor")));
        }
        frame->setLowRes(lowRes);
        if (frame != stored) storeFrame(name, frame);
    }
    if (pending && texture) presetPendingTexture(texture, size, etc);
}

}  // namespace engine
