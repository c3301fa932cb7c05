#include "bindings/ResourceBindings.h"

#include "bindings/RsaBindings.h"
#include "bindings/UTF8StringBindings.h"
#include "bindings/XmlBindings.h"

namespace engine::bindings {

void defineResourceBindingTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    defineXmlTypes();
    defineUTF8StringType();
    defineRsaType();
}

}  // namespace engine::bindings
