/*
 * Gives the plug-in's initialize a host context: an application object and, on Linux when asked, a
 * run loop, plus the messages and attribute lists a plug-in asks the application to create.
 * ContexteHote answers queryInterface for FUnknown and IHostApplication, and for Linux::IRunLoop
 * only when built with avecBoucle. Its createInstance hands out a fresh MessageAlloue, and each
 * message carries its own AttributsHote. Attribute values sit in four maps keyed by the id's text,
 * one per kind, so one id may hold an integer and a string at once. The context's references are
 * not counted; a message's are, and it deletes itself at the last release.
 */
#pragma once

// The raw host's context, given to the plug-in's initialize: its application (name, and the
// messages and attribute lists a plug-in asks it for) and, on Linux when asked, its run loop,
// turned by the thread that made it, the host's UI thread.
#include "HoteBrut.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor")
#include <pluginterfaces/vst/ivsthostapplication.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#if JUCE_LINUX
 #include "BoucleHote.h"
#endif

#include <map>
#include <string>
#include <vector>

namespace brut
{
/** An attribute list as a host gives one with a message: what the plug-in sets, read back. */
class AttributsHote : public ObjetHote<Vst::IAttributeList>
{
public:
    AttributsHote() : ObjetHote (Vst::IAttributeList_iid) {}

    // Setting an id already present replaces its value. A get of an id never set, or set only as
    // another kind, answers kResultFalse.
    tresult PLUGIN_API setInt (AttrID id, int64 v) override { return garder (id, entiers, v); }
    tresult PLUGIN_API getInt (AttrID id, int64& v) override { return lire (id, entiers, v); }
    tresult PLUGIN_API setFloat (AttrID id, double v) override { return garder (id, reels, v); }
    tresult PLUGIN_API getFloat (AttrID id, double& v) override { return lire (id, reels, v); }

    tresult PLUGIN_API setString (AttrID id, const Vst::TChar* texte) override
    {
        if (texte == nullptr)
            return kInvalidArgument;
        // The text is copied up to its terminating zero, so the plug-in's buffer need not outlive
        // the call.
        return garder (id, textes, std::u16string (reinterpret_cast<const char16_t*> (texte)));
    }

    tresult PLUGIN_API getString (AttrID id, Vst::TChar* texte, uint32 octets) override
    {
        std::u16string t;
        // octets is the buffer's size in bytes; fewer bytes than one character leave no room even
        // for the terminator.
        if (texte == nullptr || octets < sizeof (Vst::TChar) || lire (id, textes, t) != kResultTrue)
            return kResultFalse;
        // One character is kept for the terminator. With 10 bytes (5 characters) and a stored
        // 8-character text, 4 are copied and texte[4] is set to 0, so a long text is cut short
        // rather than overrunning the buffer.
        const auto n = std::min<size_t> (t.size(), octets / sizeof (Vst::TChar) - 1);
        std::memcpy (texte, t.data(), n * sizeof (Vst::TChar));
        texte[n] = 0;
        return kResultTrue;
    }

    tresult PLUGIN_API setBinary (AttrID id, const void* donnees, uint32 taille) override
    {
        // A null pointer is accepted only with a zero size, which stores an empty block.
        if (donnees == nullptr && taille > 0)
            return kInvalidArgument;
        const auto* octets = static_cast<const uint8*> (donnees);
        return garder (id, binaires, std::vector<uint8> (octets, octets + taille));
    }

    tresult PLUGIN_API getBinary (AttrID id, const void*& donnees, uint32& taille) override
    {
        // This does not use lire because it hands out a pointer into the stored vector rather than
        // a copy.
        const auto i = id == nullptr ? binaires.end() : binaires.find (id);
        if (i == binaires.end())
            return kResultFalse;
        // The pointer stays valid until the same id is set again or the list is destroyed.
        donnees = i->second.data();
        taille = (uint32) i->second.size();
        return kResultTrue;
    }

private:
    template <typename Table, typename Valeur>
    static tresult garder (AttrID id, Table& table, Valeur v)
    {
        if (id == nullptr)
            return kInvalidArgument;
        // A null id is refused before it can reach std::string, whose construction from a null
        // pointer is undefined.
        table[id] = std::move (v);
        return kResultTrue;
    }

    template <typename Table, typename Valeur>
    static tresult lire (AttrID id, const Table& table, Valeur& v)
    {
        // A null id skips find for the same reason and reports not found.
        const auto i = id == nullptr ? table.end() : table.find (id);
        if (i == table.end())
            return kResultFalse;
        v = i->second;
        return kResultTrue;
    }

    std::map<std::string, int64> entiers;
    std::map<std::string, double> reels;
    std::map<std::string, std::u16string> textes;
    std::map<std::string, std::vector<uint8>> binaires;
};

/** A message the host made for the plug-in; it frees itself with its last reference. */
class MessageAlloue final : public ObjetHote<Vst::IMessage>
{
public:
    MessageAlloue() : ObjetHote (Vst::IMessage_iid) {}

    uint32 PLUGIN_API release() override
    {
        // The count starts at 1 in ObjetHote, owned by whoever got the message from
        // createInstance; the release that brings it to 0 deletes the message and its attributes.
        const auto reste = --references;
        if (reste == 0)
            delete this;
        return (uint32) reste;
    }

    FIDString PLUGIN_API getMessageID() override { return identifiant.c_str(); }
    // A null id is stored as empty text, so getMessageID always returns a valid string.
    void PLUGIN_API setMessageID (FIDString id) override { identifiant = id != nullptr ? id : ""; }
    // The list is a member and is not counted on its own, so it lives exactly as long as its
    // message.
    Vst::IAttributeList* PLUGIN_API getAttributes() override { return &attributs; }

private:
    std::string identifiant;
    AttributsHote attributs;
};

//==============================================================================
/** The host's context: IHostApplication, and Linux::IRunLoop when `avecBoucle` (Linux). Lives
    on the test's stack; its own references are not counted. */
class ContexteHote : public Vst::IHostApplication
                    #if JUCE_LINUX
                     , public BoucleHote
                    #endif
{
public:
    // avecBoucle decides only whether queryInterface offers the run loop; on Linux the BoucleHote
    // base exists either way.
    explicit ContexteHote (bool avecBoucle = false) : boucle (avecBoucle) {}

    /** What the plug-in's initialize takes. */
    FUnknown* inconnu() { return static_cast<Vst::IHostApplication*> (this); }

    // Unlike ObjetHote's, this queryInterface takes no reference, which matches the addRef and
    // release below that count nothing.
    tresult PLUGIN_API queryInterface (const TUID demande, void** obj) override
    {
        if (memeIid (demande, FUnknown_iid) || memeIid (demande, Vst::IHostApplication_iid))
            *obj = static_cast<Vst::IHostApplication*> (this);
       #if JUCE_LINUX
        else if (boucle && memeIid (demande, Linux::IRunLoop_iid))
            *obj = static_cast<Linux::IRunLoop*> (this);
       #endif
        else
        {
            *obj = nullptr;
            return kNoInterface;
        }
        return kResultOk;
    }

    // Nothing is counted because the object lives on the test's stack and release never deletes
    // it.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API getName (Vst::String128 nom) override
    {
        const std::u16string texte = u"Hote brut";
        // The copy includes the terminator; the text is far shorter than String128's 128
        // characters.
        std::memcpy (nom, texte.c_str(), (texte.size() + 1) * sizeof (char16_t));
        return kResultOk;
    }

    tresult PLUGIN_API createInstance (TUID classe, TUID iid, void** obj) override
    {
        *obj = nullptr;
        // Only IMessage can be created, and only when asked for through IMessage itself; anything
        // else answers kResultFalse with obj left null.
        if (! memeIid (classe, Vst::IMessage_iid) || ! memeIid (iid, Vst::IMessage_iid))
            return kResultFalse;
        *obj = static_cast<Vst::IMessage*> (new MessageAlloue());
        return kResultOk;
    }

private:
    // Fixed at construction, so the interfaces the context answers to stay the same for the
    // plug-in's whole life.
    const bool boucle;
};
} // namespace brut
