#pragma once

// A host written on the raw VST 3 interfaces, as the plug-in's tests drive the built bundle
// where the framework's hosting layer would hide what matters: the module and its factory,
// the host's component handler and one insert (component, controller, processor).
#include "ModuleVst3.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor")
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace brut
{
using namespace Steinberg;

inline bool memeIid (const TUID a, const TUID b)
{
    return FUnknownPrivate::iidEqual (a, b);
}

/** The COM side of an object the host hands the plug-in: FUnknown and one interface, its
    references counted (the caller owns the first). */
template <typename Interface>
class ObjetHote : public Interface
{
public:
    explicit ObjetHote (const TUID iidInterface) : identifiant (iidInterface) {}

    tresult PLUGIN_API queryInterface (const TUID demande, void** obj) override
    {
        if (memeIid (demande, FUnknown_iid) || memeIid (demande, identifiant))
        {
            *obj = static_cast<Interface*> (this);
            addRef();
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return (uint32) ++references; }
    uint32 PLUGIN_API release() override { return (uint32) --references; }

    std::atomic<int> references { 1 };

private:
    const char* const identifiant;
};

/** How many calls a host took for each parameter. Any thread. */
class CompteParametres
{
public:
    void ajouter (Vst::ParamID id)
    {
        const std::lock_guard<std::mutex> l (verrou);
        ++nombres[id];
    }

    int operator[] (Vst::ParamID id) const
    {
        const std::lock_guard<std::mutex> l (verrou);
        const auto i = nombres.find (id);
        return i == nombres.end() ? 0 : i->second;
    }

    /** Every parameter called at least once, with its count. */
    std::map<Vst::ParamID, int> tous() const
    {
        const std::lock_guard<std::mutex> l (verrou);
        return nombres;
    }

private:
    mutable std::mutex verrou;
    std::map<Vst::ParamID, int> nombres;
};

/** The host's side of parameter edits: counts the gestures' calls per parameter, on whatever
    thread the plug-in makes them, the edits that came with no gesture open, the last value
    edited, and the calls that came from another thread than the one that made it (the host's
    UI thread). */
class GestionnaireHote : public Vst::IComponentHandler
{
public:
    tresult PLUGIN_API queryInterface (const TUID demande, void** obj) override
    {
        if (memeIid (demande, FUnknown_iid) || memeIid (demande, Vst::IComponentHandler_iid))
        {
            *obj = this;
            addRef();
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return (uint32) ++references; }
    uint32 PLUGIN_API release() override { return (uint32) --references; }

    tresult PLUGIN_API beginEdit (Vst::ParamID id) override
    {
        noterFil();
        {
            const std::lock_guard<std::mutex> l (verrou);
            ++ouverts[id];
        }
        debuts.ajouter (id);
        return kResultOk;
    }

    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue valeur) override
    {
        noterFil();
        {
            const std::lock_guard<std::mutex> l (verrou);
            if (ouverts[id] <= 0)
                horsGeste.ajouter (id);
            dernieres[id] = valeur;
        }
        editions.ajouter (id);
        return kResultOk;
    }

    tresult PLUGIN_API endEdit (Vst::ParamID id) override
    {
        noterFil();
        {
            const std::lock_guard<std::mutex> l (verrou);
            --ouverts[id];
        }
        fins.ajouter (id);
        return kResultOk;
    }

    tresult PLUGIN_API restartComponent (int32) override
    {
        noterFil();
        return kResultOk;
    }

    /** The value of the last performEdit of a parameter, if any came. */
    std::optional<Vst::ParamValue> derniere (Vst::ParamID id)
    {
        const std::lock_guard<std::mutex> l (verrou);
        const auto i = dernieres.find (id);
        return i == dernieres.end() ? std::nullopt : std::optional<Vst::ParamValue> (i->second);
    }

    std::atomic<int> references { 1 };
    CompteParametres debuts, editions, fins;
    CompteParametres horsGeste;   // performEdit while no beginEdit of that parameter was open
    std::atomic<int> appels { 0 }, horsFilHote { 0 };

private:
    void noterFil()
    {
        ++appels;
        if (std::this_thread::get_id() != filHote)
            ++horsFilHote;
    }

    const std::thread::id filHote = std::this_thread::get_id();
    std::mutex verrou;
    std::map<Vst::ParamID, int> ouverts;
    std::map<Vst::ParamID, Vst::ParamValue> dernieres;
};

//==============================================================================
/** What the plug-in hands back as output parameter changes of its process calls: the last
    value given for each parameter. Filled on the audio thread, read on any. */
class ChangementsSortie : public Vst::IParameterChanges
{
public:
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    int32 PLUGIN_API getParameterCount() override { return (int32) files.size(); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return index >= 0 && index < (int32) files.size() ? &files[(size_t) index] : nullptr;
    }

    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        for (size_t i = 0; i < files.size(); ++i)
            if (files[i].id == id)
            {
                index = (int32) i;
                return &files[i];
            }
        if (files.size() == files.capacity())
            return nullptr;   // the queues' addresses stay valid through the block
        files.emplace_back (id);
        index = (int32) files.size() - 1;
        return &files.back();
    }

    /** Before each block. */
    void vider()
    {
        files.clear();
        files.reserve (64);
    }

    /** After each block: what the block handed back joins what came before. */
    void recueillir()
    {
        const std::lock_guard<std::mutex> l (verrou);
        for (const auto& f : files)
            if (! f.points.empty())
            {
                valeurs[f.id] = f.points.back().second;
                ++nombres[f.id];
            }
    }

    std::optional<Vst::ParamValue> derniere (Vst::ParamID id)
    {
        const std::lock_guard<std::mutex> l (verrou);
        const auto i = valeurs.find (id);
        return i == valeurs.end() ? std::nullopt : std::optional<Vst::ParamValue> (i->second);
    }

    /** How many blocks handed a value of the parameter back. */
    int nombre (Vst::ParamID id)
    {
        const std::lock_guard<std::mutex> l (verrou);
        return nombres[id];
    }

private:
    struct File : public Vst::IParamValueQueue
    {
        explicit File (Vst::ParamID p) : id (p) {}

        tresult PLUGIN_API queryInterface (const TUID, void** obj) override
        {
            *obj = nullptr;
            return kNoInterface;
        }
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }

        Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        int32 PLUGIN_API getPointCount() override { return (int32) points.size(); }
        tresult PLUGIN_API getPoint (int32 index, int32& decalage, Vst::ParamValue& valeur) override
        {
            if (index < 0 || index >= (int32) points.size())
                return kResultFalse;
            decalage = points[(size_t) index].first;
            valeur = points[(size_t) index].second;
            return kResultOk;
        }
        tresult PLUGIN_API addPoint (int32 decalage, Vst::ParamValue valeur, int32& index) override
        {
            points.emplace_back (decalage, valeur);
            index = (int32) points.size() - 1;
            return kResultOk;
        }

        Vst::ParamID id;
        std::vector<std::pair<int32, Vst::ParamValue>> points;
    };

    std::vector<File> files;
    std::mutex verrou;
    std::map<Vst::ParamID, Vst::ParamValue> valeurs;
    std::map<Vst::ParamID, int> nombres;
};

/** A parameter's title as the controller gives it. */
inline juce::String titre (const Vst::ParameterInfo& info)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.title)));
}

/** Pixels that differ between two pictures of the same size. */
inline int pixelsDifferents (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}

template <typename Interface>
Interface* interrogerInterface (FUnknown* objet, const TUID iid)
{
    void* resultat = nullptr;
    if (objet == nullptr || objet->queryInterface (iid, &resultat) != kResultOk)
        return nullptr;
    return static_cast<Interface*> (resultat);
}

//==============================================================================
/** One insert of the plug-in, as a host makes it: component and controller created from the
    factory, initialised (with the host's context, when given) and connected, the processor set
    up at 48 kHz in blocks of 512, with audio on a thread of its own while `demarrerAudio` runs,
    with a playing transport at the tempo given (none without); what its blocks hand back as
    output parameter changes is in `sortiesParametres`. */
class Insert
{
public:
    Insert (IPluginFactory& usine, const TUID classeComposant, FUnknown* contexte = nullptr)
    {
        usine.createInstance (reinterpret_cast<FIDString> (classeComposant), Vst::IComponent_iid,
                              reinterpret_cast<void**> (&composant));
        if (composant == nullptr || composant->initialize (contexte) != kResultOk)
            return;
        TUID classeControleur {};
        composant->getControllerClassId (classeControleur);
        usine.createInstance (reinterpret_cast<FIDString> (classeControleur), Vst::IEditController_iid,
                              reinterpret_cast<void**> (&controleur));
        if (controleur == nullptr || controleur->initialize (contexte) != kResultOk)
            return;

        pointComposant = interrogerInterface<Vst::IConnectionPoint> (composant, Vst::IConnectionPoint_iid);
        pointControleur = interrogerInterface<Vst::IConnectionPoint> (controleur, Vst::IConnectionPoint_iid);
        if (pointComposant == nullptr || pointControleur == nullptr)
            return;
        pointComposant->connect (pointControleur);
        pointControleur->connect (pointComposant);
        controleur->setComponentHandler (&gestionnaire);
        audio = interrogerInterface<Vst::IAudioProcessor> (composant, Vst::IAudioProcessor_iid);

        // as a host does before its first set-up: the buses are off until it turns them on
        for (const auto sens : { Vst::kInput, Vst::kOutput })
            busActifs = composant->activateBus (Vst::kAudio, sens, 0, true) == kResultTrue && busActifs;

        for (int32 i = 0; i < controleur->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            if (controleur->getParameterInfo (i, info) == kResultOk
                && titre (info) == "Mode")
                idMode = info.id;
        }
    }

    ~Insert() { fermer(); }

    bool pret() const { return audio != nullptr && busActifs && idMode.has_value(); }

    void demarrerAudio (std::optional<double> tempo = {})
    {
        tempoTransport = tempo;
        Vst::ProcessSetup reglage { Vst::kRealtime, Vst::kSample32, taille, 48000.0 };
        audio->setupProcessing (reglage);
        composant->setActive (true);
        audio->setProcessing (true);
        enCours = true;
        filAudio = std::thread ([this] { jouer(); });
    }

    void arreterAudio()
    {
        if (! filAudio.joinable())
            return;
        enCours = false;
        filAudio.join();
        audio->setProcessing (false);
        composant->setActive (false);
    }

    /** Audio stopped, then disconnected, terminated and released as a host closing the
        project does; a view still open is left to the caller. */
    void fermer()
    {
        arreterAudio();
        if (pointComposant != nullptr && pointControleur != nullptr)
        {
            pointComposant->disconnect (pointControleur);
            pointControleur->disconnect (pointComposant);
        }
        for (FUnknown* i : std::initializer_list<FUnknown*> { pointComposant, pointControleur, audio })
            if (i != nullptr)
                i->release();
        pointComposant = pointControleur = nullptr;
        audio = nullptr;
        if (controleur != nullptr)
        {
            controleur->setComponentHandler (nullptr);
            controleur->terminate();
            controleur->release();
            controleur = nullptr;
        }
        if (composant != nullptr)
        {
            composant->terminate();
            composant->release();
            composant = nullptr;
        }
    }

    Vst::IComponent* composant = nullptr;
    Vst::IEditController* controleur = nullptr;
    Vst::IAudioProcessor* audio = nullptr;
    GestionnaireHote gestionnaire;
    ChangementsSortie sortiesParametres;
    std::optional<Vst::ParamID> idMode;
    std::atomic<int> blocs { 0 };
    std::atomic<bool> sortieFinie { true };

private:
    void jouer()
    {
        std::vector<float> canaux[4];
        for (auto& c : canaux)
            c.assign ((size_t) taille, 0.0f);
        float* entrees[] = { canaux[0].data(), canaux[1].data() };
        float* sorties[] = { canaux[2].data(), canaux[3].data() };
        Vst::AudioBusBuffers busEntree, busSortie;
        busEntree.numChannels = busSortie.numChannels = 2;
        busEntree.channelBuffers32 = entrees;
        busSortie.channelBuffers32 = sorties;

        Vst::ProcessContext contexte {};
        contexte.sampleRate = 48000.0;
        contexte.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid
                         | Vst::ProcessContext::kTimeSigValid | Vst::ProcessContext::kProjectTimeMusicValid;
        contexte.tempo = tempoTransport.value_or (0.0);
        contexte.timeSigNumerator = contexte.timeSigDenominator = 4;

        double phase = 0.0;
        for (int n = 0; enCours && n < 100000; ++n)
        {
            for (int i = 0; i < taille; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 220.0 / 48000.0)
                canaux[0][(size_t) i] = canaux[1][(size_t) i] = 0.25f * (float) std::sin (phase);

            Vst::ProcessData donnees;
            donnees.processMode = Vst::kRealtime;
            donnees.symbolicSampleSize = Vst::kSample32;
            donnees.numSamples = taille;
            donnees.numInputs = donnees.numOutputs = 1;
            donnees.inputs = &busEntree;
            donnees.outputs = &busSortie;
            if (tempoTransport)
                donnees.processContext = &contexte;
            sortiesParametres.vider();
            donnees.outputParameterChanges = &sortiesParametres;
            audio->process (donnees);
            sortiesParametres.recueillir();
            contexte.projectTimeSamples += taille;
            contexte.projectTimeMusic += taille * contexte.tempo / (60.0 * contexte.sampleRate);
            for (const auto* c : sorties)
                for (int i = 0; i < taille; ++i)
                    if (! std::isfinite (c[i]))
                        sortieFinie = false;
            ++blocs;
            // about the real time of a block, so the view is opened and closed under load
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

    static constexpr int32 taille = 512;
    bool busActifs = true;
    Vst::IConnectionPoint* pointComposant = nullptr;
    Vst::IConnectionPoint* pointControleur = nullptr;
    std::thread filAudio;
    std::atomic<bool> enCours { false };
    std::optional<double> tempoTransport;   // set before the audio thread starts
};

//==============================================================================
/** The host's buffers of one block as process() takes them: one input and one output bus of
    `canaux` channels of `taille` samples (float, or double for 64-bit blocks), a sine in the
    input and `sentinelle` in the output, flagged silent, so that what the plug-in wrote, or
    left alone, shows. `donnees` points at them; a caller may change any of its fields. */
template <typename Echantillon>
class BlocHote
{
public:
    static constexpr Echantillon sentinelle = (Echantillon) -7777.0;

    explicit BlocHote (int32 taille = 512, int32 canaux = 2)
        : entrees ((size_t) canaux, std::vector<Echantillon> ((size_t) taille)),
          sorties ((size_t) canaux, std::vector<Echantillon> ((size_t) taille, sentinelle))
    {
        for (int32 c = 0; c < canaux; ++c)
        {
            for (int32 i = 0; i < taille; ++i)
                entrees[(size_t) c][(size_t) i] = (Echantillon) (0.25 * std::sin (0.03 * (i + 7 * c)));
            pointeursEntree.push_back (entrees[(size_t) c].data());
            pointeursSortie.push_back (sorties[(size_t) c].data());
        }
        entree.numChannels = sortie.numChannels = canaux;
        sortie.silenceFlags = ~uint64 {};
        if constexpr (sizeof (Echantillon) == sizeof (double))
        {
            entree.channelBuffers64 = reinterpret_cast<Vst::Sample64**> (pointeursEntree.data());
            sortie.channelBuffers64 = reinterpret_cast<Vst::Sample64**> (pointeursSortie.data());
        }
        else
        {
            entree.channelBuffers32 = reinterpret_cast<Vst::Sample32**> (pointeursEntree.data());
            sortie.channelBuffers32 = reinterpret_cast<Vst::Sample32**> (pointeursSortie.data());
        }
        donnees.processMode = Vst::kRealtime;
        donnees.symbolicSampleSize = sizeof (Echantillon) == sizeof (double) ? Vst::kSample64 : Vst::kSample32;
        donnees.numSamples = taille;
        donnees.numInputs = donnees.numOutputs = 1;
        donnees.inputs = &entree;
        donnees.outputs = &sortie;
    }

    /** Every output sample still the sentinel. */
    bool sortieIntacte() const
    {
        for (const auto& c : sorties)
            for (const auto v : c)
                if (v != sentinelle)
                    return false;
        return true;
    }

    /** Every output sample of the block's length written, and finite. */
    bool sortieEcrite() const
    {
        for (const auto& c : sorties)
            for (int32 i = 0; i < donnees.numSamples; ++i)
                if (c[(size_t) i] == sentinelle || ! std::isfinite (c[(size_t) i]))
                    return false;
        return true;
    }

    Vst::ProcessData donnees;
    Vst::AudioBusBuffers entree, sortie;

private:
    std::vector<std::vector<Echantillon>> entrees, sorties;
    std::vector<Echantillon*> pointeursEntree, pointeursSortie;

    JUCE_DECLARE_NON_COPYABLE (BlocHote)
};

//==============================================================================
/** The bundle's library opened and entered as a host does, and its factory with the audio
    module's class ID; `pret()` once all of it worked. Left and closed on destruction. */
class ModuleBrut
{
public:
    ModuleBrut()
    {
        if (! module.open (cheminBibliotheque()))
            return;
        using FonctionUsine = IPluginFactory* (PLUGIN_API*)();
        auto fonction = reinterpret_cast<FonctionUsine> (module.getFunction ("GetPluginFactory"));
        if (fonction == nullptr || ! entrer (module))
            return;
        entre = true;
        usine = fonction();
        if (usine == nullptr)
            return;
        for (int32 i = 0; i < usine->countClasses(); ++i)
        {
            PClassInfo info {};
            if (usine->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            {
                std::memcpy (classeComposant, info.cid, sizeof (TUID));
                classeTrouvee = true;
            }
        }
    }

    ~ModuleBrut()
    {
        if (usine != nullptr)
            usine->release();
        if (entre)
        {
            EXPECT_TRUE (sortir (module));
        }
    }

    bool pret() const { return classeTrouvee; }

    std::unique_ptr<Insert> creerInsert (FUnknown* contexte = nullptr)
    {
        auto i = std::make_unique<Insert> (*usine, classeComposant, contexte);
        EXPECT_TRUE (i->pret());
        return i;
    }

    juce::DynamicLibrary module;
    IPluginFactory* usine = nullptr;
    TUID classeComposant {};

private:
    bool entre = false, classeTrouvee = false;
};
} // namespace brut
