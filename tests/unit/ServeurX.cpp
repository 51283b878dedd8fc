// JUCE 7.0.5 looks up the window-manager atoms once, when it opens the display, "only if
// they exist", and some of its window calls then use them unchecked. An X server with no
// window manager (Xvfb in CI) has none of them, so the requests name atom 0 and fail with
// BadAtom; outside a standalone application JUCE installs no X error handler, and Xlib's
// default one ends the process. A window manager would have made the atoms: this makes
// them, before main() and so before the framework opens the display. Xlib is loaded at
// run time: the tests link no X library.

#include <dlfcn.h>

namespace
{
constexpr const char* atomesGestionnaire[] = {
    "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
    "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_ALLOWED_ACTIONS", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS",
};

bool creerAtomesGestionnaire()
{
    auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr)
        return false;

    using Ouvrir = void* (*) (const char*);
    using Atome = unsigned long (*) (void*, const char*, int);
    using Vider = int (*) (void*);
    auto ouvrir = (Ouvrir) dlsym (x11, "XOpenDisplay");
    auto atome = (Atome) dlsym (x11, "XInternAtom");
    auto vider = (Vider) dlsym (x11, "XFlush");

    bool fait = false;
    if (ouvrir != nullptr && atome != nullptr && vider != nullptr)
        if (auto* affichage = ouvrir (nullptr))
        {
            fait = true;
            for (const auto* nom : atomesGestionnaire)
                fait = atome (affichage, nom, 0) != 0 && fait;
            vider (affichage);
            // kept open for the whole run: a server whose last client leaves resets, and
            // its atoms go with it
        }
    return fait;
}

[[maybe_unused]] const bool atomesCrees = creerAtomesGestionnaire();
} // namespace
