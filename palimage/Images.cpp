/*
 * Binds one image resource to a set, keeps the chosen direction and frame, and turns palette
 * requests into a 16 x 16 texture. A load, direct or through the resource manager, drops the old
 * state and binds the result; a redirect met on the way calls back and binds its target instead.
 * Palette operations wait in queue_ until a call to IsLoading finds the pixel data present, runs
 * them in order and clears pending_; later ones run at once. The user of a set must therefore keep
 * calling IsLoading until it answers false.
 */
#include "palimage/Images.h"

#include "effects/ResMgr.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/image/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "files/FileUtils.h"
#include "utils/TextTokenReader.h"

#include <cstring>

namespace engine {

CImages::~CImages() { dropState(); }

void CImages::dropState() {
    if (res_) res_->release();
    res_ = nullptr;
    // Points into the resource's frame table, so it must not outlive the reference dropped above.
    frame_ = nullptr;
    width_ = height_ = 0;
    if (texture_) texture_->release();
    texture_ = nullptr;
    working_.reset();
    queue_.clear();
    dirty_ = true;
    pending_ = true;
}

void CImages::bind(CImagesRes* res) {
    // Retaining first keeps the count above zero when the same resource is bound again.
    res->retain();
    if (res_) res_->release();
    res_ = res;
    pending_ = true;
    dirty_ = true;
    SetDir(0);
}

bool CImages::initWithImageRes(CImagesRes* res) {
    // The old resource is released before res is used, so a caller passing the one already bound
    // must hold its own reference.
    dropState();
    if (!res) {
        logError("ERROR: CImages initWithImageRes(whose's file:%s) failed!", "");
        return false;
    }
    bind(res);
    return true;
}

bool CImages::resourceReadable() const {
    return res_ && res_->GetLoadState() != Eff3D::CZQRes::kLoading;
}

void CImages::resourceLoaded(CImagesRes* res) {
    // The set may have been bound to another resource since the read began; a late completion for
    // the old one is ignored.
    if (res == res_) selectFrame();
}

// The load worker fills a loading resource; only its completion (on this thread) makes it
// readable, so until then the selection is kept and applied when the resource arrives.
void CImages::selectFrame() {
    if (!resourceReadable() || res_->frames().empty()) return;
    if (direction_ < 0 || direction_ >= res_->directions()) direction_ = 0;
    if (frameIndex_ < 0 || frameIndex_ >= res_->framesPerDirection()) frameIndex_ = 0;
    frame_ = res_->frameAt(direction_, frameIndex_);
    width_ = frame_ ? frame_->width : 0;
    height_ = frame_ ? frame_->height : 0;
}

void CImages::SetDir(int direction) {
    if (!res_) return;
    if (resourceReadable() && res_->frames().empty()) return;
    direction_ = direction;
    selectFrame();
}

void CImages::SetFrame(int frame) {
    if (!res_) return;
    if (resourceReadable() && res_->frames().empty()) return;
    frameIndex_ = frame;
    selectFrame();
}

bool CImages::IsLoading() {
    if (!pending_) return false;
    if (!res_) return true;  // nothing bound: nothing will arrive
    if (!resourceReadable()) return true;
    if (!frame_) selectFrame();
    // A resource copied from a redirect target starts with its own flag pending, so the target is
    // asked and the answer is stored back to spare the next call.
    bool ready = !res_->ownPixelDataPending();
    if (!ready && res_->target()) {
        ready = !res_->IsPixelDataPending();
        res_->setOwnPixelDataPending(!ready);
    }
    if (!ready) return true;
    pending_ = false;
    if (working_ && !queue_.empty()) {
        for (const auto& op : queue_) op->Apply(working_.get(), res_->GetPalette());
    }
    queue_.clear();
    OnPaletteChanged();
    return false;
}

void CImages::ResetPalette() {
    // Operations still waiting are thrown away, so a reset request supersedes them.
    queue_.clear();
    // An existing working copy keeps its bytes and its shared_ state here; a new one starts black
    // with alpha 255, without the resource's colours.
    if (working_) return;
    working_ = std::make_unique<uint8_t[]>(1024);
    for (int i = 0; i < 256; ++i) working_[4 * i + 3] = 255;
    shared_ = true;
}

void CImages::request(std::unique_ptr<CPaletteOp> op) {
    if (pending_) {
        queue_.push_back(std::move(op));
    } else {
        op->Apply(working_.get(), res_ ? res_->GetPalette() : nullptr);
        OnPaletteChanged();
    }
    dirty_ = true;
}

void CImages::ApplyPaletteGrey() {
    ResetPalette();
    request(std::make_unique<CPaletteGrey>());
    shared_ = false;
}

void CImages::ApplyPaletteLight(int32_t level, bool reset) {
    if (reset || !working_) {
        // A fresh working copy holds no colours to adjust, so the operation must be told to reset
        // even when the caller did not ask for it.
        reset = true;
        ResetPalette();
    }
    request(std::make_unique<CPaletteLight>(reset, level));
    // Level 8 leaves shared_ as it was, so the set can go on using the resource's common texture;
    // other levels give it a texture of its own.
    if (level != 8) shared_ = false;
}

void CImages::ApplyPalettePro(int32_t from, int32_t to, const std::array<int32_t, 9>& k, bool reset) {
    if (reset || !working_) ResetPalette();
    request(std::make_unique<CPalettePro>(from, to, k));
    shared_ = false;
}

void CImages::ApplyPaletteSet(int32_t r, int32_t g, int32_t b, bool reset) {
    if (reset || !working_) {
        reset = true;
        ResetPalette();
    }
    request(std::make_unique<CPaletteSet>(reset, r, g, b));
    if (r || g || b) shared_ = false;
}

Texture2D* CImages::getPaletteTexture() {
    if (!dirty_) return texture_;
    // dirty_ stays set on this return, so a later call tries again.
    if (!working_ && res_ && !resourceReadable()) return nullptr;  // its palette is still being read
    if (texture_) texture_->release();
    texture_ = nullptr;
    dirty_ = false;
    const bool share = shared_ && res_;
    const std::string key = res_ ? res_->GetName() + "_pal" : std::string();
    if (share) {
        if (Texture2D* cached = TextureCache::getInstance()->getTextureForKey(key)) {
            // The set owns one reference to texture_ whichever way it got it, and dropState gives
            // it back; a caller that keeps the pointer needs its own.
            cached->retain();
            texture_ = cached;
            return texture_;
        }
    }
    const uint8_t* source = working_ ? working_.get() : (res_ ? res_->GetPalette() : nullptr);
    auto* texture = new Texture2D();
    auto* image = new Image();  // counted: the upload reads it on the render thread
    const bool built = source && image->initWithRawData(source, 1024, 16, 16, 32) &&
                       texture->initWithImage(image, PixelFormat::RGBA8888, false);
    image->release();
    if (!built) {
        logError("ERROR: Failed in getPaletteTexture()!");
        texture->release();
        return nullptr;
    }
    texture->setAliasTexParameters();
    if (share) TextureCache::getInstance()->addUserTexture(texture, key);
    texture_ = texture;
    return texture_;
}

int CImages::Load(const std::string& file, const std::string& package) { return loadAt(file, package, 0); }

bool CImages::loadRedirect(const std::string& file, const std::string& package, int depth) {
    return loadAt(file, package, depth) == 0;
}

int CImages::loadAt(const std::string& file, const std::string& package, int depth) {
    dropState();
    auto* res = new CImagesRes();
    Data data = FileUtils::getInstance()->getData(FileUtils::getInstance()->fullPathForFilename(file), false, true);
    const ImagesLoadContext context{0, this, depth};
    if (data.isNull() || !res->Load(data.getBytes(), data.getSize(), file, package, &context)) {
        res->release();
        logError("ERROR: CImages:%s in package:%s Load failed!", file.c_str(), package.c_str());
        return -1;
    }
    // A redirect has bound its target already; the record itself is not kept.
    if (!CImagesRes::IsRedirect(data.getBytes(), data.getSize())) bind(res);
    // Gives up the reference that came with new; bind took one for the set, and a redirect record
    // has no other holder.
    res->release();
    dirty_ = true;
    SetDir(0);
    return 0;
}

int CImages::LoadAsync(const std::string& file, const std::string& package, bool async, int32_t followRedirect) {
    dropState();
    // A queued read releases the set from its completion; a stored resource queues none.
    const bool queued = async && !Eff3D::CResMgr::GetInstance()->Find(Eff3D::CResMgr::MakeFullName(file, package));
    if (queued) retain();
    // Captured by value below, since a queued read can run after this function has returned.
    const ImagesLoadContext context{followRedirect, this, 0};
    Eff3D::CZQRes* res = Eff3D::CResMgr::GetRes(
        nullptr, file, package, "", async,
        [](const std::string& fullName, void*) { return CImagesRes::CreateForCache(fullName); },
        [context](Eff3D::CZQRes* res, CTextTokenReader* reader, const std::string& f, const std::string& p,
                  bool isAsync, Eff3D::CResMgr*) {
            return CImagesRes::ReadIgs(static_cast<CImagesRes*>(res), reinterpret_cast<const uint8_t*>(reader->text()),
                                       size_t(reader->length()), f, p, isAsync, context);
        },
        nullptr, true);
    if (!res) {
        if (queued) release();
        logError("ERROR: CImages:%s in package:%s Load failed!", file.c_str(), package.c_str());
        return -1;
    }
    // A redirect followed during a synchronous load has bound its target already.
    if (!res_) bind(static_cast<CImagesRes*>(res));
    return 0;
}

}  // namespace engine
