// A host whose connection proxies carry the controller's message to the component, and may
// carry it late, after the host closed or made instances: the component takes only the live
// controller that the message names and that serves no other component.
#include "ContexteHote.h"
#include "FluxHote.h"

#include "core/common/TableParametres.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor")
#include <public.sdk/source/common/memorystream.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <memory>

using namespace brut;

namespace
{
/** The host's proxy on one side of a connection: what that side sends is kept here, to be
    delivered when the test says. */
class Relais : public ObjetHote<Vst::IConnectionPoint>
{
public:
    Relais() : ObjetHote (Vst::IConnectionPoint_iid) {}

    ~Relais()
    {
        for (auto* m : gardes)
            m->release();
    }

    tresult PLUGIN_API connect (IConnectionPoint*) override { return kResultTrue; }
    tresult PLUGIN_API disconnect (IConnectionPoint*) override { return kResultTrue; }

    tresult PLUGIN_API notify (Vst::IMessage* message) override
    {
        if (message == nullptr)
            return kInvalidArgument;
        message->addRef();
        gardes.push_back (message);
        return kResultTrue;
    }

    std::vector<Vst::IMessage*> gardes;
};

/** One insert whose component and controller are each connected to a proxy, not to each
    other; the controller's message to the component waits in `versComposant`. */
class PaireRelayee
{
public:
    PaireRelayee (ModuleBrut& m, ContexteHote& contexte)
    {
        m.usine->createInstance (reinterpret_cast<FIDString> (m.classeComposant), Vst::IComponent_iid,
                                 reinterpret_cast<void**> (&composant));
        if (composant == nullptr || composant->initialize (contexte.inconnu()) != kResultOk)
            return;
        TUID classe {};
        composant->getControllerClassId (classe);
        m.usine->createInstance (reinterpret_cast<FIDString> (classe), Vst::IEditController_iid,
                                 reinterpret_cast<void**> (&controleur));
        if (controleur == nullptr || controleur->initialize (contexte.inconnu()) != kResultOk)
            return;
        pointComposant = interrogerInterface<Vst::IConnectionPoint> (composant, Vst::IConnectionPoint_iid);
        pointControleur = interrogerInterface<Vst::IConnectionPoint> (controleur, Vst::IConnectionPoint_iid);
        if (pointComposant == nullptr || pointControleur == nullptr)
            return;
        pointComposant->connect (&versControleur);
        pointControleur->connect (&versComposant);
    }

    ~PaireRelayee()
    {
        fermerControleur();
        if (pointComposant != nullptr)
        {
            pointComposant->disconnect (&versControleur);
            pointComposant->release();
        }
        if (composant != nullptr)
        {
            composant->terminate();
            composant->release();
        }
    }

    /** The controller's one message, once it sent it. */
    Vst::IMessage* message() const { return versComposant.gardes.size() == 1 ? versComposant.gardes[0] : nullptr; }

    /** Terminated and released, as a host closing the editor's side does first. */
    void fermerControleur()
    {
        if (pointControleur != nullptr)
        {
            pointControleur->disconnect (&versComposant);
            pointControleur->release();
            pointControleur = nullptr;
        }
        if (controleur != nullptr)
        {
            controleur->terminate();
            controleur->release();
            controleur = nullptr;
        }
    }

    /** The mix as the controller shows it, once the host gave it the component's state. */
    Vst::ParamValue mixDuControleur (const juce::MemoryBlock& etat)
    {
        MemoryStream flux (const_cast<void*> (etat.getData()), (TSize) etat.getSize());
        controleur->setComponentState (&flux);
        for (int32 i = 0; i < controleur->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            if (controleur->getParameterInfo (i, info) == kResultOk && titre (info) == tableParametres[pMix].nom)
                return controleur->getParamNormalized (info.id);
        }
        return -1.0;
    }

    Vst::IComponent* composant = nullptr;
    Vst::IEditController* controleur = nullptr;
    Vst::IConnectionPoint* pointComposant = nullptr;
    Vst::IConnectionPoint* pointControleur = nullptr;
    Relais versComposant, versControleur;
};

juce::MemoryBlock etatAvecMix (const char* mix)
{
    auto g = chargerBundle();
    if (g.instance == nullptr || ! hote::reglerTexte (*g.instance, "mix", mix))
        return {};
    return hote::etatComposant (*g.instance);
}

tresult charger (Vst::IComponent& composant, const juce::MemoryBlock& etat)
{
    FluxLecture flux (etat, {});
    return composant.setState (&flux);
}
} // namespace

// The message reaches its component only after the host terminated the controller that sent
// it: the component takes none, and loads on its own as before.
TEST (RelaisConnexion, MessageApresLaTerminaison)
{
    const auto etat = etatAvecMix ("10");
    ASSERT_GT (etat.getSize(), 0u);
    ContexteHote contexte;
    ModuleBrut module;
    ASSERT_TRUE (module.pret());
    PaireRelayee paire (module, contexte);
    ASSERT_NE (paire.message(), nullptr);

    // Terminated, still held by the host, while the message is on its way.
    paire.controleur->terminate();
    EXPECT_EQ (paire.pointComposant->notify (paire.message()), kResultTrue);
    EXPECT_EQ (charger (*paire.composant, etat), kResultTrue);
    paire.fermerControleur();
    EXPECT_EQ (charger (*paire.composant, etat), kResultTrue);
}

// Messages that come late, after the host released their controller and made another (which
// the allocator may place where the first one was), or that a proxy hands to the wrong
// component: each controller serves its own component only.
TEST (RelaisConnexion, MessagesEnRetard)
{
    const auto etat10 = etatAvecMix ("10"), etat90 = etatAvecMix ("90");
    ASSERT_TRUE (etat10.getSize() > 0 && etat90.getSize() > 0);
    ContexteHote contexte;
    ModuleBrut module;
    ASSERT_TRUE (module.pret());

    auto premiere = std::make_unique<PaireRelayee> (module, contexte);
    auto* messagePremier = premiere->message();
    ASSERT_NE (messagePremier, nullptr);
    messagePremier->addRef();
    premiere->fermerControleur();
    PaireRelayee seconde (module, contexte);
    ASSERT_NE (seconde.message(), nullptr);

    EXPECT_EQ (seconde.pointComposant->notify (seconde.message()), kResultTrue);
    EXPECT_EQ (premiere->pointComposant->notify (messagePremier), kResultTrue);
    EXPECT_EQ (premiere->pointComposant->notify (seconde.message()), kResultTrue);
    messagePremier->release();

    ASSERT_EQ (charger (*premiere->composant, etat10), kResultTrue);
    ASSERT_EQ (charger (*seconde.composant, etat90), kResultTrue);
    EXPECT_NEAR (seconde.mixDuControleur (etat90), 0.9, 1.0e-6) << "the controller shows another component's mix";
    premiere.reset();
    EXPECT_NEAR (seconde.mixDuControleur (etat90), 0.9, 1.0e-6);
}
