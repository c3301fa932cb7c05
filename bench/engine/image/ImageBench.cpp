// Decoding 2048 x 2048 PNG and JPEG pictures through Image against libpng and
// libjpeg called directly, and the ETC1 software decoder in pixels per second.
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "engine/image/Image.h"
#include "engine/image/codecs/EtcDecoder.h"

namespace {

// Must stay a multiple of 4, because the ETC1 benchmark divides it into whole 4 x 4 blocks.
constexpr int kSide = 2048;

// A picture with smooth areas and noise, so neither codec has it too easy.
std::vector<uint8_t> samplePixels() {
    std::vector<uint8_t> rgb(static_cast<size_t>(kSide) * kSide * 3);
    // The fixed seed gives the same picture on every run, so timings compare like with like.
    std::mt19937 random(7);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            uint8_t* p = &rgb[(static_cast<size_t>(y) * kSide + x) * 3];
            p[0] = static_cast<uint8_t>(x / 8);
            p[1] = static_cast<uint8_t>(y / 8);
            // The cast keeps the low eight bits: x = 2047, y = 0 and noise 5 give 2052, stored as
            // 4. Red and green need no wrapping, since 2047 / 8 is 255.
            p[2] = static_cast<uint8_t>((x ^ y) + random() % 16);
        }
    return rgb;
}

// The encoded file of the sample picture, written once through Image.
const std::vector<uint8_t>& encoded(const std::string& extension) {
    // Kept for the whole process, so the Image benchmark and the direct one of a format decode
    // identical bytes, and the returned reference stays valid. Any extension other than ".png"
    // shares the jpg slot.
    static std::vector<uint8_t> png, jpg;
    std::vector<uint8_t>& file = extension == ".png" ? png : jpg;
    if (file.empty()) {
        const std::vector<uint8_t> rgb = samplePixels();
        engine::Image image;
        image.initWithRawData(rgb.data(), rgb.size(), kSide, kSide, 24);
        // The process id keeps two runs at the same time from overwriting each other's file.
        const std::string path = "/tmp/zq_image_bench_" + std::to_string(::getpid()) + extension;
        image.saveToFile(path, true, 90);
        std::ifstream in(path, std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), {});
        std::remove(path.c_str());
    }
    return file;
}

void decodeWithImage(benchmark::State& state, const std::string& extension) {
    // Fetched before the timed loop, so making and encoding the picture never counts as decoding
    // time.
    const std::vector<uint8_t>& file = encoded(extension);
    for (auto _ : state) {
        // A new Image each time puts its construction and destruction inside the measured time;
        // the direct benchmarks reuse one output buffer instead.
        engine::Image image;
        if (!image.initWithImageData(file.data(), file.size())) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image.getData());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_ImagePng(benchmark::State& state) { decodeWithImage(state, ".png"); }
void BM_ImageJpeg(benchmark::State& state) { decodeWithImage(state, ".jpg"); }

void BM_LibpngDirect(benchmark::State& state) {
    const std::vector<uint8_t>& file = encoded(".png");
    std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide * 3);
    for (auto _ : state) {
        png_image image{};
        // libpng's simplified API checks the version, and expects the rest of the struct to be
        // zero, before it reads the header.
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, file.data(), file.size());
        // Set between the two calls: the first fills in the file's own format, and the second
        // converts to the one asked for here. The row stride of 0 below means tightly packed rows.
        image.format = PNG_FORMAT_RGB;
        if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr))
            state.SkipWithError("libpng failed");
        png_image_free(&image);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_LibjpegDirect(benchmark::State& state) {
    const std::vector<uint8_t>& file = encoded(".jpg");
    std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide * 3);
    for (auto _ : state) {
        jpeg_decompress_struct info{};
        jpeg_error_mgr error;
        // The error manager has to be in place before the decompressor is created, since creation
        // can already report errors through it.
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, file.data(), file.size());
        jpeg_read_header(&info, TRUE);
        // Reading the header sets a default output colour space, so the choice must come after it
        // and before decompression starts.
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            // libjpeg advances output_scanline by the rows it delivers, so the target follows it:
            // row 1 starts at byte 6,144.
            JSAMPROW row = out.data() + static_cast<size_t>(info.output_scanline) * kSide * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_Etc1Decode(benchmark::State& state) {
    // ETC1 stores each 4 x 4 block in 8 bytes: 512 x 512 blocks make 2,097,152 bytes for the whole
    // picture.
    std::vector<uint8_t> blocks(static_cast<size_t>(kSide / 4) * (kSide / 4) * 8);
    std::mt19937 random(11);
    for (uint8_t& b : blocks) b = static_cast<uint8_t>(random());
    std::vector<uint8_t> rgb(static_cast<size_t>(kSide) * kSide * 3);
    for (auto _ : state) {
        // Three bytes per pixel and rows of kSide * 3 bytes match the size of rgb exactly.
        engine::etc1_decode_image(blocks.data(), blocks.size(), rgb.data(), kSide, kSide, 3, kSide * 3);
        benchmark::DoNotOptimize(rgb.data());
    }
    // items per second = pixels per second
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

}  // namespace

// Each Image benchmark is registered right before its direct counterpart, which puts the two
// figures next to each other in the report.
BENCHMARK(BM_ImagePng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Etc1Decode)->Unit(benchmark::kMillisecond);
