#include "editor/CacheFond.h"

#include <cmath>
#include <cstring>

namespace
{
/** The run of columns (or rows) equal to the middle one: [debut, fin). */
struct Bande
{
    int debut = 0, fin = 0;
    int longueur() const noexcept { return fin - debut; }
};

// pas: bytes from one element of a column (or row) to the next; ecart: bytes between two
// neighbouring columns (or rows); n elements each, taille columns (or rows) in all.
Bande bandeUniforme (const juce::uint8* d, int taille, int n, int pas, int ecart)
{
    const auto egales = [&] (int a, int b) {
        for (int i = 0; i < n; ++i)
            if (d[a * ecart + i * pas] != d[b * ecart + i * pas])
                return false;
        return true;
    };
    Bande b { taille / 2, taille / 2 + 1 };
    while (b.debut > 0 && egales (b.debut - 1, taille / 2))
        --b.debut;
    while (b.fin < taille && egales (b.fin, taille / 2))
        ++b.fin;
    return b;
}

/** Copies src into dst with the columns (or rows) of [bande.debut + garde, bande.debut +
    garde + retrait) left out (retrait > 0) or the column bande.debut + garde repeated
    -retrait times there (retrait < 0). */
void couper (const juce::Image::BitmapData& src, const juce::Image::BitmapData& dst, bool colonnes, Bande bande,
             int garde, int retrait)
{
    const auto source = [&] (int i) {
        const auto coupure = bande.debut + garde;
        if (retrait >= 0)
            return i < coupure ? i : i + retrait;
        return i <= coupure ? i : juce::jmax (coupure, i + retrait);
    };
    if (colonnes)
    {
        for (int y = 0; y < dst.height; ++y)
            for (int x = 0; x < dst.width; ++x)
                *dst.getPixelPointer (x, y) = *src.getPixelPointer (source (x), y);
    }
    else
    {
        for (int y = 0; y < dst.height; ++y)
            std::memcpy (dst.getLinePointer (y), src.getLinePointer (source (y)), (size_t) dst.width);
    }
}

/** The framework's blur of a single-channel mask, run on the mask with its uniform middle
    bands cut down to what the blur can see across, then stretched back. */
juce::Image flouter (const juce::Image& masque, int rayon)
{
    // 2 x rayon passes of a three-tap filter: a pixel sees 2 x rayon pixels each way, so
    // a band this long still has one middle column that no edge reaches.
    const int garde = 2 * rayon + 1, utile = 2 * garde + 1;

    Bande enX, enY;
    {
        const juce::Image::BitmapData d (masque, juce::Image::BitmapData::readOnly);
        enX = bandeUniforme (d.data, d.width, d.height, d.lineStride, d.pixelStride);
        enY = bandeUniforme (d.data, d.height, d.width, d.pixelStride, d.lineStride);
    }
    const int retraitX = juce::jmax (0, enX.longueur() - utile), retraitY = juce::jmax (0, enY.longueur() - utile);
    const int w = masque.getWidth(), h = masque.getHeight();

    juce::Image reduit (juce::Image::SingleChannel, w - retraitX, h - retraitY, false);
    {
        juce::Image etroit (juce::Image::SingleChannel, w - retraitX, h, false);
        const juce::Image::BitmapData src (masque, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData mid (etroit, juce::Image::BitmapData::writeOnly);
        couper (src, mid, true, enX, garde, retraitX);
        const juce::Image::BitmapData dst (reduit, juce::Image::BitmapData::writeOnly);
        couper (mid, dst, false, enY, garde, retraitY);
    }

    // The framework's own blur: drawn in white on a clear mask, its levels come out as they are.
    juce::Image flou (juce::Image::SingleChannel, reduit.getWidth(), reduit.getHeight(), true);
    {
        juce::Graphics g (flou);
        juce::DropShadow (juce::Colours::white, rayon, {}).drawForImage (g, reduit);
    }

    juce::Image large (juce::Image::SingleChannel, w, h - retraitY, false);
    juce::Image resultat (juce::Image::SingleChannel, w, h, false);
    {
        const juce::Image::BitmapData src (flou, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData mid (large, juce::Image::BitmapData::writeOnly);
        couper (src, mid, true, enX, garde, -retraitX);
        const juce::Image::BitmapData dst (resultat, juce::Image::BitmapData::writeOnly);
        couper (mid, dst, false, enY, garde, -retraitY);
    }
    return resultat;
}

/** The largest rectangle found, in the blurred mask's pixels, where every level is 255 and
    so is every neighbour a resampling reads; empty when there is none. */
juce::Rectangle<int> zonePleine (const juce::Image& flou)
{
    const juce::Image::BitmapData d (flou, juce::Image::BitmapData::readOnly);
    const auto plein = [&] (int x, int y) { return *d.getPixelPointer (x, y) == 255; };
    const int mx = d.width / 2, my = d.height / 2;
    if (! plein (mx, my))
        return {};
    int x0 = mx, x1 = mx + 1, y0 = my, y1 = my + 1;
    while (x0 > 0 && plein (x0 - 1, my))
        --x0;
    while (x1 < d.width && plein (x1, my))
        ++x1;
    while (y0 > 0 && plein (mx, y0 - 1))
        --y0;
    while (y1 < d.height && plein (mx, y1))
        ++y1;

    // the rounded corners keep the rectangle's own corners below 255: inset until all of it is
    for (juce::Rectangle<int> r (x0, y0, x1 - x0, y1 - y0); ! r.isEmpty(); r = r.reduced (juce::jmax (1, r.getHeight() / 16)))
    {
        bool tout = true;
        for (int y = r.getY(); y < r.getBottom() && tout; ++y)
            for (int x = r.getX(); x < r.getRight() && tout; ++x)
                tout = plein (x, y);
        if (tout)
            return r.reduced (2);
    }
    return {};
}
} // namespace

void dessinerOmbreCarte (juce::Graphics& g, const juce::DropShadow& ombre, const juce::Path& chemin)
{
    // The same area, mask and final fill as the framework's drawForPath.
    const auto zone = (chemin.getBounds().getSmallestIntegerContainer() + ombre.offset)
                          .expanded (ombre.radius + 1)
                          .getIntersection (g.getClipBounds().expanded (ombre.radius + 1));
    if (zone.getWidth() <= 2 || zone.getHeight() <= 2)
        return;

    juce::Image masque (juce::Image::SingleChannel, zone.getWidth(), zone.getHeight(), true);
    {
        juce::Graphics gm (masque);
        gm.setColour (juce::Colours::white);
        gm.fillPath (chemin, juce::AffineTransform::translation ((float) (ombre.offset.x - zone.getX()),
                                                                 (float) (ombre.offset.y - zone.getY())));
    }

    const auto flou = flouter (masque, ombre.radius);
    g.setColour (ombre.colour);

    // Above scale 1 the framework resamples the whole mask up to the screen's pixels; where
    // the mask is all 255 that is a plain fill, at a whole scale on whole pixels.
    const auto echelle = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto pleine = zonePleine (flou) + zone.getPosition();
    if (echelle > 1.0f && echelle == std::floor (echelle) && ! pleine.isEmpty())
    {
        {
            juce::Graphics::ScopedSaveState etat (g);
            g.excludeClipRegion (pleine);
            g.drawImageAt (flou, zone.getX(), zone.getY(), true);
        }
        g.fillRect (pleine);
        return;
    }
    g.drawImageAt (flou, zone.getX(), zone.getY(), true);
}

void CacheFond::rendre (int wp, int hp, float s)
{
    // The framework's image cache keys on the data's address, so windows open at the same
    // time share one decoded picture.
    if (imageChargee.isNull() && jpeg != nullptr)
        imageChargee = juce::ImageCache::getFromMemory (jpeg, (int) tailleJpeg);

    // Cleared: the picture's last column is only partly covered, and a render must not
    // depend on what the memory held before.
    imageRendue = juce::Image (juce::Image::RGB, wp, hp, true, juce::NativeImageType());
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
        dessinerOmbreCarte (g, ombre, chemin);
    }
}
