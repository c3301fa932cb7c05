#pragma once
// CRSACrypto: RSA with PEM keys given by scripts; data in and out as bytes.
#include "script/PythonApi.h"

namespace engine::bindings {

extern PyTypeObject CRSACryptoType;

void defineRsaType();

}  // namespace engine::bindings
