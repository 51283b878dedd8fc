// The bundle's editor opened by the host in a real window on the X display (Xvfb in CI),
// then photographed from the screen itself.
#include "Bundle.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

namespace juce
{
// The framework's own message pump step (a console test has no dispatch loop to run).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
void pomper (int millisecondes)
{
    const auto fin = juce::Time::getMillisecondCounter() + (juce::uint32) millisecondes;
    while (juce::Time::getMillisecondCounter() < fin)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (5);
}

/** What the screen shows in an area, read from the root window with Xlib, loaded at run
    time so that the test links no X library. A null image when there is no display. */
juce::Image photographier (juce::Rectangle<int> zone)
{
    auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr)
        return {};

    using Ouvrir = Display* (*) (const char*);
    using Fermer = int (*) (Display*);
    using Racine = Window (*) (Display*);
    using Prendre = XImage* (*) (Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int);
    auto ouvrir = (Ouvrir) dlsym (x11, "XOpenDisplay");
    auto fermer = (Fermer) dlsym (x11, "XCloseDisplay");
    auto racine = (Racine) dlsym (x11, "XDefaultRootWindow");
    auto prendre = (Prendre) dlsym (x11, "XGetImage");

    juce::Image photo;
    if (auto* ecran = ouvrir != nullptr ? ouvrir (nullptr) : nullptr)
    {
        if (auto* xi = prendre (ecran, racine (ecran), zone.getX(), zone.getY(), (unsigned) zone.getWidth(),
                                (unsigned) zone.getHeight(), AllPlanes, ZPixmap))
        {
            if (xi->bits_per_pixel == 32)
            {
                photo = juce::Image (juce::Image::RGB, zone.getWidth(), zone.getHeight(), false);
                for (int y = 0; y < zone.getHeight(); ++y)
                    for (int x = 0; x < zone.getWidth(); ++x)
                        photo.setPixelAt (x, y, juce::Colour ((juce::uint32) XGetPixel (xi, x, y) | 0xff000000u));
            }
            XDestroyImage (xi);
        }
        fermer (ecran);
    }
    dlclose (x11);
    return photo;
}

float luminosite (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getBrightness();
}
} // namespace

TEST (EditeurHote, FenetreAffichee)
{
    auto g = chargerBundle();
    ASSERT_NE (g.instance, nullptr);
    ASSERT_TRUE (g.instance->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editeur (g.instance->createEditorIfNeeded());
    ASSERT_NE (editeur, nullptr);
    EXPECT_EQ (editeur->getWidth(), 1080);
    EXPECT_EQ (editeur->getHeight(), 732);

    const auto ecran = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (ecran == nullptr || ecran->totalArea.getWidth() < 1120 || ecran->totalArea.getHeight() < 772)
        GTEST_SKIP() << "no display of at least 1120 x 772 (run under xvfb-run -s \"-screen 0 1920x1080x24\")";

    juce::Component fenetre;
    fenetre.setOpaque (true);
    fenetre.addAndMakeVisible (*editeur);
    fenetre.setBounds (20, 20, editeur->getWidth(), editeur->getHeight());
    fenetre.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    fenetre.setVisible (true);
    pomper (1500);

    const auto photo = photographier (fenetre.getScreenBounds());
    fenetre.removeFromDesktop();
    pomper (100);
    editeur.reset();
    if (photo.isNull())
        GTEST_SKIP() << "the screen could not be read";

    const auto dossier = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                             .getSiblingFile ("rendus-editeur");
    dossier.createDirectory();
    const auto fichier = dossier.getChildFile ("hote-editeur.png");
    fichier.deleteFile();
    {
        juce::FileOutputStream sortie (fichier);
        juce::PNGImageFormat png;
        ASSERT_TRUE (sortie.openedOk() && png.writeImageToStream (photo, sortie));
    }

    // the plug-in's own drawing is on screen: the light sound card over the dark backdrop
    EXPECT_GT (luminosite (photo, 600, 600), 0.9f) << fichier.getFullPathName();
    EXPECT_LT (luminosite (photo, 4, 725), 0.25f) << fichier.getFullPathName();
    EXPECT_LT (luminosite (photo, 600, 700), 0.25f) << fichier.getFullPathName();
}
