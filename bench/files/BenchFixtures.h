#pragma once
// Fixtures of the file benchmarks: a temporary folder for their packs, and resource-like bytes.
#include <cstdint>
#include <string>

#include "FilesTestSupport.h"

namespace engine::bench {

using test::Bytes;

// The folder (ends with '/'), removed at exit.
const std::string& benchFolder();
// Text-like content that compresses as resources do.
Bytes resourceLikeBytes(size_t size);

}  // namespace engine::bench
