#pragma once
// Every encoder object is made through the registry and lives until the registry is released
// at the end of a successful generation, so one generation never leaks into the next. The
// shared instances (levels, modes, hints, the field, the version table) are made again after
// each release.
#include <cstdint>
#include <utility>

namespace engine::qrcode {

class ZXObject {
public:
    virtual ~ZXObject() = default;
};

void registerObject(ZXObject* object);
// Destroys every registered object and starts a new generation.
void releaseRegistry();
std::size_t registeredObjectCount();
// Counts releases; a shared instance made in an older generation is gone.
uint64_t registryGeneration();

template <class T, class... A>
T* create(A&&... args)
{
    T* object = new T(std::forward<A>(args)...);
    registerObject(object);
    return object;
}

// One shared instance per generation, made on first use by make().
template <class T>
class SharedInstance {
public:
    template <class Make>
    T* get(Make make)
    {
        if (!m_object || m_generation != registryGeneration()) {
            m_object = make();
            m_generation = registryGeneration();
        }
        return m_object;
    }

private:
    T* m_object = nullptr;
    uint64_t m_generation = 0;
};

}  // namespace engine::qrcode
