# velmora_embed_files(TARGET target NAMESPACE ns FILES file... [NAMES name...])
#
# Turns files into byte arrays compiled into `target`. For each file a function
#   std::string_view ns::<Name>()
# is generated in a header `<target>_embedded.h` that `target` and everything linking it can
# include (the name defaults to the file's base name with every character that is not a letter
# or digit replaced by '_'). The bytes are followed by a NUL that the view does not count, so
# `data()` can also be handed to C APIs expecting a terminated string. Relative paths are taken
# from the calling CMakeLists.txt's folder. Rebuilds when a file changes. Call it once per
# target, with every file that target embeds.
function(velmora_embed_files)
    cmake_parse_arguments(ARG "" "TARGET;NAMESPACE" "FILES;NAMES" ${ARGN})
    if(NOT ARG_TARGET OR NOT ARG_NAMESPACE OR NOT ARG_FILES)
        message(FATAL_ERROR "velmora_embed_files needs TARGET, NAMESPACE and FILES")
    endif()
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "velmora_embed_files: unexpected arguments ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    get_target_property(already_embedded ${ARG_TARGET} VELMORA_EMBEDDED)
    if(already_embedded)
        message(FATAL_ERROR "velmora_embed_files: ${ARG_TARGET} already embeds files; "
                            "pass all of them in one call")
    endif()
    set_target_properties(${ARG_TARGET} PROPERTIES VELMORA_EMBEDDED ON)
    list(LENGTH ARG_FILES file_count)
    if(ARG_NAMES)
        list(LENGTH ARG_NAMES name_count)
        if(NOT name_count EQUAL file_count)
            message(FATAL_ERROR "velmora_embed_files: ${file_count} FILES but ${name_count} NAMES")
        endif()
    endif()

    set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/embedded/${ARG_TARGET}")
    set(header "${out_dir}/${ARG_TARGET}_embedded.h")
    set(source "${out_dir}/${ARG_TARGET}_embedded.cpp")
    set(files "")
    set(names "")
    set(index 0)
    foreach(file IN LISTS ARG_FILES)
        cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
        if(ARG_NAMES)
            list(GET ARG_NAMES ${index} name)
        else()
            get_filename_component(name "${file}" NAME)
        endif()
        string(MAKE_C_IDENTIFIER "${name}" name)
        if(name IN_LIST names)
            message(FATAL_ERROR "velmora_embed_files: two files of ${ARG_TARGET} are named ${name}")
        endif()
        list(APPEND files "${file}")
        list(APPEND names "${name}")
        math(EXPR index "${index} + 1")
    endforeach()

    add_custom_command(
        OUTPUT "${header}" "${source}"
        COMMAND ${CMAKE_COMMAND} "-DHEADER=${header}" "-DSOURCE=${source}"
                "-DNAMESPACE=${ARG_NAMESPACE}" "-DFILES=${files}" "-DNAMES=${names}"
                -P "${VELMORA_EMBED_SCRIPT}"
        DEPENDS ${files} "${VELMORA_EMBED_SCRIPT}"
        COMMENT "Embedding files into ${ARG_TARGET}"
        VERBATIM)
    target_sources(${ARG_TARGET} PRIVATE "${source}" "${header}")
    target_include_directories(${ARG_TARGET} PUBLIC "${out_dir}")
endfunction()

set(VELMORA_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/VelmoraEmbedScript.cmake")
