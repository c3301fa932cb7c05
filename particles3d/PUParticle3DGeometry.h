#pragma once
// The vertices and indices the quad (billboard), box and sphere renderers build each frame from
// a system's alive particles, in the 36-byte particle vertex. Indices are 16-bit while the
// vertices fit and 32-bit beyond 65,536 of them. Game thread; pure apart from the particles'
// premultiplied colours and texture cells, which the builders write back as the renderers do.
#include <cstdint>
#include <vector>

#include "engine/kit/AABB.h"
#include "engine/kit/Math.h"
#include "particles3d/PUBillboardSettings.h"
#include "particles3d/Particle3DRecords.h"

namespace engine {

struct PUParticle3D;

// Indices of either width, with the width chosen for the vertex count they address.
class PUParticle3DIndices {
public:
    // 2 while vertexCount fits 16 bits, else 4. Keeps the entries when the width stays.
    void setWidthFor(std::uint64_t vertexCount);
    void resize(std::size_t count);
    std::size_t size() const { return size_; }
    std::uint32_t width() const { return wide_ ? 4 : 2; }
    void set(std::size_t i, std::uint32_t value) {
        if (wide_) wide32_[i] = value;
        else narrow16_[i] = std::uint16_t(value);
    }
    // Values i to i + N - 1, with one width test for the run.
    template <std::size_t N>
    void setRun(std::size_t i, const std::uint32_t (&values)[N]) {
        if (wide_)
            for (std::size_t k = 0; k < N; ++k) wide32_[i + k] = values[k];
        else
            for (std::size_t k = 0; k < N; ++k) narrow16_[i + k] = std::uint16_t(values[k]);
    }
    std::uint32_t operator[](std::size_t i) const { return wide_ ? wide32_[i] : narrow16_[i]; }
    const void* data() const { return wide_ ? static_cast<const void*>(wide32_.data()) : narrow16_.data(); }

private:
    bool wide_ = false;
    std::size_t size_ = 0;
    std::vector<std::uint16_t> narrow16_;
    std::vector<std::uint32_t> wide32_;
};

// What a frame of particles needs of the camera and the system.
struct PUParticle3DView {
    Mat4 viewInverse;      // the visiting camera's, identity without one
    Mat4 transform;        // what render was given
    bool premultiply = false;
    bool gatherBounds = true;
};

// The billboard geometry: four vertices and six indices per particle, bounds gathered.
void BuildPUQuadGeometry(PUBillboardSettings& settings, const std::vector<PUParticle3D*>& particles,
                         const PUParticle3DView& view, std::vector<Particle3DVertex>& vertices,
                         PUParticle3DIndices& indices, AABB& bounds);
// The atlas cell of the particle's texture-coordinate index, written into its corners.
void DeterminePUQuadUV(const PUBillboardSettings& settings, PUParticle3D& particle);

// Box indices for `boxes` boxes (36 each over 8 vertices).
void FillPUBoxIndices(PUParticle3DIndices& indices, std::uint32_t boxes);
// Eight vertices per particle from the first; answers the boxes written.
std::uint32_t BuildPUBoxVertices(const std::vector<PUParticle3D*>& particles, const PUParticle3DView& view,
                                 std::vector<Particle3DVertex>& vertices, AABB& bounds);

// The unit-sphere template and indices for `spheres` spheres of (rings + 1) x (segments + 1) vertices.
void BuildPUSphereTemplate(std::uint16_t rings, std::uint16_t segments, std::uint32_t spheres,
                           std::vector<Particle3DVertex>& templateVertices, PUParticle3DIndices& indices);
std::uint32_t BuildPUSphereVertices(const std::vector<PUParticle3D*>& particles, const PUParticle3DView& view,
                                    const std::vector<Particle3DVertex>& templateVertices, std::uint32_t perSphere,
                                    std::vector<Particle3DVertex>& vertices, AABB& bounds);

// The rotation by `radians` about `axis` (normalised here).
Mat4 RotationAbout(Vec3 axis, float radians);

}  // namespace engine
