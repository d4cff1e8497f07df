# The client's Debian package (`cmake --build --preset release --target package`): the
# executable, its desktop entry, its icon, its copyright file and changelog. Building it needs
# the release key: the public half the client trusts (VELMORA_UPDATE_SIGNING_KEY, given at
# configure time); the package is then signed with the private half by
# packaging/sign-package.sh, and that key never enters the repository.
set(velmora_packaging "${PROJECT_SOURCE_DIR}/packaging")
if(TARGET velmora)
    install(TARGETS velmora RUNTIME DESTINATION bin)
endif()
install(FILES "${velmora_packaging}/org.velmora.Client.desktop" DESTINATION share/applications)
install(FILES "${velmora_packaging}/org.velmora.Client.svg"
        DESTINATION share/icons/hicolor/scalable/apps)
install(FILES "${velmora_packaging}/copyright" DESTINATION share/doc/velmora)
# The changelog of a native package, compressed without a time stamp.
configure_file("${velmora_packaging}/changelog.in" "${CMAKE_BINARY_DIR}/packaging/changelog" @ONLY)
execute_process(COMMAND gzip -9nc "${CMAKE_BINARY_DIR}/packaging/changelog"
                OUTPUT_FILE "${CMAKE_BINARY_DIR}/packaging/changelog.gz" COMMAND_ERROR_IS_FATAL ANY)
install(FILES "${CMAKE_BINARY_DIR}/packaging/changelog.gz" DESTINATION share/doc/velmora)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "velmora")
set(CPACK_PACKAGE_VENDOR "Velmora")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "clinical reference assistant of the medical society")
set(CPACK_PACKAGE_DESCRIPTION
    "The desktop client of the society's AI clinical reference service: members\n\
ask the assistant, read answers with numbered citations, open the cited\n\
documents at the quoted page and keep them readable offline.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY "velmora")
set(CPACK_PACKAGING_INSTALL_PREFIX "${VELMORA_PACKAGE_PREFIX}")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velmora maintainers <maintainers@velmora.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION "education")
# The libraries the client links come from dpkg-shlibdeps; beside them it needs the GStreamer
# elements its recorder builds (audioconvert, audioresample: plugins-base; autoaudiosrc, mp4mux:
# plugins-good; avenc_aac: libav), a Secret Service for the keychain, and the fonts it registers
# or serves to the page (FontRegistry).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-libav, gnome-keyring, fonts-dejavu-core, fonts-noto-mono, fonts-droid-fallback")
# A package whose client trusts no release key could never install an update in the app; the
# check runs before the package is made. The package test passes a throwaway key with
# `cpack -D CPACK_VELMORA_RELEASE_KEY=...`.
set(CPACK_VELMORA_RELEASE_KEY "${VELMORA_UPDATE_SIGNING_KEY}")
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/VelmoraPackageCheck.cmake")
include(CPack)
