/*
 * Moves the given name into the resource and anchors its destructor.
 */
#include "effects/ZQRes.h"

namespace Eff3D {

CZQRes::CZQRes(std::string name) : m_Name(std::move(name)) {}
CZQRes::~CZQRes() = default;

}  // namespace Eff3D
