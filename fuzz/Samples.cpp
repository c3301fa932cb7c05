/*
 * Builds each sample by encoding small fixed or given content, then wrapping it in a header that
 * carries the matching sizes and tag. Brotli and LZMA payloads come from command-line tools, and
 * the FLS archive is written to a temporary directory and read back as bytes. An unknown mode, a
 * refused cpak compression or a failed archive step throws std::runtime_error, so those cases
 * never yield a partial sample.
 */
#include "fuzz/Samples.h"

#include <openssl/pem.h>
#include <zlib.h>

#include <stdexcept>

#include "files/PathHash.h"
#include "files/codec/DecodeData.h"
#include "files/cpak/Cpak.h"
#include "files/fls/FlsWriter.h"
#include "files/pack/PackFormat.h"
#include "tests/files/FilesTestSupport.h"

namespace fuzz {
namespace {

namespace test = engine::test;

Bytes brotli(const Bytes& in) { return test::throughTool("brotli -c", in); }
// LZMA in the program's raw form: there is no LZMA encoder in the engine.
Bytes lzma(const Bytes& in) { return test::throughTool("xz --format=raw --lzma1=lc=3,lp=0,pb=2,dict=16MiB -c", in); }

}  // namespace

Bytes samplePack(bool withNrv2b) {
    const Bytes content = test::bytesOf("nrv2b nrv2b nrv2b nrv2b entry");
    // The literal 9 is the length of "xor entry", in the place where the NRV2B entry passes
    // content.size(). Change the text and the number together.
    std::vector<test::PackItem> items = {
        test::plainItem("a.txt", "plain entry"),
        {engine::HashResPath("b.txt"), test::xorByOffsetCopy(test::bytesOf("xor entry")), 9, engine::kPackTagXor},
        test::xorBrotliItem("c.txt", test::bytesOf("brotli brotli brotli brotli entry")),
    };
    if (withNrv2b)
        items.push_back({engine::HashResPath("d.txt"), test::uclCompress(content),
                         static_cast<uint32_t>(content.size()), engine::kPackTagNrv2b});
    return test::packFile(std::move(items));
}

Bytes sampleLooseBody(int mode, const std::string& content) {
    const Bytes plain = test::bytesOf(content);
    Bytes payload;
    // XOR is applied after Brotli, so a reader has to undo the XOR before it decompresses. The two
    // NRV2B modes share one encoder and differ only in the mode given to zqeFile.
    switch (mode) {
        case engine::kDecodeXor: payload = test::xorByOffsetCopy(plain); break;
        case engine::kDecodeNrv2b:
        case engine::kDecodeNrv2bAlt: payload = test::uclCompress(plain); break;
        case engine::kDecodeLzma: payload = lzma(plain); break;
        case engine::kDecodeXorBrotli: payload = test::xorByOffsetCopy(brotli(plain)); break;
        default: throw std::runtime_error("mode");
    }
    // The loose file without "ZQ", its zero byte and the mode.
    const Bytes file = test::zqeFile(mode, static_cast<uint32_t>(plain.size()), payload);
    return Bytes(file.begin() + 4, file.end());
}

Bytes sampleCpak(uint32_t tag, uint32_t fileId) {
    Bytes block;
    for (const std::string name : {"a.txt", "dir/b.png", "c.json"})
        engine::appendCpakRecord({engine::HashResPath(name), static_cast<uint32_t>(name.size() * 10), name}, block);
    // The writer makes no XOR-only blocks; readers still take them.
    Bytes stored = test::xorByOffsetCopy(block);
    // For the XOR tag the condition stops at its first half and the XOR copy above is kept. For
    // other tags the same vector is handed to the compressor as its output.
    if (tag != engine::kCpakTagXor && !engine::CCf_CompressCpak(block.data(), block.size(), tag, stored))
        throw std::runtime_error("cpak");
    engine::CpakHeader header;
    header.magic = engine::kPackMagic;
    // The record count shares one word with the tag. The 3 must match the number of names in the
    // loop above.
    header.countAndTag = 3 | tag;
    header.storedSize = static_cast<uint32_t>(stored.size());
    header.originalSize = static_cast<uint32_t>(block.size());
    header.fileId = fileId;
    Bytes out(engine::kCpakHeaderSize);
    engine::encodeCpakHeader(header, out.data());
    out.insert(out.end(), stored.begin(), stored.end());
    return out;
}

Bytes sampleFls(uint32_t promisedSize) {
    test::TempDir dir;
    engine::FlsWriter writer;
    if (!writer.begin(dir / "sample.fls")) throw std::runtime_error("fls");
    auto add = [&](const char* name, uint16_t compression, const Bytes& data, const Bytes& stored) {
        engine::FlsEntry e;
        e.compression = compression;
        e.crc = static_cast<uint32_t>(crc32(0L, data.data(), static_cast<uInt>(data.size())));
        e.dataSize = static_cast<uint32_t>(stored.size());
        // Only a compressed entry can carry the promised size. With promisedSize 100, the deflated
        // entry claims 100 bytes though its text has 24, while the stored entry keeps its true 16.
        // The CRC is taken from the real data either way.
        e.fileSize = compression && promisedSize ? promisedSize : static_cast<uint32_t>(data.size());
        e.name = name;
        return writer.add(e, stored);
    };
    const Bytes stored = test::bytesOf("print('stored')\n"), plain = test::bytesOf("x = 1\nx = 1\nx = 1\nx = 1\n");
    // Method 8 is deflate, and window bits of -15 give a raw stream with no zlib header. finish()
    // runs only when both adds succeed, and the file is read back after it.
    if (!add("stored.py", 0, stored, stored) || !add("pkg\\deflated.py", 8, plain, deflated(plain, -15)) ||
        !writer.finish())
        throw std::runtime_error("fls");
    return test::readFile(dir / "sample.fls");
}

Bytes deflated(const Bytes& in, int windowBits) {
    // The single Z_FINISH call below gets no second output buffer, so the space is reserved up
    // front. The extra 64 bytes leave slack for a gzip wrapper, which is longer than zlib's.
    Bytes out(compressBound(static_cast<uLong>(in.size())) + 64);
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string pemOf(EVP_PKEY* key, bool isPrivate) {
    BIO* bio = BIO_new(BIO_s_mem());
    if (isPrivate)
        PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    else
        PEM_write_bio_PUBKEY(bio, key);
    char* text = nullptr;
    // The text pointer refers to memory owned by the BIO, so it is copied into the string before
    // BIO_free.
    const long length = BIO_get_mem_data(bio, &text);
    std::string pem(text, static_cast<size_t>(length));
    BIO_free(bio);
    return pem;
}

}  // namespace fuzz
