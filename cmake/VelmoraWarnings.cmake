# Warnings and sanitizers for every target of the project (not for third-party code).
add_compile_options(-Wall -Wextra -Wpedantic)
# GCC 12 reports false -Wrestrict overlaps inside std::string's operator+ once optimised (GCC bug
# 105329, fixed in 13); the warning is switched off for that compiler only.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-restrict)
endif()
if(VELMORA_WERROR)
    add_compile_options(-Werror)
endif()
if(VELMORA_SANITIZE)
    # No vptr check: WebKit's JavaScriptCore is built without RTTI, and its calls into inline
    # std code (shared_ptr) bind to the checked copies exported by our executables, which then
    # report its objects as having an invalid vptr.
    add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined -fno-sanitize=vptr)
endif()
if(VELMORA_TSAN)
    if(VELMORA_SANITIZE)
        message(FATAL_ERROR "VELMORA_TSAN and VELMORA_SANITIZE cannot be combined")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
# Smaller debug info keeps debug builds quick to link on small machines.
add_compile_options($<$<CONFIG:Debug>:-g1>)
