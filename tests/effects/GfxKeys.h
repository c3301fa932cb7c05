/*
 * Pairs each token that a gfx text can carry with its 32-bit hash as compile-time constants, so a
 * builder can write the token while other code works with the number. Header keys come first, then
 * emitter keys, then the kUnit keys, whose entries open with two time operands. The array at the
 * end repeats the constants in declaration order for loops over the whole set. Nothing here
 * calculates a hash from its token, so the two halves of a pair have to be changed together.
 */
#pragma once
// Key tokens of the gfx format with their HashResName values (made with tools/find_hash_token).
// Shared by the effect tests, the fuzz seeds and the benchmark.
#include <cstdint>

namespace Eff3D::gfx_keys {

// An aggregate without constructors, so the brace initialisers below fill it by position: hash
// first, token second. Swapping the members would break every constant. Copies, such as those in
// kAll, share the pointer to the same string literal.
struct Key {
    uint32_t hash;
    // Written into the text unquoted and followed by a space before its operands, so a token must
    // not contain whitespace.
    const char* token;
};

// The fixture header uses these first three with no operand, one operand and six operands.
constexpr Key kNoEffect{0x22974B98, "2odnU"};
constexpr Key kDrawLayer{0xA5F070F6, "ZitCUE"};
constexpr Key kBox{0xB68F6B32, "obb"};
// Emitter keys start here. Their operand counts differ from key to key, and an entry carries no
// length, so a reader has to know the count to find the next entry.
constexpr Key kDelay{0x8B4479A5, "K5fVmA"};
constexpr Key kLife{0x25C3FE75, "8cAGM"};
constexpr Key kInterval{0xF1810D56, "e4G7eH"};
constexpr Key kEmitLimit{0x6AD00FCD, "h9lGZB"};
constexpr Key kEuMax{0xB7DAC46A, "lXnAzB"};
constexpr Key kLifeMode{0x76E912BA, "EtLByD"};
constexpr Key kLoop{0x604E668E, "8LObDM"};
constexpr Key kPrewarm{0x91B3D31F, "x1ToYB"};
constexpr Key kLifeRelative{0xC8D3E850, "m5oAHB"};
constexpr Key kIndependent{0x98B70C95, "cHdKhE"};
constexpr Key kRefraction{0xBF7DA5BB, "1ysDhA"};
constexpr Key kBloom{0xDD75B73E, "yGd8jH"};
constexpr Key kOrientShape{0x042441B7, "g0uMWK"};
constexpr Key kBrightness{0x16B03A1E, "HjFLTC"};
constexpr Key kFillSwitch{0x6950B1A7, "lz1kh"};
constexpr Key kEdgeAttenuation{0x221B4C63, "7DKfxA"};
constexpr Key kSize{0x53FB2BE9, "v5lSxF"};
constexpr Key kExtraParam{0x8D47735E, "Y6tpKD"};
// Takes twelve numbers, which form four points of three coordinates each.
constexpr Key kShapePoints{0x6686D74E, "J_O_AF"};
constexpr Key kSelfRotate{0x7371919A, "NY0R4B"};
constexpr Key kSelfRotateXYZ{0xE03DE36D, "IqYT4E"};
constexpr Key kTexGridRandom{0xF55C432A, "GuTUg"};
constexpr Key kTexGridDelay{0x49ED0EC3, "jDpPzI"};
constexpr Key kTexGridAnim{0x170E7E13, "V4o6OB"};
constexpr Key kVelocityX{0x499958F0, "giMWkD"};
constexpr Key kVelocityY{0x88458817, "sgnMwB"};
constexpr Key kVelocityZ{0x28D344CE, "lHTnzE"};
constexpr Key kOffset{0x7DFA47C2, "XvU_V"};
// The digit in this name and the next is the operand count: both carry an axis, a centre and a
// speed, and the longer form has one extra number before the speed.
constexpr Key kRotate8{0x2E9C4171, "oliIaK"};
constexpr Key kRotate7{0xCEB2CD09, "BlsnZA"};
// The first operand selects the area kind, and that decides how many operands follow.
constexpr Key kSpawnArea{0xB80519A3, "E4FOlA"};
constexpr Key kStartColor{0x12A1E2B8, "erLjyG"};
constexpr Key kStartScale{0xDFD9C6DA, "cvJyAE"};
constexpr Key kAlphaCullTex{0x2AA1FA3A, "GehCBC"};
constexpr Key kMaskTex{0xD5476977, "O3MdOA"};
constexpr Key kOverlayGfx{0xC2FBD801, "ROBTf"};
constexpr Key kRemnant{0xE3EEEBD7, "3OEvuE"};
constexpr Key kRemnantA{0x45F17B6F, "UjfTXA"};
constexpr Key kRemnantB{0x95707156, "Trc0BE"};
constexpr Key kRemnantTime{0xA3646592, "BTz3EC"};
constexpr Key kRemnantSpan{0x958A06AC, "1uUGRG"};
constexpr Key kModelNoEffect1{0x605B43F1, "XyEzsB"};
constexpr Key kModelNoEffect2{0xAD471625, "pNr0jD"};
constexpr Key kOverlayOption{0x20E6F6BB, "RWKRoH"};
constexpr Key kNeedNormals{0xFBD66D90, "anlhj"};
constexpr Key kRibbonFace{0x724B4A4F, "cn8LlA"};
constexpr Key kRibbonSwapUV{0x0BDD1F19, "nkvTeI"};
constexpr Key kRibbonBlend{0x0E33E5FE, "EAjdyD"};
constexpr Key kRibbonTexRepeat{0x99E4631A, "cP3qvB"};
constexpr Key kRibbonSegment{0xCBE6A5FA, "ntJTrI"};
constexpr Key kRibbonNarrow{0x490B1AFE, "MZ3AuF"};
constexpr Key kJoinDistance{0x6DD55792, "qhGN2E"};
// The digits count the operands to step over: one, two, three or ten. A wrong count would make an
// operand be read as the next key.
constexpr Key kIgnored1{0x98C1AD17, "vcVEfF"};
constexpr Key kIgnored2a{0x15B5E588, "J9wop"};
constexpr Key kIgnored2b{0x4ADBB14C, "r3PynA"};
constexpr Key kIgnored3a{0x9B988401, "Nl86lC"};
constexpr Key kIgnored3b{0xA589173C, "85YstD"};
constexpr Key kIgnored10{0x54B53E92, "BINgXB"};
// Unit keys start here. Their first two operands are the start and end times, and this one uses
// that pair itself as the shortest and longest life.
constexpr Key kUnitLife{0x1088E961, "iErmC"};
constexpr Key kUnitColor{0x912811F9, "FKRq1H"};
constexpr Key kUnitAlpha{0x19B29929, "rTfHHE"};
constexpr Key kUnitScale{0x77E1ACB2, "FpTOoC"};
constexpr Key kUnitAlphaCull{0x560674F3, "TjeKpJ"};
constexpr Key kUnitRotation{0x48B98EA3, "aaG_mA"};
constexpr Key kUnitRotation3{0xD3B43754, "jq2c0"};
constexpr Key kUnitScatter{0x0A40EBB9, "ZATmkD"};
constexpr Key kUnitUV{0xF98C3672, "MCJTL"};
constexpr Key kUnitRotate{0xCEC44C3B, "NgS7KF"};
constexpr Key kUnitRotateRadial{0xF2F7A3CC, "IoETsA"};
constexpr Key kUnitVelocityX{0x736B7D31, "sT52lA"};
constexpr Key kUnitVelocityY{0xE6588DB3, "t5WokE"};
constexpr Key kUnitVelocityZ{0x114160CE, "MQxmLF"};
constexpr Key kUnitVelocityIncX{0xE83E84A4, "xMh_1E"};
constexpr Key kUnitVelocityIncY{0x01DACBC7, "19ZNk"};
constexpr Key kUnitVelocityIncZ{0x2E7425A7, "dIWaRD"};
constexpr Key kUnitNoEffect1{0xD36564B9, "vq7L"};
constexpr Key kUnitNoEffect2{0xBB497F55, "49pb7G"};
// For unit keys the digit excludes the start and end times, so this one has four operands in total
// and the next one six.
constexpr Key kUnitIgnored2{0xC427CCF7, "_FfuOB"};
constexpr Key kUnitIgnored4{0x77E22701, "1lN20H"};

// Maintained by hand: a constant added above is missing from loops over this array until it is
// listed here too.
constexpr Key kAll[] = {
    kNoEffect, kDrawLayer, kBox, kDelay, kLife, kInterval, kEmitLimit, kEuMax, kLifeMode, kLoop, kPrewarm,
    kLifeRelative, kIndependent, kRefraction, kBloom, kOrientShape, kBrightness, kFillSwitch,
    kEdgeAttenuation, kSize, kExtraParam, kShapePoints, kSelfRotate, kSelfRotateXYZ, kTexGridRandom,
    kTexGridDelay, kTexGridAnim, kVelocityX, kVelocityY, kVelocityZ, kOffset, kRotate8, kRotate7, kSpawnArea,
    kStartColor, kStartScale, kAlphaCullTex, kMaskTex, kOverlayGfx, kRemnant, kRemnantA, kRemnantB,
    kRemnantTime, kRemnantSpan, kModelNoEffect1, kModelNoEffect2, kOverlayOption, kNeedNormals, kRibbonFace,
    kRibbonSwapUV, kRibbonBlend, kRibbonTexRepeat, kRibbonSegment, kRibbonNarrow, kJoinDistance, kIgnored1,
    kIgnored2a, kIgnored2b, kIgnored3a, kIgnored3b, kIgnored10, kUnitLife, kUnitColor, kUnitAlpha, kUnitScale,
    kUnitAlphaCull, kUnitRotation, kUnitRotation3, kUnitScatter, kUnitUV, kUnitRotate, kUnitRotateRadial,
    kUnitVelocityX, kUnitVelocityY, kUnitVelocityZ, kUnitVelocityIncX, kUnitVelocityIncY, kUnitVelocityIncZ,
    kUnitNoEffect1, kUnitNoEffect2, kUnitIgnored2, kUnitIgnored4,
};

}  // namespace Eff3D::gfx_keys
