#pragma once
// The line a pack list logs for a line whose file did not open as a pack.
#include <string>
#include <string_view>

#include "files/pack/PackReader.h"

namespace engine {

// "<list>, line <n>: found <what the file is>, expected a PACK file"; name is the line as written.
void logPackListMistake(std::string_view listPath, int lineNumber, std::string_view name, const PackRefusal& refusal);

}  // namespace engine
