/*
 * Holds the values that pass between the encoder and its callers. Levels and modes are fixed at
 * construction and offer only const readers, while the hints and the finished symbol are open
 * records whose fields are assigned directly. They refer to one another through raw pointers, with
 * null for a field not set, and no class here deletes what it points to.
 */
#pragma once
// The encoder's shared descriptions: error-correction levels, modes and hints (one instance
// of each per generation), and the finished symbol.
#include <string>

#include "qrcode/ZXMatrices.h"
#include "qrcode/ZXQRCodeVersion.h"

namespace engine::qrcode {

class ZXQRCodeErrorCorrectionLevel : public ZXObject {
public:
    ZXQRCodeErrorCorrectionLevel(int ordinal, int bits, const char* name) : m_ordinal(ordinal), m_bits(bits), m_name(name) {}

    static ZXQRCodeErrorCorrectionLevel* L();
    static ZXQRCodeErrorCorrectionLevel* M();
    static ZXQRCodeErrorCorrectionLevel* Q();
    static ZXQRCodeErrorCorrectionLevel* H();

    int ordinal() const { return m_ordinal; }
    int bits() const { return m_bits; }  // the two format-information bits
    const std::string& name() const { return m_name; }

private:
    // The place in the order L, M, Q, H, which is not the value of the bits: Q is 2 here and has
    // bits 3.
    int m_ordinal;
    int m_bits;
    std::string m_name;
};

class ZXQRCodeMode : public ZXObject {
public:
    ZXQRCodeMode(int bits, int count1to9, int count10to26, int count27to40, const char* name)
        : m_bits(bits), m_countBits{count1to9, count10to26, count27to40}, m_name(name)
    {
    }

    static ZXQRCodeMode* numeric();
    static ZXQRCodeMode* alphanumeric();
    static ZXQRCodeMode* byte();

    int bits() const { return m_bits; }
    int characterCountBits(const ZXQRCodeVersion& version) const;
    const std::string& name() const { return m_name; }
    bool operator==(const ZXQRCodeMode& other) const;

private:
    int m_bits;
    int m_countBits[3];  // versions 1-9, 10-26, 27-40
    std::string m_name;
};

class ZXEncodeHints : public ZXObject {
public:
    // The shared object is mutable, so a changed level or margin is seen by its other users too.
    static ZXEncodeHints* shared();

    ZXQRCodeErrorCorrectionLevel* level = nullptr;  // none: L
    int margin = 4;                                  // quiet zone in modules; text is single-byte
};

struct ZXQRCode : ZXObject {
    ZXQRCodeMode* mode = nullptr;
    ZXQRCodeErrorCorrectionLevel* level = nullptr;
    ZXQRCodeVersion* version = nullptr;
    // Outside the masks 0 to 7, so a pattern not yet chosen cannot pass for mask 0.
    int maskPattern = -1;
    ZXByteMatrix* matrix = nullptr;
};

}  // namespace engine::qrcode
