#pragma once
// A dense row-major table over a cell rectangle [x0, x1) x [y0, y1), zero-filled; no storage
// for an empty rectangle.
#include <cstddef>
#include <vector>

namespace engine {

template <class T>
class Array2D {
public:
    Array2D(int x0, int y0, int x1, int y1) : x0_(x0), y0_(y0), width_(x1 > x0 ? x1 - x0 : 0) {
        const int height = y1 > y0 ? y1 - y0 : 0;
        if (width_ > 0 && height > 0) cells_.assign(static_cast<std::size_t>(width_) * height, T{});
    }
    T& at(int x, int y) { return cells_[index(x, y)]; }
    const T& at(int x, int y) const { return cells_[index(x, y)]; }

private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y - y0_) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x - x0_);
    }
    int x0_, y0_, width_;
    std::vector<T> cells_;
};

}  // namespace engine
