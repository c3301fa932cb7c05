#pragma once
// What a particle script holds that the translators skip without a word: a property, an object
// or a type they do not know. Each gets one line (files/FileMistake.h) naming the file, its line,
// the word and the nearest word the translators take, when the file is read. The tables are the
// translators' own words (PUTranslateManager, PURendererTranslator, PURendererCreators).
#include "particles3d/PUScriptNode.h"

namespace engine {

void reportUnknownScriptWords(const PUScriptTree& tree);

}  // namespace engine
