// The bundle's view driven through the raw VST 3 interfaces, as a host written on them
// drives it: a real X11 parent window, a frame that is also the host's run loop, audio on a
// thread of its own, and the orders in which hosts close projects and views.
#include "ModuleVst3.h"

#if JUCE_LINUX

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor")
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include "ImageX11.h"

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <thread>
#include <vector>

namespace
{
using namespace Steinberg;

bool memeIid (const TUID a, const TUID b)
{
    return FUnknownPrivate::iidEqual (a, b);
}

//==============================================================================
/** The host's own connection to the X server: parent windows, their children, pictures of
    them and synthesised clicks. Xlib is loaded at run time: the tests link no X library.
    One for the whole run (see `xlib`). */
class Xlib
{
public:
    Xlib()
    {
        bibliotheque = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (bibliotheque == nullptr)
            return;
        charger (ouvrir, "XOpenDisplay");
        charger (fermer, "XCloseDisplay");
        charger (racine, "XDefaultRootWindow");
        charger (creer, "XCreateSimpleWindow");
        charger (montrer, "XMapWindow");
        charger (detruireFenetre, "XDestroyWindow");
        charger (synchroniser, "XSync");
        charger (arbre, "XQueryTree");
        charger (liberer, "XFree");
        charger (prendre, "XGetImage");
        charger (envoyer, "XSendEvent");
        charger (gestionErreurs, "XSetErrorHandler");
        if (complet)
            affichage = ouvrir (nullptr);
        // The plug-in's windows may be gone before the host's calls that name them (a parent
        // destroyed first): those errors are expected, and Xlib's default handler would end
        // the process.
        if (affichage != nullptr)
            ancienGestionnaire = gestionErreurs ([] (Display*, XErrorEvent*) { return 0; });
    }

    ~Xlib()
    {
        if (affichage != nullptr)
        {
            synchroniser (affichage, False);
            gestionErreurs (ancienGestionnaire);
            fermer (affichage);
        }
        if (bibliotheque != nullptr)
            dlclose (bibliotheque);
    }

    bool pret() const { return affichage != nullptr; }

    /** A mapped top-level window, the parent a host gives the view. */
    Window creerFenetre (int x, int y, int largeur, int hauteur)
    {
        const auto w = creer (affichage, racine (affichage), x, y, (unsigned) largeur, (unsigned) hauteur, 0, 0, 0);
        montrer (affichage, w);
        synchroniser (affichage, False);
        return w;
    }

    void detruire (Window w)
    {
        detruireFenetre (affichage, w);
        synchroniser (affichage, False);
    }

    std::vector<Window> enfants (Window w)
    {
        synchroniser (affichage, False);
        Window r = 0, parent = 0, *liste = nullptr;
        unsigned int n = 0;
        std::vector<Window> resultat;
        if (arbre (affichage, w, &r, &parent, &liste, &n) != 0 && liste != nullptr)
        {
            resultat.assign (liste, liste + n);
            liberer (liste);
        }
        return resultat;
    }

    /** What an area of a window shows, read back from the server; null when it cannot be read. */
    juce::Image photographier (Window w, juce::Rectangle<int> zone)
    {
        return prendreImageX (prendre (affichage, w, zone.getX(), zone.getY(), (unsigned) zone.getWidth(),
                                       (unsigned) zone.getHeight(), AllPlanes, ZPixmap));
    }

    /** A left click at a point of a window, sent to it as the server would deliver it. */
    void cliquer (Window w, int x, int y)
    {
        for (const auto type : { MotionNotify, ButtonPress, ButtonRelease })
        {
            XEvent e {};
            auto& b = e.xbutton;
            b.type = type;
            b.display = affichage;
            b.window = w;
            b.root = racine (affichage);
            b.x = x;
            b.y = y;
            b.same_screen = True;
            b.button = type == MotionNotify ? 0 : Button1;
            b.state = type == ButtonRelease ? Button1Mask : 0;
            const long masque = type == MotionNotify ? PointerMotionMask
                                : type == ButtonPress ? ButtonPressMask : ButtonReleaseMask;
            envoyer (affichage, w, False, masque, &e);
        }
        synchroniser (affichage, False);
    }

private:
    template <typename Fonction>
    void charger (Fonction& f, const char* nom)
    {
        f = reinterpret_cast<Fonction> (dlsym (bibliotheque, nom));
        complet = complet && f != nullptr;
    }

    void* bibliotheque = nullptr;
    bool complet = true;
    Display* affichage = nullptr;
    decltype (&XOpenDisplay) ouvrir = nullptr;
    decltype (&XCloseDisplay) fermer = nullptr;
    decltype (&XDefaultRootWindow) racine = nullptr;
    decltype (&XCreateSimpleWindow) creer = nullptr;
    decltype (&XMapWindow) montrer = nullptr;
    decltype (&XDestroyWindow) detruireFenetre = nullptr;
    decltype (&XSync) synchroniser = nullptr;
    decltype (&XQueryTree) arbre = nullptr;
    decltype (&XFree) liberer = nullptr;
    decltype (&XGetImage) prendre = nullptr;
    decltype (&XSendEvent) envoyer = nullptr;
    decltype (&XSetErrorHandler) gestionErreurs = nullptr;
    XErrorHandler ancienGestionnaire = nullptr;
};

// Kept open for the whole run: a server whose last client leaves resets, and refuses
// connections for a while.
Xlib& xlib()
{
    static Xlib connexion;
    return connexion;
}

/** Takes every entry of a handler off one of the run loop's lists. */
template <typename Entree, typename Gestionnaire>
void oublier (std::vector<Entree>& liste, Gestionnaire* gestionnaire)
{
    const auto estLeSien = [gestionnaire] (const Entree& e) { return e.gestionnaire == gestionnaire; };
    liste.erase (std::remove_if (liste.begin(), liste.end(), estLeSien), liste.end());
}

//==============================================================================
/** The host's frame, which is also its run loop: the plug-in finds the loop by asking the
    frame for it. It lives on the test's stack, so its count only tells whether the plug-in
    gave back every reference it took. Runs on the test's thread, the host's UI thread. */
class CadreHote : public IPlugFrame,
                  public Linux::IRunLoop
{
public:
    tresult PLUGIN_API queryInterface (const TUID demande, void** obj) override
    {
        if (memeIid (demande, FUnknown_iid) || memeIid (demande, IPlugFrame_iid))
            *obj = static_cast<IPlugFrame*> (this);
        else if (memeIid (demande, Linux::IRunLoop_iid))
            *obj = static_cast<Linux::IRunLoop*> (this);
        else
        {
            *obj = nullptr;
            return kNoInterface;
        }
        addRef();
        return kResultOk;
    }

    uint32 PLUGIN_API addRef() override { return (uint32) ++references; }
    uint32 PLUGIN_API release() override { return (uint32) --references; }

    tresult PLUGIN_API resizeView (IPlugView* vue, ViewRect* taille) override
    {
        if (vue == nullptr || taille == nullptr)
            return kInvalidArgument;
        tailles[vue] = *taille;
        return vue->onSize (taille);
    }

    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* gestionnaire, Linux::FileDescriptor fd) override
    {
        if (gestionnaire == nullptr)
            return kInvalidArgument;
        descripteurs.push_back ({ gestionnaire, fd });
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* gestionnaire) override
    {
        oublier (descripteurs, gestionnaire);
        return kResultTrue;
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* gestionnaire, Linux::TimerInterval ms) override
    {
        if (gestionnaire == nullptr || ms == 0)
            return kInvalidArgument;
        minuteries.push_back ({ gestionnaire, (double) ms, juce::Time::getMillisecondCounterHiRes() + (double) ms });
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* gestionnaire) override
    {
        oublier (minuteries, gestionnaire);
        return kResultTrue;
    }

    /** Runs the loop for `ms` milliseconds, or until `fini` holds: the registered descriptors
        that are ready, then the timers that are due. */
    template <typename Condition>
    bool tournerJusqua (int ms, Condition fini)
    {
        const auto fin = juce::Time::getMillisecondCounterHiRes() + ms;
        while (! fini())
        {
            if (juce::Time::getMillisecondCounterHiRes() >= fin)
                return false;

            std::vector<pollfd> attente;
            for (const auto& d : descripteurs)
                attente.push_back ({ d.fd, POLLIN, 0 });
            if (attente.empty())
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            else
                poll (attente.data(), (nfds_t) attente.size(), 5);

            for (const auto& a : attente)
                if ((a.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                    // a callback may register the descriptors again: call only who still listens
                    for (const auto& d : std::vector<Descripteur> (descripteurs))
                        if (d.fd == a.fd && estInscrit (d))
                            d.gestionnaire->onFDIsSet (d.fd);

            const auto maintenant = juce::Time::getMillisecondCounterHiRes();
            for (auto& m : std::vector<Minuterie> (minuteries))
                if (m.echeance <= maintenant)
                {
                    for (auto& inscrite : minuteries)
                        if (inscrite.gestionnaire == m.gestionnaire)
                            inscrite.echeance = maintenant + inscrite.periode;
                    m.gestionnaire->onTimer();
                }
        }
        return true;
    }

    void tourner (int ms)
    {
        tournerJusqua (ms, [] { return false; });
    }

    std::atomic<int> references { 1 };   // the host's own
    std::map<IPlugView*, ViewRect> tailles;

    struct Descripteur
    {
        Linux::IEventHandler* gestionnaire;
        int fd;
    };
    std::vector<Descripteur> descripteurs;

private:
    bool estInscrit (const Descripteur& d) const
    {
        return std::any_of (descripteurs.begin(), descripteurs.end(), [&d] (auto& i) {
            return i.gestionnaire == d.gestionnaire && i.fd == d.fd;
        });
    }

    struct Minuterie
    {
        Linux::ITimerHandler* gestionnaire;
        double periode, echeance;
    };
    std::vector<Minuterie> minuteries;
};

/** The host's side of parameter edits: counts what the view's gestures send. */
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

    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue) override
    {
        ++editions[id];
        return kResultOk;
    }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent (int32) override { return kResultOk; }

    std::atomic<int> references { 1 };
    std::map<Vst::ParamID, int> editions;
};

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
    factory, initialised and connected, the processor set up at 48 kHz in blocks of 512, with
    audio on a thread of its own while `demarrerAudio` runs. */
class Insert
{
public:
    Insert (IPluginFactory& usine, const TUID classeComposant)
    {
        usine.createInstance (reinterpret_cast<FIDString> (classeComposant), Vst::IComponent_iid,
                              reinterpret_cast<void**> (&composant));
        if (composant == nullptr || composant->initialize (nullptr) != kResultOk)
            return;
        TUID classeControleur {};
        composant->getControllerClassId (classeControleur);
        usine.createInstance (reinterpret_cast<FIDString> (classeControleur), Vst::IEditController_iid,
                              reinterpret_cast<void**> (&controleur));
        if (controleur == nullptr || controleur->initialize (nullptr) != kResultOk)
            return;

        pointComposant = interrogerInterface<Vst::IConnectionPoint> (composant, Vst::IConnectionPoint_iid);
        pointControleur = interrogerInterface<Vst::IConnectionPoint> (controleur, Vst::IConnectionPoint_iid);
        if (pointComposant == nullptr || pointControleur == nullptr)
            return;
        pointComposant->connect (pointControleur);
        pointControleur->connect (pointComposant);
        controleur->setComponentHandler (&gestionnaire);
        audio = interrogerInterface<Vst::IAudioProcessor> (composant, Vst::IAudioProcessor_iid);

        for (int32 i = 0; i < controleur->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            if (controleur->getParameterInfo (i, info) == kResultOk
                && juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.title))) == "Mode")
                idMode = info.id;
        }
    }

    ~Insert() { fermer(); }

    bool pret() const { return audio != nullptr && idMode.has_value(); }

    void demarrerAudio()
    {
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
            audio->process (donnees);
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
    Vst::IConnectionPoint* pointComposant = nullptr;
    Vst::IConnectionPoint* pointControleur = nullptr;
    std::thread filAudio;
    std::atomic<bool> enCours { false };
};

//==============================================================================
constexpr int largeurEditeur = 1080, hauteurEditeur = 732;

class VueVst3 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! x.pret())
            GTEST_SKIP() << "no X display (run under xvfb-run)";
        ASSERT_TRUE (module.open (cheminBibliotheque())) << cheminBibliotheque();
        using FonctionUsine = IPluginFactory* (PLUGIN_API*)();
        auto fonction = reinterpret_cast<FonctionUsine> (module.getFunction ("GetPluginFactory"));
        ASSERT_NE (fonction, nullptr);
        ASSERT_TRUE (entrer (module));
        entre = true;
        usine = fonction();
        ASSERT_NE (usine, nullptr);
        for (int32 i = 0; i < usine->countClasses(); ++i)
        {
            PClassInfo info {};
            if (usine->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                std::memcpy (classeComposant, info.cid, sizeof (TUID));
        }
    }

    void TearDown() override
    {
        if (usine != nullptr)
            usine->release();
        for (const auto w : fenetres)
            x.detruire (w);
        if (entre)
        {
            EXPECT_TRUE (sortir (module));
        }
    }

    std::unique_ptr<Insert> creerInsert()
    {
        auto i = std::make_unique<Insert> (*usine, classeComposant);
        EXPECT_TRUE (i->pret());
        return i;
    }

    Window creerParent (int x0 = 0, int y0 = 0)
    {
        fenetres.push_back (x.creerFenetre (x0, y0, largeurEditeur + 20, hauteurEditeur + 20));
        return fenetres.back();
    }

    /** A view of the insert attached to `parent` with this frame, after an optional scale
        given before attached() as some hosts do; null on failure. */
    IPlugView* ouvrirVue (Insert& insert, Window parent, std::optional<float> echelleAvant = {})
    {
        auto* vue = insert.controleur->createView (Vst::ViewType::kEditor);
        EXPECT_NE (vue, nullptr);
        if (vue == nullptr)
            return nullptr;
        EXPECT_EQ (vue->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID), kResultTrue);
        EXPECT_EQ (vue->setFrame (&cadre), kResultTrue);
        if (echelleAvant)
            regler (vue, *echelleAvant);
        EXPECT_EQ (vue->attached (reinterpret_cast<void*> (parent), kPlatformTypeX11EmbedWindowID), kResultTrue);
        return vue;
    }

    void fermerVue (IPlugView* vue)
    {
        EXPECT_EQ (vue->removed(), kResultTrue);
        vue->setFrame (nullptr);
        vue->release();
        cadre.tailles.erase (vue);
    }

    static void regler (IPlugView* vue, float echelle)
    {
        auto* support = interrogerInterface<IPlugViewContentScaleSupport> (vue, IPlugViewContentScaleSupport_iid);
        ASSERT_NE (support, nullptr);
        EXPECT_EQ (support->setContentScaleFactor (echelle), kResultTrue);
        support->release();
    }

    using Taille = std::pair<int, int>;

    static Taille largeurHauteur (const ViewRect& r)
    {
        return { r.right - r.left, r.bottom - r.top };
    }

    static Taille tailleVue (IPlugView* vue)
    {
        ViewRect r;
        EXPECT_EQ (vue->getSize (&r), kResultTrue);
        return largeurHauteur (r);
    }

    Xlib& x = xlib();
    juce::DynamicLibrary module;
    bool entre = false;
    IPluginFactory* usine = nullptr;
    TUID classeComposant {};
    CadreHote cadre;
    std::vector<Window> fenetres;
};

// Pixels that differ between two pictures of the same size.
int pixelsDifferents (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}
} // namespace

TEST_F (VueVst3, OuvertureEtFermetureSousAudio)
{
    auto insert = creerInsert();
    ASSERT_TRUE (insert->pret());
    insert->demarrerAudio();
    const auto parent = creerParent();
    const int depart = cadre.references.load();

    for (int cycle = 0; cycle < 8; ++cycle)
    {
        auto* vue = ouvrirVue (*insert, parent);
        ASSERT_NE (vue, nullptr);
        cadre.tourner (cycle == 0 ? 600 : 120);
        EXPECT_EQ (tailleVue (vue), Taille (largeurEditeur, hauteurEditeur)) << cycle;
        EXPECT_EQ (x.enfants (parent).size(), 1u) << cycle;
        EXPECT_FALSE (cadre.descripteurs.empty()) << cycle;

        fermerVue (vue);
        cadre.tourner (20);
        // nothing left over: the plug-in's window, its descriptors, the frame's references
        EXPECT_TRUE (x.enfants (parent).empty()) << cycle;
        EXPECT_TRUE (cadre.descripteurs.empty()) << cycle;
        EXPECT_EQ (cadre.references.load(), depart) << cycle;
    }
    const int blocs = insert->blocs;
    EXPECT_GT (blocs, 50);
    insert->arreterAudio();
    EXPECT_TRUE (insert->sortieFinie);
}

TEST_F (VueVst3, ProjetFermeVueOuverte)
{
    // Hosts that close a project release the plug-in first and the view after, some once
    // they have destroyed the parent window.
    for (const bool parentDetruitDabord : { false, true })
    {
        SCOPED_TRACE (parentDetruitDabord ? "parent destroyed first" : "parent kept");
        const int depart = cadre.references.load();
        const auto parent = creerParent();
        auto insert = creerInsert();
        ASSERT_TRUE (insert->pret());
        insert->demarrerAudio();
        auto* vue = ouvrirVue (*insert, parent);
        ASSERT_NE (vue, nullptr);
        cadre.tourner (600);

        if (parentDetruitDabord)
        {
            x.detruire (parent);
            fenetres.pop_back();
            cadre.tourner (100);
        }
        insert.reset();
        // long enough for the editor's 33 ms timer to have run several times
        cadre.tourner (300);
        fermerVue (vue);
        cadre.tourner (50);
        EXPECT_TRUE (cadre.descripteurs.empty());
        EXPECT_EQ (cadre.references.load(), depart);
    }

    // the module still serves a new insert and its view
    auto insert = creerInsert();
    ASSERT_TRUE (insert->pret());
    auto* vue = ouvrirVue (*insert, creerParent());
    ASSERT_NE (vue, nullptr);
    cadre.tourner (100);
    EXPECT_EQ (tailleVue (vue), Taille (largeurEditeur, hauteurEditeur));
    fermerVue (vue);
}

TEST_F (VueVst3, DeuxVuesUneBoucle)
{
    auto premier = creerInsert();
    auto second = creerInsert();
    ASSERT_TRUE (premier->pret() && second->pret());
    second->demarrerAudio();
    auto* vuePremier = ouvrirVue (*premier, creerParent (0, 0));
    const auto parentSecond = creerParent (0, 0);
    auto* vueSecond = ouvrirVue (*second, parentSecond);
    ASSERT_TRUE (vuePremier != nullptr && vueSecond != nullptr);
    cadre.tourner (800);

    fermerVue (vuePremier);
    premier.reset();
    cadre.tourner (100);
    EXPECT_FALSE (cadre.descripteurs.empty()) << "the surviving view's run loop was dropped";

    const auto enfants = x.enfants (parentSecond);
    ASSERT_EQ (enfants.size(), 1u);
    const auto fenetre = enfants[0];
    const juce::Rectangle<int> rangees (316, 364, 748, 300);   // the knob rows right of the divider
    const auto avant = x.photographier (fenetre, rangees);
    if (avant.isNull())
        GTEST_SKIP() << "the window could not be read";

    // the mode selector's fourth cell, "Doubler"
    x.cliquer (fenetre, 936, 86);
    const auto id = *second->idMode;
    EXPECT_TRUE (cadre.tournerJusqua (2000, [&] { return second->gestionnaire.editions[id] > 0; }))
        << "the surviving view answered no click";
    EXPECT_DOUBLE_EQ (second->controleur->getParamNormalized (id), 1.0);

    // the knob rows of the new mode are drawn (after the backdrop renders again)
    bool repeint = false;
    for (int i = 0; i < 40 && ! repeint; ++i)
    {
        cadre.tourner (100);
        const auto apres = x.photographier (fenetre, rangees);
        repeint = apres.isValid() && pixelsDifferents (avant, apres) > 2000;
    }
    EXPECT_TRUE (repeint) << "the surviving view did not repaint";

    fermerVue (vueSecond);
    EXPECT_EQ (cadre.references.load(), 1);
}

TEST_F (VueVst3, EchelleDuHote)
{
    struct Cas
    {
        const char* nom;
        std::optional<float> vuePrecedente;   // the scale of a view of the same insert closed before
        std::optional<float> avant;           // given before attached()
        std::vector<float> apres;             // given in order once attached
        Taille taille;
    };
    const Cas cas[] = {
        { "1.0 before attached, after a view at 1.25", 1.25f, 1.0f, {}, { 1080, 732 } },
        { "2.0 before attached", {}, 2.0f, {}, { 2160, 1464 } },
        { "1, 2 then 1.25 while open", {}, {}, { 1.0f, 2.0f, 1.25f }, { 1350, 915 } },
        { "1.25 then 1.0 while open", {}, {}, { 1.25f, 1.0f }, { 1080, 732 } },
    };
    const auto parent = creerParent();
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        auto insert = creerInsert();
        ASSERT_TRUE (insert->pret());
        if (c.vuePrecedente)
        {
            auto* vue = ouvrirVue (*insert, parent);
            ASSERT_NE (vue, nullptr);
            regler (vue, *c.vuePrecedente);
            cadre.tourner (100);
            fermerVue (vue);
        }

        auto* vue = ouvrirVue (*insert, parent, c.avant);
        ASSERT_NE (vue, nullptr);
        for (const auto e : c.apres)
        {
            regler (vue, e);
            cadre.tourner (50);
        }
        cadre.tourner (100);
        EXPECT_EQ (tailleVue (vue), c.taille);
        EXPECT_EQ (largeurHauteur (cadre.tailles[vue]), c.taille);   // what the view asked the frame for
        fermerVue (vue);
        EXPECT_EQ (cadre.references.load(), 1);
    }
}

#endif
