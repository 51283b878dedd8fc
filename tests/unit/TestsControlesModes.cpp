/*
 * Tests for the four-cell mode selector: cell geometry and hit testing, following the mode
 * parameter with rounding, turning a click into one host gesture, and tracking which cell the
 * mouse is over. The cellule helper gives the centre of a cell in window coordinates, which the
 * mouse tests click and hover on.
 */
#include "OutilsControles.h"
#include "editor/Modes.h"
#include "editor/OutilsDessin.h"
#include "editor/TextesControles.h"

namespace
{
using ModesEditeur = EditeurAffiche;

// the centre of cell i, in window coordinates
juce::Point<float> cellule (const ModulationEditor::Modes& m, int i)
{
    const auto w = (float) m.getWidth();
    // Selector position, plus the cell's start and half its width across, plus half the height
    // down.
    return m.getPosition().toFloat()
           + juce::Point<float> (debutCellule (w, i) + largeurCellule (w) / 2.0f, (float) m.getHeight() / 2.0f);
}
} // namespace

TEST (Modes, GeometrieDesCellules)
{
    // At 1048 px each cell is 254.5 wide and cell i starts at i × 264.5, leaving 10 px gaps: 4 ×
    // 254.5 + 3 × 10 = 1048.
    EXPECT_FLOAT_EQ (largeurCellule (1048.0f), 254.5f);
    constexpr float debuts[] = { 0.0f, 264.5f, 529.0f, 793.5f };
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (debutCellule (1048.0f, i), debuts[i]) << i;

    ModulationProcessor processeur;
    auto modes = creerModes (*processeur.arbreParametres().getParameter ("mode"));
    modes->setSize (1048, 60);
    struct Cas { float x, y; int cellule; };
    // Left and top edges count as inside. The right edge of a cell, the gaps, x = 1048, y = 60 and
    // negative y all give −1.
    constexpr Cas cas[] = { { 0.0f, 0.0f, 0 },       { 254.4f, 59.9f, 0 }, { 254.5f, 30.0f, -1 },  // right edge excluded
                            { 260.0f, 30.0f, -1 },   { 264.5f, 30.0f, 1 }, { 529.0f, 0.0f, 2 },
                            { 1047.9f, 30.0f, 3 },   { 1048.0f, 30.0f, -1 }, { 500.0f, 60.0f, -1 },
                            { 500.0f, -0.1f, -1 } };
    for (const auto& c : cas)
        EXPECT_EQ (modes->celluleA ({ c.x, c.y }), c.cellule) << c.x << ", " << c.y;
}

TEST (Modes, SuitLeParametreArrondiAuPair)
{
    ModulationProcessor processeur;
    auto& parametre = *processeur.arbreParametres().getParameter ("mode");
    parametre.setValueNotifyingHost (parametre.convertTo0to1 (2.0f));
    auto modes = creerModes (parametre);
    EXPECT_EQ (modes->modeAffiche(), 2);   // the initial update reports the current value at once
    EXPECT_EQ (modes->celluleSurvolee(), -1);
    EXPECT_EQ (modes->getTooltip(), utf8 (infobulleModes));
    EXPECT_EQ (modes->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    struct Cas { float valeur; int mode; };
    // Halves go to the even neighbour (2.5 → 2, 0.5 → 0, 1.5 → 2), and results are held within 0
    // to 3 (7 → 3, −1 → 0, 3.5 → 3).
    constexpr Cas cas[] = { { 2.5f, 2 }, { 3.5f, 3 }, { 0.5f, 0 }, { 1.5f, 2 }, { 7.0f, 3 }, { -1.0f, 0 } };
    for (const auto& c : cas)
    {
        modes->surChangementMode (c.valeur);
        EXPECT_EQ (modes->modeAffiche(), c.mode) << c.valeur;
    }

    // a host change on the message thread reaches the selector at once
    parametre.setValueNotifyingHost (parametre.convertTo0to1 (1.0f));
    EXPECT_EQ (modes->modeAffiche(), 1);
}

TEST_F (ModesEditeur, UnClicUnGesteComplet)
{
    auto& modes = *editeur->modes();
    JournalGestes journal (processeur);

    // One click sends a complete gesture: begin, the value 2, end.
    cliquer (cellule (modes, 2));
    EXPECT_EQ (journal.evenements, juce::StringArray ({ "debut mode", "mode 2", "fin mode" }));
    EXPECT_EQ (modes.modeAffiche(), 2);
    EXPECT_EQ (valeurPlaine ("mode"), 2.0f);

    // the cell already selected sends nothing to the host
    journal.evenements.clear();
    cliquer (cellule (modes, 2));
    EXPECT_TRUE (journal.evenements.isEmpty()) << journal.evenements.joinIntoString (", ").toStdString();

    // a press in the gap between two cells does nothing
    cliquer (modes.getPosition().toFloat() + juce::Point<float> (259.5f, 30.0f));
    EXPECT_TRUE (journal.evenements.isEmpty());

    // the mode changes on the press; a drag and a release elsewhere add nothing
    glisser (cellule (modes, 3), cellule (modes, 0));
    relacher (cellule (modes, 0));
    EXPECT_EQ (journal.evenements, juce::StringArray ({ "debut mode", "mode 3", "fin mode" }));
    EXPECT_EQ (modes.modeAffiche(), 3);
}

TEST_F (ModesEditeur, SurvolSuitLaSouris)
{
    auto& modes = *editeur->modes();
    EXPECT_EQ (modes.celluleSurvolee(), -1);
    deplacer (cellule (modes, 1));
    EXPECT_EQ (modes.celluleSurvolee(), 1);
    // 40 px right of centre is still inside cell 1, whose half width is 127.25.
    deplacer (cellule (modes, 1) + juce::Point<float> (40.0f, 10.0f));
    EXPECT_EQ (modes.celluleSurvolee(), 1);
    deplacer (modes.getPosition().toFloat() + juce::Point<float> (259.5f, 30.0f));   // a gap
    EXPECT_EQ (modes.celluleSurvolee(), -1);
    deplacer (cellule (modes, 3));
    EXPECT_EQ (modes.celluleSurvolee(), 3);
    deplacer ({ 500.0f, 600.0f });   // out of the selector
    EXPECT_EQ (modes.celluleSurvolee(), -1);
}
