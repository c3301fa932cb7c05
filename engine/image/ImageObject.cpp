/*
 * Loads, saves and describes one picture on behalf of a reference-counted holder, either at once
 * on the calling thread or through a task on the load worker. An asynchronous load raises
 * _pendingDecodes and sets _asyncState to 1 before posting; the worker then decodes into the
 * shared image, stores 2 or 3 and lowers the count. While the count is above zero, the synchronous
 * side keeps away from the picture.
 */
#include "engine/image/ImageObject.h"

#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/image/LoadRecord.h"
#include "files/FileUtils.h"

namespace engine {

ImageObject* ImageObject::create(const std::string& path, bool lowRes, bool premultiply) {
    auto* object = new ImageObject();
    // Deleting directly is possible because initWithImageFile answers false only before it has
    // retained the object or posted a task. In asynchronous mode a returned object may still fail
    // to decode later.
    if (!object->initWithImageFile(path, lowRes, premultiply)) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

ImageObject* ImageObject::create() {
    auto* object = new ImageObject();
    object->autorelease();
    return object;
}

ImageObject::~ImageObject() {
    if (_image) _image->release();
}

// Creates the image on first use. The asynchronous path calls this before posting, so the worker
// receives a ready pointer and does not touch _image itself.
Image* ImageObject::image() {
    if (!_image) _image = new Image();
    return _image;
}

bool ImageObject::initWithImageFile(const std::string& path, bool lowRes, bool premultiply) {
    Image* target = image();
    if (!isAsyncEnabled()) {
        if (isDecoding()) return false;
        LoadRecord record("ImgObject::initWithImgFile:" + path + "\n");
        return target->initWithImageFile(path, lowRes, premultiply);
    }
    FileUtils* files = FileUtils::getInstance();
    // Without a FileUtils instance the path stays empty, and the test below stops there before
    // files is dereferenced.
    const std::string fullPath = files ? files->fullPathForFilename(path) : std::string();
    // The lookup hands absolute names back without looking at the disk.
    if (fullPath.empty() || (files->isAbsolutePath(fullPath) && !files->isFileExist(fullPath))) {
        logError("ImageObject: Image::initWithImageFile: file not found:%s", path.c_str());
        _asyncState = 3;
        return false;
    }
    ThreadTasks* loader = ThreadTaskManager::getInstance()->getThreadTasks(ThreadTaskManager::kLoadWorker);
    if (!loader) {
        _asyncState = 3;
        return false;
    }
    // The object stays alive until the game thread has seen the decode end.
    retain();
    // Counted and marked before enqueue, because the worker may run the task at once and a later
    // write of 1 would hide its result.
    ++_pendingDecodes;
    _asyncState = 1;
    loader->enqueue(
        [this, target, fullPath, lowRes, premultiply] {
            const bool decoded = target->initWithImageFileThreadSafe(fullPath, lowRes, premultiply, 0);
            if (!decoded) logError("Engine Error->ImageObject::initWithImageFile:%s", fullPath.c_str());
            // The state is stored before the count drops, so whoever sees isDecoding() turn false
            // can already read the outcome.
            _asyncState = decoded ? 2 : 3;
            --_pendingDecodes;
        },
        [this](void*) { release(); });
    return true;
}

bool ImageObject::initWithImageData(const uint8_t* data, size_t dataLen, bool lowRes, bool premultiply,
                                    int premultipliedOverride) {
    if (isDecoding()) return false;
    return image()->initWithImageData(data, dataLen, lowRes, premultiply, premultipliedOverride);
}

bool ImageObject::initWithRawData(const uint8_t* data, size_t dataLen, int width, int height,
                                  int bitsPerComponent, bool premultiplied) {
    if (isDecoding()) return false;
    return image()->initWithRawData(data, dataLen, width, height, bitsPerComponent, premultiplied);
}

bool ImageObject::saveToFile(const std::string& path, bool isToRGB, int quality) {
    return _image && !isDecoding() && _image->saveToFile(path, isToRGB, quality);
}

const char* ImageObject::getFormatName() const {
    if (!_image || isDecoding()) return "unknown";
    switch (_image->getFileType()) {
        case Image::Format::JPG: return "jpg";
        case Image::Format::PNG: return "png";
        case Image::Format::TIFF: return "tief";
        case Image::Format::WEBP: return "webp";
        case Image::Format::PVR: return "pvr";
        case Image::Format::ETC: return "etc";
        case Image::Format::S3TC: return "s3tc";
        case Image::Format::ATITC: return "atitc";
        case Image::Format::TGA: return "tca";
        case Image::Format::RAW_DATA: return "raw_data";
        default: return "unknown";
    }
}

}  // namespace engine
