#include "bridges/ImShareLibrary.h"

#include <dlfcn.h>

#include "platform/NotAvailable.h"
#include "platform/OutsideLibrary.h"

namespace imshare {

void* entry(int number) {
    static void* library = engine::platform::openOutsideLibrary("ZQ_IMSHARE_LIBRARY", "libZaVarivIvid.so");
    void* found = library && number >= 1 && number <= kEntryCount ? ::dlsym(library, kEntryNames[number - 1]) : nullptr;
    if (!found) engine::platform::reportNotAvailable("the messaging share library");
    return found;
}

}  // namespace imshare
