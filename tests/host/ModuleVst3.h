#pragma once

#include "Bundle.h"

/** The bundle's shared library as a host opens it before reading its factory. */

// On Windows the host is given the DLL inside the bundle, which it enters through InitDll;
// on Linux the bundle folder, entered through ModuleEntry.
inline juce::String cheminBibliotheque()
{
#if JUCE_WINDOWS
    return cheminBundle;
#else
    return juce::File (cheminBundle).getChildFile ("Contents/x86_64-linux/Sirvane.so").getFullPathName();
#endif
}

inline bool entrer (juce::DynamicLibrary& module)
{
#if JUCE_WINDOWS
    auto entree = reinterpret_cast<bool (*)()> (module.getFunction ("InitDll"));
    return entree != nullptr && entree();
#else
    auto entree = reinterpret_cast<bool (*) (void*)> (module.getFunction ("ModuleEntry"));
    return entree != nullptr && entree (module.getNativeHandle());
#endif
}

inline bool sortir (juce::DynamicLibrary& module)
{
#if JUCE_WINDOWS
    auto sortie = reinterpret_cast<bool (*)()> (module.getFunction ("ExitDll"));
#else
    auto sortie = reinterpret_cast<bool (*)()> (module.getFunction ("ModuleExit"));
#endif
    return sortie != nullptr && sortie();
}
