#include "editor/CacheFond.h"

void CacheFond::rendre (int wp, int hp, float s)
{
    // The framework's image cache keys on the data's address, so windows open at the same
    // time share one decoded picture.
    if (imageChargee.isNull() && jpeg != nullptr)
        imageChargee = juce::ImageCache::getFromMemory (jpeg, (int) tailleJpeg);

    imageRendue = juce::Image (juce::Image::RGB, wp, hp, false, juce::NativeImageType());
    juce::Graphics g (imageRendue);

    if (imageChargee.isValid())
        g.drawImage (imageChargee, juce::Rectangle<float> (0.0f, 0.0f, (float) wp, (float) hp),
                     juce::RectanglePlacement::fillDestination);
    else
        g.fillAll (juce::Colour (0xff1a1a22));

    g.addTransform (juce::AffineTransform::scale (s));

    const juce::DropShadow ombre (juce::Colours::black.withAlpha ((juce::uint8) 0x6B), 20, { 0, 6 });
    for (const auto& carte : cartes)
    {
        juce::Path chemin;
        chemin.addRoundedRectangle (carte.x, carte.y, carte.largeur, carte.hauteur, carte.rayon);
        ombre.drawForPath (g, chemin);
    }
}
