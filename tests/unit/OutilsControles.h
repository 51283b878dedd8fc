#pragma once

// What the editor's control tests share: the host's view of the parameter gestures, and a
// real editor window on the X display driven by synthesised mouse events through its peer,
// so that hit testing, mouse capture, click counting and the tooltip window all run as
// they do for a user.

#include "BoucleMessages.h"
#include "core/ModulationProcessor.h"
#include "editor/ModulationEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <memory>
#include <vector>

namespace juce
{
// readable failures
inline void PrintTo (const String& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo (const StringArray& s, std::ostream* os) { *os << "[" << s.joinIntoString (" | ").toStdString() << "]"; }
} // namespace juce

/** Every gesture start, value and gesture end the host would receive, in order, as
    "debut id", "id valeur" (plain units) and "fin id". */
class JournalGestes : public juce::AudioProcessorListener
{
public:
    explicit JournalGestes (juce::AudioProcessor& p) : processeur (p) { processeur.addListener (this); }
    ~JournalGestes() override { processeur.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float valeur) override
    {
        auto* p = parametre (index);
        const auto plaine = p->convertFrom0to1 (valeur);
        const auto texte = std::abs (plaine - std::round (plaine)) < 1.0e-4f ? juce::String (juce::roundToInt (plaine))
                                                                             : juce::String (plaine, 3);
        evenements.add (p->paramID + " " + texte);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        evenements.add ("debut " + parametre (index)->paramID);
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        evenements.add ("fin " + parametre (index)->paramID);
    }

    juce::StringArray evenements;

private:
    juce::RangedAudioParameter* parametre (int index) const
    {
        return dynamic_cast<juce::RangedAudioParameter*> (processeur.getParameters()[index]);
    }

    juce::AudioProcessor& processeur;
};

/** A mouse event at a point of a component's own pixels, from the main mouse, for calling
    the component's mouse callbacks directly when it is not on the screen. */
inline juce::MouseEvent evenementSouris (juce::Component& c, juce::Point<float> p)
{
    const auto maintenant = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), p, {}, juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &c, &c, maintenant, p,
             maintenant, 0, false };
}

/** The mouse entering a component at its centre, or leaving it, as the framework tells it. */
inline void survoler (juce::Component& c, bool dessus)
{
    const auto e = evenementSouris (c, c.getLocalBounds().toFloat().getCentre());
    if (dessus)
        c.mouseEnter (e);
    else
        c.mouseExit (e);
}

/** A processor and its editor in a window of its own, away from the X pointer so that the
    real mouse sends it nothing; the tests move a synthesised mouse instead. Skips when
    there is no display. */
class EditeurAffiche : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display (run under xvfb-run)";
        editeur = std::make_unique<ModulationEditor> (processeur);
        editeur->setTopLeftPosition (3000, 3000);
        editeur->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editeur->setVisible (true);
        pair = editeur->getPeer();
        ASSERT_NE (pair, nullptr);
        // The window takes the input focus, as a click gives it under a window manager: a
        // menu closes itself when no window of its process holds the focus.
        pair->grabFocus();
        pomperMessages (50);
    }

    void TearDown() override
    {
        if (editeur != nullptr)
        {
            relacher (dernierePosition);
            editeur->removeFromDesktop();
            juce::ModifierKeys::currentModifiers = {};
        }
        editeur.reset();
    }

    /** One mouse event at a point of the window with these buttons and keys held. The
        framework reads the keys from the global state, as the platform layer sets it. */
    void evenement (juce::Point<float> p, juce::ModifierKeys boutons)
    {
        temps += 16;
        dernierePosition = p;
        juce::ModifierKeys::currentModifiers = boutons;
        pair->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, boutons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                temps);
    }

    void deplacer (juce::Point<float> p) { evenement (p, {}); }
    void appuyer (juce::Point<float> p, juce::ModifierKeys extra = {})
    {
        evenement (p, extra.withFlags (juce::ModifierKeys::leftButtonModifier));
    }
    void relacher (juce::Point<float> p) { evenement (p, {}); }

    /** A press and release at one point; the next click is too late to make a double. */
    void cliquer (juce::Point<float> p, juce::ModifierKeys extra = {})
    {
        deplacer (p);
        appuyer (p, extra);
        relacher (p);
        temps += 1000;
    }

    /** A press at `de`, a drag in steps to `a` with the button held, no release. */
    void glisser (juce::Point<float> de, juce::Point<float> a, int pas = 8)
    {
        deplacer (de);
        appuyer (de);
        for (int i = 1; i <= pas; ++i)
            evenement (de + (a - de) * ((float) i / (float) pas),
                       juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    }

    /** The centre of a child, in window coordinates. */
    static juce::Point<float> centre (const juce::Component& c)
    {
        return c.getBounds().toFloat().getCentre();
    }

    /** What the framework finds under the synthesised mouse: the component the tooltip
        window asks for its tip. */
    juce::Component* sousLaSouris() const
    {
        return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    }

    void reglerParametre (const char* id, float plaine)
    {
        auto* p = processeur.arbreParametres().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plaine));
    }

    float valeurPlaine (const char* id) const
    {
        auto* p = processeur.arbreParametres().getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    ModulationProcessor processeur;
    std::unique_ptr<ModulationEditor> editeur;
    juce::ComponentPeer* pair = nullptr;
    juce::int64 temps = juce::Time::currentTimeMillis();
    juce::Point<float> dernierePosition;
};
