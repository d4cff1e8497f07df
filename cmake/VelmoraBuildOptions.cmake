# The options that only test and development builds may carry (VELMORA_AUTOMATION,
# VELMORA_TRUST_TEST_KEY, VELMORA_LOOPBACK_UPDATES): a Release build with any of them on would
# ship WebDriver control of the window, trust updates signed with a key whose private half is
# public, or fetch updates over plain http. Configuring such a build stops here.
set(VELMORA_TEST_ONLY_OPTIONS VELMORA_AUTOMATION VELMORA_TRUST_TEST_KEY VELMORA_LOOPBACK_UPDATES)

function(velmora_check_release_options)
    if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
        return()
    endif()
    set(enabled "")
    foreach(option IN LISTS VELMORA_TEST_ONLY_OPTIONS)
        if(${option})
            list(APPEND enabled ${option})
        endif()
    endforeach()
    if(enabled)
        list(JOIN enabled ", " names)
        message(FATAL_ERROR
            "A Release build cannot have ${names} on: these options are for test and development "
            "builds only (the dev and ci presets). Configure the release with the release preset, "
            "or switch them off (-D<option>=OFF).")
    endif()
endfunction()
