// Writes the seed corpora of the harnesses that read the engine's own formats, made with its
// own encoders: make_seeds <corpus root>. The image corpora come first (make-seeds.sh): the CCZ
// and gzip seeds wrap the PNG seed.
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "files/codec/DecodeData.h"
#include "files/cpak/Cpak.h"
#include "fuzz/Samples.h"
#include "tests/armature/C2BFixtures.h"
#include "tests/effects/GfxFixtures.h"
#include "tests/engine/3d/ModelFixtures.h"
#include "tests/modfiles/ModFixtures.h"
#include "tests/modfiles/PeeKeys.h"
#include "tests/files/FilesTestSupport.h"
#include "utils/DesCipher.h"

namespace fs = std::filesystem;
using engine::test::bytesOf;
using fuzz::Bytes;

namespace {

// Set once by main before any seeding function runs. seed writes beneath it and containerSeeds
// also reads from it, so nothing may be seeded earlier.
fs::path g_root;

// Writes one corpus file at root/harness/name, creating folders as needed. A file of the same name
// is replaced, so a rerun refreshes the corpus. A folder that cannot be created throws, which main
// turns into exit status 1.
void seed(const std::string& harness, const std::string& name, const Bytes& bytes) {
    fs::create_directories(g_root / harness);
    std::ofstream(g_root / harness / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes concat(const Bytes& a, const Bytes& b) {
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

void looseSeeds() {
    const std::pair<const char*, int> modes[] = {{"xor", engine::kDecodeXor},
                                                 {"nrv2b", engine::kDecodeNrv2b},
                                                 {"lzma", engine::kDecodeLzma},
                                                 {"xor_brotli", engine::kDecodeXorBrotli}};
    for (const auto& [name, mode] : modes) {
        // The body starts after the mode byte, because the loose-file harness puts "ZQ", a zero
        // and its own mode in front of the input.
        const Bytes small = fuzz::sampleLooseBody(mode, "print('hello')\n");
        // 347 bytes: 300 and 40 equal letters around seven distinct ones, so a compressing mode
        // has both long repeats and literals to encode.
        const Bytes longer = fuzz::sampleLooseBody(mode, std::string(300, 'a') + "bcdefgh" + std::string(40, 'z'));
        seed(std::string("loose_") + name, "small", small);
        seed(std::string("loose_") + name, "longer", longer);
        // This corpus carries the mode in its input, so the four header bytes are written out here
        // and one folder holds all four modes.
        seed("encrypted_file", name, concat({'Z', 'Q', 0, static_cast<uint8_t>(mode)}, small));
    }
}

void packSeeds() {
    // The pack harness takes its first byte modulo 5 as the decode mode, so 0 to 4 reach each mode
    // once. Mode 1 alone gets the other kind of sample pack.
    for (int mode = 0; mode < 5; ++mode) seed("pack", "mode" + std::to_string(mode), concat({uint8_t(mode)}, fuzz::samplePack(mode == 1)));
    // The zero byte ends the list and the pack follows it; it is added as a char because a literal
    // would be cut there. Both 'p' lines resolve to that pack, "/a/b" becomes "_a_b" in the
    // scratch folder, and the empty line stays empty.
    seed("pack_list", "lines", concat(bytesOf(std::string("p\r\nmissing.pak\n\n/a/b\np\n") + '\0'), fuzz::samplePack(false)));
    // Bit 0 of the first byte picks the role: 0 merges this pack into the harness's valid one, 1
    // makes it the pack being patched.
    seed("pack_combine", "add", concat({0}, fuzz::samplePack(false)));
    seed("pack_combine", "dest", concat({1}, fuzz::samplePack(false)));
    seed("cpak", "xor", fuzz::sampleCpak(engine::kCpakTagXor, 1));
    seed("cpak", "nrv2b", fuzz::sampleCpak(engine::kCpakTagNrv2b, 2));
    seed("cpak", "xor_brotli", fuzz::sampleCpak(engine::kCpakTagXorBrotli, 3));
    seed("fls", "archive", fuzz::sampleFls());
    // Once sized a gigabyte buffer from the directory's word alone.
    seed("fls", "promised_gigabyte", fuzz::sampleFls(0x3FFFFFFF));
}

void textSeeds() {
    // The length 16 is needed because the prefix holds zeros; without it the string would stop
    // after nine bytes.
    seed("token_reader", "effect",
         bytesOf(std::string("\x10\x01\x01\x02\x03\x04\x06\x07\x08\x00\x00\x00\x00\x00\x00\x00", 16) +
                 "[images]\r\nScale = 2 ; two\nn=B101\n[frames]\n1, 2\t3 x1F -7 12abc 1.5e3\nname=a\\b\n"));
    seed("token_reader", "keys", bytesOf(std::string(16, '\x17') + "MyScale=3\nScale 2\nScale=\n"));
    // The literal is split before "a" because that is a hex digit and would be read as part of the
    // \x80 escape.
    const std::string gbkChina = "\xD6\xD0\xB9\xFA", escaped = "\x80\x80\x80" "a\xFF\x90\x80\x80";
    seed("encodings", "gbk", bytesOf("\x0F" + gbkChina + "abc" + escaped));
    seed("encodings", "utf8", bytesOf("\x0C" "\xE4\xB8\xAD\xE5\x9C\x8B\xEF\xBC\xA1\xE3\x80\x80" "Ab"));
    seed("encodings", "big5", bytesOf("\x08" "\xA4\xA4\xB0\xEA" "hex 0aFF"));
    seed("utf8_string", "emoji",
         bytesOf("\x02\x05\x00" "a\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" "\xE2\x80\x8D" "\xE4\xB8\xAD" "b\xEF\xB8\x8F"));
    seed("utf8_string", "plain", bytesOf("\x01\x03\x01hello world"));
    seed("marshal", "containers", bytesOf("[1,2.5,(a\\,b,),{k:v,n:-3,},\\N,\\T,\\F,],"));
    seed("marshal", "nested", bytesOf("{a:[(1,2,),<x$ky,k:z,>,],b:{},},"));
    // Larger than a signed 64-bit integer holds (9223372036854775807), so the number needs
    // Python's long integers.
    seed("marshal", "scalars", bytesOf("12345678901234567890,"));
    // The opening "<" is left out because the rplstr harness puts it before its input; the last
    // ">," closes that form.
    seed("rplstr", "bindings", bytesOf("a$kb$m,k:1,m:<c$n,n:d,>,>,"));
    seed("rplstr", "plain", bytesOf("text,>,"));
}

void cipherSeeds() {
    const uint8_t key[8] = {'k', 'e', 'y', 's', 'e', 'c', 'r', 't'};
    const std::string plain = "attack at dawn, attack at dawn";
    uint8_t out[64];
    size_t n = 0;
    // n receives the ciphertext length, and only that much of out goes into the seeds.
    engine::CipherCrypt(engine::kCipherEncrypt, key, 8, nullptr, reinterpret_cast<const uint8_t*>(plain.data()),
                        plain.size(), out, sizeof out, &n);
    // Layout: one flag byte, eight key bytes, eight for the initialisation vector, one split byte,
    // then the ciphertext from offset 18.
    Bytes des = {engine::kCipherPadding | engine::kCipherEcb};
    des.insert(des.end(), key, key + 8);
    des.insert(des.end(), 8, 0);  // the initialisation vector
    des.push_back(9);             // the split
    des.insert(des.end(), out, out + n);
    seed("des", "ecb", des);
    // Only the flag byte changes; key, vector and ciphertext stay those of the ECB seed.
    des[0] = engine::kCipherPadding;
    seed("des", "cbc", des);

    // A new key is made on each run, so the PEM seeds differ from run to run.
    EVP_PKEY* rsaKey = EVP_RSA_gen(1024);
    for (bool isPrivate : {false, true}) {
        const std::string pem = fuzz::pemOf(rsaKey, isPrivate);
        // In the RSA harness bit 0 means "read the rest as a PEM key" and bit 1 means "public",
        // hence 1 for private and 3 for public.
        seed("rsa", isPrivate ? "private_pem" : "public_pem",
             concat({static_cast<uint8_t>(isPrivate ? 1 : 3)}, Bytes(pem.begin(), pem.end())));
    }
    EVP_PKEY_free(rsaKey);
    // One mode byte plus 128 bytes, the block size of a 1024-bit key. Mode 0 sends the block to
    // the harness's fixed key pair. Leading with 0x5A keeps its value below any 1024-bit modulus,
    // whose top bit is set.
    Bytes block(129, 0x5A);
    block[0] = 0;
    seed("rsa", "block", block);
}

// CCZ: "CCZ!", type 0, version 2, reserved, big-endian length, zlib stream; gzip by zlib.
void containerSeeds() {
    std::ifstream in(g_root / "image_png" / "rgba", std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    Bytes png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing PNG seed reads as empty, and then no container seeds are written and no error is
    // raised.
    if (png.size() < 2) return;
    png.erase(png.begin());  // the image harnesses' flag byte
    Bytes ccz = {'C', 'C', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0};
    // Highest byte first: a size of 1000 (0x3E8) gives 00 00 03 E8.
    for (int shift = 24; shift >= 0; shift -= 8) ccz.push_back(static_cast<uint8_t>(png.size() >> shift));
    seed("image_container", "ccz", concat(ccz, fuzz::deflated(png, 15)));
    // In zlib's window-bits convention 15 gives a zlib stream and adding 16 gives a gzip wrapper.
    seed("image_container", "gzip", fuzz::deflated(png, 15 + 16));
}

}  // namespace

// Model files: one binary file per section kind, the text samples, and an OBJ whose library
// follows it after the harness's length prefix; a face model's measure file.
void modelSeeds() {
    for (const auto& [name, file] : engine::test3d::binarySamples()) seed("model_c3b", name, file);
    for (const auto& [name, text] : engine::test3d::textSamples()) seed("model_c3t", name, bytesOf(text));
    seed("measure_file", "face", bytesOf("face\r\n0.5 0.25 10 20 30 40 \r\n1 0 12.9 0 67 66 \r\n"));
    const std::string obj = engine::test3d::objSample();
    const uint32_t length = uint32_t(obj.size());
    // Lowest byte first whatever the host's order: a length of 300 (0x12C) gives 2C 01 00 00.
    Bytes input = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
    input.insert(input.end(), obj.begin(), obj.end());
    // strlen leaves out the terminating zero; whatever follows the counted OBJ text is taken as
    // the library.
    input.insert(input.end(), engine::test3d::kMtlSample, engine::test3d::kMtlSample + std::strlen(engine::test3d::kMtlSample));
    seed("model_obj", "shapes", input);
}

// Armature files behind the harness's flag byte: every record kind with its image list, and a
// file of the oldest data version.
void armatureSeeds() {
    seed("armature_c2b", "sample", concat({1}, armature::test::sampleFile()));
    seed("armature_c2b", "version_0_2", concat({1}, armature::test::trackFile(0.2f, {{3.0f, 3}, {-3.0f, 5}})));
}

Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }
// gfx seeds lead with the harness's variant byte.
Bytes gfxSeed(uint8_t variant, const std::string& text) { return concat({variant}, textBytes(text)); }

void effectSeeds() {
    using namespace Eff3D::gfx_fixtures;
    const std::string box = "10 20 30 5 0 15";
    seed("gfx_file", "v7", gfxSeed(0, gfxText(7, header7(), mixedEmitters())));
    seed("gfx_file", "v6_mirrored", gfxSeed(1, gfxText(6, "1 " + entry(Eff3D::gfx_keys::kBox, box), mixedEmitters(6))));
    seed("gfx_file", "v5", gfxSeed(0, gfxText(5, "1 " + box + " 2 3", mixedEmitters(5))));
    seed("gfx_file", "v1", gfxSeed(0, gfxText(1, box, mixedEmitters(1))));
    seed("render_style", "v2", textBytes("2 1 5 6 0 4 1 3"));
    std::string v1 = "1";
    // Appends 26 single digits, 1 to 9, then 0, and so on, ending with 6.
    for (int i = 1; i <= 26; ++i) v1 += " " + std::to_string(i % 10);
    seed("render_style", "v1", textBytes(v1));
}

void peeSeeds() {
    namespace keys = engine::pee_keys;
    std::string attributes;
    // Every key gets the same run of values, including a path with a backslash.
    for (const keys::Key& key : keys::kAll) attributes += std::string(" ") + key.token + " 10 20 a\\b.png 4 5 6 7 8 2.5";
    // The count comes from the table the loop walked, so it still matches the attributes when keys
    // are added.
    seed("pee_file", "v8", textBytes("8 body " + std::to_string(std::size(keys::kAll)) + attributes));
    seed("pee_file", "v7", textBytes("7 /chars models\\hero.obj 1 " + std::string(keys::kTexture.token) + " t\\skin"));
    seed("pee_file", "v4", textBytes("4 chars body skin one two add"));
}

void modSeeds() {
    using engine::mod_fixtures::k;
    namespace keys = engine::mod_keys;
    seed("mod_file", "v7", textBytes(engine::mod_fixtures::keyedMod()));
    seed("mod_file", "v5", textBytes("5 3" + k(keys::kFolder) + "/chars" + k(keys::kPee) + "1 hero\\skin.pee" +
                                     k(keys::kEffects) + "fx 1 s.gfx 1 2 3 1500 90000 1 t.gfx Bone\n2000 0"));
    seed("mod_file", "v3", textBytes("3 2 0 0 0 1 1 1 chars u run.c3t 1 a\\s.pee 0 fx 0 0"));
    seed("mod_file", "v2", textBytes("2 0 0 0 1 1 1 chars u anim.c3t a\\s.pee b.pee"));
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_seeds <corpus root>\n";
        return 2;
    }
    g_root = argv[1];
    // The first exception skips the remaining groups, but files already written stay on disk.
    try {
        looseSeeds();
        packSeeds();
        textSeeds();
        cipherSeeds();
        // Needs image_png/rgba on disk beforehand; no other call here writes it.
        containerSeeds();
        modelSeeds();
        armatureSeeds();
        effectSeeds();
        peeSeeds();
        modSeeds();
    } catch (const std::exception& e) {
        std::cerr << "make_seeds: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
