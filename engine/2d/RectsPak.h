#pragma once
// Maximal-rectangles packer: places keyed rectangles into one box, rotating them where that
// scores better, and searches box sizes (powers of two quickly or thoroughly, or any size).
#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class RectsPak : public Ref {
public:
    struct Rect {
        int width = 0;
        int height = 0;
        int key = 0;
        int x = 0;
        int y = 0;
        std::uint8_t rotated = 0;
    };
    enum Heuristic { BestShortSideFit = 0, BestLongSideFit = 1, BottomLeft = 2, ContactPoint = 3, BestAreaFit = 4 };
    // The searches never grow a side past this, so bad input cannot keep them running.
    static constexpr int kMaxSide = 1 << 30;

    RectsPak(int width, int height);

    void reset(int width, int height);
    void setBoxSize(int width, int height);
    void setHeuristic(int rule);
    // Refuses sizes of zero or less (false), which no box could place.
    bool addNewRect(int width, int height, int key);
    void insertRects();
    bool testInsert();
    void pot2SizeQuick();
    void pot2SizeInsert();
    void anySizeInsert();
    float occupancy() const;

    int boxWidth() const { return boxWidth_; }
    int boxHeight() const { return boxHeight_; }
    const std::vector<Rect>& placed() const { return placed_; }
    const std::vector<Rect>& pending() const { return pending_; }
    const std::vector<Rect>& testLeftovers() const { return testLeftovers_; }

private:
    struct Score {
        std::int64_t primary;
        std::int64_t secondary;
        Rect choice;
    };
    struct Found {
        int longSide;
        int shortSide;
        std::int64_t area;
    };
    Score score(int w, int h) const;
    std::int64_t contactScore(int x, int y, int w, int h) const;
    void place(const Rect& r);
    bool split(const Rect& f, const Rect& r, std::size_t existing);
    void insertFrom(std::vector<Rect>& list);
    bool tryBox(int w, int h);
    void totals();
    Found search(int w, int h, std::vector<Found>& cache);

    int boxWidth_ = 0;
    int boxHeight_ = 0;
    std::int64_t totalArea_ = 0;
    int longest_ = 0;
    int shortest_ = 0;
    int rule_ = BestShortSideFit;
    std::vector<Rect> placed_;
    std::vector<Rect> pending_;
    std::vector<Rect> free_;
    std::vector<Rect> newFree_;
    std::vector<Rect> testLeftovers_;
};

}  // namespace engine
