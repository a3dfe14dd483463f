// Linked into every test program of the sanitizer build. Mesa's software driver (swrast_dri.so)
// is unloaded when a program's display closes, before the leak check runs at exit, and the two
// blocks it keeps for the whole run then have no module left to be found from: they read as
// leaks nobody can name. Opened once more here and never unloaded, its data stays mapped, the
// blocks stay reachable from it, and the drawing programs keep the leak check like the others.

#include <dlfcn.h>

namespace {

const bool driverKept = [] {
    return dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                  RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE)
        != nullptr;
}();

} // namespace
