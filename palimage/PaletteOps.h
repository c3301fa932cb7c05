#pragma once
// Palette operations on 256 RGBA entries. Each writes the working palette from a source (the
// resource's palette or the working palette itself); results are clamped to 0..255.
#include <array>
#include <cstdint>

namespace engine {

class CPaletteOp {
public:
    virtual ~CPaletteOp() = default;
    virtual void Apply(uint8_t* working, const uint8_t* resource) const = 0;
};

class CPaletteGrey : public CPaletteOp {
public:
    void Apply(uint8_t* working, const uint8_t* resource) const override;
};

class CPaletteLight : public CPaletteOp {
public:
    CPaletteLight(bool reset, int32_t level) : reset_(reset), level_(level) {}
    void Apply(uint8_t* working, const uint8_t* resource) const override;

private:
    bool reset_;
    int32_t level_;
};

class CPalettePro : public CPaletteOp {
public:
    CPalettePro(int32_t from, int32_t to, const std::array<int32_t, 9>& k) : from_(from), to_(to), k_(k) {}
    void Apply(uint8_t* working, const uint8_t* resource) const override;

private:
    int32_t from_, to_;
    std::array<int32_t, 9> k_;
};

class CPaletteSet : public CPaletteOp {
public:
    CPaletteSet(bool reset, int32_t r, int32_t g, int32_t b) : reset_(reset), r_(r), g_(g), b_(b) {}
    void Apply(uint8_t* working, const uint8_t* resource) const override;

private:
    bool reset_;
    int32_t r_, g_, b_;
};

}  // namespace engine
