/*
 * Loads skeleton fixtures for the tests and builds binary input by hand. readFixture turns a Form
 * into a file name, reads the whole file and passes it to readForm, which picks the reader for
 * that version and returns the data in an owning pointer. A failed read shows as a null pointer,
 * with the reader's message in the optional error string.
 */
#pragma once
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "spine/SkeletonBinary.h"
#include "spine/SkeletonJson.h"

namespace spine::test {

inline std::string dataPath(const std::string& name) {
    // The environment variable wins over the macro of the same name, so the data can be moved
    // without a rebuild.
    const char* root = std::getenv("ZQ_TEST_DATA");
    return std::string(root ? root : ZQ_TEST_DATA) + "/spine/" + name;
}

inline std::string readFile(const std::string& path) {
    // Binary mode keeps .skel bytes unchanged. A file that cannot be opened gives an empty string,
    // so the failure only surfaces in the reader.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct DataDeleter {
    void operator()(spSkeletonData* d) const { spSkeletonData_dispose(d); }
};
using DataPtr = std::unique_ptr<spSkeletonData, DataDeleter>;

enum class Form { Json32, Json34, Json36, Skel32, Skel34, Skel36 };

// Reads bytes in a form with a plain attachment loader; error receives the reader's error.
inline DataPtr readForm(Form form, const std::string& bytes, std::string* error = nullptr, float scale = 1) {
    // The loader and the reader end with this call, while the returned data lives on.
    spAttachmentLoader loader;
    spSkeletonReader* base;
    DataPtr data;
    if (form == Form::Json32 || form == Form::Json34 || form == Form::Json36) {
        spSkeletonJson reader(&loader, false);
        reader.scale = scale;
        std::unique_ptr<Json, void (*)(Json*)> root(Json_create(bytes.data(), bytes.size()), Json_dispose);
        if (form == Form::Json32) data.reset(SkeletonJsonCompatible3_2_01::readSkeletonData(&reader, root.get()));
        else if (form == Form::Json34) data.reset(SkeletonJsonCompatible3_4_02::readSkeletonData(&reader, root.get()));
        else data.reset(spSkeletonJson_readSkeletonDataRoot(&reader, root.get()));
        // Copied out here because the reader, and its error with it, is destroyed on return.
        if (error) *error = reader.error;
        return data;
    }
    spSkeletonBinary reader(&loader, false);
    reader.scale = scale;
    auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (form == Form::Skel32) data.reset(SkeletonBinaryCompatible3_2_01::readSkeletonData(&reader, p, bytes.size()));
    else if (form == Form::Skel34) data.reset(SkeletonBinaryCompatible3_4_02::readSkeletonData(&reader, p, bytes.size()));
    else data.reset(spSkeletonBinary_readSkeletonData(&reader, p, bytes.size()));
    (void)base;
    if (error) *error = reader.error;
    return data;
}

inline const char* fixtureName(Form form) {
    switch (form) {
        case Form::Json32: return "fixture-3.2.01.json";
        case Form::Json34: return "fixture-3.4.02.json";
        case Form::Json36: return "fixture-3.6.53.json";
        case Form::Skel32: return "fixture-3.2.01.skel";
        case Form::Skel34: return "fixture-3.4.02.skel";
        default: return "fixture-3.6.53.skel";
    }
}

inline DataPtr readFixture(Form form, std::string* error = nullptr) {
    return readForm(form, readFile(dataPath(fixtureName(form))), error);
}

// Builds binary skeleton bytes by hand.
struct Bytes {
    std::string b;
    Bytes& byte(int v) { b.push_back((char)v); return *this; }
    Bytes& boolean(bool v) { return byte(v ? 1 : 0); }
    // Writes seven bits at a time, lowest first, with the high bit set while more follow: 300
    // becomes AC 02. Four loop rounds at most leave the top four bits for a fifth byte.
    Bytes& varint(uint32_t v) {
        for (int i = 0; i < 4 && v >= 0x80; ++i) byte((int)((v & 0x7F) | 0x80)), v >>= 7;
        return byte((int)v);
    }
    // Maps small negatives to small codes: 0, -1, 1 and -7 become 0, 1, 2 and 13.
    Bytes& zigzag(int32_t v) { return varint(((uint32_t)v << 1) ^ (uint32_t)(v >> 31)); }
    // Highest byte first; byte() keeps just the low eight bits of each shifted value. 1.0f is
    // written as 3F 80 00 00.
    Bytes& i32(uint32_t v) { return byte(v >> 24).byte(v >> 16).byte(v >> 8).byte(v); }
    Bytes& f32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return i32(u);
    }
    // The length is stored plus one, so 0 means null and 1 an empty string; "hip" is written as 4
    // and three letters.
    Bytes& str(const char* s) {
        if (!s) return varint(0);
        varint((uint32_t)std::strlen(s) + 1);
        b += s;
        return *this;
    }
    Bytes& floats(std::initializer_list<float> fs) {
        for (float f : fs) f32(f);
        return *this;
    }
};

}  // namespace spine::test
