# Warnings and sanitizers for every target of the project (not for third-party code).
add_compile_options(-Wall -Wextra -Wpedantic)
if(VELMORA_WERROR)
    add_compile_options(-Werror)
endif()
if(VELMORA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
# Smaller debug info keeps debug builds quick to link on small machines.
add_compile_options($<$<CONFIG:Debug>:-g1>)
