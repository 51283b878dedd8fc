# The framework's Windows window code with the project's own hunk (juce_win32_Windowing.patch),
# for the plug-in's library only: the Linux build and the hosts keep the installed code.
# JUCE stays as installed: configure copies the installed file into the build tree and patches
# the copy; a patch that no longer applies (another JUCE) stops the configure. Included from
# ModuleWindows.cmake.
#
# The native file is not a unit of its own: juce_gui_basics.cpp includes it as
# "native/juce_win32_Windowing.cpp", which the compiler looks for beside the including file
# first. So the plug-in's library compiles an unchanged copy of juce_gui_basics.cpp from the
# build tree, with the patched file beside it in native/; the copy's other includes, not
# found there, come from the installed module, which is that one unit's include path.

include(${CMAKE_CURRENT_LIST_DIR}/CorrectifJuce.cmake)

get_target_property(_modules juce::juce_gui_basics INTERFACE_JUCE_MODULE_PATH)
set(_module "${_modules}/juce_gui_basics")
set(_unite "${_module}/juce_gui_basics.cpp")
set(_dossier "${CMAKE_BINARY_DIR}/fenetres-windows")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_unite}")
sirvane_corriger ("${_module}/native/juce_win32_Windowing.cpp" "${CMAKE_CURRENT_LIST_DIR}/juce_win32_Windowing.patch"
                  "${_dossier}" "${_dossier}/native/juce_win32_Windowing.cpp")
# Rewritten only when it changes, as the patched file is.
configure_file("${_unite}" "${_dossier}/juce_gui_basics.cpp" COPYONLY)
set_source_files_properties("${_dossier}/juce_gui_basics.cpp" PROPERTIES INCLUDE_DIRECTORIES "${_module}")

# The module's unit is a usage requirement of juce_gui_basics, compiled by each target that
# links it: the copy for the plug-in's library, the installed unit for every other target.
get_target_property(_sources juce_gui_basics INTERFACE_SOURCES)
list(FIND _sources "${_unite}" _position)
if(_position EQUAL -1)
    message(FATAL_ERROR "juce_gui_basics no longer compiles ${_unite}")
endif()
list(REMOVE_AT _sources ${_position})
set(_pourSirvane "$<STREQUAL:$<TARGET_PROPERTY:NAME>,Sirvane>")
list(APPEND _sources "$<IF:${_pourSirvane},${_dossier}/juce_gui_basics.cpp,${_unite}>")
set_property(TARGET juce_gui_basics PROPERTY INTERFACE_SOURCES ${_sources})
