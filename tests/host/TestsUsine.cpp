// The module's factory, read as a host reads it before creating anything.
#include "Bundle.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <dlfcn.h>

namespace
{
using namespace Steinberg;

juce::String cheminBibliotheque()
{
    return juce::File (cheminBundle).getChildFile ("Contents/x86_64-linux/Sirvane.so").getFullPathName();
}

struct Module
{
    Module() : poignee (dlopen (cheminBibliotheque().toRawUTF8(), RTLD_NOW | RTLD_LOCAL)) {}
    ~Module() { if (poignee != nullptr) dlclose (poignee); }
    void* poignee;
};

juce::String octets (const TUID id)
{
    juce::String s;
    for (int i = 0; i < 16; ++i)
        s << juce::String::toHexString ((int) (uint8) id[i]).paddedLeft ('0', 2).toUpperCase() << (i < 15 ? " " : "");
    return s;
}
} // namespace

TEST (Usine, InformationsEtClasses)
{
    Module module;
    ASSERT_NE (module.poignee, nullptr) << dlerror();
    using FonctionUsine = IPluginFactory* (*)();
    auto usine = reinterpret_cast<FonctionUsine> (dlsym (module.poignee, "GetPluginFactory"));
    ASSERT_NE (usine, nullptr);
    EXPECT_NE (dlsym (module.poignee, "ModuleEntry"), nullptr);
    EXPECT_NE (dlsym (module.poignee, "ModuleExit"), nullptr);

    using Entree = bool (*) (void*);
    auto entree = reinterpret_cast<Entree> (dlsym (module.poignee, "ModuleEntry"));
    ASSERT_TRUE (entree (module.poignee));

    IPluginFactory* f = usine();
    ASSERT_NE (f, nullptr);

    PFactoryInfo info {};
    ASSERT_EQ (f->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "Vantrel");
    EXPECT_STREQ (info.email, "");
    EXPECT_STRNE (info.url, "");
    EXPECT_EQ (info.flags, 16);
    ASSERT_EQ (f->countClasses(), 2);

    IPluginFactory2* f2 = nullptr;
    ASSERT_EQ (f->queryInterface (IPluginFactory2_iid, reinterpret_cast<void**> (&f2)), kResultOk);
    struct Attendu { const char* categorie; const char* cid; };
    const Attendu attendus[] = {
        { "Audio Module Class", "AB CD EF 01 91 82 FA EB 56 6E 74 6C 53 72 76 6E" },
        { "Component Controller Class", "AB CD EF 01 12 34 AB CD 56 6E 74 6C 53 72 76 6E" },
    };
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
        // This platform keeps the GUID's words in reading order; Windows stores the
        // first two in COM order, which the Windows checks verify.
        EXPECT_EQ (octets (c.cid), attendus[i].cid);
    }
    f2->release();
    f->release();

    using Sortie = bool (*)();
    reinterpret_cast<Sortie> (dlsym (module.poignee, "ModuleExit")) ();
}
