# The framework's VST 3 wrapper with the project's own hunks (juce_VST3_Wrapper.patch).
# JUCE stays as installed: configure copies the installed wrapper into the build tree, patches
# the copy and makes the VST 3 target compile it in place of the installed source. A patch that
# no longer applies (another JUCE) stops the configure. Included after juce_add_plugin.

find_program(SIRVANE_PATCH patch)
if(NOT SIRVANE_PATCH)
    message(FATAL_ERROR "The program 'patch' is needed to build the VST 3 wrapper")
endif()

get_target_property(_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(_client "${_modules}/juce_audio_plugin_client")
set(_installe "${_client}/VST3/juce_VST3_Wrapper.cpp")
set(_correctif "${CMAKE_CURRENT_LIST_DIR}/juce_VST3_Wrapper.patch")
set(_dossier "${CMAKE_BINARY_DIR}/enveloppe-vst3")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_installe}" "${_correctif}")

# The installed file has CRLF line ends; the patch is kept with LF ones.
file(READ "${_installe}" _texte)
string(REPLACE "\r\n" "\n" _texte "${_texte}")
file(WRITE "${_dossier}/origine/juce_VST3_Wrapper.cpp" "${_texte}")
file(REMOVE "${_dossier}/essai.cpp")
execute_process(
    COMMAND "${SIRVANE_PATCH}" --batch --forward --fuzz=0 --quiet --reject-file=-
            --output=${_dossier}/essai.cpp --input=${_correctif}
            ${_dossier}/origine/juce_VST3_Wrapper.cpp
    RESULT_VARIABLE _resultat OUTPUT_VARIABLE _sortie ERROR_VARIABLE _sortie)
if(NOT _resultat EQUAL 0)
    message(FATAL_ERROR "cmake/juce_VST3_Wrapper.patch no longer applies to ${_installe}:\n${_sortie}")
endif()
# Rewritten only when it changes, so that a new configure does not rebuild the wrapper.
configure_file("${_dossier}/essai.cpp" "${_dossier}/juce_VST3_Wrapper.cpp" COPYONLY)

# The copy's own "../utility/..." includes resolve from the installed VST3 folder.
get_target_property(_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(FILTER _sources EXCLUDE REGEX "/juce_audio_plugin_client_VST3\\.cpp$")
list(APPEND _sources "${_dossier}/juce_VST3_Wrapper.cpp")
set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES ${_sources})
target_include_directories(juce_audio_plugin_client_VST3 INTERFACE "${_client}/VST3")
