/*
 * Hands out the levels, modes and hints as shared objects. Each accessor selects a slot in a
 * function-local static and passes it to sharedOf, which gives the slot a factory that builds the
 * object from constant table values. The tables and the slots are indexed alike, so their orders
 * must stay in step.
 */
#include "qrcode/ZXQRCodeTypes.h"

namespace engine::qrcode {
namespace {

template <class T, class... A>
T* sharedOf(SharedInstance<T>& instance, A... args)
{
    return instance.get([&] { return create<T>(args...); });
}


ZXQRCodeErrorCorrectionLevel* levelOf(int ordinal)
{
    static SharedInstance<ZXQRCodeErrorCorrectionLevel> levels[4];
    static const int kBits[4] = {1, 0, 3, 2};
    static const char* const kNames[4] = {"L", "M", "Q", "H"};
    return sharedOf(levels[ordinal], ordinal, kBits[ordinal], kNames[ordinal]);
}

ZXQRCodeMode* modeOf(int index)
{
    struct Row {
        int bits, count1, count2, count3;
        const char* name;
    };
    static const Row kModes[3] = {{1, 10, 12, 14, "NUMERIC"}, {2, 9, 11, 13, "ALPHANUMERIC"}, {4, 8, 16, 16, "BYTE"}};
    static SharedInstance<ZXQRCodeMode> modes[3];
    // index is used unchecked for both the row and the slot, so it must be 0 to 2.
    const Row& row = kModes[index];
    return sharedOf(modes[index], row.bits, row.count1, row.count2, row.count3, row.name);
}

}  // namespace

ZXQRCodeErrorCorrectionLevel* ZXQRCodeErrorCorrectionLevel::L() { return levelOf(0); }
ZXQRCodeErrorCorrectionLevel* ZXQRCodeErrorCorrectionLevel::M() { return levelOf(1); }
ZXQRCodeErrorCorrectionLevel* ZXQRCodeErrorCorrectionLevel::Q() { return levelOf(2); }
ZXQRCodeErrorCorrectionLevel* ZXQRCodeErrorCorrectionLevel::H() { return levelOf(3); }

ZXQRCodeMode* ZXQRCodeMode::numeric() { return modeOf(0); }
ZXQRCodeMode* ZXQRCodeMode::alphanumeric() { return modeOf(1); }
ZXQRCodeMode* ZXQRCodeMode::byte() { return modeOf(2); }

int ZXQRCodeMode::characterCountBits(const ZXQRCodeVersion& version) const
{
    int number = version.number();
    // Wider counts are needed as versions grow: numeric takes 10 bits at version 9 and 12 at
    // version 10.
    return m_countBits[number <= 9 ? 0 : number <= 26 ? 1 : 2];
}

bool ZXQRCodeMode::operator==(const ZXQRCodeMode& other) const
{
    // Compares contents, not addresses, so separately created instances of the same mode are
    // equal.
    return m_bits == other.m_bits && m_countBits[0] == other.m_countBits[0] && m_countBits[1] == other.m_countBits[1] &&
           m_countBits[2] == other.m_countBits[2] && m_name == other.m_name;
}

ZXEncodeHints* ZXEncodeHints::shared()
{
    static SharedInstance<ZXEncodeHints> hints;
    return sharedOf(hints);
}

}  // namespace engine::qrcode
