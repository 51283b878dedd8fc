// JUCE reads libjpeg inside its own namespace and names jpeglibNamespace::boolean there.
// A Windows libjpeg takes boolean from the system headers (rpcndr.h), in the global
// namespace: bring it into the namespace JUCE includes this from.
#ifndef SIRVANE_JPEGLIB_WINDOWS_H
#define SIRVANE_JPEGLIB_WINDOWS_H

#include_next <jpeglib.h>

#if defined (__cplusplus) && defined (__RPCNDR_H__)
using ::boolean;
#endif

#endif
