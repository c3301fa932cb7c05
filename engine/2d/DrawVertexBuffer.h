#pragma once
// What the 2D and 3D draw nodes share: a twin's growing vertex array mirrored into a GL buffer
// (render thread), and the points of a Bezier curve (game thread).
#include <algorithm>
#include <vector>

#include "engine/renderer/GLHeaders.h"

namespace engine {

template <class Vertex>
struct DrawVertexBuffer {
    GLuint vao = 0, vbo = 0;
    int capacity = 0;
    int count = 0;
    std::vector<Vertex> vertices;  // capacity entries
    bool dirty = false;

    // Room for more vertices: the capacity grows by the larger of itself and the request.
    void grow(int more) {
        if (capacity >= count + more) return;
        capacity += std::max(capacity, more);
        vertices.resize(static_cast<std::size_t>(capacity));
    }
    void append(const Vertex* added, int n) {
        grow(n);
        std::copy(added, added + n, vertices.begin() + count);
        count += n;
        dirty = true;
    }
    void clear() {
        count = 0;
        dirty = true;
    }
    // The whole capacity, bound to GL_ARRAY_BUFFER.
    void uploadWhole() const {
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * sizeof(Vertex)), vertices.data(),
                     GL_STREAM_DRAW);
    }
    void deleteGLObjects(bool vaoSupported) {
        if (vbo) glDeleteBuffers(1, &vbo);
        if (vaoSupported && vao) glDeleteVertexArrays(1, &vao);
    }
};

// Points 0 .. segments-1 at t = 0, 1/segments ... (accumulated in single precision), then the
// destination itself.
template <class Point, class Curve>
std::vector<Point> curvePoints(unsigned segments, Point destination, Curve point) {
    std::vector<Point> points;
    points.reserve(segments + 1);
    float t = 0;
    const float step = 1.0f / static_cast<float>(segments);
    for (unsigned i = 0; i < segments; ++i, t += step) points.push_back(point(t));
    points.push_back(destination);
    return points;
}

}  // namespace engine
