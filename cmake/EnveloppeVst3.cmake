# The framework's VST 3 wrapper with the project's own hunks (juce_VST3_Wrapper.patch).
# JUCE stays as installed: configure copies the installed wrapper into the build tree, patches
# the copy and makes the VST 3 target compile it in place of the installed source. A patch that
# no longer applies (another JUCE) stops the configure. Included after juce_add_plugin.

include(${CMAKE_CURRENT_LIST_DIR}/CorrectifJuce.cmake)

get_target_property(_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(_client "${_modules}/juce_audio_plugin_client")
set(_dossier "${CMAKE_BINARY_DIR}/enveloppe-vst3")
sirvane_corriger ("${_client}/VST3/juce_VST3_Wrapper.cpp" "${CMAKE_CURRENT_LIST_DIR}/juce_VST3_Wrapper.patch"
                  "${_dossier}" "${_dossier}/juce_VST3_Wrapper.cpp")

# The copy's own "../utility/..." includes resolve from the installed VST3 folder.
get_target_property(_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(FILTER _sources EXCLUDE REGEX "/juce_audio_plugin_client_VST3\\.cpp$")
list(APPEND _sources "${_dossier}/juce_VST3_Wrapper.cpp")
set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES ${_sources})
target_include_directories(juce_audio_plugin_client_VST3 INTERFACE "${_client}/VST3")
