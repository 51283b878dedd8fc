// The controller's parameter entry points driven through the raw VST 3 interfaces, as a host
// written on them calls them: values that are not finite, and typed text beyond the
// framework's number reader.
#include "HoteBrut.h"

#include <array>
#include <limits>

// Through the controller's raw interface, as a host calls it: a value that is not finite is
// refused and changes nothing; typed text with an exponent beyond an int reads as the same
// number with an exponent the framework holds.
TEST (ValeursHote, NonFiniRefuseTexteAExposantDemesure)
{
    using namespace Steinberg;
    brut::ModuleBrut module;
    ASSERT_TRUE (module.pret());
    auto insert = module.creerInsert();
    ASSERT_TRUE (insert->pret());
    auto& c = *insert->controleur;
    const auto lire = [&c] (Vst::ParamID id, const char* texte, Vst::ParamValue& valeur)
    {
        std::array<Vst::TChar, 128> t {};
        juce::String (texte).copyToUTF16 (reinterpret_cast<juce::CharPointer_UTF16::CharType*> (t.data()), sizeof (t));
        return c.getParamValueByString (id, t.data(), valeur);
    };
    const auto nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();

    for (int32 n = 0; n < c.getParameterCount(); ++n)
    {
        Vst::ParameterInfo info {};
        ASSERT_EQ (c.getParameterInfo (n, info), kResultOk);
        const auto nom = brut::titre (info);
        const auto avant = c.getParamNormalized (info.id);
        for (const auto v : { nan, inf, -inf })
        {
            EXPECT_EQ (c.setParamNormalized (info.id, v), kResultFalse) << nom << " " << v;
            EXPECT_EQ (c.getParamNormalized (info.id), avant) << nom << " " << v;
        }

        for (const auto& [texte, pareil] : { std::pair { "1e9999999999", "1e400" }, { "-1e9999999999", "-1e400" },
                                             { "5e-99999999999", "5e-400" }, { "2E+0000000000000000003", "2e3" } })
        {
            Vst::ParamValue lu = -1.0, attendu = -2.0;
            const auto resultat = lire (info.id, texte, lu);
            EXPECT_EQ (resultat, lire (info.id, pareil, attendu)) << nom << " " << texte;
            if (resultat == kResultOk)
            {
                EXPECT_EQ (lu, attendu) << nom << " " << texte;
                EXPECT_TRUE (lu >= 0.0 && lu <= 1.0) << nom << " " << texte << " " << lu;
            }
        }
        if (nom == "Mix")
        {
            Vst::ParamValue lu = -1.0;
            EXPECT_EQ (lire (info.id, "1e9999999999", lu), kResultOk);
            EXPECT_EQ (lu, 1.0);
        }
    }
}
