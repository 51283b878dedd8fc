#pragma once

// The raw host's X11 side: its own connection to the X server (parent windows, pictures,
// clicks) and the frame that is also its run loop. Linux only.
#include "HoteBrut.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor")
#include <pluginterfaces/gui/iplugview.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include "BoucleHote.h"
#include "ImageX11.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>
#include <utility>
#include <vector>

namespace brut
{
//==============================================================================
/** The host's own connection to the X server: parent windows, their children, pictures of
    them and synthesised clicks. Xlib is loaded at run time: the tests link no X library.
    One for the whole run (see `xlib`). */
class Xlib
{
public:
    Xlib()
    {
        bibliotheque = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (bibliotheque == nullptr)
            return;
        charger (ouvrir, "XOpenDisplay");
        charger (fermer, "XCloseDisplay");
        charger (racine, "XDefaultRootWindow");
        charger (creer, "XCreateSimpleWindow");
        charger (montrer, "XMapWindow");
        charger (detruireFenetre, "XDestroyWindow");
        charger (synchroniser, "XSync");
        charger (arbre, "XQueryTree");
        charger (liberer, "XFree");
        charger (prendre, "XGetImage");
        charger (geometrie, "XGetGeometry");
        charger (envoyer, "XSendEvent");
        charger (gestionErreurs, "XSetErrorHandler");
        if (complet)
            affichage = ouvrir (nullptr);
        // The plug-in's windows may be gone before the host's calls that name them (a parent
        // destroyed first): those errors are expected, and Xlib's default handler would end
        // the process.
        if (affichage != nullptr)
            ancienGestionnaire = gestionErreurs ([] (Display*, XErrorEvent*) { return 0; });
    }

    ~Xlib()
    {
        if (affichage != nullptr)
        {
            synchroniser (affichage, False);
            gestionErreurs (ancienGestionnaire);
            fermer (affichage);
        }
        if (bibliotheque != nullptr)
            dlclose (bibliotheque);
    }

    bool pret() const { return affichage != nullptr; }

    /** A mapped top-level window, the parent a host gives the view. */
    Window creerFenetre (int x, int y, int largeur, int hauteur)
    {
        const auto w = creer (affichage, racine (affichage), x, y, (unsigned) largeur, (unsigned) hauteur, 0, 0, 0);
        montrer (affichage, w);
        synchroniser (affichage, False);
        return w;
    }

    void detruire (Window w)
    {
        detruireFenetre (affichage, w);
        synchroniser (affichage, False);
    }

    std::vector<Window> enfants (Window w)
    {
        synchroniser (affichage, False);
        Window r = 0, parent = 0, *liste = nullptr;
        unsigned int n = 0;
        std::vector<Window> resultat;
        if (arbre (affichage, w, &r, &parent, &liste, &n) != 0 && liste != nullptr)
        {
            resultat.assign (liste, liste + n);
            liberer (liste);
        }
        return resultat;
    }

    /** A window's width and height as the server has them; 0 x 0 when it cannot be read. */
    std::pair<int, int> dimensions (Window w)
    {
        synchroniser (affichage, False);
        Window r = 0;
        int x = 0, y = 0;
        unsigned int largeur = 0, hauteur = 0, bord = 0, profondeur = 0;
        if (geometrie (affichage, w, &r, &x, &y, &largeur, &hauteur, &bord, &profondeur) == 0)
            return {};
        return { (int) largeur, (int) hauteur };
    }

    /** The screen's root window, for a picture of what the whole screen shows. */
    Window racineEcran() { return racine (affichage); }

    /** What an area of a window shows, read back from the server; null when it cannot be read. */
    juce::Image photographier (Window w, juce::Rectangle<int> zone)
    {
        return prendreImageX (prendre (affichage, w, zone.getX(), zone.getY(), (unsigned) zone.getWidth(),
                                       (unsigned) zone.getHeight(), AllPlanes, ZPixmap));
    }

    /** A left click at a point of a window, sent to it as the server would deliver it. */
    void cliquer (Window w, int x, int y)
    {
        for (const auto type : { MotionNotify, ButtonPress, ButtonRelease })
        {
            XEvent e {};
            auto& b = e.xbutton;
            b.type = type;
            b.display = affichage;
            b.window = w;
            b.root = racine (affichage);
            b.x = x;
            b.y = y;
            b.same_screen = True;
            b.button = type == MotionNotify ? 0 : Button1;
            b.state = type == ButtonRelease ? Button1Mask : 0;
            const long masque = type == MotionNotify ? PointerMotionMask
                                : type == ButtonPress ? ButtonPressMask : ButtonReleaseMask;
            envoyer (affichage, w, False, masque, &e);
        }
        synchroniser (affichage, False);
    }

private:
    template <typename Fonction>
    void charger (Fonction& f, const char* nom)
    {
        f = reinterpret_cast<Fonction> (dlsym (bibliotheque, nom));
        complet = complet && f != nullptr;
    }

    void* bibliotheque = nullptr;
    bool complet = true;
    Display* affichage = nullptr;
    decltype (&XOpenDisplay) ouvrir = nullptr;
    decltype (&XCloseDisplay) fermer = nullptr;
    decltype (&XDefaultRootWindow) racine = nullptr;
    decltype (&XCreateSimpleWindow) creer = nullptr;
    decltype (&XMapWindow) montrer = nullptr;
    decltype (&XDestroyWindow) detruireFenetre = nullptr;
    decltype (&XSync) synchroniser = nullptr;
    decltype (&XQueryTree) arbre = nullptr;
    decltype (&XFree) liberer = nullptr;
    decltype (&XGetImage) prendre = nullptr;
    decltype (&XGetGeometry) geometrie = nullptr;
    decltype (&XSendEvent) envoyer = nullptr;
    decltype (&XSetErrorHandler) gestionErreurs = nullptr;
    XErrorHandler ancienGestionnaire = nullptr;
};

// Kept open for the whole run: a server whose last client leaves resets, and refuses
// connections for a while.
inline Xlib& xlib()
{
    static Xlib connexion;
    return connexion;
}

/** The host's frame, which is also its run loop: the plug-in finds the loop by asking the
    frame for it. It lives on the test's stack, so its count only tells whether the plug-in
    gave back every reference it took. Runs on the test's thread, the host's UI thread. */
class CadreHote : public IPlugFrame,
                  public BoucleHote
{
public:
    tresult PLUGIN_API queryInterface (const TUID demande, void** obj) override
    {
        if (memeIid (demande, FUnknown_iid) || memeIid (demande, IPlugFrame_iid))
            *obj = static_cast<IPlugFrame*> (this);
        else if (memeIid (demande, Linux::IRunLoop_iid))
            *obj = static_cast<Linux::IRunLoop*> (this);
        else
        {
            *obj = nullptr;
            return kNoInterface;
        }
        addRef();
        return kResultOk;
    }

    uint32 PLUGIN_API addRef() override { return (uint32) ++references; }
    uint32 PLUGIN_API release() override { return (uint32) --references; }

    tresult PLUGIN_API resizeView (IPlugView* vue, ViewRect* taille) override
    {
        if (vue == nullptr || taille == nullptr)
            return kInvalidArgument;
        tailles[vue] = *taille;
        return vue->onSize (taille);
    }

    std::atomic<int> references { 1 };   // the host's own
    std::map<IPlugView*, ViewRect> tailles;
};
} // namespace brut
