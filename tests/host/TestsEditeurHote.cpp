// The bundle's editor opened by the host in a real window on the X display (Xvfb in CI;
// the Windows build under Wine on it too), then photographed from the screen itself.
#include "Bundle.h"

#if JUCE_WINDOWS
 #include "HoteBrutWin32.h"
#else
 #include "HoteBrutX11.h"
#endif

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

#if JUCE_WINDOWS
/** What the screen shows in an area, copied from the screen's device context (under Wine,
    the X display's). */
juce::Image photographier (juce::Rectangle<int> zone)
{
    return brut::win32().photographier (nullptr, zone);
}
#else
/** What the screen shows in an area, read from the root window through the raw host's own
    X connection. A null image when there is no display. */
juce::Image photographier (juce::Rectangle<int> zone)
{
    auto& x = brut::xlib();
    return x.pret() ? x.photographier (x.racineEcran(), zone) : juce::Image();
}
#endif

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
