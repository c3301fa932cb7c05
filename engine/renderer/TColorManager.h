#pragma once
// Colour tables (T-colour): configurations loaded from "pal project" XML files, one TColor per
// sprite name with its mask texture and a cache of matrices per colour key. Game thread only;
// the asynchronous loads parse and decode on worker 0 and come back through the game thread's
// queues.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/renderer/TColorConfig.h"
#include "engine/renderer/TColorMatrices.h"

namespace engine {

class Texture2D;
struct TColorLoadRecord;

class TColorManager : public Ref {
public:
    // The colour records of one configuration, by channel and colour name.
    class TColorVector : public Ref {
    public:
        explicit TColorVector(std::string name) : name_(std::move(name)) {}
        const std::string& getName() const { return name_; }
        // The identity record for a name the list does not hold.
        const TColorRecord& find(TColorChannel channel, const std::string& colorName) const;
        void assign(const TColorConfig& config);

    private:
        std::string name_;
        std::map<std::string, TColorRecord> lists_[3];
    };

    // One sprite's colour table.
    class TColor : public Ref {
    public:
        const std::string& getConfigPath() const { return configPath_; }
        void setConfigPath(const std::string& path) { configPath_ = path; }
        const std::string& getMaskName() const { return maskName_; }
        void setMaskName(const std::string& name) { maskName_ = name; }
        // The matrices of a key "red,green,blue", built once from the configuration.
        const TColorMatrices& getColorMatrices(const std::string& key);
        // Three groups of twelve numbers: the red, green and blue records. Replaces the key.
        const TColorMatrices& addColorMatrices(const std::string& key, std::span<const float, 36> values);
        std::size_t getCachedKeyCount() const { return matrices_.size(); }
        // The mask texture: from the texture cache, else decoded and cached now. Null when the
        // sprite has no mask or the file cannot be loaded.
        Texture2D* getTexture();
        Texture2D* getTextureAsync();

    private:
        std::string configPath_;
        std::string maskName_;
        std::map<std::string, std::unique_ptr<TColorMatrices>> matrices_;
    };

    // Called once with the outcome of an asynchronous load.
    using LoadCallback = std::function<void(bool success)>;

    static constexpr int kStateLoaded = 2;

    static TColorManager* getInstance();

    // Asynchronous (without callback) while the async-enabled byte is set.
    bool addWithConfig(const std::string& path);
    // False only for an empty path; the callback then runs at the game thread's next update.
    bool addWithConfigAsync(const std::string& path, LoadCallback callback);
    bool unloadPalProject(const std::string& path);
    bool unloadAllPalProjects();
    void purge();

    TColor* getTColor(const std::string& spriteName) const;
    // 2 when the sprite is loaded; otherwise 1 while an asynchronous load is pending, else 0.
    int getConfigState(const std::string& spriteName) const;
    bool addColor(const std::string& spriteName, const std::string& key, std::span<const float, 36> values);
    void addTColorSprite(const std::string& spriteName, const std::string& maskName, const std::string& path);
    TColorVector* findVector(const std::string& path) const;
    bool isLoaded(const std::string& path) const { return loaded_.count(path) != 0; }
    int getPendingLoads() const { return pendingLoads_; }

    // The scripts' default texture extension (".png" until the script host installs its own).
    using ExtensionProvider = std::string (*)();
    static void setDefaultTextureExtensionProvider(ExtensionProvider provider);
    static std::string getDefaultTextureExtension();

    // Posts the build of the T-colour program ("ShaderTemplateColor" in the program cache); a
    // missing source does nothing, a program that does not build logs its failure.
    void setShaderProgram(const char* vertexSource, const char* fragmentSource);

    void setRevertPremultipliedAlpha(int value) { revertPremultipliedAlpha_ = value != 0; }
    bool isRevertPremultipliedAlpha() const { return revertPremultipliedAlpha_; }

    ~TColorManager() override;

private:
    TColorManager() = default;
    bool loadSync(const std::string& path);
    TColor* getOrCreateTColor(const std::string& spriteName, const std::string& maskName);
    void applySprites(const TColorConfig& config, const std::string& path);
    void storeVector(const std::string& path, const TColorConfig& config);
    void continueAsyncLoad(std::shared_ptr<TColorLoadRecord> record);
    void finishAsyncLoad(std::shared_ptr<TColorLoadRecord> record);

    // Mask textures of the sprites of an asynchronous load (TColorMask.cpp).
    void collectMaskImages(TColorLoadRecord& record) const;
    void decodeMaskImages(TColorLoadRecord& record) const;
    void uploadMaskImages(TColorLoadRecord& record) const;

    std::unordered_map<std::string, TColor*> tcolors_;
    std::unordered_map<std::string, TColorVector*> configurations_;
    std::map<std::string, std::set<std::string>> spritesOfConfig_;
    std::map<std::string, int> spriteStates_;
    std::set<std::string> loaded_;
    int pendingLoads_ = 0;
    bool revertPremultipliedAlpha_ = false;
};

}  // namespace engine
