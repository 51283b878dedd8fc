// What a host may send to the built bundle's processor through the raw VST 3 interfaces, and
// what it answers: each call refused or taken as the interface says, the host's buffers left
// as they were when refused, no crash, and an ordinary block after it still processed.
#include "HoteBrut.h"

#include <limits>

using namespace brut;

namespace
{
constexpr double nonNombre = std::numeric_limits<double>::quiet_NaN();
constexpr double infini = std::numeric_limits<double>::infinity();
constexpr int32 bloc = 512;

Vst::ProcessSetup reglage (double frequence, int32 maximum = bloc, int32 taille = Vst::kSample32)
{
    return { Vst::kRealtime, taille, maximum, frequence };
}

/** The host's buffers a row may hand over: stereo blocks of up to two maxima in 32-bit
    samples (`ordinaire` one maximum long) and one of 64-bit samples. */
struct Blocs
{
    Blocs() { ordinaire.donnees.numSamples = bloc; }

    BlocHote<float> ordinaire { 2 * bloc };
    BlocHote<double> double64 { bloc };
};

// Rate at its highest, 10 Hz: the LFO's largest step per sample.
void lfoAuPlusVite (Insert& i)
{
    for (int32 n = 0; n < i.controleur->getParameterCount(); ++n)
    {
        Vst::ParameterInfo info {};
        if (i.controleur->getParameterInfo (n, info) == kResultOk && titre (info) == "Rate")
            i.controleur->setParamNormalized (info.id, 1.0);
    }
}

// A set-up as a host changes it: processing stopped, deactivated, set up, activated again.
tresult reglerPuisActiver (Insert& i, Vst::ProcessSetup r)
{
    i.audio->setProcessing (false);
    EXPECT_EQ (i.composant->setActive (false), kResultOk);
    const auto reponse = i.audio->setupProcessing (r);
    EXPECT_EQ (i.composant->setActive (true), kResultOk);
    i.audio->setProcessing (true);
    return reponse;
}

// An arrangement request as a host makes it, while the plug-in is inactive.
tresult arranger (Insert& i, Vst::SpeakerArrangement* entrees, int32 nEntrees,
                  Vst::SpeakerArrangement* sorties, int32 nSorties)
{
    i.audio->setProcessing (false);
    EXPECT_EQ (i.composant->setActive (false), kResultOk);
    const auto reponse = i.audio->setBusArrangements (entrees, nEntrees, sorties, nSorties);
    EXPECT_EQ (i.composant->setActive (true), kResultOk);
    i.audio->setProcessing (true);
    return reponse;
}

tresult arranger (Insert& i, Vst::SpeakerArrangement entree, Vst::SpeakerArrangement sortie)
{
    return arranger (i, &entree, 1, &sortie, 1);
}

tresult traiter (Insert& i, Vst::ProcessData& d) { return i.audio->process (d); }

enum class Sortie { intacte, ecrite };

struct Cas
{
    const char* nom;
    tresult (*appel) (Insert&, Blocs&);
    tresult attendu;
    Sortie sortie;
    uint32 queue;   // tail in samples after the row: 4800 while 48 kHz stays set up
};

constexpr auto stereo = Vst::SpeakerArr::kStereo, mono = Vst::SpeakerArr::kMono;
constexpr uint32 queue48k = 4800, sansQueue = Vst::kNoTail;

const Cas cas[] = {
    // Rates that are no rate: accepted, the engine runs at 48 kHz and the capture stays empty.
    { "FrequenceNegativePetite", [] (Insert& i, Blocs&) { return reglerPuisActiver (i, reglage (-0.67)); },
      kResultTrue, Sortie::intacte, sansQueue },
    { "FrequenceNegative", [] (Insert& i, Blocs&) { return reglerPuisActiver (i, reglage (-96000.0)); },
      kResultTrue, Sortie::intacte, sansQueue },
    { "FrequenceNulle", [] (Insert& i, Blocs&) { return reglerPuisActiver (i, reglage (0.0)); },
      kResultTrue, Sortie::intacte, sansQueue },
    { "FrequenceNaN", [] (Insert& i, Blocs&) { return reglerPuisActiver (i, reglage (nonNombre)); },
      kResultTrue, Sortie::intacte, sansQueue },
    { "FrequenceMoinsInfinie", [] (Insert& i, Blocs&) { return reglerPuisActiver (i, reglage (-infini)); },
      kResultTrue, Sortie::intacte, sansQueue },
    { "FrequenceValideApresInvalide",
      [] (Insert& i, Blocs& b) {
          reglerPuisActiver (i, reglage (-96000.0));
          EXPECT_EQ (i.audio->process (b.ordinaire.donnees), kResultTrue);
          return reglerPuisActiver (i, reglage (44100.0));
      },
      kResultTrue, Sortie::ecrite, 4410 },

    // Rates above the ceiling, +inf among them: refused, the set-up before stays in force; the
    // ceiling itself is taken, its tail as long in seconds.
    { "FrequenceJusteAuDessusDuPlafond", [] (Insert& i, Blocs&) { return reglerPuisActiver (i, reglage (768001.0)); },
      kResultFalse, Sortie::intacte, queue48k },
    { "Frequence4e9", [] (Insert& i, Blocs&) { return reglerPuisActiver (i, reglage (4.0e9)); },
      kResultFalse, Sortie::intacte, queue48k },
    { "Frequence7e9", [] (Insert& i, Blocs&) { return reglerPuisActiver (i, reglage (7.0e9)); },
      kResultFalse, Sortie::intacte, queue48k },
    { "Frequence1e12", [] (Insert& i, Blocs&) { return reglerPuisActiver (i, reglage (1.0e12)); },
      kResultFalse, Sortie::intacte, queue48k },
    { "Frequence1e300", [] (Insert& i, Blocs&) { return reglerPuisActiver (i, reglage (1.0e300)); },
      kResultFalse, Sortie::intacte, queue48k },
    { "FrequencePlafond", [] (Insert& i, Blocs&) { return reglerPuisActiver (i, reglage (768000.0)); },
      kResultTrue, Sortie::intacte, 76800 },
    { "FrequenceInfinie", [] (Insert& i, Blocs&) { return reglerPuisActiver (i, reglage (infini)); },
      kResultFalse, Sortie::intacte, queue48k },

    // Positive rates below the floor, where the LFO's step was infinite and the first block
    // read outside the sine table: refused as well; the floor itself plays, the LFO at its
    // fastest.
    { "FrequenceSousNormale",
      [] (Insert& i, Blocs&) { return reglerPuisActiver (i, reglage (std::numeric_limits<double>::denorm_min())); },
      kResultFalse, Sortie::intacte, queue48k },
    { "FrequenceNormaleMinimale",
      [] (Insert& i, Blocs&) { return reglerPuisActiver (i, reglage (std::numeric_limits<double>::min())); },
      kResultFalse, Sortie::intacte, queue48k },
    { "Frequence5e308LfoA10Hz",
      [] (Insert& i, Blocs&) {
          lfoAuPlusVite (i);
          return reglerPuisActiver (i, reglage (5.0e-308));
      },
      kResultFalse, Sortie::intacte, queue48k },
    { "FrequenceJusteSousLePlancher", [] (Insert& i, Blocs&) { return reglerPuisActiver (i, reglage (7999.0)); },
      kResultFalse, Sortie::intacte, queue48k },
    { "FrequencePlancherLfoA10Hz",
      [] (Insert& i, Blocs& b) {
          lfoAuPlusVite (i);
          const auto reponse = reglerPuisActiver (i, reglage (8000.0));
          EXPECT_EQ (i.audio->process (b.ordinaire.donnees), kResultTrue);
          return reponse;
      },
      kResultTrue, Sortie::ecrite, 800 },

    // Maxima that size nothing, and 64-bit samples: refused, the set-up before stays in force;
    // a maximum too large to allocate is taken, its blocks played in pieces.
    { "MaximumNul", [] (Insert& i, Blocs&) { return reglerPuisActiver (i, reglage (96000.0, 0)); },
      kResultFalse, Sortie::intacte, queue48k },
    { "MaximumNegatif", [] (Insert& i, Blocs&) { return reglerPuisActiver (i, reglage (96000.0, -1)); },
      kResultFalse, Sortie::intacte, queue48k },
    { "MaximumMinimal",
      [] (Insert& i, Blocs&) { return reglerPuisActiver (i, reglage (96000.0, std::numeric_limits<int32>::min())); },
      kResultFalse, Sortie::intacte, queue48k },
    { "MaximumEnorme",
      [] (Insert& i, Blocs&) { return reglerPuisActiver (i, reglage (48000.0, std::numeric_limits<int32>::max())); },
      kResultTrue, Sortie::intacte, queue48k },
    { "Reglage64Bits", [] (Insert& i, Blocs&) { return reglerPuisActiver (i, reglage (96000.0, bloc, Vst::kSample64)); },
      kResultFalse, Sortie::intacte, queue48k },
    { "TailleEchantillon64Refusee", [] (Insert& i, Blocs&) { return i.audio->canProcessSampleSize (Vst::kSample64); },
      kResultFalse, Sortie::intacte, queue48k },

    // Blocks that cannot be read as they say: refused before anything is read or written.
    { "LongueurMoinsUn", [] (Insert& i, Blocs& b) { b.ordinaire.donnees.numSamples = -1; return traiter (i, b.ordinaire.donnees); },
      kInvalidArgument, Sortie::intacte, queue48k },
    { "LongueurMoinsUnBloc", [] (Insert& i, Blocs& b) { b.ordinaire.donnees.numSamples = -bloc; return traiter (i, b.ordinaire.donnees); },
      kInvalidArgument, Sortie::intacte, queue48k },
    { "LongueurMinimale",
      [] (Insert& i, Blocs& b) { b.ordinaire.donnees.numSamples = std::numeric_limits<int32>::min(); return traiter (i, b.ordinaire.donnees); },
      kInvalidArgument, Sortie::intacte, queue48k },
    { "EntreesNulles", [] (Insert& i, Blocs& b) { b.ordinaire.donnees.inputs = nullptr; return traiter (i, b.ordinaire.donnees); },
      kInvalidArgument, Sortie::intacte, queue48k },
    { "SortiesNulles", [] (Insert& i, Blocs& b) { b.ordinaire.donnees.outputs = nullptr; return traiter (i, b.ordinaire.donnees); },
      kInvalidArgument, Sortie::intacte, queue48k },
    { "NombreDeBusNegatif", [] (Insert& i, Blocs& b) { b.ordinaire.donnees.numInputs = -1; return traiter (i, b.ordinaire.donnees); },
      kInvalidArgument, Sortie::intacte, queue48k },
    { "NombreDeCanauxNegatif", [] (Insert& i, Blocs& b) { b.ordinaire.sortie.numChannels = -2; return traiter (i, b.ordinaire.donnees); },
      kInvalidArgument, Sortie::intacte, queue48k },
    { "Bloc64BitsSansReglage", [] (Insert& i, Blocs& b) { return traiter (i, b.double64.donnees); },
      kInvalidArgument, Sortie::intacte, queue48k },
    { "Bloc64BitsApresRefus",
      [] (Insert& i, Blocs& b) {
          EXPECT_EQ (reglerPuisActiver (i, reglage (48000.0, bloc, Vst::kSample64)), kResultFalse);
          return traiter (i, b.double64.donnees);
      },
      kInvalidArgument, Sortie::intacte, queue48k },

    // Ordinary blocks, one within the maximum and one beyond it, go back flagged with sound.
    { "BlocOrdinaire", [] (Insert& i, Blocs& b) { return traiter (i, b.ordinaire.donnees); },
      kResultTrue, Sortie::ecrite, queue48k },
    { "BlocPlusLongQueLeMaximum", [] (Insert& i, Blocs& b) { b.ordinaire.donnees.numSamples = 2 * bloc; return traiter (i, b.ordinaire.donnees); },
      kResultTrue, Sortie::ecrite, queue48k },

    // Arrangement requests that are not applied answer so; the plug-in keeps stereo/stereo.
    { "DeuxEntreesPourUnBus",
      [] (Insert& i, Blocs&) {
          Vst::SpeakerArrangement entrees[] = { stereo, stereo }, sortie = stereo;
          return arranger (i, entrees, 2, &sortie, 1);
      },
      kResultFalse, Sortie::intacte, queue48k },
    { "AucunBus", [] (Insert& i, Blocs&) { return arranger (i, nullptr, 0, nullptr, 0); },
      kResultFalse, Sortie::intacte, queue48k },
    { "ArrangementsNuls", [] (Insert& i, Blocs&) { return arranger (i, nullptr, 1, nullptr, 1); },
      kResultFalse, Sortie::intacte, queue48k },
    { "NombresNegatifs",
      [] (Insert& i, Blocs&) {
          Vst::SpeakerArrangement entree = stereo, sortie = stereo;
          return arranger (i, &entree, -1, &sortie, -1);
      },
      kResultFalse, Sortie::intacte, queue48k },
    { "StereoSansSortie",
      [] (Insert& i, Blocs&) {
          Vst::SpeakerArrangement entree = stereo;
          return arranger (i, &entree, 1, nullptr, 0);
      },
      kResultFalse, Sortie::intacte, queue48k },
    { "StereoStereo", [] (Insert& i, Blocs&) { return arranger (i, stereo, stereo); },
      kResultTrue, Sortie::intacte, queue48k },
    { "MonoPuisStereo",
      [] (Insert& i, Blocs&) {
          EXPECT_EQ (arranger (i, mono, mono), kResultTrue);
          return arranger (i, stereo, stereo);
      },
      kResultTrue, Sortie::intacte, queue48k },
    { "MonoVersStereoPuisStereo",
      [] (Insert& i, Blocs&) {
          EXPECT_EQ (arranger (i, mono, stereo), kResultFalse);
          return arranger (i, stereo, stereo);
      },
      kResultTrue, Sortie::intacte, queue48k },
};

void PrintTo (const Cas& c, std::ostream* flux) { *flux << c.nom; }

class ContratHote : public ::testing::TestWithParam<Cas>
{
protected:
    // One module for the table, each row its own insert: under Wine each opening costs.
    static void SetUpTestSuite() { module.emplace(); }
    static void TearDownTestSuite() { module.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE (module->pret());
        insert = module->creerInsert();
        ASSERT_TRUE (insert->pret());
        auto ordinaire = reglage (48000.0);
        ASSERT_EQ (insert->audio->setupProcessing (ordinaire), kResultTrue);
        ASSERT_EQ (insert->composant->setActive (true), kResultOk);
        insert->audio->setProcessing (true);
    }

    void TearDown() override
    {
        if (insert != nullptr && insert->audio != nullptr)
        {
            insert->audio->setProcessing (false);
            insert->composant->setActive (false);
        }
    }

    static Vst::SpeakerArrangement arrangement (Insert& i, Vst::BusDirection sens)
    {
        Vst::SpeakerArrangement a = 0;
        EXPECT_EQ (i.audio->getBusArrangement (sens, 0, a), kResultTrue);
        return a;
    }

    static inline std::optional<ModuleBrut> module;
    std::unique_ptr<Insert> insert;
};
} // namespace

TEST_P (ContratHote, RepondSelonLInterface)
{
    const auto& c = GetParam();
    Blocs blocs;
    EXPECT_EQ (c.appel (*insert, blocs), c.attendu);

    // Refused: every sample and flag of the host's output as it was. Processed: every sample
    // of the block written and finite, the output no longer flagged silent.
    EXPECT_TRUE (blocs.double64.sortieIntacte());
    if (c.sortie == Sortie::intacte)
    {
        EXPECT_TRUE (blocs.ordinaire.sortieIntacte());
        EXPECT_EQ (blocs.ordinaire.sortie.silenceFlags, ~uint64 {});
    }
    else
    {
        EXPECT_TRUE (blocs.ordinaire.sortieEcrite());
        EXPECT_EQ (blocs.ordinaire.sortie.silenceFlags, 0u);
    }

    // What stays in force: the rate (through the tail) and the stereo buses.
    EXPECT_EQ (insert->audio->getTailSamples(), c.queue);
    EXPECT_EQ (arrangement (*insert, Vst::kInput), stereo);
    EXPECT_EQ (arrangement (*insert, Vst::kOutput), stereo);

    // And ordinary blocks after it: where a set-up taken wrongly overflowed, or a block crashed.
    for (int n = 0; n < 4; ++n)
    {
        BlocHote<float> apres (bloc);
        ASSERT_EQ (insert->audio->process (apres.donnees), kResultTrue) << n;
        EXPECT_TRUE (apres.sortieEcrite()) << n;
        EXPECT_EQ (apres.sortie.silenceFlags, 0u) << n;
    }
}

INSTANTIATE_TEST_SUITE_P (Appels, ContratHote, ::testing::ValuesIn (cas),
                          [] (const auto& parametre) { return std::string (parametre.param.nom); });
