/*
 * Puts test input on disk and drives the game thread by hand: text and PNG files go into the
 * temporary folder and come back as full paths, while each pump drains the file utilities'
 * main-thread functions and then steps the scheduler.
 */
#include "tests/engine/renderer/TextureServicesSupport.h"

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"
#include "engine/image/Image.h"
#include "files/FileUtils.h"

namespace engine::testing {

std::string TempFolder::write(const std::string& name, const std::string& content) const {
    const std::string path = file(name);
    // The stream is a temporary, so it is flushed and closed before the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string writeSolidPng(const TempFolder& folder, const std::string& name, int width, int height,
                          unsigned rgba) {
    // Widening the width first keeps the product out of int arithmetic.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = rgba >> 24;
        pixels[i + 1] = (rgba >> 16) & 0xFF;
        pixels[i + 2] = (rgba >> 8) & 0xFF;
        pixels[i + 3] = rgba & 0xFF;
    }
    Image image;
    image.initWithRawData(pixels.data(), pixels.size(), width, height, 32);
    const std::string path = folder.file(name);
    image.saveToFile(path, false);
    return path;
}

void pumpGameThreadOnce() {
    if (FileUtils* files = FileUtils::getInstance()) files->runAllMainThreadFunctions();
    getGameScheduler()->update(0.0f);
    // Leaves other threads time to work between rounds.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace engine::testing
