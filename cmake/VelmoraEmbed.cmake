# velmora_embed_files(TARGET target NAMESPACE ns FILES file... [NAMES name...])
#
# Turns files into byte arrays compiled into `target`. For each file a function
#   std::string_view ns::<Name>()
# is generated in a header `<target>_embedded.h` (the name defaults to the file's base name with
# every character that is not a letter or digit replaced by '_'). Rebuilds when a file changes.
function(velmora_embed_files)
    cmake_parse_arguments(ARG "" "TARGET;NAMESPACE" "FILES;NAMES" ${ARGN})
    set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/embedded/${ARG_TARGET}")
    set(header "${out_dir}/${ARG_TARGET}_embedded.h")
    set(source "${out_dir}/${ARG_TARGET}_embedded.cpp")
    set(names "")
    set(index 0)
    foreach(file IN LISTS ARG_FILES)
        if(ARG_NAMES)
            list(GET ARG_NAMES ${index} name)
        else()
            get_filename_component(name "${file}" NAME)
            string(MAKE_C_IDENTIFIER "${name}" name)
        endif()
        list(APPEND names "${name}")
        math(EXPR index "${index} + 1")
    endforeach()
    add_custom_command(
        OUTPUT "${header}" "${source}"
        COMMAND ${CMAKE_COMMAND} -DHEADER=${header} -DSOURCE=${source}
                -DNAMESPACE=${ARG_NAMESPACE} "-DFILES=${ARG_FILES}" "-DNAMES=${names}"
                -P "${VELMORA_EMBED_SCRIPT}"
        DEPENDS ${ARG_FILES} "${VELMORA_EMBED_SCRIPT}"
        COMMENT "Embedding files into ${ARG_TARGET}"
        VERBATIM)
    target_sources(${ARG_TARGET} PRIVATE "${source}" "${header}")
    target_include_directories(${ARG_TARGET} PUBLIC "${out_dir}")
endfunction()

set(VELMORA_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/VelmoraEmbedScript.cmake")
