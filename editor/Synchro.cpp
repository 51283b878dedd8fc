#include "editor/Synchro.h"

#include "core/common/Parametres.h"
#include "editor/OutilsDessin.h"
#include "editor/PaletteTheme.h"
#include "editor/Polices.h"
#include "editor/TextesControles.h"

ModulationEditor::Synchro::Synchro (juce::RangedAudioParameter& parametreSync,
                                    juce::RangedAudioParameter& parametreNote)
    : attacheSync (parametreSync, [this] (float v) { surChangementSync (v); }, nullptr),
      attacheNote (parametreNote, [this] (float v) { surChangementNote (v); }, nullptr)
{
    attacheSync.sendInitialUpdate();
    attacheNote.sendInitialUpdate();
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip (utf8 (infobulleSynchro));
}

ModulationEditor::Synchro::~Synchro() = default;

void ModulationEditor::Synchro::surChangementSync (float valeur)
{
    actif = valeur > 0.5f;
    repaint();
}

void ModulationEditor::Synchro::surChangementNote (float valeur)
{
    indexNote = juce::jlimit (0, 10, juce::roundToInt (valeur));
    repaint();
}

void ModulationEditor::Synchro::mouseEnter (const juce::MouseEvent&)
{
    survol = true;
    repaint();
}

void ModulationEditor::Synchro::mouseExit (const juce::MouseEvent&)
{
    survol = false;
    repaint();
}

void ModulationEditor::Synchro::mouseUp (const juce::MouseEvent& e)
{
    const auto position = e.getPosition();
    if (position.x < 0 || position.y < 0 || position.x >= getWidth() || position.y >= getHeight())
        return;

    creerMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                               [pilule = juce::Component::SafePointer<Synchro> (this)] (int r) {
                                   surChoixMenu (pilule, r);
                               });
}

juce::PopupMenu ModulationEditor::Synchro::creerMenu()
{
    juce::PopupMenu menu;
    // shown with only a target, the menu is a desktop window of its own: without this it
    // would take the framework's default (dark) look, not the window's light one
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addItem (1, utf8 (menuSynchroOff), true, ! actif);
    menu.addSeparator();
    for (int i = 0; i < 11; ++i)
        menu.addItem (2 + i, utf8 (menuSynchroTempo) + nomsDivisions[i], true, actif && i == indexNote);
    return menu;
}

void ModulationEditor::Synchro::surChoixMenu (juce::Component::SafePointer<Synchro> pilule, int r)
{
    if (pilule == nullptr || r < 1)
        return;
    if (r == 1)
    {
        pilule->attacheSync.setValueAsCompleteGesture (0.0f);
        return;
    }
    pilule->attacheNote.setValueAsCompleteGesture ((float) (r - 2));
    // the note's gesture may have reached listeners that closed the window
    if (pilule != nullptr)
        pilule->attacheSync.setValueAsCompleteGesture (1.0f);
}

juce::String ModulationEditor::Synchro::legende() const
{
    return utf8 (legendeSynchro) + (actif ? juce::String (nomsDivisions[indexNote]) : utf8 (legendeSynchroOff))
           + utf8 (flecheSynchro);
}

void ModulationEditor::Synchro::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const auto w = juce::jmax ((float) getWidth() - 1.0f, 0.0f), h = juce::jmax ((float) getHeight() - 1.0f, 0.0f);
    const juce::Rectangle<float> corps (0.5f, 0.5f, w, h);

    g.setColour (actif ? p.synchroActif : (survol ? p.fondSurvol : p.surface));
    g.fillRoundedRectangle (corps, h / 2.0f);
    g.setColour (actif ? p.accent : (survol ? avecAlpha (p.accent, 0.6f) : p.contour));
    g.drawRoundedRectangle (corps, h / 2.0f, 1.0f);

    g.setColour (actif ? p.texteSynchroActif : p.texteSecondaire);
    g.setFont (policeEtiquette (10.0f));
    g.drawText (legende(), getLocalBounds(), juce::Justification::centred, true);
}
