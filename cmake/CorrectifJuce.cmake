# The step that applies one of the project's owned patches to a copy of an installed framework
# file: the copy is read with LF line ends (the installed files have CRLF ones, the patches LF),
# patched in the build tree, and written to `sortie` only when it changes, so that a new
# configure rebuilds nothing. A patch that no longer applies (another JUCE) stops the configure.

find_program(SIRVANE_PATCH patch)
if(NOT SIRVANE_PATCH)
    message(FATAL_ERROR "The program 'patch' is needed to build the framework's patched files")
endif()

function(sirvane_corriger installe correctif dossier sortie)
    get_filename_component(_nom "${installe}" NAME)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${installe}" "${correctif}")
    file(READ "${installe}" _texte)
    string(REPLACE "\r\n" "\n" _texte "${_texte}")
    file(WRITE "${dossier}/origine/${_nom}" "${_texte}")
    file(REMOVE "${dossier}/essai.cpp")
    execute_process(
        COMMAND "${SIRVANE_PATCH}" --batch --forward --fuzz=0 --quiet --reject-file=-
                --output=${dossier}/essai.cpp --input=${correctif}
                ${dossier}/origine/${_nom}
        RESULT_VARIABLE _resultat OUTPUT_VARIABLE _sortie ERROR_VARIABLE _sortie)
    if(NOT _resultat EQUAL 0)
        get_filename_component(_patch "${correctif}" NAME)
        message(FATAL_ERROR "cmake/${_patch} no longer applies to ${installe}:\n${_sortie}")
    endif()
    configure_file("${dossier}/essai.cpp" "${sortie}" COPYONLY)
endfunction()
