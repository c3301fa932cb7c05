#pragma once
// An image set: one palette image resource, a private working copy of its palette changed by
// palette operations, and the 16 x 16 palette texture made from it. While the resource waits
// for its pixel data, operations queue and run in request order once it has them. Unchanged
// palettes share one texture per resource through the texture cache ("<name>_pal").
#include "engine/base/Ref.h"
#include "palimage/ImagesRes.h"
#include "palimage/PaletteOps.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture2D;

class CGrapObject : public SimpleRef {
public:
    virtual void SetSize(int32_t a, int32_t b) { size_ = {a, b}; }
    virtual std::array<int32_t, 2> GetSize() const { return size_; }
    virtual void SetTag(int32_t tag) { tag_ = tag; }
    int32_t GetTag() const { return tag_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

protected:
    int32_t width_ = 0;
    std::array<int32_t, 2> size_{0, 0};
    int32_t tag_ = 256;
    int32_t height_ = 0;
};

class CImages : public CGrapObject, public ImagesRedirectHandler {
public:
    CImages() = default;
    ~CImages() override;

    bool initWithImageRes(CImagesRes* res);
    virtual void OnPaletteChanged() {}
    virtual void SetDir(int direction);
    virtual void SetFrame(int frame);
    virtual int LoadAsync(const std::string& file, const std::string& package, bool async, int32_t followRedirect);
    virtual int Load(const std::string& file, const std::string& package);
    virtual bool IsLoading();

    void ApplyPaletteGrey();
    void ApplyPaletteLight(int32_t level, bool reset);
    void ApplyPalettePro(int32_t from, int32_t to, const std::array<int32_t, 9>& k, bool reset);
    void ApplyPaletteSet(int32_t r, int32_t g, int32_t b, bool reset);
    void ResetPalette();

    Texture2D* getPaletteTexture();

    CImagesRes* resource() const { return res_; }
    const CImageFrame* currentFrame() const { return frame_; }
    int direction() const { return direction_; }
    int frame() const { return frameIndex_; }
    bool isPending() const { return pending_; }
    bool isShared() const { return shared_; }
    bool isDirty() const { return dirty_; }
    const uint8_t* workingPalette() const { return working_ ? working_.get() : nullptr; }
    size_t queuedOperations() const { return queue_.size(); }

    // Redirect records met while this set loads bind their target here.
    bool loadRedirect(const std::string& file, const std::string& package, int depth) override;
    int loadRedirectFromCache(const std::string& file, const std::string& package, bool async,
                              int32_t followRedirect) override {
        return LoadAsync(file, package, async, followRedirect);
    }
    void resourceLoaded(CImagesRes* res) override;
    void releaseHandler() override { release(); }

private:
    void dropState();
    void bind(CImagesRes* res);
    bool resourceReadable() const;
    void selectFrame();
    void request(std::unique_ptr<CPaletteOp> op);
    int loadAt(const std::string& file, const std::string& package, int depth);

    std::vector<std::unique_ptr<CPaletteOp>> queue_;
    std::unique_ptr<uint8_t[]> working_;
    Texture2D* texture_ = nullptr;
    bool dirty_ = false;
    bool shared_ = true;
    CImagesRes* res_ = nullptr;
    const CImageFrame* frame_ = nullptr;
    int frameIndex_ = 0;
    int direction_ = 0;
    bool pending_ = true;
};

}  // namespace engine
