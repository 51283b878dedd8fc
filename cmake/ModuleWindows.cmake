# The Windows module: exports with their ordinals, version resource and manifest, and the
# image decoders JUCE needs there. Included from the top-level CMakeLists.txt when WIN32.

# Debian's JUCE has no bundled codecs and Debian ships MinGW builds of zlib only:
# libjpeg and libpng come cross-built from scripts/decodeurs-windows.
set(SIRVANE_DECODEURS_WINDOWS "" CACHE PATH "Prefix of libjpeg and libpng built for Windows")
if(NOT EXISTS "${SIRVANE_DECODEURS_WINDOWS}/include/jpeglib.h")
    message(FATAL_ERROR "SIRVANE_DECODEURS_WINDOWS must name the prefix printed by scripts/decodeurs-windows")
endif()
if(NOT SIRVANE_DECODEURS_WINDOWS STREQUAL SIRVANE_DECODEURS_CHERCHES)
    # A new prefix (the cache key changed): find the libraries again.
    foreach(variable PNG_LIBRARY PNG_LIBRARY_RELEASE PNG_LIBRARY_DEBUG PNG_PNG_INCLUDE_DIR
                     JPEG_LIBRARY JPEG_LIBRARY_RELEASE JPEG_LIBRARY_DEBUG JPEG_INCLUDE_DIR)
        unset(${variable} CACHE)
    endforeach()
    set(SIRVANE_DECODEURS_CHERCHES "${SIRVANE_DECODEURS_WINDOWS}" CACHE INTERNAL "")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${SIRVANE_DECODEURS_WINDOWS}")
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
add_library(SirvaneImagesWindows INTERFACE)
target_include_directories(SirvaneImagesWindows INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/windows/inclusions)
target_link_libraries(SirvaneImagesWindows INTERFACE PNG::PNG JPEG::JPEG ZLIB::ZLIB)
target_link_libraries(Sirvane PRIVATE SirvaneImagesWindows)

# The plug-in's windows repaint where the vertical blank cannot be waited for (Wine).
include(${CMAKE_CURRENT_LIST_DIR}/FenetresWindows.cmake)

set(SIRVANE_MANIFESTE "${CMAKE_CURRENT_SOURCE_DIR}/windows/Sirvane.manifest")
configure_file(windows/Sirvane.rc.in "${CMAKE_CURRENT_BINARY_DIR}/Sirvane.rc" @ONLY)
set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/Sirvane.rc" PROPERTIES OBJECT_DEPENDS "${SIRVANE_MANIFESTE}")
target_sources(Sirvane_VST3 PRIVATE windows/Sirvane.def "${CMAKE_CURRENT_BINARY_DIR}/Sirvane.rc")
# The static runtime brings its own debug sections: a release module ships without them.
target_link_options(Sirvane_VST3 PRIVATE $<$<CONFIG:Release>:-s>)

# JUCE's VST 3 hosting on Windows opens the DLL inside the bundle, not the bundle folder;
# under Wine the build machine's root is drive Z:.
if(CMAKE_CROSSCOMPILING)
    set(SIRVANE_BUNDLE "Z:$<TARGET_FILE:Sirvane_VST3>")
else()
    set(SIRVANE_BUNDLE "$<TARGET_FILE:Sirvane_VST3>")
endif()
