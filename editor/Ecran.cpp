#include "editor/Ecran.h"

#include "core/ModulationProcessor.h"
#include "core/engine/Rythme.h"
#include "editor/Polices.h"
#include "editor/SuiviAffichage.h"

#include <algorithm>
#include <cmath>

namespace
{
juce::Colour avecOctetAlpha (juce::Colour c, int alpha)
{
    return c.withAlpha ((juce::uint8) alpha);
}

// Glow, then line: the look of every curve and trace of the left panel.
void tracerLumineux (juce::Graphics& g, const juce::Path& chemin, juce::Colour couleur)
{
    g.setColour (avecOctetAlpha (couleur, 0x2e));
    g.strokePath (chemin, juce::PathStrokeType (6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (avecOctetAlpha (couleur, 0xeb));
    g.strokePath (chemin, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void etiquetteValeur (juce::Graphics& g, const juce::String& texte, float x, float yLigne)
{
    g.drawText (texte, juce::Rectangle<float> (x - 52.0f, yLigne - 7.0f, 46.0f, 13.0f),
                juce::Justification::centredRight, true);
}

constexpr float racineDemi = 0.70710677f;

/** The stereo panel's geometry: the goniometer's square and the readout column. */
struct GeometrieStereo
{
    float x, y, w, h, cote, demi, q, cx, cy, colX, colW, y0;

    explicit GeometrieStereo (juce::Rectangle<float> zone)
        : x (zone.getX()), y (zone.getY()), w (zone.getWidth()), h (zone.getHeight()),
          cote (std::min (h - 8.0f, w - 110.0f)), demi (cote / 2.0f), q (demi / 2.0f),
          cx (x + demi), cy (y + demi), colX (x + cote + 14.0f), colW (x + w - colX), y0 (y + 4.0f)
    {
    }

    float largeurBarre() const noexcept { return colW - 4.0f; }
    float hautBarre() const noexcept { return y0 + 32.0f; }
};

int prisesAffichees (const InstantaneParametres& s) noexcept
{
    return std::clamp ((int) s.voix, 1, 4);
}
} // namespace

void dessinerLegende (juce::Graphics& g, juce::Rectangle<float> zone, const std::vector<ElementLegende>& elements)
{
    auto x = zone.getX(), w = zone.getWidth();
    const auto y = zone.getY(), h = zone.getHeight();
    const auto fonte = police (11.0f, juce::Font::plain);
    for (const auto& e : elements)
    {
        g.setColour (e.couleur);
        g.fillRoundedRectangle (x, y + h * 0.5f - 3.5f, 7.0f, 7.0f, 2.0f);

        g.setColour (palette().texteSecondaire);
        g.setFont (fonte);
        const auto t = largeurTexte (fonte, e.texte);
        g.drawText (e.texte, juce::Rectangle<float> (x + 11.0f, y, std::max (w - 11.0f, 0.0f), h),
                    juce::Justification::centredLeft, true);

        const auto pas = std::min (w, t + 11.0f + 14.0f);
        x += pas;
        w -= pas;
    }
}

ModulationEditor::Ecran::Ecran (ModulationProcessor& p) : processeur (p)
{
}

ModulationEditor::Ecran::~Ecran() = default;

bool ModulationEditor::Ecran::enStereo() const
{
    return processeur.getChannelCountOfBus (true, 0) >= 2;
}

void ModulationEditor::Ecran::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    zoneMouvement = { 52.0f, 34.0f, 606.0f, h - 34.0f - 28.0f };
    zoneStereo = { 658.0f + 36.0f, 34.0f, w - 16.0f - 694.0f, h - 34.0f - 10.0f };
}

juce::Rectangle<int> ModulationEditor::Ecran::zoneGaucheMobile() const
{
    // the markers reach 8 px around the cursor, the traces' glow 3 px around the panel
    return zoneMouvement.expanded (9.0f).getSmallestIntegerContainer();
}

juce::Rectangle<int> ModulationEditor::Ecran::zoneGonio() const
{
    const GeometrieStereo geo (zoneStereo);
    return juce::Rectangle<float> (geo.x, geo.y, geo.cote, geo.cote).expanded (3.0f).getSmallestIntegerContainer();
}

juce::Rectangle<int> ModulationEditor::Ecran::zoneLectures() const
{
    const GeometrieStereo geo (zoneStereo);
    return juce::Rectangle<float> (geo.colX, geo.y0, geo.colW, 130.0f).expanded (2.0f, 4.0f).getSmallestIntegerContainer();
}

//==============================================================================
// Repaint decisions

ModulationEditor::Ecran::Lectures ModulationEditor::Ecran::lecturesCourantes() const
{
    const auto& p = palette();
    const auto& a = processeur.affichage();
    const bool silence = silenceStereo (a.niveauDb.load());
    const auto correlation = a.correlation.load();
    Lectures l { lectureCorrelation (p, correlation, silence), lecturePerteMono (p, a.perteMonoDb.load(), silence),
                 lectureLargeur (p, a.largeurStereo.load(), silence) };
    if (! silence)
    {
        const GeometrieStereo geo (zoneStereo);
        const auto v = juce::jlimit (-1.0f, 1.0f, correlation);
        l.xRepere = geo.colX + geo.largeurBarre() / 2.0f * (v + 1.0f);
        l.repere = juce::roundToInt (l.xRepere * 256.0f);
    }
    return l;
}

bool ModulationEditor::Ecran::memesLectures (const Lectures& a, const Lectures& b)
{
    const auto meme = [] (const Lecture& x, const Lecture& y) { return x.texte == y.texte && x.couleur == y.couleur; };
    return a.repere == b.repere && meme (a.correlation, b.correlation) && meme (a.perte, b.perte)
           && meme (a.largeur, b.largeur);
}

juce::RectangleList<int> ModulationEditor::Ecran::suivre (const InstantaneParametres& s, int32_t h, int32_t a,
                                                           double phase)
{
    const bool reglages = reglagesAffichesDifferents (s, derniersReglages);
    const bool historique = h != dernierIndexHistorique;
    const bool anneau = a != dernierIndexAnneau;
    const bool curseur = ! (phase == dernierePhase);   // a NaN phase compares unequal, so it repaints

    derniersReglages = s;
    dernierIndexHistorique = h;
    dernierIndexAnneau = a;
    dernierePhase = phase;

    juce::RectangleList<int> zones;
    if (! (reglages || historique || anneau || curseur))
        return zones;

    // A setting, or anything else the cached layer shows: everything.
    if (reglages || ! memeCle (cleCourante (cleCouche.echelle, s), cleCouche))
    {
        zones.add (getLocalBounds());
    }
    else
    {
        if (s.mode == Mode::doubler ? historique : curseur)
            zones.add (zoneGaucheMobile());
        // a scale still falling moves the dots at every paint, as when the whole display repainted
        if (anneau || suivreEchelleGonio (echelleGonio, derniereCrete) != echelleGonio)
            zones.add (zoneGonio());
        if (enStereo() && ! memesLectures (lecturesCourantes(), lecturesDessinees))
            zones.add (zoneLectures());
    }
    for (const auto& zone : zones)
        repaint (zone);
    return zones;
}

//==============================================================================
// Paint

ModulationEditor::Ecran::CleCouche ModulationEditor::Ecran::cleCourante (float echelle,
                                                                          const InstantaneParametres& s) const
{
    return { getWidth(), getHeight(), echelle, &palette(), enStereo(), processeur.getSampleRate(),
             processeur.affichage().tempsParMesure.load(), s };
}

bool ModulationEditor::Ecran::memeCle (const CleCouche& a, const CleCouche& b)
{
    return a.largeur == b.largeur && a.hauteur == b.hauteur && a.echelle == b.echelle && a.theme == b.theme
           && a.stereo == b.stereo && a.frequence == b.frequence && a.tempsParMesure == b.tempsParMesure
           && ! reglagesAffichesDifferents (a.reglages, b.reglages);
}

void ModulationEditor::Ecran::oublierCouches()
{
    couche = {};
    couchePrises = {};
}

void ModulationEditor::Ecran::paint (juce::Graphics& g)
{
    const auto s = processeur.prendreInstantane();

    // The layer has the physical pixels of the screen, so copying it is a one-to-one blit.
    const auto echelle = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto cle = cleCourante (echelle, s);
    const auto wp = juce::roundToInt ((float) getWidth() * echelle), hp = juce::roundToInt ((float) getHeight() * echelle);
    if (wp < 1 || hp < 1)
        return;
    if (couche.isNull() || ! memeCle (cle, cleCouche))
    {
        couche = juce::Image (juce::Image::ARGB, wp, hp, true);
        juce::Graphics gc (couche);
        gc.addTransform (juce::AffineTransform::scale (echelle));
        dessinerFixe (gc, s);
        cleCouche = cle;
    }
    {
        juce::Graphics::ScopedSaveState etat (g);
        g.setOpacity (1.0f);
        g.drawImage (couche, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    if (g.clipRegionIntersects (zoneGaucheMobile()))
    {
        if (s.mode == Mode::doubler)
            peindreTraces (g, s, echelle);
        else
            dessinerCurseur (g, s);
    }

    dessinerPointsGonio (g, g.clipRegionIntersects (zoneGonio()));
    if (enStereo() && g.clipRegionIntersects (zoneLectures()))
    {
        lecturesDessinees = lecturesCourantes();
        dessinerLectures (g, lecturesDessinees);
    }
}

void ModulationEditor::Ecran::dessinerFixe (juce::Graphics& g, const InstantaneParametres& s) const
{
    dessinerCadre (g);
    if (s.mode == Mode::doubler)
    {
        const int n = prisesAffichees (s);
        const auto echelle = echellePrises (plagePrises (s, n));
        dessinerEntetePrises (g, s, n);
        dessinerGrillePrises (g, echelle);
        dessinerCibles (g, s, n, echelle);
    }
    else
    {
        const auto courbes = construireCourbes (s);
        const auto echelle = echelleMouvement (s.mode, courbes);
        dessinerEnteteMouvement (g, s, courbes);
        dessinerGrilleMouvement (g, s, echelle);
        dessinerCourbes (g, courbes, echelle);
    }
    dessinerCadreGonio (g);
    dessinerEtiquettesLectures (g);
}

void ModulationEditor::Ecran::dessinerCadre (juce::Graphics& g) const
{
    const auto& p = palette();
    const auto w = (float) getWidth(), h = (float) getHeight();

    g.setGradientFill (juce::ColourGradient (p.ecranHaut, 0.0f, 0.0f, p.ecranBas, 0.0f, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 10.0f);
    g.setColour (p.contourCarte);
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), 10.0f, 1.0f);

    if (h - 14.0f > 14.0f)
    {
        g.setColour (p.separateurSombre);
        g.fillRect (juce::Rectangle<float> ((float) (int) (zoneStereo.getX() - 18.0f), 14.0f, 1.0f, h - 28.0f));
        g.setColour (p.separateurClair);
        g.fillRect (juce::Rectangle<float> ((float) (int) (zoneStereo.getX() - 17.0f), 14.0f, 1.0f, h - 28.0f));
    }
}

void ModulationEditor::Ecran::dessinerTitre (juce::Graphics& g, const juce::String& texte,
                                             juce::Rectangle<float> zone) const
{
    g.setColour (palette().titrePanneau);
    g.setFont (policeEtiquette (9.5f));
    g.drawText (texte, juce::Rectangle<float> (zone.getX(), zone.getY() - 26.0f, 140.0f, 12.0f),
                juce::Justification::centredLeft, true);
}

void ModulationEditor::Ecran::dessinerInfo (juce::Graphics& g, const juce::String& texte,
                                            juce::Rectangle<float> zone) const
{
    g.setFont (policeMono (10.5f, juce::Font::bold));
    g.setColour (palette().texteValeur);
    g.drawText (texte, juce::Rectangle<float> (zone.getX() + zone.getWidth() - 330.0f, zone.getY() - 27.0f, 330.0f, 14.0f),
                juce::Justification::centredRight, true);
}

std::vector<Courbe> ModulationEditor::Ecran::construireCourbes (const InstantaneParametres& s) const
{
    return courbesMode (s, processeur.getSampleRate(), enStereo());
}

//==============================================================================
// Movement panel

void ModulationEditor::Ecran::dessinerEnteteMouvement (juce::Graphics& g, const InstantaneParametres& s,
                                                       const std::vector<Courbe>& courbes) const
{
    const auto& p = palette();
    const auto x = zoneMouvement.getX(), y = zoneMouvement.getY();

    dessinerTitre (g, "LE MOUVEMENT", zoneMouvement);

    std::vector<ElementLegende> legende;
    if (s.mode == Mode::chorus)
    {
        if (s.voix >= 2 && enStereo() && s.largeur > 0.0f)
            legende = { { p.accent, utf8 ("voix à gauche") }, { p.accentDroite, utf8 ("voix à droite") } };
        else
            legende = { { p.neutre, juce::String (s.voix) + " voix" } };
    }
    else if (enStereo())
    {
        legende = { { p.accent, "gauche" }, { p.accentDroite, "droite" } };
    }
    dessinerLegende (g, { x + 116.0f, y - 27.0f, 300.0f, 14.0f }, legende);

    const double frequence = frequenceLfo (s, processeur.affichage().tempsParMesure.load());
    dessinerInfo (g, texteInfoMouvement (s, frequence, courbes), zoneMouvement);
}

void ModulationEditor::Ecran::dessinerGrilleMouvement (juce::Graphics& g, const InstantaneParametres& s,
                                                       const EchelleMouvement& echelle) const
{
    const auto& p = palette();
    const auto x = zoneMouvement.getX(), y = zoneMouvement.getY();
    const auto w = zoneMouvement.getWidth(), h = zoneMouvement.getHeight();
    const auto bas = y + h, droite = x + w;
    const auto hauteur = [&] (double v) { return bas - h * positionEchelle (echelle, v); };

    g.setFont (police (10.0f, juce::Font::plain));

    for (const auto v : graduationsMouvement (s.mode, echelle))
    {
        g.setColour (p.grille);
        g.drawHorizontalLine (juce::roundToInt (hauteur (v)), x, droite);
        g.setColour (p.titreSection);
        etiquetteValeur (g, s.mode == Mode::phaser ? texteFrequence (v) : texteMs (v), x, hauteur (v));
    }

    for (int i = 0; i <= 4; ++i)
    {
        const auto xq = x + w * ((float) i * 0.5f * 0.5f);
        g.setColour (i % 2 == 0 ? p.grilleTemps : p.grille);
        g.drawVerticalLine (juce::roundToInt (xq), y, bas);
    }

    const double frequence = frequenceLfo (s, processeur.affichage().tempsParMesure.load());
    g.setColour (p.etiquetteAxe);
    g.drawText (texteCycle (s, frequence), juce::Rectangle<float> (x + w * 0.25f - 90.0f, bas + 5.0f, 180.0f, 12.0f),
                juce::Justification::centred, true);
    g.drawText ("2 cycles", juce::Rectangle<float> (droite - 90.0f, bas + 5.0f, 90.0f, 12.0f),
                juce::Justification::centredRight, true);
}

void ModulationEditor::Ecran::dessinerCourbes (juce::Graphics& g, const std::vector<Courbe>& courbes,
                                               const EchelleMouvement& echelle) const
{
    const auto x = zoneMouvement.getX(), w = zoneMouvement.getWidth(), h = zoneMouvement.getHeight();
    const auto bas = zoneMouvement.getBottom();
    for (const auto& c : courbes)
    {
        juce::Path chemin;
        chemin.preallocateSpace (3 * 301);
        for (int i = 0; i <= 300; ++i)
        {
            const double phase = i * 2.0 / 300.0;
            const juce::Point<float> point (x + w * (float) (phase * 0.5), bas - h * positionEchelle (echelle, c.fonction (phase)));
            if (i == 0)
                chemin.startNewSubPath (point);
            else
                chemin.lineTo (point);
        }
        tracerLumineux (g, chemin, c.couleur);
    }
}

void ModulationEditor::Ecran::dessinerCurseur (juce::Graphics& g, const InstantaneParametres& s) const
{
    const auto x = zoneMouvement.getX(), y = zoneMouvement.getY();
    const auto w = zoneMouvement.getWidth(), h = zoneMouvement.getHeight();
    const auto bas = y + h;
    const auto courbes = construireCourbes (s);
    const auto echelle = echelleMouvement (s.mode, courbes);

    // A NaN phase (never published) would give no pixel column: it counts as 0.
    const double phi = processeur.moteur().affichagePhaseDouble.load (std::memory_order_relaxed);
    const double curseur = ! (phi > 0.0) ? 0.0 : std::min (phi, 2.0);
    const auto xc = x + w * (float) (curseur * 0.5);
    g.setColour (palette().curseurPhase);
    g.drawVerticalLine (juce::roundToInt (xc), y, bas);

    for (const auto& c : courbes)
    {
        const auto yc = bas - h * positionEchelle (echelle, c.fonction (curseur));
        g.setColour (avecOctetAlpha (c.couleur, 0x40));
        g.fillEllipse (xc - 8.0f, yc - 8.0f, 16.0f, 16.0f);
        g.setColour (c.couleur);
        g.fillEllipse (xc - 4.0f, yc - 4.0f, 8.0f, 8.0f);
    }
}

//==============================================================================
// Takes panel

void ModulationEditor::Ecran::dessinerEntetePrises (juce::Graphics& g, const InstantaneParametres& s, int n) const
{
    const auto& p = palette();
    const auto x = zoneMouvement.getX(), y = zoneMouvement.getY();

    dessinerTitre (g, "LES PRISES", zoneMouvement);

    std::vector<ElementLegende> legende;
    if (n == 1)
        legende = { { p.neutre, "1 prise" } };
    else if (enStereo() && s.largeur > 0.0f)
        legende = { { p.accent, utf8 ("prise à gauche") }, { p.accentDroite, utf8 ("prise à droite") } };
    else
        legende = { { p.neutre, juce::String (n) + " prises" } };
    dessinerLegende (g, { x + 100.0f, y - 27.0f, 300.0f, 14.0f }, legende);

    dessinerInfo (g, texteInfoPrises (plagePrises (s, n).plusLarge, (double) s.detune), zoneMouvement);
}

void ModulationEditor::Ecran::dessinerGrillePrises (juce::Graphics& g, const EchellePrises& echelle) const
{
    const auto& p = palette();
    const auto x = zoneMouvement.getX(), y = zoneMouvement.getY();
    const auto w = zoneMouvement.getWidth(), h = zoneMouvement.getHeight();
    const auto hauteur = [&] (double v) { return y + h - h * echelle.position (v); };

    g.setFont (police (10.0f, juce::Font::plain));

    for (double v = echelle.bas; v <= echelle.haut + 1.0e-9; v += echelle.pas())
    {
        if (w > 0.0f)
        {
            g.setColour (p.grille);
            g.drawHorizontalLine (juce::roundToInt (hauteur (v)), x, x + w);
        }
        g.setColour (p.titreSection);
        etiquetteValeur (g, texteMs (v), x, hauteur (v));
    }

    for (int secondes = 0; secondes <= 6; secondes += 2)
    {
        const auto xs = x + w - 100.0f * (float) secondes;
        if (h > 0.0f)
        {
            g.setColour (secondes == 0 ? p.grilleTemps : p.grille);
            g.drawVerticalLine (juce::roundToInt (xs), y, y + h);
        }
        g.setColour (p.etiquetteAxe);
        if (secondes == 0)
            g.drawText ("maintenant", juce::Rectangle<float> (xs - 80.0f, y + h + 5.0f, 80.0f, 12.0f),
                        juce::Justification::centredRight, true);
        else
            g.drawText (utf8 ("−") + juce::String (secondes) + " s",
                        juce::Rectangle<float> (xs - 40.0f, y + h + 5.0f, 80.0f, 12.0f), juce::Justification::centred,
                        true);
    }
}

void ModulationEditor::Ecran::dessinerCibles (juce::Graphics& g, const InstantaneParametres& s, int n,
                                              const EchellePrises& echelle) const
{
    const auto x = zoneMouvement.getX(), y = zoneMouvement.getY();
    const auto w = zoneMouvement.getWidth(), h = zoneMouvement.getHeight();
    const bool stereo = enStereo();
    for (int i = 0; i < n; ++i)
    {
        const auto couleur = couleurBipolaire (stereo ? panoramiqueVoix (i, n) * (double) s.largeur / 100.0 : 0.0);
        const auto yi = y + h - h * echelle.position (retardPrise (s, i));
        juce::Path ligne, tirets;
        ligne.startNewSubPath (x, yi);
        ligne.lineTo (x + w, yi);
        const float motif[] = { 4.0f, 4.0f };
        juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createDashedStroke (tirets, ligne, motif, 2);
        g.setColour (avecOctetAlpha (couleur, 0x40));
        g.fillPath (tirets);
    }
}

void ModulationEditor::Ecran::dessinerTraces (juce::Graphics& g, const InstantaneParametres& s, int32_t compte,
                                              int k0, int k1) const
{
    const auto x = zoneMouvement.getX(), y = zoneMouvement.getY();
    const auto w = zoneMouvement.getWidth(), h = zoneMouvement.getHeight();
    const int n = prisesAffichees (s);
    const bool stereo = enStereo();
    const auto echelle = echellePrises (plagePrises (s, n));

    // One history entry a pixel, the newest at the right edge; entries of other modes and
    // empty ones are gaps.
    const auto& a = processeur.affichage();
    const int largeur = (int) w;
    constexpr int32_t masque = MesuresAffichage::tailleHistorique - 1;
    for (int j = 0; j < n; ++j)
    {
        juce::Path trace;
        bool enCours = false;
        for (int k = std::max (k0, 0); k < std::min (k1, largeur); ++k)
        {
            const int64_t K = (int64_t) compte - largeur + k;
            float v = 0.0f;
            const bool utilisable = K >= 0
                                    && a.historiqueMode[(size_t) (K & masque)].load (std::memory_order_relaxed)
                                           == indice (Mode::doubler)
                                    && (v = a.historiqueVoix[(size_t) j][(size_t) (K & masque)].load (std::memory_order_relaxed)) > 0.0f;
            if (! utilisable)
            {
                enCours = false;
                continue;
            }
            const juce::Point<float> point (x + (float) k, y + h - h * echelle.position (v));
            if (enCours)
                trace.lineTo (point);
            else
                trace.startNewSubPath (point);
            enCours = true;
        }
        tracerLumineux (g, trace, couleurBipolaire (stereo ? panoramiqueVoix (j, n) * (double) s.largeur / 100.0 : 0.0));
    }
}

bool ModulationEditor::Ecran::tracesVides (int32_t compte, int n) const
{
    const auto& a = processeur.affichage();
    const int largeur = (int) zoneMouvement.getWidth();
    constexpr int32_t masque = MesuresAffichage::tailleHistorique - 1;
    for (int k = 0; k < largeur; ++k)
    {
        const int64_t K = (int64_t) compte - largeur + k;
        if (K < 0 || a.historiqueMode[(size_t) (K & masque)].load (std::memory_order_relaxed) != 3)
            continue;
        for (int j = 0; j < n; ++j)
            if (a.historiqueVoix[(size_t) j][(size_t) (K & masque)].load (std::memory_order_relaxed) > 0.0f)
                return false;
    }
    return true;
}

void ModulationEditor::Ecran::peindreTraces (juce::Graphics& g, const InstantaneParametres& s, float echelle)
{
    const int32_t compte = processeur.affichage().indexHistorique.load (std::memory_order_relaxed);
    const auto zone = zoneGaucheMobile();
    const int largeur = (int) zoneMouvement.getWidth(), xPanneau = (int) zoneMouvement.getX();
    const int ecart = compte - compteTraces;
    const auto versCouche = juce::AffineTransform::translation ((float) -zone.getX(), (float) -zone.getY()).scaled (echelle);

    // The traces move one pixel per history entry: the layer keeps them, slid left by the
    // entries written since, and only its two ends are drawn again, each from a little
    // beyond it, so no pen cap or join of the cut shows inside.
    const bool valide = couchePrises.isValid() && memeCle (cleTraces, cleCouche);
    const bool glisser = valide && echelle == std::floor (echelle) && ecart > 0 && ecart < largeur / 2;
    if (! valide || (ecart != 0 && ! glisser))
    {
        couchePrises = juce::Image (juce::Image::ARGB, juce::roundToInt ((float) zone.getWidth() * echelle),
                                    juce::roundToInt ((float) zone.getHeight() * echelle), true);
        juce::Graphics gc (couchePrises);
        gc.addTransform (versCouche);
        dessinerTraces (gc, s, compte, 0, largeur);
    }
    else if (glisser)
    {
        {
            const juce::Image::BitmapData d (couchePrises, juce::Image::BitmapData::readWrite);
            const auto decalage = ecart * (int) echelle;
            for (int y = 0; y < d.height; ++y)
            {
                auto* ligne = d.getLinePointer (y);
                std::memmove (ligne, ligne + decalage * d.pixelStride, (size_t) ((d.width - decalage) * d.pixelStride));
                std::memset (ligne + (d.width - decalage) * d.pixelStride, 0, (size_t) (decalage * d.pixelStride));
            }
        }
        juce::Graphics gc (couchePrises);
        gc.addTransform (versCouche);
        const auto redessiner = [&] (int x0, int x1) {
            juce::Graphics::ScopedSaveState etat (gc);
            const juce::Rectangle<int> bande (x0, zone.getY(), x1 - x0, zone.getHeight());
            gc.reduceClipRegion (bande);
            gc.setColour (juce::Colours::transparentBlack);
            gc.getInternalContext().fillRect (bande, true);
            dessinerTraces (gc, s, compte, x0 - xPanneau - 12, x1 - xPanneau + 12);
        };
        redessiner (zone.getX(), xPanneau + 12);
        redessiner (xPanneau + largeur - ecart - 12, zone.getRight());
    }
    compteTraces = compte;
    cleTraces = cleCouche;

    {
        juce::Graphics::ScopedSaveState etat (g);
        g.setOpacity (1.0f);
        g.drawImage (couchePrises, zone.toFloat(), juce::RectanglePlacement::stretchToFit);
    }
    if (tracesVides (compte, prisesAffichees (s)))
        dessinerIndicePrises (g);
}

void ModulationEditor::Ecran::dessinerIndicePrises (juce::Graphics& g) const
{
    const auto& p = palette();
    const auto x = zoneMouvement.getX(), y = zoneMouvement.getY();
    const auto w = zoneMouvement.getWidth(), h = zoneMouvement.getHeight();
    const auto indice = utf8 ("Joue un son : chaque prise dérive ici, lentement et au hasard.");
    const auto fonte = police (12.0f, juce::Font::plain);
    const auto b = std::min (w, largeurTexte (fonte, indice) + 30.0f);
    const juce::Rectangle<float> boite (x + w / 2.0f - b / 2.0f, y + h / 2.0f - 14.0f, b, 28.0f);
    g.setColour (p.ecranHaut);
    g.fillRoundedRectangle (boite, 14.0f);
    g.setColour (p.contour);
    g.drawRoundedRectangle (boite.getX() + 0.5f, boite.getY() + 0.5f, std::max (b - 1.0f, 0.0f), 27.0f, 14.0f, 1.0f);
    g.setColour (p.texteSecondaire);
    g.setFont (fonte);
    g.drawFittedText (indice,
                      juce::Rectangle<int> (juce::roundToInt (boite.getX()), juce::roundToInt (boite.getY()),
                                            juce::roundToInt (b), 28),
                      juce::Justification::centred, 1, 0.8f);
}

//==============================================================================
// Stereo panel

void ModulationEditor::Ecran::dessinerCadreGonio (juce::Graphics& g) const
{
    const auto& p = palette();
    const GeometrieStereo geo (zoneStereo);
    const auto cx = geo.cx, cy = geo.cy, demi = geo.demi, q = geo.q;

    dessinerTitre (g, utf8 ("STÉRÉO"), zoneStereo);

    juce::Path losange;
    losange.startNewSubPath (cx, cy - demi);
    losange.lineTo (cx + demi, cy);
    losange.lineTo (cx, cy + demi);
    losange.lineTo (cx - demi, cy);
    losange.closeSubPath();
    g.setColour (p.grilleTemps);
    g.strokePath (losange, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.setColour (p.grille);
    g.drawLine (cx, cy - demi, cx, cy + demi, 1.0f);
    g.drawLine (cx - demi, cy, cx + demi, cy, 1.0f);
    g.drawLine (cx - q, cy - q, cx + q, cy + q, 1.0f);
    g.drawLine (cx + q, cy - q, cx - q, cy + q, 1.0f);

    g.setColour (p.etiquetteGonio);
    g.setFont (policeEtiquette (8.5f));
    g.drawText ("MONO", juce::Rectangle<float> (cx - 30.0f, cy - demi - 11.0f, 60.0f, 10.0f), juce::Justification::centred, true);
    g.drawText ("G", juce::Rectangle<float> (cx - q - 16.0f, cy - q - 14.0f, 12.0f, 10.0f), juce::Justification::centred, true);
    g.drawText ("D", juce::Rectangle<float> (cx + q + 4.0f, cy - q - 14.0f, 12.0f, 10.0f), juce::Justification::centred, true);
}

void ModulationEditor::Ecran::dessinerPointsGonio (juce::Graphics& g, bool visibles)
{
    const GeometrieStereo geo (zoneStereo);

    // The last 1400 pairs, oldest first; the count is read once. The scale follows the
    // signal at every paint, drawn or not.
    const auto& a = processeur.affichage();
    const int32_t fin = std::max<int32_t> (a.indexAnneau.load (std::memory_order_relaxed), 0);
    const int32_t debut = fin - std::min<int32_t> (fin, 1400);
    constexpr int32_t masque = MesuresAffichage::tailleAnneau - 1;
    const auto paire = [&a] (int32_t k, float& l, float& r) {
        l = a.anneauGauche[(size_t) (k & masque)].load (std::memory_order_relaxed);
        r = a.anneauDroite[(size_t) (k & masque)].load (std::memory_order_relaxed);
    };

    float crete = 1.0e-6f;
    for (int32_t k = debut; k < fin; ++k)
    {
        float l, r;
        paire (k, l, r);
        crete = std::max ({ crete, std::abs (l + r), std::abs (r - l) });
    }
    derniereCrete = crete * racineDemi;
    echelleGonio = suivreEchelleGonio (echelleGonio, derniereCrete);
    const auto facteur = facteurGonio (geo.demi, echelleGonio);
    if (! visibles || ! (facteur > 0.0f))
        return;

    juce::RectangleList<float> points;
    points.ensureStorageAllocated ((int) (fin - debut));
    for (int32_t k = debut; k < fin; ++k)
    {
        float l, r;
        paire (k, l, r);
        const auto px = geo.cx + (r - l) * racineDemi * facteur;
        const auto py = geo.cy - (r + l) * racineDemi * facteur;
        if (px >= geo.x - 2.0f && px < geo.x - 2.0f + geo.cote + 4.0f && py >= geo.y - 2.0f
            && py < geo.y - 2.0f + geo.cote + 4.0f)
            points.addWithoutMerging ({ px - 0.8f, py - 0.8f, 1.6f, 1.6f });
    }
    g.setColour (avecOctetAlpha (palette().pointGonio, 0x8c));
    g.fillRectList (points);
}

void ModulationEditor::Ecran::dessinerEtiquettesLectures (juce::Graphics& g) const
{
    const auto& p = palette();
    const GeometrieStereo geo (zoneStereo);
    const auto colX = geo.colX, colW = geo.colW, y0 = geo.y0;

    const auto etiquette = [&] (const juce::String& texte, float ligne) {
        g.setColour (p.texteDiscret);
        g.setFont (policeEtiquette (8.5f));
        g.drawText (texte, juce::Rectangle<float> (colX, ligne, colW, 11.0f), juce::Justification::centredLeft, true);
    };

    if (! enStereo())
    {
        etiquette ("PISTE", y0);
        g.setColour (p.texteSecondaire);
        g.setFont (policeMono (15.0f, juce::Font::bold));
        g.drawText ("mono", juce::Rectangle<float> (colX, y0 + 12.0f, colW, 18.0f), juce::Justification::centredLeft, true);
        g.setColour (p.texteDiscret);
        g.setFont (police (10.5f, juce::Font::plain));
        g.drawFittedText ("une seule sortie : tout reste au centre",
                          juce::Rectangle<int> (juce::roundToInt (colX), juce::roundToInt (y0 + 40.0f), juce::roundToInt (colW), 30),
                          juce::Justification::topLeft, 2, 0.9f);
        return;
    }

    etiquette (utf8 ("CORRÉLATION"), y0);

    const auto bw = geo.largeurBarre(), by = geo.hautBarre();
    g.setColour (p.rail);
    g.fillRoundedRectangle (colX, by, bw, 6.0f, 3.0f);
    g.setColour (avecOctetAlpha (p.statutErreur, 0x59));
    g.fillRoundedRectangle (colX, by, std::max (bw / 2.0f, 0.0f), 6.0f, 3.0f);
    g.setColour (avecOctetAlpha (p.texteDiscret, 0x99));
    g.drawVerticalLine (juce::roundToInt (colX + bw / 2.0f), by - 2.0f, by + 8.0f);
    g.setColour (p.etiquetteAxe);
    g.setFont (police (9.0f, juce::Font::plain));
    g.drawText (utf8 ("−1"), juce::Rectangle<float> (colX, by + 9.0f, 20.0f, 10.0f), juce::Justification::centredLeft, true);
    g.drawText ("+1", juce::Rectangle<float> (colX + bw - 20.0f, by + 9.0f, 20.0f, 10.0f), juce::Justification::centredRight, true);

    etiquette ("SOMME MONO", y0 + 54.0f);
    etiquette ("LARGEUR", y0 + 94.0f);
}

void ModulationEditor::Ecran::dessinerLectures (juce::Graphics& g, const Lectures& l) const
{
    const GeometrieStereo geo (zoneStereo);
    const auto valeur = [&] (const Lecture& lecture, float ligne) {
        g.setColour (lecture.couleur);
        g.setFont (policeMono (15.0f, juce::Font::bold));
        g.drawText (lecture.texte, juce::Rectangle<float> (geo.colX, ligne + 12.0f, geo.colW, 18.0f),
                    juce::Justification::centredLeft, true);
    };

    valeur (l.correlation, geo.y0);
    if (l.repere >= 0)
    {
        g.setColour (palette().repere);
        g.fillRoundedRectangle (l.xRepere - 1.5f, geo.hautBarre() - 3.0f, 3.0f, 12.0f, 1.5f);
    }
    valeur (l.perte, geo.y0 + 54.0f);
    valeur (l.largeur, geo.y0 + 94.0f);
}
