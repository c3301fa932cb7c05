/*
 * Builds three text labels on one shared glyph texture and hands them to the director as its
 * statistics display. installStatsLabels registers the maker; when it runs, the maker uploads the
 * texture, creates the labels and passes them, already retained, to an AtlasStatsLabels object
 * that releases them in its destructor. A failure along the way yields null instead of a partial
 * set.
 */
#include "engine/2d/StatsLabels.h"

#include "engine/2d/LabelAtlas.h"
#include "engine/2d/Scene.h"
#include "engine/2d/StatsDigitImage.h"
#include "engine/base/Director.h"
#include "engine/image/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "files/FileUtils.h"

namespace engine {

namespace {

constexpr const char* kTextureKey = "/cc_fps_images";
constexpr int kCellWidth = 12, kCellHeight = 32, kFirstChar = '.';
constexpr int kStatsPixelFormat = 8;  // RGBA4444: the glyphs are plain white

// The labels live in a scene of their own, drawn through its default camera after the running
// scene (whose camera passes have ended by then).
class AtlasStatsLabels : public DirectorStatsLabels {
public:
    // Takes over the references the maker holds, so the labels are not retained again for this
    // class.
    explicit AtlasStatsLabels(const std::array<LabelAtlas*, 3>& labels) : labels_(labels), scene_(Scene::create()) {
        scene_->retain();
        for (Line line : {kVertices, kCalls, kFrameRate}) scene_->addChild(labels_[line]);
    }
    ~AtlasStatsLabels() override {
        for (LabelAtlas* label : labels_) label->release();
        scene_->release();
    }
    void setText(Line line, const std::string& text) override { labels_[line]->setString(text); }
    std::string getText(Line line) const override { return labels_[line]->getString(); }
    void setPosition(Line line, float x, float y) override { labels_[line]->setPosition(x, y); }
    void visit() override { scene_->visitWithCamera(scene_->getDefaultCamera(), false); }

private:
    std::array<LabelAtlas*, 3> labels_;
    Scene* scene_;
};

Texture2D* makeTexture() {
    TextureCache* cache = TextureCache::getInstance();
    // A texture left under this key by an earlier call is dropped first, so the one returned is
    // made from the built-in bytes again.
    if (cache->getTextureForKey(kTextureKey)) {
        cache->removeTextureForKey(kTextureKey);
        FileUtils::getInstance()->purgeCachedEntries();
    }
    // The default pixel format is shared state, so it is changed just for this upload and put back
    // even when decoding fails.
    const int previous = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(kStatsPixelFormat);
    auto* image = new Image();
    Texture2D* texture = nullptr;
    if (image->initWithImageData(kStatsDigitImage, kStatsDigitImageSize)) texture = cache->addImageFromImage(image, kTextureKey);
    image->release();  // the upload holds its own reference
    Texture2D::setDefaultAlphaPixelFormat(previous);
    return texture;
}

}  // namespace

std::unique_ptr<DirectorStatsLabels> makeAtlasStatsLabels(const std::array<std::string, 3>& texts) {
    Texture2D* texture = makeTexture();
    if (!texture) return nullptr;
    // A content scale factor of 2 gives a label scale of 0.5.
    const float scale = 1.0f / Director::getInstance()->getContentScaleFactor();
    std::array<LabelAtlas*, 3> labels{};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        LabelAtlas* label = LabelAtlas::createEmpty();
        if (!label || !label->initWithString(texts[i], texture, kCellWidth, kCellHeight, kFirstChar)) {
            // Slots not reached yet are null. The failing label was not retained by this loop, so
            // it is not released here.
            for (LabelAtlas* made : labels)
                if (made) made->release();
            return nullptr;
        }
        label->retain();
        label->setScale(scale);
        labels[i] = label;
    }
    return std::make_unique<AtlasStatsLabels>(labels);
}

void installStatsLabels() { Director::getInstance()->setStatsLabelMaker(&makeAtlasStatsLabels); }

}  // namespace engine
