/*
 * Checks that a director exists before asking it for the scale.
 */
#include "text/Font.h"

#include "engine/base/Director.h"

namespace engine {

float fontContentScale() { return Director::hasInstance() ? Director::getInstance()->getContentScaleFactor() : 1.0f; }

}  // namespace engine
