#pragma once
// GPU capabilities and engine settings. The driver is probed once, while the GL context is
// current on the game thread before the render thread starts; each answer is kept as a field
// and as an entry of the info dictionary that scripts read as text. Settings change through
// setConfigInfo, which knows some keys by their HashResName.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/base/ConfigValue.h"
#include "engine/base/Ref.h"

namespace engine {

class ConfigurationProbe;

class Configuration : public Ref {
public:
    static Configuration* getInstance();

    // Actions of settings that belong to the layers above, each installed by its owner; an
    // action left unset does nothing.
    // The scripts' editor loop on or off (the application).
    void setEditorModeAction(std::function<void(bool)> action) { actions_.setEditorMode = std::move(action); }
    // Render thread: the GL state cache's keep-destination-alpha switch (the renderer).
    void setKeepDestAlphaAction(std::function<void(int)> action) { actions_.setKeepDestAlpha = std::move(action); }
    // Render thread: drops the cached programs whose key contains "Normal" (the program cache).
    void setPurgeNormalProgramsAction(std::function<void()> action) {
        actions_.purgeNormalPrograms = std::move(action);
    }
    // The probe gatherGPUInfo() uses (the renderer installs the GL one). Not owned.
    void setProbe(ConfigurationProbe* probe) { probe_ = probe; }

    void gatherGPUInfo();
    void gatherGPUInfo(ConfigurationProbe& probe);

    // The info dictionary.
    ConfigValue getValue(const std::string& key, const ConfigValue& defaultValue) const;
    const ConfigValue& getValue(const std::string& key);
    void setValue(const std::string& key, const ConfigValue& value) { info_[key] = value; }
    bool hasValue(const std::string& key) const { return info_.count(key) != 0; }
    // The dictionary as text, one "key: value" line per entry.
    std::string getConfigInfo() const;
    void setConfigInfo(const std::string& key, const ConfigValue& value);

    bool checkForGLExtension(const std::string& name) const;
    // True when the leading "major.minor" of a GL version text is at least 3.3.
    static bool versionIsGL3(const std::string& version);

    int getMaxTextureSize() const { return maxTextureSize_; }
    int getMaxTextureUnits() const { return maxTextureUnits_; }
    int getMaxTextureUnitsEx() const { return maxTextureUnitsEx_; }
    bool supportsPVRTC() const { return pvrtc_; }
    bool supportsETC() const { return etc1_; }
    bool supportsETC2() const { return etc2_; }
    bool supportsS3TC() const { return s3tc_; }
    bool supportsATITC() const { return atitc_; }
    bool supportsNPOT() const { return npot_; }
    bool supportsBGRA8888() const { return bgra8888_; }
    bool supportsDiscardFramebuffer() const { return discardFramebuffer_; }
    bool supportsVAO() const { return vao_; }
    bool supportsMapBuffer() const { return mapBuffer_; }
    bool supportsDepth24() const { return depth24_; }
    bool supportsPackedDepthStencil() const { return packedDepthStencil_; }
    bool supportsPBO() const { return pbo_; }
    bool isGL3() const { return gl3_; }
    bool supportsDepthTexture() const { return depthTexture_; }
    bool supportsShadowSampler() const { return shadowSampler_; }
    bool supports32bpp() const { return bpp32_; }
    bool isQualcommAdrenoGPU() const { return qualcomm_; }
    bool supportsInstancing() const { return instancing_; }
    bool supportsShaderTextureLod() const { return shaderTextureLod_; }
    bool supportsSGISTextureLod() const { return sgisTextureLod_; }
    bool supportsTextureFloat() const { return textureFloat_; }
    bool supportsASTC() const { return astc_; }
    bool supportsBlendMinMax() const { return blendMinMax_; }

    bool isDrawWireframe() const { return drawWireframe_; }
    void setDrawWireframe(bool on) { drawWireframe_ = on; }
    bool isImageNeedPremultipliedAlpha() const { return imageNeedPremultipliedAlpha_; }
    void setImageNeedPremultipliedAlpha(bool on) { imageNeedPremultipliedAlpha_ = on; }
    // The engine's synchronous-load switch, on by default; model emitters hold it off while they
    // build a model.
    bool isSyncLoad() const { return syncLoad_; }
    void setSyncLoad(bool on) { syncLoad_ = on; }
    bool isFlatSequences() const { return flatSequences_; }
    bool isGammaCorrect() const { return gammaCorrect_; }
    bool getFlagA() const { return flagA_; }
    bool getFlagB() const { return flagB_; }
    bool isETC1PremultipliedAlpha() const { return etc1PremultipliedAlpha_; }
    bool getLabelFlag() const { return labelFlag_; }
    // The keys of the shader light limits, as scripts give them to setConfigInfo (which knows
    // them by their hash).
    static constexpr const char* kMaxDirectionalLightsKey = "3d.max_dir_light";
    static constexpr const char* kMaxPointLightsKey = "3d.max_point_light";
    static constexpr const char* kMaxSpotLightsKey = "3d.max_spot_light";
    // Counts the changes of the light limits: a scene then gathers its lights again.
    std::uint32_t getLightLimitsVersion() const { return lightLimitsVersion_; }
    int getMaxDirectionalLightInShader() const { return maxDirectionalLights_; }
    int getMaxPointLightInShader() const { return maxPointLights_; }
    int getMaxSpotLightInShader() const { return maxSpotLights_; }
    // How many point and spot lights together the driver lets a lit mesh's shader take: each
    // hands the fragment shader a vec3, beside the texture coordinate and the normal; -1 before
    // the driver was asked. The two limits are held within it.
    int getDriverLightBound() const;
    static constexpr int kLightVaryingFloats = 3;
    static constexpr int kPlainLitVaryingFloats = 5;
    int getAnimate3DQuality() const { return animate3DQuality_; }
    void setAnimate3DQuality(int quality) { animate3DQuality_ = quality; }
    // Read by the window when it is created: ask for a multisampled frame buffer.
    bool isMultisampleEnabled() const { return multisample_; }
    bool isPvrV2AlphaPremultiplied() const { return pvrV2AlphaPremultiplied_; }
    void setPvrV2AlphaPremultiplied(bool on) { pvrV2AlphaPremultiplied_ = on; }

    void setSupportsDepthTexture(bool on);
    void setSupportsPackedDepthStencil(bool on) { packedDepthStencil_ = on; }
    void setSupportsDepth24(bool on) { depth24_ = on; }
    void setSupportsPBO(bool on) { pbo_ = on; }
    void setSupportsNPOT(bool on) { npot_ = on; }

private:
    Configuration();
    void initInfo();
    void store(const char* key, bool& field, bool value);
    // Stores a light limit; answers whether it changed (a shader rebuild is then due).
    bool setLightLimit(int& field, const std::string& key, const ConfigValue& value);
    void requestShaderRebuild();

    struct Actions {
        std::function<void(bool)> setEditorMode;
        std::function<void(int)> setKeepDestAlpha;
        std::function<void()> purgeNormalPrograms;
    };
    Actions actions_;
    ConfigurationProbe* probe_ = nullptr;
    std::map<std::string, ConfigValue> info_;
    std::string version_;
    std::string extensions_;
    bool rebuildPosting_ = false;

    int maxTextureSize_ = 0;
    int maxTextureUnits_ = 0;
    int maxTextureUnitsEx_ = 0;
    int maxVaryingComponents_ = 0;
    bool pvrtc_ = false, etc1_ = false, etc2_ = false, s3tc_ = false, atitc_ = false;
    bool npot_ = false, bgra8888_ = false, discardFramebuffer_ = false, vao_ = false;
    bool mapBuffer_ = false, depth24_ = true, packedDepthStencil_ = true, pbo_ = false;
    bool gl3_ = false, depthTexture_ = false, shadowSampler_ = false, bpp32_ = true;
    bool qualcomm_ = false, instancing_ = false, shaderTextureLod_ = false;
    bool sgisTextureLod_ = false, textureFloat_ = false, astc_ = false, blendMinMax_ = true;

    bool drawWireframe_ = false;
    bool imageNeedPremultipliedAlpha_ = true;
    bool syncLoad_ = true;
    bool flatSequences_ = false;
    bool gammaCorrect_ = false;
    bool flagA_ = false;
    bool flagB_ = false;
    bool etc1PremultipliedAlpha_ = true;
    bool labelFlag_ = true;
    bool newTextDrawing_ = true;
    bool multisample_ = false;
    bool pvrV2AlphaPremultiplied_ = true;
    int maxDirectionalLights_ = 1;
    int maxPointLights_ = 0;
    int maxSpotLights_ = 0;
    std::uint32_t lightLimitsVersion_ = 0;
    int animate3DQuality_ = 2;
};

}  // namespace engine
