#include "editor/Ecran.h"

#include "core/engine/Rythme.h"
#include "editor/EchelleMouvement.h"
#include "editor/EchellePrises.h"
#include "editor/LecturesStereo.h"
#include "editor/Polices.h"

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

void ModulationEditor::Ecran::paint (juce::Graphics& g)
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

    const auto s = processeur.prendreInstantane();
    if (s.mode == Mode::doubler)
        dessinerPrises (g, s);
    else
        dessinerMouvement (g, s);
    dessinerStereo (g);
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

void ModulationEditor::Ecran::dessinerMouvement (juce::Graphics& g, const InstantaneParametres& s)
{
    const auto& p = palette();
    const auto x = zoneMouvement.getX(), y = zoneMouvement.getY();
    const auto w = zoneMouvement.getWidth(), h = zoneMouvement.getHeight();
    const auto bas = y + h, droite = x + w;
    const bool stereo = enStereo();

    const auto courbes = construireCourbes (s);
    const auto echelle = echelleMouvement (s.mode, courbes);
    const auto hauteur = [&] (double v) { return bas - h * positionEchelle (echelle, v); };

    dessinerTitre (g, "LE MOUVEMENT", zoneMouvement);

    std::vector<ElementLegende> legende;
    if (s.mode == Mode::chorus)
    {
        if (s.voix >= 2 && stereo && s.largeur > 0.0f)
            legende = { { p.accent, texteOuVide ("voix à gauche") }, { p.accentDroite, texteOuVide ("voix à droite") } };
        else
            legende = { { p.neutre, juce::String (s.voix) + " voix" } };
    }
    else if (stereo)
    {
        legende = { { p.accent, "gauche" }, { p.accentDroite, "droite" } };
    }
    dessinerLegende (g, { x + 116.0f, y - 27.0f, 300.0f, 14.0f }, legende);

    const double frequence = frequenceLfo (s, processeur.affichage.tempsParMesure.load());
    dessinerInfo (g, texteInfoMouvement (s, frequence, courbes), zoneMouvement);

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

    g.setColour (p.etiquetteAxe);
    g.drawText (texteCycle (s, frequence), juce::Rectangle<float> (x + w * 0.25f - 90.0f, bas + 5.0f, 180.0f, 12.0f),
                juce::Justification::centred, true);
    g.drawText ("2 cycles", juce::Rectangle<float> (droite - 90.0f, bas + 5.0f, 90.0f, 12.0f),
                juce::Justification::centredRight, true);

    for (const auto& c : courbes)
    {
        juce::Path chemin;
        chemin.preallocateSpace (3 * 301);
        for (int i = 0; i <= 300; ++i)
        {
            const double phase = i * 2.0 / 300.0;
            const juce::Point<float> point (x + w * (float) (phase * 0.5), hauteur (c.fonction (phase)));
            if (i == 0)
                chemin.startNewSubPath (point);
            else
                chemin.lineTo (point);
        }
        tracerLumineux (g, chemin, c.couleur);
    }

    // A NaN phase (never published) would give no pixel column: it counts as 0.
    const double phi = processeur.moteur.affichagePhaseDouble.load (std::memory_order_relaxed);
    const double curseur = ! (phi > 0.0) ? 0.0 : std::min (phi, 2.0);
    const auto xc = x + w * (float) (curseur * 0.5);
    g.setColour (p.curseurPhase);
    g.drawVerticalLine (juce::roundToInt (xc), y, bas);

    for (const auto& c : courbes)
    {
        const auto yc = hauteur (c.fonction (curseur));
        g.setColour (avecOctetAlpha (c.couleur, 0x40));
        g.fillEllipse (xc - 8.0f, yc - 8.0f, 16.0f, 16.0f);
        g.setColour (c.couleur);
        g.fillEllipse (xc - 4.0f, yc - 4.0f, 8.0f, 8.0f);
    }
}

//==============================================================================
// Takes panel

void ModulationEditor::Ecran::dessinerPrises (juce::Graphics& g, const InstantaneParametres& s)
{
    const auto& p = palette();
    const auto x = zoneMouvement.getX(), y = zoneMouvement.getY();
    const auto w = zoneMouvement.getWidth(), h = zoneMouvement.getHeight();
    const int n = std::clamp ((int) s.voix, 1, 4);
    const bool stereo = enStereo();

    dessinerTitre (g, "LES PRISES", zoneMouvement);

    std::vector<ElementLegende> legende;
    if (n == 1)
        legende = { { p.neutre, "1 prise" } };
    else if (stereo && s.largeur > 0.0f)
        legende = { { p.accent, texteOuVide ("prise à gauche") }, { p.accentDroite, texteOuVide ("prise à droite") } };
    else
        legende = { { p.neutre, juce::String (n) + " prises" } };
    dessinerLegende (g, { x + 100.0f, y - 27.0f, 300.0f, 14.0f }, legende);

    const auto plage = plagePrises (s, n);
    dessinerInfo (g, texteInfoPrises (plage.plusLarge, (double) s.detune), zoneMouvement);

    const auto echelle = echellePrises (plage);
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
            g.drawText (texteOuVide ("−") + juce::String (secondes) + " s",
                        juce::Rectangle<float> (xs - 40.0f, y + h + 5.0f, 80.0f, 12.0f), juce::Justification::centred,
                        true);
    }

    juce::Colour couleurs[4];
    for (int i = 0; i < n; ++i)
    {
        couleurs[i] = couleurBipolaire (stereo ? panoramiqueVoix (i, n) * (double) s.largeur / 100.0 : 0.0);
        const auto yi = hauteur (retardPrise (s, i));
        juce::Path ligne, tirets;
        ligne.startNewSubPath (x, yi);
        ligne.lineTo (x + w, yi);
        const float motif[] = { 4.0f, 4.0f };
        juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createDashedStroke (tirets, ligne, motif, 2);
        g.setColour (avecOctetAlpha (couleurs[i], 0x40));
        g.fillPath (tirets);
    }

    // One history entry a pixel, the newest at the right edge; entries of other modes and
    // empty ones are gaps.
    const auto& a = processeur.affichage;
    const int32_t compte = a.indexHistorique.load (std::memory_order_relaxed);
    const int largeur = (int) w;
    constexpr int32_t masque = MesuresAffichage::tailleHistorique - 1;
    bool trouve = false;
    for (int j = 0; j < n; ++j)
    {
        juce::Path trace;
        bool enCours = false;
        for (int k = 0; k < largeur; ++k)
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
            const juce::Point<float> point (x + (float) k, hauteur (v));
            if (enCours)
                trace.lineTo (point);
            else
                trace.startNewSubPath (point);
            enCours = trouve = true;
        }
        tracerLumineux (g, trace, couleurs[j]);
    }

    if (trouve)
        return;

    const auto indice = texteOuVide ("Joue un son : chaque prise dérive ici, lentement et au hasard.");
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

void ModulationEditor::Ecran::dessinerStereo (juce::Graphics& g)
{
    constexpr float racineDemi = 0.70710677f;
    const auto& p = palette();
    const auto x = zoneStereo.getX(), y = zoneStereo.getY();
    const auto w = zoneStereo.getWidth(), h = zoneStereo.getHeight();

    dessinerTitre (g, texteOuVide ("STÉRÉO"), zoneStereo);

    const auto cote = std::min (h - 8.0f, w - 110.0f);
    const auto demi = cote / 2.0f, q = demi / 2.0f;
    const auto cx = x + demi, cy = y + demi;
    const auto colX = x + cote + 14.0f, colW = x + w - colX, y0 = y + 4.0f;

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

    // The last 1400 pairs, oldest first; the count is read once.
    const auto& a = processeur.affichage;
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
    echelleGonio = suivreEchelleGonio (echelleGonio, crete * racineDemi);
    const auto facteur = facteurGonio (demi, echelleGonio);

    if (facteur > 0.0f)
    {
        juce::RectangleList<float> points;
        points.ensureStorageAllocated ((int) (fin - debut));
        for (int32_t k = debut; k < fin; ++k)
        {
            float l, r;
            paire (k, l, r);
            const auto px = cx + (r - l) * racineDemi * facteur;
            const auto py = cy - (r + l) * racineDemi * facteur;
            if (px >= x - 2.0f && px < x - 2.0f + cote + 4.0f && py >= y - 2.0f && py < y - 2.0f + cote + 4.0f)
                points.addWithoutMerging ({ px - 0.8f, py - 0.8f, 1.6f, 1.6f });
        }
        g.setColour (avecOctetAlpha (p.pointGonio, 0x8c));
        g.fillRectList (points);
    }

    const auto etiquette = [&] (const juce::String& texte, float ligne) {
        g.setColour (p.texteDiscret);
        g.setFont (policeEtiquette (8.5f));
        g.drawText (texte, juce::Rectangle<float> (colX, ligne, colW, 11.0f), juce::Justification::centredLeft, true);
    };
    const auto valeur = [&] (const Lecture& lecture, float ligne) {
        g.setColour (lecture.couleur);
        g.setFont (policeMono (15.0f, juce::Font::bold));
        g.drawText (lecture.texte, juce::Rectangle<float> (colX, ligne + 12.0f, colW, 18.0f),
                    juce::Justification::centredLeft, true);
    };

    if (! enStereo())
    {
        etiquette ("PISTE", y0);
        valeur ({ "mono", p.texteSecondaire }, y0);
        g.setColour (p.texteDiscret);
        g.setFont (police (10.5f, juce::Font::plain));
        g.drawFittedText ("une seule sortie : tout reste au centre",
                          juce::Rectangle<int> (juce::roundToInt (colX), juce::roundToInt (y0 + 40.0f), juce::roundToInt (colW), 30),
                          juce::Justification::topLeft, 2, 0.9f);
        return;
    }

    const bool silence = silenceStereo (a.niveauDb.load());
    const auto correlation = a.correlation.load();

    etiquette (texteOuVide ("CORRÉLATION"), y0);
    valeur (lectureCorrelation (p, correlation, silence), y0);

    const auto bw = colW - 4.0f, by = y0 + 32.0f;
    g.setColour (p.rail);
    g.fillRoundedRectangle (colX, by, bw, 6.0f, 3.0f);
    g.setColour (avecOctetAlpha (p.statutErreur, 0x59));
    g.fillRoundedRectangle (colX, by, std::max (bw / 2.0f, 0.0f), 6.0f, 3.0f);
    g.setColour (avecOctetAlpha (p.texteDiscret, 0x99));
    g.drawVerticalLine (juce::roundToInt (colX + bw / 2.0f), by - 2.0f, by + 8.0f);
    if (! silence)
    {
        const auto v = juce::jlimit (-1.0f, 1.0f, correlation);
        g.setColour (p.repere);
        g.fillRoundedRectangle (colX + bw / 2.0f * (v + 1.0f) - 1.5f, by - 3.0f, 3.0f, 12.0f, 1.5f);
    }
    g.setColour (p.etiquetteAxe);
    g.setFont (police (9.0f, juce::Font::plain));
    g.drawText (texteOuVide ("−1"), juce::Rectangle<float> (colX, by + 9.0f, 20.0f, 10.0f), juce::Justification::centredLeft, true);
    g.drawText ("+1", juce::Rectangle<float> (colX + bw - 20.0f, by + 9.0f, 20.0f, 10.0f), juce::Justification::centredRight, true);

    etiquette ("SOMME MONO", y0 + 54.0f);
    valeur (lecturePerteMono (p, a.perteMonoDb.load(), silence), y0 + 54.0f);

    etiquette ("LARGEUR", y0 + 94.0f);
    valeur (lectureLargeur (p, a.largeurStereo.load(), silence), y0 + 94.0f);
}
