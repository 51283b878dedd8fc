/*
 * Tests the Sync pill, which follows the "sync" and "note" parameters of a processor's tree, shows
 * them as a caption, and builds a popup menu with one Off item and eleven divisions. Menu answers
 * go to a static handler that takes a SafePointer, so a late answer to a destroyed pill does
 * nothing. Each choice becomes begin/set/end gestures on the parameters, which JournalGestes
 * records as strings. The last three tests run inside a displayed editor to check clicks, menu
 * colours and hover.
 */
#include "OutilsControles.h"
#include "core/common/Parametres.h"
#include "core/common/Utf8.h"
#include "editor/PaletteTheme.h"
#include "editor/Synchro.h"
#include "editor/TextesControles.h"

namespace
{
using SynchroEditeur = EditeurAffiche;


// One menu item that is not a separator, reduced to the fields the tests compare.
struct Article
{
    int id;
    juce::String texte;
    bool coche;
};

// Walks the menu's items in order, counting separators into the out parameter and keeping the
// other items. A disabled item fails the calling test but does not stop the walk.
std::vector<Article> articles (const juce::PopupMenu& menu, int& separateurs)
{
    std::vector<Article> liste;
    // Reset here, so the count covers only this menu even when the caller's variable is reused, as
    // it is at the second call.
    separateurs = 0;
    for (juce::PopupMenu::MenuItemIterator i (menu); i.next();)
    {
        const auto& a = i.getItem();
        if (a.isSeparator)
            ++separateurs;
        else
            liste.push_back ({ a.itemID, a.text, a.isTicked });
        EXPECT_TRUE (a.isSeparator || a.isEnabled);
    }
    return liste;
}
} // namespace

TEST (Synchro, SuitSesDeuxParametres)
{
    ModulationProcessor processeur;
    auto& arbre = processeur.arbreParametres();
    auto* note = arbre.getParameter ("note");
    note->setValueNotifyingHost (note->convertTo0to1 (3.0f));
    // The pill is built after note was set to 3, so the constructor must read the current values
    // and not wait for a change.
    ModulationEditor::Synchro pilule (*arbre.getParameter ("sync"), *note);
    EXPECT_FALSE (pilule.estSynchronise());
    EXPECT_EQ (pilule.divisionAffichee(), 3);   // the initial updates report the current values
    EXPECT_FALSE (pilule.estSurvole());
    EXPECT_EQ (pilule.getTooltip(), utf8 (infobulleSynchro));

    // The caption shows the division only while Sync is on: index 3 reads 1/8D and index 7 reads
    // 1/2.
    EXPECT_EQ (pilule.legende(), utf8 ("SYNC : OFF  ▾"));
    arbre.getParameter ("sync")->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (pilule.estSynchronise());
    EXPECT_EQ (pilule.legende(), utf8 ("SYNC : 1/8D  ▾"));
    note->setValueNotifyingHost (note->convertTo0to1 (7.0f));
    EXPECT_EQ (pilule.legende(), utf8 ("SYNC : 1/2  ▾"));

    struct Cas { float valeur; int index; };
    // Note values are rounded half to even and clamped to 0..10: 2.5 gives 2, 3.5 gives 4, 9.49
    // gives 9, 11 gives 10 and -1 gives 0.
    constexpr Cas cas[] = { { 2.5f, 2 }, { 3.5f, 4 }, { 11.0f, 10 }, { -1.0f, 0 }, { 9.49f, 9 } };
    for (const auto& c : cas)
    {
        pilule.surChangementNote (c.valeur);
        EXPECT_EQ (pilule.divisionAffichee(), c.index) << c.valeur;
    }
    // One half still counts as off.
    pilule.surChangementSync (0.5f);
    EXPECT_FALSE (pilule.estSynchronise());
}

TEST (Synchro, MenuDouzeArticlesUnSeulCoche)
{
    ModulationProcessor processeur;
    auto& arbre = processeur.arbreParametres();
    ModulationEditor::Synchro pilule (*arbre.getParameter ("sync"), *arbre.getParameter ("note"));

    int separateurs = 0;
    auto liste = articles (pilule.creerMenu(), separateurs);
    ASSERT_EQ (liste.size(), 12u);
    EXPECT_EQ (separateurs, 1);
    // Off has ID 1 and division i has ID i + 2, so ID 0 stays free for a dismissed menu.
    EXPECT_EQ (liste[0].id, 1);
    EXPECT_EQ (liste[0].texte, "Off (le Rate en Hz)");
    EXPECT_TRUE (liste[0].coche);
    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ (liste[(size_t) i + 1].id, i + 2);
        EXPECT_EQ (liste[(size_t) i + 1].texte, juce::String ("au tempo : ") + nomsDivisions[i]);
        EXPECT_FALSE (liste[(size_t) i + 1].coche) << i;
    }

    arbre.getParameter ("sync")->setValueNotifyingHost (1.0f);
    liste = articles (pilule.creerMenu(), separateurs);
    EXPECT_FALSE (liste[0].coche);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (liste[(size_t) i + 1].coche, i == 7) << i;
}

TEST (Synchro, ChoixDuMenu)
{
    ModulationProcessor processeur;
    auto& arbre = processeur.arbreParametres();
    auto pilule = std::make_unique<ModulationEditor::Synchro> (*arbre.getParameter ("sync"), *arbre.getParameter ("note"));
    JournalGestes journal (processeur);
    // Becomes null when the pill is destroyed, which the last calls of this test rely on.
    const juce::Component::SafePointer<ModulationEditor::Synchro> sur (pilule.get());

    // a division while Sync is off: two gestures, the division first
    ModulationEditor::Synchro::surChoixMenu (sur, 2 + 3);
    EXPECT_EQ (journal.evenements,
               juce::StringArray ({ "debut note", "note 3", "fin note", "debut sync", "sync 1", "fin sync" }));
    EXPECT_TRUE (pilule->estSynchronise());
    EXPECT_EQ (pilule->divisionAffichee(), 3);

    // the ticked item again: nothing
    journal.evenements.clear();
    ModulationEditor::Synchro::surChoixMenu (sur, 2 + 3);
    EXPECT_TRUE (journal.evenements.isEmpty()) << journal.evenements.joinIntoString (", ").toStdString();

    // another division while on: only the note moves
    ModulationEditor::Synchro::surChoixMenu (sur, 2 + 10);
    EXPECT_EQ (journal.evenements, juce::StringArray ({ "debut note", "note 10", "fin note" }));

    // off keeps the division
    journal.evenements.clear();
    ModulationEditor::Synchro::surChoixMenu (sur, 1);
    EXPECT_EQ (journal.evenements, juce::StringArray ({ "debut sync", "sync 0", "fin sync" }));
    EXPECT_FALSE (pilule->estSynchronise());
    EXPECT_EQ (pilule->divisionAffichee(), 10);

    // dismissed, or answered after the pill is gone: nothing
    journal.evenements.clear();
    // 0 is a dismissed menu and -1 is an out-of-range ID; neither moves a parameter.
    ModulationEditor::Synchro::surChoixMenu (sur, 0);
    ModulationEditor::Synchro::surChoixMenu (sur, -1);
    pilule.reset();
    ModulationEditor::Synchro::surChoixMenu (sur, 2);
    EXPECT_TRUE (journal.evenements.isEmpty());
}

TEST_F (SynchroEditeur, LeClicOuvreUnMenuClair)
{
    auto& pilule = *editeur->synchro();
    ASSERT_TRUE (pilule.isVisible());
    EXPECT_EQ (pilule.getBounds(), juce::Rectangle<int> (380, 502, 124, 20));

    // pressed inside, released outside: no menu
    appuyer (centre (pilule));
    relacher (centre (pilule) + juce::Point<float> (0.0f, 40.0f));
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    // Moves the fixture's clock on before the next click.
    temps += 1000;

    cliquer (centre (pilule));
    auto* menu = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (menu, nullptr);
    EXPECT_TRUE (menu->isOnDesktop());   // a window of its own, outside the editor's tree
    // The menu is a separate window, so it does not inherit from the editor's tree; its look and
    // its light-palette colours have to be given to it.
    EXPECT_EQ (&menu->getLookAndFeel(), &editeur->apparence());
    EXPECT_EQ (menu->findColour (juce::PopupMenu::backgroundColourId), paletteClaire.surface);
    EXPECT_EQ (menu->findColour (juce::PopupMenu::textColourId), paletteClaire.textePrincipal);
    EXPECT_EQ (menu->findColour (juce::PopupMenu::highlightedBackgroundColourId), paletteClaire.fondSurvol);

    // dismissed: nothing changes
    JournalGestes journal (processeur);
    juce::PopupMenu::dismissAllActiveMenus();
    pomperMessages (50);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_TRUE (journal.evenements.isEmpty());
}

TEST_F (SynchroEditeur, FermerLEditeurMenuOuvert)
{
    cliquer (centre (*editeur->synchro()));
    ASSERT_NE (juce::Component::getCurrentlyModalComponent(), nullptr);
    JournalGestes journal (processeur);
    // The editor is destroyed while the menu and its pending callback are still alive, and only
    // then is the menu dismissed.
    editeur->removeFromDesktop();
    editeur.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    pomperMessages (50);
    EXPECT_TRUE (journal.evenements.isEmpty());
}

TEST_F (SynchroEditeur, SurvolEtCouleurs)
{
    auto& pilule = *editeur->synchro();
    deplacer (centre (pilule));
    EXPECT_TRUE (pilule.estSurvole());
    // The pill is 20 pixels high, so 30 pixels below its centre is outside it.
    deplacer (centre (pilule) + juce::Point<float> (0.0f, 30.0f));
    EXPECT_FALSE (pilule.estSurvole());
}
