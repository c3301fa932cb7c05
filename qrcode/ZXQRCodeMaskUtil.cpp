/*
 * Scores a finished symbol and answers which data cells a mask inverts. penalty sums four rules.
 * Rules 1 and 3 look along lines, so overLines hands them each row and then each column as a Line,
 * while rules 2 and 4 walk the cells directly. The code keeps no state, so the functions can be
 * called in any order, but a score means something only once the matrix is filled.
 */
#include "qrcode/ZXQRCodeMaskUtil.h"

#include <cstdlib>

namespace engine::qrcode {
namespace {

// A cell read along a row (horizontal) or down a column; cells outside count as light.
struct Line {
    const ZXByteMatrix& matrix;
    bool horizontal;
    int index;

    int length() const { return horizontal ? matrix.width() : matrix.height(); }
    int at(int i) const
    {
        if (i < 0 || i >= length())
            return 0;
        return horizontal ? matrix.get(i, index) : matrix.get(index, i);
    }
    bool lightBetween(int from, int to) const
    {
        // Leans on at() for positions off the matrix, so from may be negative and to may pass the
        // end.
        for (int i = from; i < to; ++i) {
            if (at(i) == 1)
                return false;
        }
        return true;
    }
};

int runPenalty(const Line& line)
{
    int penalty = 0, run = 0, previous = -1;
    for (int i = 0; i < line.length(); ++i) {
        int cell = line.at(i);
        if (cell == previous) {
            ++run;
        } else {
            if (run >= 5)
                penalty += 3 + (run - 5);
            run = 1;
            previous = cell;
        }
    }
    // A run is scored when the cell changes, so one that reaches the end of the line is still open
    // here. Seven equal cells cost 3 + 2 = 5.
    if (run >= 5)
        penalty += 3 + (run - 5);
    return penalty;
}

int finderPenalty(const Line& line)
{
    static const int kPattern[7] = {1, 0, 1, 1, 1, 0, 1};
    int penalty = 0;
    for (int i = 0; i + 7 <= line.length(); ++i) {
        bool match = true;
        for (int k = 0; k < 7 && match; ++k)
            match = line.at(i + k) == kPattern[k];
        // The light stretch may lie off the edge, so a pattern starting at cell 0 qualifies. Light
        // on both sides still costs 40 once.
        if (match && (line.lightBetween(i - 4, i) || line.lightBetween(i + 7, i + 11)))
            penalty += 40;
    }
    return penalty;
}

template <class Rule>
int overLines(const ZXByteMatrix& matrix, Rule rule)
{
    int penalty = 0;
    for (int y = 0; y < matrix.height(); ++y)
        penalty += rule(Line{matrix, true, y});
    for (int x = 0; x < matrix.width(); ++x)
        penalty += rule(Line{matrix, false, x});
    return penalty;
}

}  // namespace

bool ZXQRCodeMaskUtil::dataMaskBit(int mask, int x, int y)
{
    int p = x * y;
    switch (mask) {
    case 0: return (x + y) % 2 == 0;
    case 1: return y % 2 == 0;
    case 2: return x % 3 == 0;
    case 3: return (x + y) % 3 == 0;
    case 4: return (x / 3 + y / 2) % 2 == 0;
    // Both remainders must be zero, which happens just when p is a multiple of 6.
    case 5: return p % 2 + p % 3 == 0;
    case 6: return (p % 2 + p % 3) % 2 == 0;
    case 7: return (p % 3 + (x + y) % 2) % 2 == 0;
    default: return false;
    }
}

int ZXQRCodeMaskUtil::applyMaskPenaltyRule1(const ZXByteMatrix& matrix) { return overLines(matrix, runPenalty); }

int ZXQRCodeMaskUtil::applyMaskPenaltyRule2(const ZXByteMatrix& matrix)
{
    int penalty = 0;
    for (int y = 0; y + 1 < matrix.height(); ++y) {
        for (int x = 0; x + 1 < matrix.width(); ++x) {
            int cell = matrix.get(x, y);
            // Blocks overlap: a uniform 3 x 3 area holds four of them and costs 12.
            if (cell == matrix.get(x + 1, y) && cell == matrix.get(x, y + 1) && cell == matrix.get(x + 1, y + 1))
                penalty += 3;
        }
    }
    return penalty;
}

int ZXQRCodeMaskUtil::applyMaskPenaltyRule3(const ZXByteMatrix& matrix) { return overLines(matrix, finderPenalty); }

int ZXQRCodeMaskUtil::applyMaskPenaltyRule4(const ZXByteMatrix& matrix)
{
    int dark = 0;
    for (int y = 0; y < matrix.height(); ++y) {
        for (int x = 0; x < matrix.width(); ++x)
            dark += matrix.get(x, y) == 1;
    }
    int total = matrix.width() * matrix.height();
    // The first division truncates to whole steps of 10 points. With 441 cells, 250 dark give 590
    // / 441 = 1, so 10 points; 200 dark give 410 / 441 = 0.
    return std::abs(2 * dark - total) * 10 / total * 10;
}

int ZXQRCodeMaskUtil::penalty(const ZXByteMatrix& matrix)
{
    return applyMaskPenaltyRule1(matrix) + applyMaskPenaltyRule2(matrix) + applyMaskPenaltyRule3(matrix) +
           applyMaskPenaltyRule4(matrix);
}

}  // namespace engine::qrcode
