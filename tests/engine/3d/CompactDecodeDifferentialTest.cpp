// Compact record runs against the record format itself: every layout, every direction-field
// choice, zero to four UV sets and both tags, over records whose fields take their edge values
// and pseudo-random ones. The expected floats come from the packed field values, not from
// reading bits back.
#include <gtest/gtest.h>

#include <vector>

#include "engine/3d/TinyVertex.h"
#include "engine/base/Random.h"
#include "tests/engine/3d/ModelFixtures.h"

namespace engine {
namespace {

using namespace test3d;

// One row of test input per record layout. The rows stand in layout order because the test expects
// each one to choose the next layout number, from 1 to 6, so a new row has to keep that sequence.
struct Layout {
    int extent;
    float uvMax;
    int minimum[3];  // near the layout's limits, negative ones included
};

// A field value: the edges of its width first, then pseudo-random ones.
uint32_t fieldValue(uint32_t record, int field, int width) {
    // Valid for widths below 32. The widest field used here is 18 bits, which the two joined
    // 15-bit random numbers cover.
    const uint32_t top = (1u << width) - 1;
    // Adding the field number staggers the cases, so neighbouring fields of one record differ,
    // while any five successive records take a given field through all the cases. In a 10-bit
    // field 0, record 2 gives 1022 and record 7 gives 1, because the records that reach case 2
    // alternate between even and odd.
    switch ((record + uint32_t(field)) % 5) {
    case 0: return 0;
    case 1: return top;
    case 2: return record % 2 ? 1 : top - 1;
    default: return (uint32_t(rand15()) << 15 | uint32_t(rand15())) & top;
    }
}

// A 12-bit code picks three consecutive floats from the small table. They are copied unchanged, so
// the decoder has to return exactly the table's values.
void appendEntry(std::vector<float>& out, uint32_t code) {
    const float* e = TinyVertex::smallTable() + code * 3;
    out.insert(out.end(), {e[0], e[1], e[2]});
}

TEST(CompactDecodeDifferential, RunsMakeTheFormatsFloatsForEveryShape) {
    const Layout layouts[] = {{1023, 1.02f, {-512, 0, 7}},        {4095, 2.04f, {-2048, 100, 0}},
                              {4000, 32.6f, {0, -1, -4095}},      {16383, 20, {-8192, 8191, 0}},
                              {65535, 32, {-32768, 1, -65535}},   {262143, 1, {-131072, 131071, -262143}}};
    const uint32_t tags[] = {fourCC('M', 'B', '0', '1'), fourCC('M', 'H', '0', '1')};
    const float scale = 0.0625f;
    srand15(78);
    int expectedLayout = 0;
    for (const Layout& l : layouts) {
        // The header is filled field by field rather than through init, so that the minimum can be
        // set independently of the extent.
        TinyVertexHeader h;
        h.extent = l.extent, h.uvMaximum = l.uvMax;
        for (int a = 0; a < 3; ++a) h.minimum[a] = l.minimum[a];
        const TinyVertexLayout layout = TinyVertex::chooseLayout(h);
        ASSERT_EQ(layout.number, ++expectedLayout);
        const int p = layout.positionBits, w = layout.uvBits;
        for (int directions = 0; directions < 3; ++directions) {
            const bool normal = directions >= 1, tangent = directions == 2;
            for (int uvSets = 0; uvSets <= TinyVertex::kMaxUVSets; ++uvSets) {
                for (uint32_t tag : tags) {
                    const bool flip = tag == fourCC('M', 'H', '0', '1');
                    const int bytes = TinyVertex::recordBytes(h, normal, tangent, uvSets);
                    // Three position floats, three for a normal, six for tangent plus binormal,
                    // and two per UV set. A full direction set with two UV sets makes 3 + 3 + 6 +
                    // 4 = 16, and a stride of 24.
                    const size_t floats = 3 + 3 * normal + 6 * tangent + 2 * size_t(uvSets);
                    const size_t stride = floats + 8;  // as a skinned mesh's rows
                    const uint32_t count = 23;
                    Bytes data;
                    // The eight floats behind each row stay -1 in both buffers, so comparing them
                    // whole also shows that a run writes nothing into the gap meant for skin data.
                    std::vector<float> expected(count * stride, -1);
                    for (uint32_t r = 0; r < count; ++r) {
                        BitPacker bits;
                        std::vector<float> row;
                        int field = 0;
                        for (int a = 0; a < 3; ++a) {
                            const uint32_t value = fieldValue(r, field++, p);
                            bits.put(value, p);
                            // Exact in float: the sums stay far below 2^24 and the scale is a
                            // power of two, so equality can be tested without a tolerance.
                            row.push_back(static_cast<float>(l.minimum[a] + int(value)) * scale);
                        }
                        for (int d = 0; d < (normal ? 1 : 0) + (tangent ? 2 : 0); ++d) {
                            const uint32_t code = fieldValue(r, field++, 12);
                            bits.put(code, 12);
                            appendEntry(row, code);
                        }
                        for (int s = 0; s < uvSets; ++s) {
                            // Each declarator is a full expression, so u takes its field number
                            // before v does.
                            const uint32_t u = fieldValue(r, field++, w), v = fieldValue(r, field++, w);
                            bits.put(u, w), bits.put(v, w);
                            const float vf = static_cast<float>(v) * 0.0005f;
                            row.push_back(static_cast<float>(u) * 0.0005f);
                            // The MH01 tag stores V upside down: a packed 2047 is 1.0235 under
                            // MB01 and about -0.0235 under MH01.
                            row.push_back(flip ? 1 - vf : vf);
                        }
                        // Fields are packed without gaps and only the record's end is rounded up
                        // to a byte. Layout 1 with positions alone is 30 bits, hence 4 bytes.
                        ASSERT_EQ(bits.bytes.size(), size_t(bytes));
                        data.insert(data.end(), bits.bytes.begin(), bits.bytes.end());
                        std::copy(row.begin(), row.end(), expected.begin() + r * stride);
                    }
                    // The data ends at the last record: the first records are read in place, the
                    // last through the padded copy.
                    std::vector<float> run(count * stride, -1);
                    BundleReader reader;
                    reader.init(data.data(), data.size());
                    ASSERT_TRUE(TinyVertex::decodeRecords(h, reader, count, scale, tag, normal, tangent, uvSets,
                                                          run.data(), stride));
                    EXPECT_EQ(reader.tell(), long(data.size()));
                    EXPECT_EQ(run, expected) << "layout " << layout.number << " normal " << normal << " tangent "
                                             << tangent << " uv sets " << uvSets << " flip " << flip;
                    // The same bytes go through the single-record path, where each decode must
                    // leave the reader at the next record. Only the decoded floats are compared,
                    // as there is no gap here.
                    reader.init(data.data(), data.size());
                    for (uint32_t r = 0; r < count; ++r) {
                        TinyVertexData v;
                        ASSERT_TRUE(TinyVertex::decode(v, h, reader, scale, tag, normal, tangent, uvSets));
                        std::vector<float> one = {v.position.x, v.position.y, v.position.z};
                        if (normal) one.insert(one.end(), {v.normal.x, v.normal.y, v.normal.z});
                        if (tangent)
                            one.insert(one.end(), {v.tangent.x, v.tangent.y, v.tangent.z, v.binormal.x, v.binormal.y,
                                                   v.binormal.z});
                        for (int s = 0; s < uvSets; ++s) one.insert(one.end(), {v.u[s], v.v[s]});
                        EXPECT_EQ(one, std::vector<float>(expected.begin() + r * stride,
                                                          expected.begin() + r * stride + floats))
                            << "layout " << layout.number << " record " << r;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace engine
