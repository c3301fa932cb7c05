/*
 * Tells particle plists from sheet plists by parsing the XML and searching the top dictionary for
 * one key.
 */
#include "armature/GlobalFunc.h"

#include "files/FileUtils.h"
#include "files/XmlFile.h"

namespace GlobalFunc {

bool IsParticlePlist(const std::string& plistPath) {
    const std::string full = engine::FileUtils::getInstance()->fullPathForFilename(plistPath);
    if (full.empty()) return false;
    engine::XmlFile file(full);
    engine::XmlDocument document;
    if (file.empty() || !file.parse(document)) return false;
    const engine::XmlNode* plist = document.first_node("plist");
    const engine::XmlNode* dict = plist ? plist->first_node("dict") : nullptr;
    if (!dict) return false;
    // Visits direct children only, so the name inside a nested dictionary does not count; the
    // order of the keys does not matter.
    for (const engine::XmlNode* child = dict->first_node(); child; child = child->next_sibling())
        if (engine::xmlValue(child) == "maxParticles") return true;
    return false;
}

}  // namespace GlobalFunc
