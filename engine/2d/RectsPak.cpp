/*
 * Packs rectangles into a box by keeping a list of free areas that may overlap, each as large as
 * possible. In every round the pending rectangles are scored against the free areas in both
 * orientations, the best one is placed, and the areas it touches are cut into strips. The sizing
 * methods repeat this with different boxes: each trial packs a copy of the pending list, so the
 * list survives, and the last trial leaves its layout in the placed list. For that reason they
 * finish on the box they have chosen.
 */
#include "engine/2d/RectsPak.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace engine {
namespace {

using Rect = RectsPak::Rect;

constexpr std::int64_t kWorst = INT_MAX;
// A box that failed: larger than any real area, which may pass INT_MAX.
constexpr std::int64_t kFailedArea = INT64_MAX;

// Rectangles that merely share an edge do not overlap, so placing one leaves its neighbours uncut.
bool overlaps(const Rect& a, const Rect& b) {
    return !(a.x >= b.x + b.width || b.x >= a.x + a.width || a.y >= b.y + b.height || b.y >= a.y + a.height);
}

bool contains(const Rect& outer, const Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// Adds r to list unless one of its first k entries holds it; it replaces the first entry it holds.
void addContained(std::vector<Rect>& list, std::size_t k, const Rect& r) {
    for (std::size_t j = 0; j < k; ++j) {
        if (contains(list[j], r)) return;
        if (contains(r, list[j])) {
            list[j] = r;
            return;
        }
    }
    list.push_back(r);
}

// Length shared by two intervals, 0 when they are apart or touch at one point: 0 to 10 and 6 to 20
// share 4.
std::int64_t commonLength(int start1, int end1, int start2, int end2) {
    if (end1 < start2 || end2 < start1) return 0;
    return std::min(end1, end2) - std::max(start1, start2);
}

// The next power of two, capped so that doubling stays in range.
int nextPow2(int v) {
    if (v > RectsPak::kMaxSide / 2) return RectsPak::kMaxSide;
    // Subtracting 1 first keeps exact powers: 64 stays 64, while 40 gives 39, filled up to 63,
    // then 64. Zero wraps around and comes back as 0, which an empty list relies on.
    unsigned u = static_cast<unsigned>(v) - 1;
    u |= u >> 1;
    u |= u >> 2;
    u |= u >> 4;
    u |= u >> 8;
    u |= u >> 16;
    return static_cast<int>(u + 1);
}

// The limit is applied in 64 bits, before the value is narrowed to int.
int grown(std::int64_t v) { return static_cast<int>(std::min<std::int64_t>(v, RectsPak::kMaxSide)); }

std::int64_t area(std::int64_t w, std::int64_t h) { return w * h; }

}  // namespace

RectsPak::RectsPak(int width, int height) {
    free_.reserve(32);
    reset(width, height);
}

void RectsPak::reset(int width, int height) {
    placed_.clear();
    pending_.clear();
    rule_ = BestShortSideFit;
    setBoxSize(width, height);
}

// Starts again with the whole box as the single free area. Placed rectangles are left alone;
// testInsert and reset clear them.
void RectsPak::setBoxSize(int width, int height) {
    free_.assign(1, Rect{width, height, 0, 0, 0, 0});
    boxWidth_ = width;
    boxHeight_ = height;
}

void RectsPak::setHeuristic(int rule) { rule_ = rule >= BestShortSideFit && rule <= BestAreaFit ? rule : BestShortSideFit; }

bool RectsPak::addNewRect(int width, int height, int key) {
    // Empty rectangles have to stay out, because a width of 0 is how score reports that nothing
    // fits.
    if (width <= 0 || height <= 0) return false;
    pending_.push_back(Rect{width, height, key, 0, 0, 0});
    return true;
}

// Adds up the edge length that would touch the box border or a placed rectangle. A 10 by 5 piece
// in the corner of an empty, larger box scores 5 + 10 = 15.
std::int64_t RectsPak::contactScore(int x, int y, int w, int h) const {
    std::int64_t score = 0;
    if (x == 0 || x + w == boxWidth_) score += h;
    if (y == 0 || y + h == boxHeight_) score += w;
    for (const Rect& p : placed_) {
        if (p.x + p.width == x || p.x == x + w) score += commonLength(p.y, p.y + p.height, y, y + h);
        if (p.y + p.height == y || p.y == y + h) score += commonLength(p.x, p.x + p.width, x, x + w);
    }
    return score;
}

// Finds the best free area for one rectangle under the current rule; lower scores win and the
// choice keeps width 0 when no area is large enough. With the default rule a 90 by 20 piece in a
// 100 by 60 area leaves 10 and 40, so the primary score is 10 and the secondary 40.
RectsPak::Score RectsPak::score(int w, int h) const {
    Score best{kWorst, kWorst, Rect{}};
    std::int64_t bestContact = -INT_MAX;
    auto consider = [&](const Rect& f, int pw, int ph, std::uint8_t rotated) {
        const std::int64_t dx = f.width - pw, dy = f.height - ph;
        std::int64_t primary = 0, secondary = 0;
        switch (rule_) {
            case BestLongSideFit: primary = std::max(dx, dy); secondary = std::min(dx, dy); break;
            case BottomLeft: primary = std::int64_t{f.y} + ph; secondary = f.x; break;
            case ContactPoint: {
                const std::int64_t contact = contactScore(f.x, f.y, pw, ph);
                if (contact <= bestContact) return;
                bestContact = contact;
                // Negated so that more contact is a lower score, as insertFrom expects. The
                // secondary score stays at its start value, so this rule has no second criterion.
                best.primary = -contact;
                best.choice = Rect{pw, ph, 0, f.x, f.y, rotated};
                return;
            }
            case BestAreaFit: primary = area(f.width, f.height) - area(pw, ph); secondary = std::min(dx, dy); break;
            default: primary = std::min(dx, dy); secondary = std::max(dx, dy); break;
        }
        if (primary < best.primary || (primary == best.primary && secondary < best.secondary)) {
            best = Score{primary, secondary, Rect{pw, ph, 0, f.x, f.y, rotated}};
        }
    };
    for (const Rect& f : free_) {
        if (f.width >= w && f.height >= h) consider(f, w, h, 0);
        // The second orientation swaps the sides. A square scores the same both times and stays
        // unrotated, since a tie does not replace the best.
        if (f.width >= h && f.height >= w) consider(f, h, w, 1);
    }
    return best;
}

// Cuts the free area f around r into up to four strips, each spanning the full height or width of
// f, so strips may overlap. A 30 by 20 piece in the corner of a 100 by 100 area leaves 70 by 100
// on the right and 100 by 80 at y = 20. Strips of one cut cannot contain each other, so they are
// compared only with the entries from earlier cuts.
bool RectsPak::split(const Rect& f, const Rect& r, std::size_t existing) {
    if (!overlaps(r, f)) return false;
    if (f.x < r.x) addContained(newFree_, existing, Rect{r.x - f.x, f.height, 0, f.x, f.y, 0});
    if (r.x + r.width < f.x + f.width) {
        addContained(newFree_, existing, Rect{f.x + f.width - (r.x + r.width), f.height, 0, r.x + r.width, f.y, 0});
    }
    if (f.y < r.y) addContained(newFree_, existing, Rect{f.width, r.y - f.y, 0, f.x, f.y, 0});
    if (r.y + r.height < f.y + f.height) {
        addContained(newFree_, existing, Rect{f.width, f.y + f.height - (r.y + r.height), 0, f.x, r.y + r.height, 0});
    }
    return true;
}

void RectsPak::place(const Rect& r) {
    newFree_.clear();
    for (std::size_t i = 0; i < free_.size();) {
        if (split(free_[i], r, newFree_.size())) {
            // The last area moves into the gap, and i stays put so that this one is examined too.
            free_[i] = free_.back();
            free_.pop_back();
        } else {
            ++i;
        }
    }
    // New strips are compared with the uncut areas only, so the count is fixed before any are
    // appended.
    const std::size_t survivors = free_.size();
    for (const Rect& n : newFree_) addContained(free_, survivors, n);
    placed_.push_back(r);
}

// Places the best-scoring rectangle of the whole list, then scores all again, because each
// placement changes the free areas. Placed entries leave the list; on return it holds those that
// fit nowhere.
void RectsPak::insertFrom(std::vector<Rect>& list) {
    while (!list.empty()) {
        std::size_t winner = list.size();
        Score best{kWorst, kWorst, Rect{}};
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Score s = score(list[i].width, list[i].height);
            if (s.choice.width == 0) continue;  // fits nowhere
            if (winner == list.size() || s.primary < best.primary ||
                (s.primary == best.primary && s.secondary < best.secondary)) {
                best = s;
                winner = i;
            }
        }
        if (winner == list.size()) return;
        best.choice.key = list[winner].key;
        place(best.choice);
        list[winner] = list.back();
        list.pop_back();
    }
}

void RectsPak::insertRects() { insertFrom(pending_); }

bool RectsPak::testInsert() {
    placed_.clear();
    // Works on a copy so that the same pending list can be tried in many boxes; anySizeInsert
    // reads the leftovers to decide how to grow.
    testLeftovers_ = pending_;
    insertFrom(testLeftovers_);
    return testLeftovers_.empty();
}

bool RectsPak::tryBox(int w, int h) {
    setBoxSize(w, h);
    return testInsert();
}

// Since pieces may be turned, no box can be smaller than the longest side by the largest short
// side. For 10 by 40 and 30 by 20 that is 40 by 20.
void RectsPak::totals() {
    totalArea_ = 0;
    longest_ = shortest_ = 0;
    for (const Rect& r : pending_) {
        totalArea_ += area(r.width, r.height);
        longest_ = std::max(longest_, std::max(r.width, r.height));
        shortest_ = std::max(shortest_, std::min(r.width, r.height));
    }
}

float RectsPak::occupancy() const {
    std::int64_t used = 0;
    for (const Rect& r : placed_) used += area(r.width, r.height);
    return static_cast<float>(static_cast<double>(used) / static_cast<double>(area(boxWidth_, boxHeight_)));
}

// Doubles both sides until everything fits or both reach the limit, then tries to halve one side.
// This takes few trials but may miss a smaller box that search would find.
void RectsPak::pot2SizeQuick() {
    totals();
    int w = nextPow2(longest_), h = nextPow2(shortest_);
    for (;;) {
        if (area(w, h) >= totalArea_ && tryBox(w, h)) break;
        if (w == kMaxSide && h == kMaxSide) break;
        w = grown(std::int64_t{w} * 2);
        h = grown(std::int64_t{h} * 2);
    }
    const int hw = w / 2, hh = h / 2;
    struct Box {
        int w, h;
    };
    Box candidates[3];
    // Tries the squarer half first: 64 by 32 goes to 32 by 32, then 16 by 64, and returns to the
    // full size if neither holds everything.
    if (std::abs(std::int64_t{w} - hh) > std::abs(std::int64_t{hw} - h)) {
        candidates[0] = {h, hw}, candidates[1] = {hh, w}, candidates[2] = {h, w};
    } else {
        candidates[0] = {w, hh}, candidates[1] = {hw, h}, candidates[2] = {w, h};
    }
    auto fits = [&](const Box& b) { return area(b.w, b.h) >= totalArea_ && tryBox(b.w, b.h); };
    const Box result = fits(candidates[0]) ? candidates[0] : fits(candidates[1]) ? candidates[1] : candidates[2];
    // Packs once more, because the last trial may have been a different box.
    tryBox(result.w, result.h);
}

// Looks for the smallest box reachable by doubling either side. Boxes too small in area are grown
// without a packing trial; one that fits ends its branch, since growing it only adds area.
RectsPak::Found RectsPak::search(int w, int h, std::vector<Found>& cache) {
    const Found failed{std::max(w, h), std::min(w, h), kFailedArea};
    auto better = [](const Found& a, const Found& b) {
        if (a.area != b.area) return a.area < b.area ? a : b;
        return a.longSide - a.shortSide < b.longSide - b.shortSide ? a : b;
    };
    // Growing past the largest side ends a branch with a failure.
    auto wider = [&] { return w < kMaxSide ? search(w * 2, h, cache) : failed; };
    auto taller = [&] { return h < kMaxSide ? search(w, h * 2, cache) : failed; };
    if (area(w, h) < totalArea_) {
        // Growing the height of a square would give the same box turned.
        if (w == h) return wider();
        return better(wider(), taller());
    }
    for (const Found& f : cache) {
        // The cache ignores orientation. A cached failure can be returned as it is, because the
        // first visit already explores the larger boxes.
        if (f.longSide == failed.longSide && f.shortSide == failed.shortSide) return f;
    }
    if (tryBox(w, h)) {
        cache.push_back(Found{failed.longSide, failed.shortSide, area(w, h)});
        return cache.back();
    }
    cache.push_back(failed);
    return better(wider(), taller());
}

void RectsPak::pot2SizeInsert() {
    totals();
    std::vector<Found> cache;
    cache.reserve(16);
    const Found found = search(nextPow2(longest_), nextPow2(shortest_), cache);
    tryBox(found.longSide, found.shortSide);
}

// Grows the box from its minimum by the needs of the leftovers, with no power-of-two rule. Each
// step either adds their largest short side to the height or to the width, and stretches the other
// side to their longest if needed.
void RectsPak::anySizeInsert() {
    totals();
    int w = longest_, h = shortest_;
    while (!tryBox(w, h)) {
        int l = 0, s = 0;
        for (const Rect& r : testLeftovers_) {
            l = std::max(l, std::max(r.width, r.height));
            s = std::max(s, std::min(r.width, r.height));
        }
        const int aw = grown(std::max(w, l)), ah = grown(std::int64_t{h} + s);
        const int bw = grown(std::int64_t{w} + s), bh = grown(std::max(h, l));
        // Takes the box whose area is closer to the total, the wider one on a tie. For 40 by 20
        // and 30 by 10 the total is 1100; after 40 by 20 fails, 40 by 30 is off by 100 and 50 by
        // 30 by 400, so 40 by 30 is next.
        const bool takeB = std::llabs(totalArea_ - area(bw, bh)) <= std::llabs(totalArea_ - area(aw, ah));
        const int nw = takeB ? bw : aw, nh = takeB ? bh : ah;
        if (nw == w && nh == h) break;  // both sides at the largest: keep the last box
        w = nw;
        h = nh;
    }
}

}  // namespace engine
