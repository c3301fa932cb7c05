#pragma once
// The keys and values of a sprite sheet the reader would skip or guess at: a key it does not
// know (a mistyped one reads as absent), a value it cannot read (it reads as zeros or false)
// and a key left without its value. Each gets one line naming the file, the frame or the
// metadata, and the key; what the sheet loads as is unchanged.
#include <string>

#include "files/XmlFile.h"

namespace engine {

// root is the sheet's top dictionary; format the one its metadata gives, as the reader took it.
void reportSheetMistakes(const XmlNode* root, int format, const std::string& file);

}  // namespace engine
