/*
 * Builds cube maps on the render thread from six face files, and starts the work that turns a cube
 * into a flat radiance map. The game side creates the twin and posts one task, in which the twin
 * decodes the images, uploads those it can and releases them again. A radiance map is handed out
 * at once, marked loaded, while the render thread still has to fill it; a later game-thread step
 * marks it failed if that did not work. The cube code here binds on texture unit 0 and unbinds it
 * when done.
 */
#include "engine/renderer/TextureCube.h"

#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/EnvironmentMap.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/TextureCache.h"
#include "files/FileUtils.h"

namespace engine {

namespace {

constexpr const char* kSource = "engine\\renderer\\CCTextureCube";
// Before the driver has told its largest texture side: half of a common 16384.
constexpr int kLargestRadianceSize = 8192;

// Answers 0 for an image that cannot go to glTexImage2D as it is: no pixels (as after a failed
// decode), an empty size, compressed data or another pixel format. loadFaces then skips the face.
GLenum uploadFormatOf(const Image& image) {
    if (!image.getData() || image.getWidth() <= 0 || image.getHeight() <= 0 || image.isCompressed()) return 0;
    switch (image.getRenderFormat()) {
        case PixelFormat::RGBA8888: return GL_RGBA;
        case PixelFormat::RGB888: return GL_RGB;
        default: return 0;
    }
}

}  // namespace

Image* createImage(const std::string& path) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        logResError(kSource, "engine::createImage", "ERROR_RES", path.c_str(), 0,
                    "createImage can not find file from path!");
        return nullptr;
    }
    Director* director = Director::hasInstance() ? Director::getInstance() : nullptr;
    // Recording is started only when none is running, so an outer recording is not switched off by
    // the reset below.
    const bool record = director && director->isFrameOverTimeCheckEnabled() && !director->isRecordingIOTask();
    if (record) director->setRecordingIOTask(true);
    auto* image = new Image();
    // The load result is not passed on: after a failed decode the caller still gets an image
    // object and must release it.
    image->initWithImageFile(fullPath);
    if (record) {
        director->setRecordingIOTask(false);
        director->appendIOTaskMsg("TexCube createImage:" + path + "\n");
    }
    return image;
}

void TextureCubeProxy::loadFaces(const CubeFacePaths& paths) {
    std::array<Image*, 6> images{};
    for (std::size_t i = 0; i < paths.size(); ++i) images[i] = createImage(paths[i]);
    GLuint name = 0;
    glGenTextures(1, &name);
    GL::bindTextureN(0, name, GL_TEXTURE_CUBE_MAP);
    // Tells GL that rows have no padding. An RGB face 5 pixels wide has rows of 15 bytes, which
    // the default alignment of 4 would step over as 16. The default is restored after the loop.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (!images[i]) continue;
        const GLenum format = uploadFormatOf(*images[i]);
        if (format)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(i), 0, static_cast<GLint>(format),
                         images[i]->getWidth(), images[i]->getHeight(), 0, format, GL_UNSIGNED_BYTE,
                         images[i]->getData());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GL's default minifying filter needs mip levels, and just level 0 is uploaded here.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    adoptName(name);
    GL::bindTextureN(0, 0, GL_TEXTURE_CUBE_MAP);
    for (Image* image : images)
        if (image) image->release();
}

void TextureCubeProxy::setTexParameters(TexParams& params) {
    GL::bindTextureN(0, getName(), GL_TEXTURE_CUBE_MAP);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(params.minFilter));
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(params.magFilter));
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, static_cast<GLint>(params.wrapS));
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, static_cast<GLint>(params.wrapT));
    GL::bindTextureN(0, 0, GL_TEXTURE_CUBE_MAP);
}

TextureCube* TextureCube::create(const CubeFacePaths& paths) {
    auto* cube = new TextureCube();
    if (!cube->init(paths)) {
        cube->release();
        return nullptr;
    }
    // The creation reference now belongs to the autorelease pool, so a caller that keeps the cube
    // must retain it.
    cube->autorelease();
    return cube;
}

bool TextureCube::init(const CubeFacePaths& paths) {
    imagePaths_.assign(paths.begin(), paths.end());
    if (!getProxy() && !initProxy()) return false;
    TextureCubeProxy* twin = getCubeProxy();
    // The paths are captured by value because the caller's array may be gone when the task runs.
    ThreadTaskManager::getInstance()->postRenderTask([twin, paths] { twin->loadFaces(paths); });
    return true;
}

Texture2D* TextureCube::genDualParaboloid(int size, int levels, bool roughness) {
    // The map is size x 2 size: a side GL cannot hold gives none, before its height overflows.
    const int largest = Configuration::getInstance()->getMaxTextureSize();
    // A largest side of 4096 allows sizes up to 2048, whose map is 4096 high. A reported side of 1
    // or less counts as unknown and selects the constant.
    const int largestSize = largest > 1 ? largest / 2 : kLargestRadianceSize;
    if (size < 1 || size > largestSize) {
        logError("TextureCube genDualParaboloid: size %d is not 1 to %d", size, largestSize);
        return nullptr;
    }
    if (!getProxy() && !initProxy()) return nullptr;
    Texture2D* white = TextureCache::getInstance()->getWhite2x2Texture();
    Texture2DProxy* whiteTwin = white ? white->getProxy() : nullptr;
    auto* map = new Texture2D();
    if (!map->initProxy()) {
        map->release();
        return nullptr;
    }
    map->setInfo(size, 2 * size, {static_cast<float>(size), static_cast<float>(2 * size)}, PixelFormat::RGB565,
                 false, true, static_cast<std::uint8_t>(Image::Format::UNKNOWN));
    // Set before the task is posted, so that a failure reported later is not overwritten.
    map->setResState(kResLoaded);
    // The map stays alive until the game thread has learnt the outcome.
    map->retain();
    ThreadTaskManager::getInstance()->postRenderTask(
        [map, destination = map->getProxy(), source = getProxy(), size, levels, whiteTwin, roughness] {
            int made = levels;
            const bool ok = generateEnvironmentMap(destination, source, size, made, whiteTwin, false, false, roughness);
            if (!ok) logError("TextureCube genDualParaboloid failed!");
            getGameScheduler()->performFunctionInGameThread([map, ok] {
                if (!ok) map->setResState(kResFailed);
                map->release();
            });
        });
    map->autorelease();
    return map;
}

}  // namespace engine
