// The module as a host first meets it: its entry points, its factory and the two classes,
// read straight from the library with the SDK's own interfaces.
#include "Bundle.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor")
#include <pluginterfaces/base/ipluginbase.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <array>
#include <cstring>

namespace
{
using namespace Steinberg;

using Octets = std::array<uint8, 16>;

// Windows stores the class IDs' first two words in COM order, Linux in reading order.
#if JUCE_WINDOWS
constexpr Octets idComposant { 0x01, 0xEF, 0xCD, 0xAB, 0x82, 0x91, 0xEB, 0xFA,
                               0x56, 0x6E, 0x74, 0x6C, 0x53, 0x72, 0x76, 0x6E };
constexpr Octets idControleur { 0x01, 0xEF, 0xCD, 0xAB, 0x34, 0x12, 0xCD, 0xAB,
                                0x56, 0x6E, 0x74, 0x6C, 0x53, 0x72, 0x76, 0x6E };
#else
constexpr Octets idComposant { 0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB,
                               0x56, 0x6E, 0x74, 0x6C, 0x53, 0x72, 0x76, 0x6E };
constexpr Octets idControleur { 0xAB, 0xCD, 0xEF, 0x01, 0x12, 0x34, 0xAB, 0xCD,
                                0x56, 0x6E, 0x74, 0x6C, 0x53, 0x72, 0x76, 0x6E };
#endif

/** The library inside the bundle; on Windows the host is given the DLL itself. */
juce::File fichierModule()
{
#if JUCE_WINDOWS
    return juce::File (cheminBundle);
#else
    // Outside Windows the shared object is looked up inside the bundle's Contents/x86_64-linux
    // folder; if that file is missing, open fails in ModuleOuvert and the first test prints this
    // path.
    return juce::File (cheminBundle).getChildFile ("Contents/x86_64-linux/Sirvane.so");
#endif
}

/** The module loaded and entered as a host does, with its factory; left in the destructor. */
class ModuleOuvert
{
public:
    // The library is opened, its platform entry function is called, and then its factory is
    // fetched. A failed step only leaves its field at the default, so the tests check the handle,
    // entre and usine one by one.
    ModuleOuvert()
    {
        // If the library does not open, entre stays false and usine stays null, so the destructor
        // neither releases anything nor calls the exit function.
        if (! bibliotheque.open (fichierModule().getFullPathName()))
            return;
#if JUCE_WINDOWS
        using Entree = bool (*)();
        auto* entree = reinterpret_cast<Entree> (bibliotheque.getFunction ("InitDll"));
        // entre is true only if the entry function exists and returns true. The destructor calls
        // the exit function only in that case, so each successful entry gets one exit.
        entre = entree != nullptr && entree();
#else
        using Entree = bool (*) (void*);
        auto* entree = reinterpret_cast<Entree> (bibliotheque.getFunction ("ModuleEntry"));
        // On Linux the entry function receives the library's native handle.
        entre = entree != nullptr && entree (bibliotheque.getNativeHandle());
#endif
        using Fabrique = IPluginFactory* (PLUGIN_API*)();
        // The factory is fetched even when the entry failed, so a test can tell a missing factory
        // apart from a failed entry.
        if (auto* fabrique = reinterpret_cast<Fabrique> (bibliotheque.getFunction ("GetPluginFactory")))
            usine = fabrique();
    }

    // The factory reference is released first, while the module is still entered. The exit
    // function runs only if the entry succeeded and sortir was not already called, and its result
    // becomes a test expectation. The library is closed afterwards by bibliotheque's own
    // destructor.
    ~ModuleOuvert()
    {
        if (usine != nullptr)
            usine->release();
        if (entre)
        {
            EXPECT_TRUE (sortir());
        }
    }

    // entre is cleared before the call, so when a test exits explicitly (as EntreesRendentVrai
    // does), the destructor does not exit a second time. Returns false when the function is
    // missing or reports failure.
    bool sortir()
    {
        entre = false;
#if JUCE_WINDOWS
        auto* sortie = reinterpret_cast<bool (*)()> (bibliotheque.getFunction ("ExitDll"));
#else
        auto* sortie = reinterpret_cast<bool (*)()> (bibliotheque.getFunction ("ModuleExit"));
#endif
        return sortie != nullptr && sortie();
    }

    // Asks the factory for a newer interface through queryInterface and returns null when there is
    // no factory or the query fails. A non-null result is a reference the caller must release, as
    // ClassesDecrites does.
    template <typename Interface>
    Interface* interroger()
    {
        void* obtenu = nullptr;
        if (usine == nullptr || usine->queryInterface (Interface::iid, &obtenu) != kResultOk)
            return nullptr;
        return static_cast<Interface*> (obtenu);
    }

    juce::DynamicLibrary bibliotheque;
    bool entre = false;
    IPluginFactory* usine = nullptr;
};

/** Fills a description with a pattern, so that the fields' zero padding is the module's. */
template <typename Description>
void brouiller (Description& d)
{
    // Every byte, padding included, is set to 0xFF before the module writes. Any byte the module
    // leaves unwritten then shows up as non-zero in attendreChamp instead of passing as zero by
    // chance.
    std::memset (static_cast<void*> (&d), 0xFF, sizeof (d));
}

/** A fixed-width 8-bit field: the text, then zeros to its end. */
template <size_t N>
void attendreChamp (const char8 (&champ)[N], const char* texte, const char* nom)
{
    const auto longueur = std::strlen (texte);
    // The expected text must leave room for at least one zero. An ASSERT here returns only from
    // this helper, and the test records the failure.
    ASSERT_LT (longueur, N) << nom;
    // strnlen caps the read at N, so a field with no terminator is compared as its N bytes rather
    // than read past its end.
    EXPECT_EQ (std::string (champ, strnlen (champ, N)), texte) << nom;
    // With texte "1.0.0" and N = 64, bytes 5 through 63 must all be zero; only the first non-zero
    // byte is reported.
    for (size_t i = longueur; i < N; ++i)
        if (champ[i] != 0)
        {
            ADD_FAILURE() << nom << ": byte " << i << " after the text is not zero";
            break;
        }
}

// Converts a fixed-size UTF-16 field to std::string, reading at most N characters.
template <size_t N>
std::string utf8 (const char16 (&champ)[N])
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (champ)),
                         N).toStdString();
}

// Pairs each expected class ID with the category the factory must report. classes is indexed by
// the factory's class index, so its order is the order the factory must list them.
struct Classe
{
    Octets id;
    const char* categorie;
};
const Classe classes[] = { { idComposant, "Audio Module Class" }, { idControleur, "Component Controller Class" } };
} // namespace

TEST (Module, EntreesRendentVrai)
{
    ModuleOuvert module;
    // Stops the test, printing the library's path, when the library did not load, since the later
    // checks would only repeat that failure.
    ASSERT_TRUE (module.bibliotheque.getNativeHandle() != nullptr) << fichierModule().getFullPathName();
    EXPECT_TRUE (module.entre);
    EXPECT_NE (module.usine, nullptr);
    EXPECT_TRUE (module.sortir());
}

TEST (Module, InformationsUsine)
{
    ModuleOuvert module;
    ASSERT_NE (module.usine, nullptr);

    PFactoryInfo info;
    brouiller (info);
    ASSERT_EQ (module.usine->getFactoryInfo (&info), kResultOk);
    attendreChamp (info.vendor, "Vantrel", "vendor");
    EXPECT_GT (strnlen (info.url, sizeof (info.url)), 0u);
    // An empty expected text means the whole email field must be zero.
    attendreChamp (info.email, "", "email");
    EXPECT_EQ (info.flags, 16);
    EXPECT_EQ (module.usine->countClasses(), 2);
}

TEST (Module, ClassesDecrites)
{
    ModuleOuvert module;
    auto* usine2 = module.interroger<IPluginFactory2>();
    auto* usine3 = module.interroger<IPluginFactory3>();
    ASSERT_NE (usine2, nullptr);
    ASSERT_NE (usine3, nullptr);

    // Walks the two classes that InformationsUsine expects countClasses to report.
    for (int index = 0; index < 2; ++index)
    {
        SCOPED_TRACE (index);
        const auto& attendu = classes[index];

        PClassInfo2 info;
        brouiller (info);
        ASSERT_EQ (usine2->getClassInfo2 (index, &info), kResultOk);
        Octets id;
        // The 16-byte cid is copied into an Octets so it can be compared with the table as one
        // array.
        std::memcpy (id.data(), info.cid, id.size());
        EXPECT_EQ (id, attendu.id);
        EXPECT_EQ (info.cardinality, 2147483647);
        attendreChamp (info.category, attendu.categorie, "category");
        attendreChamp (info.name, "Sirvane", "name");
        EXPECT_EQ (info.classFlags, 0u);
        attendreChamp (info.subCategories, "Fx|Modulation", "subCategories");
        attendreChamp (info.vendor, "Vantrel", "vendor");
        attendreChamp (info.version, "1.0.0", "version");
        attendreChamp (info.sdkVersion, "VST 3.8.0", "sdkVersion");

        // The same values through the UTF-16 description.
        PClassInfoW large;
        ASSERT_EQ (usine3->getClassInfoUnicode (index, &large), kResultOk);
        // The ID must be byte for byte the same in the 8-bit and the UTF-16 description.
        EXPECT_EQ (std::memcmp (large.cid, info.cid, sizeof (info.cid)), 0);
        EXPECT_EQ (utf8 (large.name), "Sirvane");
        EXPECT_EQ (utf8 (large.vendor), "Vantrel");
        EXPECT_EQ (utf8 (large.version), "1.0.0");
        EXPECT_EQ (utf8 (large.sdkVersion), "VST 3.8.0");
        // category and subCategories stay 8-bit in the UTF-16 description, so they are read with
        // strnlen like the fields above.
        EXPECT_EQ (std::string (large.category, strnlen (large.category, sizeof (large.category))), attendu.categorie);
        EXPECT_EQ (std::string (large.subCategories, strnlen (large.subCategories, sizeof (large.subCategories))),
                   "Fx|Modulation");
    }

    // Releases the references taken by interroger; the module's destructor then releases the
    // factory itself.
    usine3->release();
    usine2->release();
}
