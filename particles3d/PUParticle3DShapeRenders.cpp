/*
 * Draws boxes and spheres whose index pattern is the same for each particle. The first render with
 * something to show makes buffers for the whole quota and fills the indices; later frames rewrite
 * vertices from the front and submit counts that cover just the shapes written.
 */
#include "particles3d/PUParticle3DShapeRenders.h"

#include "particles3d/ParticleSystem3D.h"

namespace engine {

PUParticle3DBoxRender* PUParticle3DBoxRender::create(const std::string& textureFile) {
    return createRender<PUParticle3DBoxRender>(textureFile);
}

bool PUParticle3DBoxRender::prepareBuffers(ParticleSystem3D* system) {
    if (vertexBufferCreated_ && indexBufferCreated_) return true;
    const std::uint32_t quota = system->getParticleQuota();
    vertexBufferCreated_ = indexBufferCreated_ = false;
    // A quota of 500 asks for 4000 vertices and 18000 indices. The ull factors keep the products
    // in 64 bits.
    if (!makeBuffers(8ull * quota, 36ull * quota, 1)) return false;
    vertices_.resize(std::size_t(8) * quota);
    FillPUBoxIndices(indices_, quota);
    return true;
}

void PUParticle3DBoxRender::render(const Mat4& transform, ParticleSystem3D* system) {
    const std::vector<PUParticle3D*>& particles = system->getParticlePool().active();
    if (!visible_ || particles.empty() || !prepareBuffers(system)) return;
    AABB bounds;
    const std::uint32_t boxes = BuildPUBoxVertices(particles, viewFor(transform, system), vertices_, bounds);
    // The counts follow the boxes written, not the quota: 3 boxes draw 24 vertices and 108
    // indices.
    submitDraw(transform, system, 8 * boxes, 36 * boxes, bounds);
}

PURender* PUParticle3DBoxRender::clone() { return cloneKind<PUParticle3DBoxRender>(); }

PUSphereRender* PUSphereRender::create(const std::string& textureFile) {
    return createRender<PUSphereRender>(textureFile);
}

bool PUSphereRender::prepareBuffers(ParticleSystem3D* system) {
    if (vertexBufferCreated_ && indexBufferCreated_) return true;
    const std::uint32_t quota = system->getParticleQuota();
    const std::uint64_t perSphere = verticesPerSphere();
    vertexBufferCreated_ = indexBufferCreated_ = false;
    // With 16 rings and 16 segments a sphere has 17 x 17 = 289 vertices and 16 x 17 x 6 = 1632
    // indices. The draw in render uses the same formula, so the two must change together.
    if (!makeBuffers(perSphere * quota, std::uint64_t(quota) * rings_ * (segments_ + 1) * 6, 0)) return false;
    vertices_.resize(std::size_t(perSphere) * quota);
    BuildPUSphereTemplate(rings_, segments_, quota, template_, indices_);
    return true;
}

void PUSphereRender::render(const Mat4& transform, ParticleSystem3D* system) {
    const std::vector<PUParticle3D*>& particles = system->getParticlePool().active();
    if (!visible_ || particles.empty() || !prepareBuffers(system)) return;
    AABB bounds;
    const std::uint32_t perSphere = verticesPerSphere();
    const std::uint32_t spheres =
        BuildPUSphereVertices(particles, viewFor(transform, system), template_, perSphere, vertices_, bounds);
    submitDraw(transform, system, perSphere * spheres, std::uint32_t(rings_) * (segments_ + 1) * 6 * spheres, bounds);
}

PURender* PUSphereRender::clone() {
    PUSphereRender* copy = cloneKind<PUSphereRender>();
    // These counts size the buffers and the template, so they have to be set before the copy's
    // first prepareBuffers.
    if (copy) copy->rings_ = rings_, copy->segments_ = segments_;
    return copy;
}

}  // namespace engine
