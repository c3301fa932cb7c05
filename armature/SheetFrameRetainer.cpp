/*
 * Counts users per sheet path and takes one reference on each frame the cache finds when the first
 * user arrives; the last release or the destructor clears the sheet from the cache and gives those
 * references back.
 */
#include "armature/SheetFrameRetainer.h"

#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "files/FileUtils.h"

namespace armature {

SheetFrameRetainer::~SheetFrameRetainer() {
    for (auto& [path, sheet] : sheets_) drop(path, sheet);
}

void SheetFrameRetainer::retain(const std::string& plistPath) {
    // The entry is made and counted even when the sheet yields no frames, so retain and release
    // stay paired. A second user raises the count from 1 to 2 and takes no new references.
    Sheet& sheet = sheets_[plistPath];
    if (sheet.users++ > 0) return;
    const engine::ValueMap dictionary = engine::FileUtils::getInstance()->getValueMapFromFile(plistPath);
    const engine::Value* frames = dictionary.find("frames");
    if (!frames || frames->getType() != engine::Value::Type::Map) return;
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    for (const auto& entry : frames->asValueMap()) {
        if (engine::SpriteFrame* frame = cache->getSpriteFrameByName(entry.first)) {
            frame->lruRetain();
            sheet.frames.push_back(frame);
        }
    }
}

void SheetFrameRetainer::release(const std::string& plistPath) {
    auto it = sheets_.find(plistPath);
    if (it == sheets_.end() || --it->second.users > 0) return;
    drop(it->first, it->second);
    sheets_.erase(it);
}

int SheetFrameRetainer::users(const std::string& plistPath) const {
    auto it = sheets_.find(plistPath);
    return it == sheets_.end() ? 0 : it->second.users;
}

void SheetFrameRetainer::drop(const std::string& plistPath, Sheet& sheet) {
    // Without a cache instance, the references held here are still given back.
    if (engine::SpriteFrameCache* cache = engine::SpriteFrameCache::peekInstance())
        cache->removeSpriteFramesFromFile(plistPath);
    for (engine::SpriteFrame* frame : sheet.frames) frame->release();
    sheet.frames.clear();
}

}  // namespace armature
