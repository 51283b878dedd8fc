// The module's factory, read as a host reads it before creating anything.
#include "ModuleVst3.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor")
#include <pluginterfaces/base/ipluginbase.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace
{
using namespace Steinberg;

// Formats the 16 bytes as upper-case two-digit hex separated by single spaces, with no trailing
// space. The cast through uint8 keeps a byte such as 0xAB reading as "AB" instead of a
// sign-extended negative value.
juce::String octets (const TUID id)
{
    juce::String s;
    for (int i = 0; i < 16; ++i)
        s << juce::String::toHexString ((int) (uint8) id[i]).paddedLeft ('0', 2).toUpperCase() << (i < 15 ? " " : "");
    return s;
}

template <size_t N>
juce::String texte16 (const char16 (&champ)[N])
{
    // N caps the character count, so a field that fills its whole array without a terminating zero
    // still stops at the field's end.
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (champ)), N);
}
} // namespace

TEST (Usine, InformationsEtClasses)
{
    juce::DynamicLibrary module;
    ASSERT_TRUE (module.open (cheminBibliotheque())) << cheminBibliotheque();
    using FonctionUsine = IPluginFactory* (PLUGIN_API*)();
    auto usine = reinterpret_cast<FonctionUsine> (module.getFunction ("GetPluginFactory"));
    ASSERT_NE (usine, nullptr);
    // entrer must succeed before the factory is used; sortir at the end pairs with it.
    ASSERT_TRUE (entrer (module));

    IPluginFactory* f = usine();
    ASSERT_NE (f, nullptr);

    PFactoryInfo info {};
    ASSERT_EQ (f->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "Vantrel");
    EXPECT_STREQ (info.email, "");
    EXPECT_STRNE (info.url, "");
    EXPECT_EQ (info.flags, 16);
    // Two classes, one per entry of attendus below.
    ASSERT_EQ (f->countClasses(), 2);

    IPluginFactory2* f2 = nullptr;
    // Each interface that queryInterface returns holds a reference, released before the module is
    // left.
    ASSERT_EQ (f->queryInterface (IPluginFactory2_iid, reinterpret_cast<void**> (&f2)), kResultOk);
    IPluginFactory3* f3 = nullptr;
    ASSERT_EQ (f->queryInterface (IPluginFactory3_iid, reinterpret_cast<void**> (&f3)), kResultOk);
    struct Attendu { const char* categorie; const char* cid; };
    // Windows stores the GUID's first two words in COM order, Linux in reading order.
    const Attendu attendus[] = {
#if JUCE_WINDOWS
        { "Audio Module Class", "01 EF CD AB 82 91 EB FA 56 6E 74 6C 53 72 76 6E" },
        { "Component Controller Class", "01 EF CD AB 34 12 CD AB 56 6E 74 6C 53 72 76 6E" },
#else
        { "Audio Module Class", "AB CD EF 01 91 82 FA EB 56 6E 74 6C 53 72 76 6E" },
        { "Component Controller Class", "AB CD EF 01 12 34 AB CD 56 6E 74 6C 53 72 76 6E" },
#endif
    };
    // Class i is checked against attendus[i], so the factory's order matters: the audio module
    // comes first, then its controller.
    for (int i = 0; i < 2; ++i)
    {
        PClassInfo2 c {};
        ASSERT_EQ (f2->getClassInfo2 (i, &c), kResultOk);
        EXPECT_STREQ (c.category, attendus[i].categorie);
        EXPECT_STREQ (c.name, "Sirvane");
        EXPECT_STREQ (c.subCategories, "Fx|Modulation");
        EXPECT_STREQ (c.vendor, "Vantrel");
        EXPECT_STREQ (c.version, "1.0.0");
        EXPECT_STREQ (c.sdkVersion, "VST 3.8.0");
        EXPECT_EQ (c.cardinality, PClassInfo::kManyInstances);
        EXPECT_EQ (c.classFlags, 0u);
        // Comparing hex text, not raw bytes, prints both IDs readably when they differ.
        EXPECT_EQ (octets (c.cid), attendus[i].cid);

        // The same description with UTF-16 texts.
        PClassInfoW w {};
        // The Unicode description must give the same cid as the 8-bit one for the same index.
        ASSERT_EQ (f3->getClassInfoUnicode (i, &w), kResultOk);
        EXPECT_EQ (octets (w.cid), attendus[i].cid);
        // In PClassInfoW, category and subCategories stay 8-bit. Only name, vendor, version and
        // sdkVersion are UTF-16, which is why just those go through texte16.
        EXPECT_STREQ (w.category, attendus[i].categorie);
        EXPECT_STREQ (w.subCategories, "Fx|Modulation");
        EXPECT_EQ (texte16 (w.name), "Sirvane");
        EXPECT_EQ (texte16 (w.vendor), "Vantrel");
        EXPECT_EQ (texte16 (w.version), "1.0.0");
        EXPECT_EQ (texte16 (w.sdkVersion), "VST 3.8.0");
    }
    f3->release();
    f2->release();
    // Releases in the reverse order of acquisition, and before sortir, so no reference outlives
    // the module's exit.
    f->release();

    EXPECT_TRUE (sortir (module));
}
