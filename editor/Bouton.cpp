/*
 * Paints a rotary knob around an invisible slider that takes the drags and is bound to one
 * parameter. The constructor sets up the slider as a vertical-drag rotary with the parameter's
 * default on alt-double-click, attaches it to the parameter, and repaints on each value change.
 * Each paint builds one Pose from the chosen geometry and the slider's value angle, then hands it
 * to the drawing helpers in back-to-front order: title, arcs, ticks, end labels, body, pointer,
 * value text. The helpers share nothing but the Pose and the palette, so later ones draw over
 * earlier ones, the pointer over the body.
 */
#include "editor/Bouton.h"

#include "editor/OutilsDessin.h"
#include "editor/PaletteTheme.h"
#include "editor/Polices.h"
#include "editor/SansDessin.h"

namespace
{
/** The sizes of one of the two knob geometries, in component pixels. */
struct Geometrie
{
    // cy is the knob centre's height in the component; rayonArc is the radius of the rail and
    // value arc, rayonCorps that of the body.
    float cy, rayonArc, rayonCorps;
    // The side and top of the slider's square, and the drag sensitivity given to the slider.
    int coteCurseur, hautCurseur, sensibilite;
    float hauteurTitre, policeTitre, traitArc;
    bool lueurs;                                   // glows of the value arc and of the pointer
    // Tick intervals over the sweep, so intervalles + 1 ticks; the large 20 gives 21 ticks 13.5
    // degrees apart.
    int intervalles;
    // Every tick starts at graduationInterieure; the two end ticks run out to graduationFin, the
    // others to graduationAutre.
    float graduationInterieure, graduationFin, graduationAutre;
    float rayonLibelles, policeLibelles;
    int stries;
    float traitOmbreAiguille, traitAiguille;
    float ecartValeur, hauteurValeur, policeValeur;
};

// Large knob: arc radius 58, ticks from 67 out to 74 at the ends and 71 elsewhere, end labels at
// radius 78, 72 knurl lines.
constexpr Geometrie geometrieGrande { 104.0f, 58.0f, 44.0f, 126, 41, 320, 20.0f, 15.0f, 7.0f, true, 20,
                                      58.0f + 9.0f, 58.0f + 16.0f, 58.0f + 13.0f, 58.0f + 20.0f, 11.0f, 72,
                                      3.6f, 3.2f, 28.0f, 24.0f, 21.0f };
constexpr Geometrie geometriePetite { 58.0f, 28.0f, 20.0f, 66, 25, 240, 16.0f, 11.5f, 4.5f, false, 10,
                                      28.0f + 6.0f, 28.0f + 11.0f, 28.0f + 9.0f, 28.0f + 13.0f, 9.5f, 40,
                                      2.6f, 2.4f, 18.0f, 15.0f, 12.5f };

const Geometrie& geometrie (bool grand) noexcept
{
    return grand ? geometrieGrande : geometriePetite;
}

// Plus and minus 3 pi / 4 radians clockwise from 12 o'clock, the ends of the 270-degree sweep.
constexpr float debutBalayage = -2.356194f;
constexpr float finBalayage = 2.356194f;

juce::PathStrokeType trait (float epaisseur)
{
    return { epaisseur, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

// A new sub-path from the start of the sweep to jusqua; the full rail passes finBalayage, the
// value arc the value angle.
juce::Path arc (juce::Point<float> c, float rayon, float jusqua)
{
    juce::Path p;
    p.addCentredArc (c.x, c.y, rayon, rayon, 0.0f, debutBalayage, jusqua, true);
    return p;
}
/** One paint's pose of the knob: centre, geometry, value angle and look. */
struct Pose
{
    juce::Point<float> c;
    const Geometrie& geo;
    float a;
    bool eteint, minimum;
    float largeur;
};

// The title box is clipped to the component height when that is below the geometry's title height.
void dessinerTitreBouton (juce::Graphics& g, const Pose& k, const juce::String& titre, float hauteur)
{
    const auto& p = palette();
    g.setColour (k.eteint ? p.texteDiscret : p.textePrincipal);
    g.setFont (policeEtiquette (k.geo.policeTitre));
    g.drawText (titre, juce::Rectangle<float> (0.0f, 0.0f, k.largeur, juce::jmin (hauteur, k.geo.hauteurTitre)),
                juce::Justification::centred, true);
}

// The rail is always drawn; at the minimum nothing more. Otherwise the value arc is grey when
// inactive, or a gradient stroke over two wide translucent glow strokes on the large geometry.
void dessinerArcs (juce::Graphics& g, const Pose& k)
{
    const auto& p = palette();
    const auto c = k.c;
    const auto r = k.geo.rayonArc;
    g.setColour (p.rail);
    g.strokePath (arc (c, r, finBalayage), trait (k.geo.traitArc));
    if (k.minimum)
        return;

    const auto valeur = arc (c, r, k.a);
    if (k.eteint)
    {
        g.setColour (p.arcInactif);
    }
    else
    {
        if (k.geo.lueurs)
        {
            g.setColour (avecAlpha (p.accent, 0.1f));
            g.strokePath (valeur, trait (22.0f));
            g.setColour (avecAlpha (p.accent, 0.18f));
            g.strokePath (valeur, trait (13.0f));
        }
        g.setGradientFill (juce::ColourGradient (p.accentDroite, c.x - r, c.y + r, p.accent, c.x + r, c.y - r, false));
    }
    g.strokePath (valeur, trait (k.geo.traitArc));
}

void dessinerGraduations (juce::Graphics& g, const Pose& k)
{
    const auto& p = palette();
    const auto& geo = k.geo;
    for (int i = 0; i <= geo.intervalles; ++i)
    {
        // 4.712388 is 3 pi / 2, the 270-degree sweep, so i = 0 lands on the start and i =
        // intervalles on the end.
        const auto angle = (float) i * 4.712388f / (float) geo.intervalles + debutBalayage;
        const auto bout = i == 0 || i == geo.intervalles;
        g.setColour (bout ? p.texteSecondaire : p.graduation);
        g.drawLine (juce::Line<float> (pointSurCercle (k.c, angle, geo.graduationInterieure),
                                       pointSurCercle (k.c, angle, bout ? geo.graduationFin : geo.graduationAutre)),
                    bout ? 1.6f : 1.0f);
    }
}

// just outside both ends of the sweep
void dessinerLibellesExtremes (juce::Graphics& g, const Pose& k, const juce::String& debut, const juce::String& fin)
{
    g.setColour (palette().texteDiscret);
    g.setFont (police (k.geo.policeLibelles, juce::Font::bold));
    // Each label sits 14 px further out sideways and 8 px lower than its point on rayonLibelles,
    // in an unclipped 60 x 14 box.
    const auto coinDebut = pointSurCercle (k.c, debutBalayage, k.geo.rayonLibelles) + juce::Point<float> (-14.0f, 8.0f);
    const auto coinFin = pointSurCercle (k.c, finBalayage, k.geo.rayonLibelles) + juce::Point<float> (14.0f, 8.0f);
    g.drawText (debut, juce::Rectangle<float> (60.0f, 14.0f).withCentre (coinDebut), juce::Justification::centred, false);
    g.drawText (fin, juce::Rectangle<float> (60.0f, 14.0f).withCentre (coinFin), juce::Justification::centred, false);
}

// shadow, body, knurl, cap and its highlight
void dessinerCorps (juce::Graphics& g, const Pose& k)
{
    const auto& p = palette();
    const auto c = k.c;
    const auto s = k.geo.rayonCorps;

    g.setColour (p.ombreBouton);
    // Drop shadow 2.15 times the body radius wide, 0.14 radius lower than the body.
    g.fillEllipse (juce::Rectangle<float> (2.15f * s, 2.15f * s).withCentre ({ c.x, c.y + 0.14f * s }));
    g.setGradientFill (juce::ColourGradient (p.corpsHaut, c.x - s, c.y - s, p.corpsBas, c.x + s, c.y + s, false));
    g.fillEllipse (c.x - s, c.y - s, 2.0f * s, 2.0f * s);

    // Knurl lines alternate two colours around a full turn, between 0.84 and 0.985 of the radius;
    // the large 72 are 5 degrees apart.
    for (int j = 0; j < k.geo.stries; ++j)
    {
        const auto angle = (float) j * 6.2831855f / (float) k.geo.stries;
        g.setColour (j % 2 == 0 ? p.strieA : p.strieB);
        g.drawLine (juce::Line<float> (pointSurCercle (c, angle, 0.84f * s), pointSurCercle (c, angle, 0.985f * s)), 1.0f);
    }

    // The cap, radius 0.78 of the body, sits just inside the knurl ring, which starts at 0.84.
    const auto rc = 0.78f * s;
    g.setColour (p.bordCapuchon);
    g.drawEllipse (c.x - rc, c.y - rc, 2.0f * rc, 2.0f * rc, 1.2f);
    g.setGradientFill (juce::ColourGradient (p.capuchonHaut, c.x - 0.35f * rc, c.y - 0.45f * rc, p.capuchonBas,
                                             c.x + 0.6f * rc, c.y + 0.7f * rc, true));
    g.fillEllipse (c.x - rc, c.y - rc, 2.0f * rc, 2.0f * rc);
    g.setColour (p.refletCapuchon);
    g.fillEllipse (juce::Rectangle<float> (0.9f * rc, 0.5f * rc).withCentre ({ c.x - 0.3f * rc, c.y - 0.45f * rc }));
}

void dessinerAiguille (juce::Graphics& g, const Pose& k)
{
    const auto& p = palette();
    const auto s = k.geo.rayonCorps;
    // The pointer runs along the value angle from 0.24 to 0.92 of the body radius.
    const juce::Line<float> aiguille (pointSurCercle (k.c, k.a, 0.24f * s), pointSurCercle (k.c, k.a, 0.92f * s));
    if (k.geo.lueurs && ! k.eteint && ! k.minimum)
    {
        g.setColour (avecAlpha (p.accent, 0.35f));
        g.drawLine (aiguille, 7.0f);
    }
    g.setColour (p.ombreAiguille);
    // Its shadow is the same line offset 0.8 px right and down, drawn first so the pointer covers
    // it.
    g.drawLine (juce::Line<float> (aiguille.getStart() + juce::Point<float> (0.8f, 0.8f),
                                   aiguille.getEnd() + juce::Point<float> (0.8f, 0.8f)),
                k.geo.traitOmbreAiguille);
    g.setColour (k.eteint || k.minimum ? p.aiguilleInactive
                                       : p.accent.interpolatedWith (p.teinteAiguille, p.doseTeinteAiguille));
    g.drawLine (aiguille, k.geo.traitAiguille);
}

void dessinerValeur (juce::Graphics& g, const Pose& k, const juce::String& texte, const juce::String& sousTitre)
{
    const auto& p = palette();
    // The value text is centred yv below the centre, just under the arc; drawFittedText keeps it
    // on one line and squeezes it to at most 0.8 of its width before cutting.
    const auto yv = k.c.y + k.geo.rayonArc + k.geo.ecartValeur;
    g.setColour (k.eteint ? p.texteSecondaire : p.texteValeur);
    g.setFont (policeMono (k.geo.policeValeur, juce::Font::bold));
    g.drawFittedText (texte, juce::roundToInt (k.c.x - k.largeur / 2.0f), juce::roundToInt (yv - k.geo.hauteurValeur / 2.0f),
                      juce::roundToInt (k.largeur), juce::roundToInt (k.geo.hauteurValeur), juce::Justification::centred,
                      1, 0.8f);

    // The sub-title goes in a fixed 11.5 px font, 14 px under the value line.
    if (sousTitre.isNotEmpty())
    {
        g.setColour (p.texteDiscret);
        g.setFont (police (11.5f, juce::Font::plain));
        g.drawText (sousTitre, juce::Rectangle<float> (k.c.x - k.largeur / 2.0f, yv + 14.0f, k.largeur, 14.0f),
                    juce::Justification::centred, true);
    }
}
} // namespace

ModulationEditor::Bouton::Bouton (juce::AudioProcessorValueTreeState& arbre, const juce::String& identifiant,
                                  const char* titreBouton, bool grandBouton,
                                  std::function<juce::String (double)> formateur, const char* debut,
                                  const char* fin, const char* sousTitreBouton)
    : titre (utf8 (titreBouton)),
      texteMin (utf8 (debut)),
      texteMax (utf8 (fin)),
      sousTitre (utf8 (sousTitreBouton)),
      grand (grandBouton),
      formatValeur (std::move (formateur))
{
    auto* parametre = arbre.getParameter (identifiant);
    jassert (parametre != nullptr && formatValeur);
    const auto& plage = parametre->getNormalisableRange();
    // The default is stored normalised; it is clamped to 0..1, mapped to a plain value and snapped
    // to the range so the double-click returns to a legal value.
    const auto defaut = plage.snapToLegalValue (plage.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parametre->getDefaultValue())));

    curseur.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    // 5 pi / 4 to 11 pi / 4, the painted 270-degree sweep shifted by one turn; true stops a drag
    // at the ends.
    curseur.setRotaryParameters (3.9269915f, 8.6393795f, true);
    curseur.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    curseur.setDoubleClickReturnValue (true, (double) defaut, juce::ModifierKeys::altModifier);
    curseur.setLookAndFeel (&sansDessin);
    curseur.setMouseDragSensitivity (geometrie (grand).sensibilite);
    curseur.onValueChange = [this] { surChangementValeur(); };

    addAndMakeVisible (curseur);
    // The attachment keeps the slider and the parameter in step from here on.
    attache = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (arbre, identifiant, curseur);

    // only the square around the body takes the mouse; the rest of the box is the window's
    setInterceptsMouseClicks (false, true);
}

ModulationEditor::Bouton::~Bouton()
{
    // The slider is left with no pointer to sansDessin once the knob is gone.
    curseur.setLookAndFeel (nullptr);
}

void ModulationEditor::Bouton::setTooltip (const juce::String& texte)
{
    juce::SettableTooltipClient::setTooltip (texte);
    // The knob takes no clicks itself, so the tooltip window can only find the text on the slider.
    curseur.setTooltip (texte);
}

void ModulationEditor::Bouton::surChangementValeur()
{
    repaint();
}

void ModulationEditor::Bouton::resized()
{
    const auto& geo = geometrie (grand);
    // Centres the square horizontally: a 226 px wide large knob puts its 126 px square at x = 113
    // - 63 = 50, 41 px from the top.
    const auto x = juce::roundToInt ((float) getWidth() / 2.0f - (float) geo.coteCurseur / 2.0f);
    curseur.setBounds (x, geo.hautCurseur, geo.coteCurseur, geo.coteCurseur);
}

bool ModulationEditor::Bouton::inactif() const
{
    // An unset estInactif counts as active.
    return estInactif && estInactif();
}

juce::String ModulationEditor::Bouton::titreAffiche() const
{
    return titreImpose ? titreImpose() : titre;
}

juce::String ModulationEditor::Bouton::texteValeurAffiche() const
{
    if (texteValeurImpose)
    {
        auto texte = texteValeurImpose();
        // An empty imposed text falls back to the formatter.
        if (texte.isNotEmpty())
            return texte;
    }
    return formatValeur (curseur.getValue());
}

void ModulationEditor::Bouton::paint (juce::Graphics& g)
{
    const auto& geo = geometrie (grand);
    const auto largeur = (float) getWidth();
    // valueToProportionOfLength follows the slider's range, skew included, so the arc matches the
    // drag position; the minimum look applies within 0.01 radians of the start.
    const auto a = angleBouton ((float) curseur.valueToProportionOfLength (curseur.getValue()));
    const Pose k { { largeur / 2.0f, geo.cy }, geo, a, inactif(), auMinimum (a), largeur };

    dessinerTitreBouton (g, k, titreAffiche(), (float) getHeight());
    dessinerArcs (g, k);
    dessinerGraduations (g, k);
    dessinerLibellesExtremes (g, k, texteMin, texteMax);
    dessinerCorps (g, k);
    dessinerAiguille (g, k);
    dessinerValeur (g, k, texteValeurAffiche(), sousTitre);
}
