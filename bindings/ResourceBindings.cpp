/*
 * Defines the script types for textures, images, colour tables, XML, strings, RSA, shader state
 * and materials by calling each one's own define function, once per run.
 */
#include "bindings/ResourceBindings.h"

#include "bindings/ImageObjectBindings.h"
#include "bindings/MaterialBindings.h"
#include "bindings/RsaBindings.h"
#include "bindings/ShaderStateBindings.h"
#include "bindings/TColorBindings.h"
#include "bindings/Texture2DBindings.h"
#include "bindings/TextureCubeBindings.h"
#include "bindings/TextureGridBindings.h"
#include "bindings/UTF8StringBindings.h"
#include "bindings/XmlBindings.h"

namespace engine::bindings {

void defineResourceBindingTypes() {
    static bool done = false;
    if (done) return;
    // Set before the calls below, so a repeated or nested call returns at once and no type is
    // defined twice.
    done = true;
    defineTexture2DType();
    defineImageObjectType();
    defineTextureGridTypes();
    defineTextureCubeType();
    defineTColorManagerType();
    defineXmlTypes();
    defineUTF8StringType();
    defineRsaType();
    defineShaderStateType();
    defineMaterialObj2DType();
}

}  // namespace engine::bindings
