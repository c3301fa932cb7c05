#pragma once
// The frame statistics' character image compiled into the program: a PNG of 12 x 32 cells
// from '.' (46) to 'z', white glyphs on transparent cells.
namespace engine {

extern const unsigned char kStatsDigitImage[];
extern const unsigned kStatsDigitImageSize;

}  // namespace engine
