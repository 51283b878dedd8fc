#include "core/ModulationProcessor.h"
#include "core/common/Parametres.h"
#include "editor/Bouton.h"
#include "editor/DispositionEditeur.h"
#include "editor/ModulationEditor.h"
#include "editor/SuiviAffichage.h"
#include "editor/TextesEditeur.h"
#include "editor/TextesPied.h"

#include "OutilsReseau.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using B = IndexBouton;
using R = juce::Rectangle<int>;

struct CasRangees
{
    int mode;
    std::vector<std::pair<B, juce::Point<int>>> boutons;
    bool avecSynchro;
    juce::Point<int> synchro;
};

const CasRangees casRangees[] = {
    { 0, { { B::rate, { 362, 376 } }, { B::depth, { 522, 376 } }, { B::voix, { 682, 376 } },
           { B::delaiChorus, { 842, 376 } }, { B::largeur, { 362, 530 } }, { B::coupeHaut, { 522, 530 } },
           { B::coupeBas, { 682, 530 } }, { B::sortie, { 842, 530 } } }, true, { 380, 502 } },
    { 1, { { B::rate, { 442, 376 } }, { B::depth, { 602, 376 } }, { B::feedback, { 762, 376 } },
           { B::largeur, { 522, 530 } }, { B::sortie, { 682, 530 } } }, true, { 460, 502 } },
    { 2, { { B::rate, { 442, 376 } }, { B::depth, { 602, 376 } }, { B::feedback, { 762, 376 } },
           { B::largeur, { 522, 530 } }, { B::sortie, { 682, 530 } } }, true, { 460, 502 } },
    { 3, { { B::voix, { 442, 376 } }, { B::detune, { 602, 376 } }, { B::delaiDoubler, { 762, 376 } },
           { B::largeur, { 362, 530 } }, { B::coupeHaut, { 522, 530 } }, { B::coupeBas, { 682, 530 } },
           { B::sortie, { 842, 530 } } }, false, {} },
};

// The boxes the layout gives one mode, from its row table.
std::vector<std::pair<B, R>> disposer (int mode, const ZonesEditeur& z)
{
    std::vector<std::pair<B, R>> boites;
    const auto& r = rangeesMode (mode);
    for (int i = 0; i < r.taille1; ++i)
        boites.emplace_back (r.rangee1[(size_t) i], bornesDansRangee (z.son, r.taille1, i, z.son.getY() + 12));
    for (int i = 0; i < r.taille2; ++i)
        boites.emplace_back (r.rangee2[(size_t) i], bornesDansRangee (z.son, r.taille2, i, z.son.getY() + 166));
    return boites;
}
} // namespace

TEST (DispositionEditeur, Zones)
{
    const auto z = zonesEditeur (1080, 732);
    EXPECT_EQ (z.entete, R (16, 12, 1048, 36));
    EXPECT_EQ (z.modes, R (16, 56, 1048, 60));
    EXPECT_EQ (z.ecran, R (16, 124, 1048, 230));
    EXPECT_EQ (z.son, R (16, 364, 1048, 300));
    EXPECT_EQ (z.pied, R (22, 670, 1036, 18));
    EXPECT_EQ (bornesBoutonAuto (z.entete), R (868, 14, 196, 32));
    EXPECT_EQ (bornesBoutonMix (z.son), R (40, 392, 226, 236));
}

TEST (DispositionEditeur, RangeesParMode)
{
    const auto z = zonesEditeur (1080, 732);
    for (const auto& c : casRangees)
    {
        const auto boites = disposer (c.mode, z);
        ASSERT_EQ (boites.size(), c.boutons.size()) << "mode " << c.mode;
        for (size_t i = 0; i < boites.size(); ++i)
        {
            EXPECT_EQ (boites[i].first, c.boutons[i].first) << "mode " << c.mode << " knob " << i;
            EXPECT_EQ (boites[i].second, R (c.boutons[i].second.x, c.boutons[i].second.y, 160, 128))
                << "mode " << c.mode << " knob " << i;
        }
        const auto rate = std::find_if (boites.begin(), boites.end(), [] (auto& b) { return b.first == B::rate; });
        EXPECT_EQ (rate != boites.end(), c.avecSynchro) << "mode " << c.mode;
        if (rate != boites.end())
        {
            EXPECT_EQ (bornesSynchro (rate->second, z.son), R (c.synchro.x, c.synchro.y, 124, 20));
        }
    }
    // MIX is never in a row: it has its own place in every mode
    for (int mode = 0; mode < 4; ++mode)
        for (const auto& b : disposer (mode, z))
            EXPECT_NE (b.first, B::mix);
    EXPECT_EQ (&rangeesMode (7), &rangeesMode (3));
    EXPECT_EQ (&rangeesMode (-1), &rangeesMode (0));
}

TEST (DispositionEditeur, RangeeVide)
{
    const std::array<B, 4> rien {};
    ModulationProcessor processeur;
    ModulationEditor editeur (processeur);
    const auto etat = [&editeur]
    {
        std::vector<std::pair<R, bool>> v;
        for (const auto* enfant : editeur.getChildren())
            v.emplace_back (enfant->getBounds(), enfant->isVisible());
        return v;
    };
    const auto avant = etat();
    ASSERT_FALSE (avant.empty());

    // nothing to place: no widget moves or shows, not even MIX, which the empty row names
    editeur.placerRangee (rien, 0, 376);
    EXPECT_EQ (etat(), avant);
}

TEST (DispositionEditeur, CartesDuFond)
{
    ModulationProcessor processeur;
    ModulationEditor editeur (processeur);
    struct Carte { float x, y, l, h, r; };
    constexpr Carte attendues[] = { { 16, 56, 254.5f, 60, 9 }, { 280.5f, 56, 254.5f, 60, 9 },
                                    { 545, 56, 254.5f, 60, 9 }, { 809.5f, 56, 254.5f, 60, 9 },
                                    { 16, 124, 1048, 230, 10 }, { 16, 364, 1048, 300, 10 },
                                    { 868, 14, 196, 32, 7 } };
    const auto& cartes = editeur.cacheFond()->cartesPrises();
    ASSERT_EQ (cartes.size(), std::size (attendues));
    for (size_t i = 0; i < cartes.size(); ++i)
    {
        EXPECT_FLOAT_EQ (cartes[i].x, attendues[i].x) << i;
        EXPECT_FLOAT_EQ (cartes[i].y, attendues[i].y) << i;
        EXPECT_FLOAT_EQ (cartes[i].largeur, attendues[i].l) << i;
        EXPECT_FLOAT_EQ (cartes[i].hauteur, attendues[i].h) << i;
        EXPECT_FLOAT_EQ (cartes[i].rayon, attendues[i].r) << i;
    }
}

TEST (FenetreEditeur, Construction)
{
    ModulationProcessor processeur;
    ModulationEditor editeur (processeur);
    EXPECT_EQ (editeur.getWidth(), 1080);
    EXPECT_EQ (editeur.getHeight(), 732);
    EXPECT_FALSE (editeur.isResizable());
    EXPECT_TRUE (editeur.isTimerRunning());
    EXPECT_EQ (editeur.getTimerInterval(), 33);
    EXPECT_EQ (editeur.modeSuivi(), 0);
    EXPECT_EQ (editeur.zoneDuPied(), R (22, 670, 1036, 18));
    EXPECT_EQ (editeur.infobulles().getParentComponent(), &editeur);
    EXPECT_TRUE (editeur.messageAffiche().isEmpty());
    EXPECT_FALSE (editeur.cacheFond()->rendue().isValid());
    EXPECT_GT (editeur.cacheFond()->octetsJpeg(), 0u);

    std::unique_ptr<juce::AudioProcessorEditor> hote (processeur.createEditor());
    EXPECT_NE (dynamic_cast<ModulationEditor*> (hote.get()), nullptr);
}

TEST (FenetreEditeur, ProcesseurDetruitAvantLaFenetre)
{
    // a host that releases the plug-in before it closes the view: the window lets go of
    // the processor, then lays out, paints and closes without touching it
    auto processeur = std::make_unique<ModulationProcessor>();
    std::unique_ptr<juce::AudioProcessorEditor> hote (processeur->createEditorIfNeeded());
    auto& editeur = dynamic_cast<ModulationEditor&> (*hote);
    editeur.tic();
    processeur.reset();

    EXPECT_FALSE (editeur.isTimerRunning());
    EXPECT_EQ (editeur.getNumChildComponents(), 1);   // the tooltip window only
    EXPECT_EQ (editeur.ecran(), nullptr);
    EXPECT_EQ (editeur.boutonAuto(), nullptr);
    const auto r = editeur.tic();
    EXPECT_FALSE (r.fenetre || r.pied || r.ecran);
    editeur.setSize (1080, 700);
    editeur.setSize (1080, 732);
    EXPECT_TRUE (editeur.createComponentSnapshot (editeur.getLocalBounds(), true, 1.0f).isValid());
    hote.reset();
}

TEST (FenetreEditeur, ModeArrondiAuPair)
{
    ModulationProcessor processeur;
    ModulationEditor editeur (processeur);
    auto* brut = processeur.arbreParametres().getRawParameterValue ("mode");
    struct Cas { float brut; int mode; };
    constexpr Cas cas[] = { { 2.5f, 2 }, { 3.5f, 3 }, { -0.4f, 0 }, { 0.5f, 0 }, { 1.5f, 2 }, { 9.0f, 3 } };
    for (const auto& c : cas)
    {
        brut->store (c.brut);
        EXPECT_EQ (editeur.modeCourant(), c.mode) << c.brut;
    }
}

namespace
{
void reglerMode (ModulationProcessor& p, int mode)
{
    auto* param = p.arbreParametres().getParameter ("mode");
    param->setValueNotifyingHost (param->convertTo0to1 ((float) mode));
}

bool rienARepeindre (const ModulationEditor::Repeints& r)
{
    return ! r.theme && ! r.fenetre && ! r.pied && ! r.boutonRate;
}
} // namespace

TEST (TimerEditeur, PremierTicPuisRien)
{
    ModulationProcessor processeur;
    ModulationEditor editeur (processeur);
    const auto premier = editeur.tic();
    EXPECT_TRUE (premier.pied);         // dernierTempo starts at -1
    EXPECT_TRUE (premier.boutonRate);
    EXPECT_FALSE (premier.fenetre);
    EXPECT_DOUBLE_EQ (editeur.tempoSuivi(), 120.0);
    EXPECT_TRUE (rienARepeindre (editeur.tic()));
}

TEST (TimerEditeur, TempoAuDelaDeUnCentieme)
{
    ModulationProcessor processeur;
    ModulationEditor editeur (processeur);
    processeur.affichage().tempo.store (120.0);
    editeur.tic();

    processeur.affichage().tempo.store (120.005);
    EXPECT_TRUE (rienARepeindre (editeur.tic()));
    processeur.affichage().tempo.store (120.009);
    EXPECT_TRUE (rienARepeindre (editeur.tic()));

    processeur.affichage().tempo.store (120.02);
    const auto r = editeur.tic();
    EXPECT_TRUE (r.pied);
    EXPECT_TRUE (r.boutonRate);
    EXPECT_FALSE (r.fenetre);
    EXPECT_DOUBLE_EQ (editeur.tempoSuivi(), 120.02);
}

TEST (TimerEditeur, MesureRepeintLeRate)
{
    // Sync on at "2 bars", 90 BPM: the rate knob's text counts in bars, so a new time signature
    // must reach it as a new tempo does
    ModulationProcessor processeur;
    ModulationEditor editeur (processeur);
    auto& arbre = processeur.arbreParametres();
    arbre.getParameter ("sync")->setValueNotifyingHost (1.0f);
    auto* note = arbre.getParameter ("note");
    note->setValueNotifyingHost (note->convertTo0to1 (9.0f));
    processeur.affichage().tempo.store (90.0);
    editeur.tic();
    const auto& rate = *editeur.boutonDe (IndexBouton::rate);
    EXPECT_EQ (rate.texteValeurAffiche(), utf8 ("0,19 Hz"));
    EXPECT_TRUE (rienARepeindre (editeur.tic()));

    processeur.affichage().tempsParMesure.store (3.0);   // 4/4 to 3/4
    const auto r = editeur.tic();
    EXPECT_TRUE (r.boutonRate);
    EXPECT_FALSE (r.pied);
    EXPECT_EQ (rate.texteValeurAffiche(), utf8 ("0,25 Hz"));
    EXPECT_TRUE (rienARepeindre (editeur.tic()));

    // what a window opened now shows
    ModulationEditor nouvelle (processeur);
    nouvelle.tic();
    EXPECT_EQ (nouvelle.boutonDe (IndexBouton::rate)->texteValeurAffiche(), utf8 ("0,25 Hz"));
}

TEST (TimerEditeur, ChangementDeModeRepeintTout)
{
    ModulationProcessor processeur;
    ModulationEditor editeur (processeur);
    editeur.tic();

    // the backdrop is rendered, then a mode change keeps it: the cards did not move
    auto image = editeur.createComponentSnapshot (editeur.getLocalBounds(), true, 1.0f);
    ASSERT_TRUE (editeur.cacheFond()->rendue().isValid());
    const auto cartesAvant = editeur.cacheFond()->cartesPrises().size();

    reglerMode (processeur, 3);
    const auto r = editeur.tic();
    EXPECT_TRUE (r.fenetre);
    EXPECT_FALSE (r.pied);
    EXPECT_EQ (editeur.modeSuivi(), 3);
    EXPECT_TRUE (editeur.cacheFond()->rendue().isValid());
    EXPECT_EQ (editeur.cacheFond()->cartesPrises().size(), cartesAvant);
    EXPECT_TRUE (rienARepeindre (editeur.tic()));

    // between Flanger and Phaser the layout is the same, but it runs again
    reglerMode (processeur, 1);
    EXPECT_TRUE (editeur.tic().fenetre);
    reglerMode (processeur, 2);
    EXPECT_TRUE (editeur.tic().fenetre);
    EXPECT_EQ (editeur.modeSuivi(), 2);
}

TEST (TimerEditeur, SondeDuModeSombreUneFoisParSeconde)
{
    ModulationProcessor processeur;
    ModulationEditor editeur (processeur);
    editeur.tic();
    for (int i = 0; i < 30 && editeur.ticsDepuisSondageTheme() != 0; ++i)
        editeur.tic();   // up to the tick of a poll
    ASSERT_EQ (editeur.ticsDepuisSondageTheme(), 0);
    // pretend the follower missed a change: the poll catches it on the 30th tick
    const auto systeme = vantrel::theme::modeSombreActif();
    editeur.suiviTheme().constater (! systeme);
    paletteCourante = &paletteSombre;
    for (int i = 1; i < 30; ++i)
        ASSERT_FALSE (editeur.tic().theme) << i;
    EXPECT_TRUE (editeur.tic().theme);
    EXPECT_EQ (editeur.suiviTheme().etatRetenu(), systeme);
    EXPECT_EQ (editeur.ticsDepuisSondageTheme(), 0);
    EXPECT_EQ (paletteCourante, &paletteClaire);
    for (int i = 0; i < 30; ++i)
        ASSERT_FALSE (editeur.tic().theme) << i;
}

TEST (TextesEditeur, Boutons)
{
    EXPECT_STREQ (textesBouton (B::feedback).texteDebut, "−95");    // U+2212
    EXPECT_STREQ (textesBouton (B::sortie).texteDebut, "−12");
    EXPECT_STREQ (textesBouton (B::sortie).infobulle, "Output : le volume de sortie (−12 à +12 dB).");
    EXPECT_TRUE (textesBouton (B::mix).grand);
    constexpr const char* identifiants[] = { "mix", "rate", "depth", "feedback", "voix", "detune", "delaiChorus",
                                             "delaiDoubler", "largeur", "coupeHaut", "coupeBas", "sortie" };
    for (int i = 0; i < nombreBoutons; ++i)
    {
        const auto& t = textesBouton ((B) i);
        EXPECT_STREQ (t.identifiant, identifiants[i]) << i;
        EXPECT_EQ (t.grand, i == 0) << i;
        EXPECT_EQ (juce::String (t.sousTitre).isEmpty(), i != 0) << i;
        // ordinary spaces only: no no-break space anywhere
        const auto info = utf8 (t.infobulle);
        EXPECT_FALSE (info.containsChar (0xA0) || info.containsChar (0x202F)) << i;
        EXPECT_TRUE (info.contains (" : ")) << i;
    }
    EXPECT_TRUE (utf8 (textesBouton (B::feedback).infobulle).contains (utf8 ("« creux »")));
    EXPECT_TRUE (utf8 (infobulleEcran).startsWith (utf8 ("À gauche, LE MOUVEMENT : ")));
}

TEST (TextesPied, TempoArrondiAuPair)
{
    struct Cas { bool connu; double tempo; const char* texte; };
    const Cas cas[] = { { true, 127.5, "tempo 128 BPM" }, { true, 126.5, "tempo 126 BPM" },
                        { true, 120.0, "tempo 120 BPM" }, { true, 0.4, "tempo 0 BPM" },
                        { true, 999.6, "tempo 1000 BPM" }, { true, 3.0e9, "tempo 3000000000 BPM" },
                        { false, 140.0, "tempo inconnu (120 BPM pour Sync)" } };
    for (const auto& c : cas)
        EXPECT_EQ (texteTempo (c.connu, c.tempo), c.texte) << c.tempo;
}

TEST (TextesPied, LigneDeLatence)
{
    EXPECT_TRUE (texteLien (false).isEmpty());
    EXPECT_EQ (texteLien (true), utf8 (" · relié à Tolmeris"));
    EXPECT_EQ (ligneLatence (texteTempo (false, 0.0), texteLien (false)),
               utf8 ("Aucune latence · tempo inconnu (120 BPM pour Sync) · le son d'origine "
                            "n'est jamais retardé ; Mix 0 % : il ressort intact"));
    EXPECT_TRUE (ligneLatence (texteTempo (true, 90.0), texteLien (true)).endsWith (utf8 ("intact · relié à Tolmeris")));
    EXPECT_STREQ (prefixeAuto, "AUTO  ");
}

TEST (SuiviAffichage, ReglagesMontresParLEcran)
{
    const InstantaneParametres base;
    EXPECT_FALSE (reglagesAffichesDifferents (base, base));

    using Modif = void (*) (InstantaneParametres&);
    const Modif montres[] = {
        [] (InstantaneParametres& s) { s.mode = Mode::doubler; }, [] (InstantaneParametres& s) { s.sync = true; },
        [] (InstantaneParametres& s) { s.note = 2; }, [] (InstantaneParametres& s) { s.voix = 4; },
        [] (InstantaneParametres& s) { s.rate = 0.81f; }, [] (InstantaneParametres& s) { s.depth = 51.0f; },
        [] (InstantaneParametres& s) { s.feedback = -50.0f; }, [] (InstantaneParametres& s) { s.detune = 12.1f; },
        [] (InstantaneParametres& s) { s.delaiChorus = 10.1f; }, [] (InstantaneParametres& s) { s.delaiDoubler = 22.1f; },
        [] (InstantaneParametres& s) { s.largeur = 99.0f; }, [] (InstantaneParametres& s) { s.tempo = 120.0001; },
        [] (InstantaneParametres& s) { s.depth = std::numeric_limits<float>::quiet_NaN(); },
    };
    for (size_t i = 0; i < std::size (montres); ++i)
    {
        auto s = base;
        montres[i] (s);
        EXPECT_TRUE (reglagesAffichesDifferents (s, base)) << i;
    }

    const Modif caches[] = { [] (InstantaneParametres& s) { s.coupeHaut = 8000.0f; },
                             [] (InstantaneParametres& s) { s.coupeBas = 200.0f; },
                             [] (InstantaneParametres& s) { s.mix = 0.0f; },
                             [] (InstantaneParametres& s) { s.sortie = -3.0f; } };
    for (size_t i = 0; i < std::size (caches); ++i)
    {
        auto s = base;
        caches[i] (s);
        EXPECT_FALSE (reglagesAffichesDifferents (s, base)) << i;
    }
}

TEST (TimerEditeur, LienEtStatutRepeignentLePiedSeulement)
{
    using essaisReseau::PairBrut;

    // A leader listening before the member's first pass, so the link comes at once.
    auto chef = std::make_unique<PairBrut> (essaisReseau::base());
    ModulationProcessor processeur;
    ASSERT_TRUE (essaisReseau::attendreLien (processeur.membre(), true, 3000));
    ModulationEditor editeur (processeur);
    editeur.stopTimer();   // the message loop runs below; only these tics may see the changes
    editeur.tic();
    EXPECT_TRUE (editeur.lienSuivi());

    // the leader goes: its loss notice reaches the member on the message thread
    ASSERT_TRUE (chef->accepter (1000));
    chef.reset();
    ASSERT_TRUE (essaisReseau::attendreQue ([&] { return ! processeur.membre().estRelie(); }, 2000));
    auto r = editeur.tic();
    EXPECT_TRUE (r.pied);
    EXPECT_FALSE (r.fenetre || r.boutonRate || r.theme);
    EXPECT_FALSE (editeur.lienSuivi());
    EXPECT_TRUE (rienARepeindre (editeur.tic()));

    chef = std::make_unique<PairBrut> (essaisReseau::base());
    ASSERT_TRUE (essaisReseau::attendreLien (processeur.membre(), true, 4000));
    EXPECT_TRUE (editeur.tic().pied);

    processeur.reglageAuto().definirMessage (utf8 ("Auto arrêté."));
    r = editeur.tic();
    EXPECT_TRUE (r.pied);
    EXPECT_FALSE (r.fenetre || r.boutonRate);
    EXPECT_EQ (editeur.messageAffiche(), utf8 ("Auto arrêté."));

    // the same text set again repaints nothing; an empty one brings the latency line back
    processeur.reglageAuto().definirMessage (utf8 ("Auto arrêté."));
    EXPECT_TRUE (rienARepeindre (editeur.tic()));
    processeur.reglageAuto().definirMessage ({});
    EXPECT_TRUE (editeur.tic().pied);
    EXPECT_TRUE (editeur.messageAffiche().isEmpty());
}
