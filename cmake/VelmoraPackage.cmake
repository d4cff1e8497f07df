# The client's Debian package (`cmake --build --preset release --target package`): the
# executable, its desktop entry and its icon. The package is signed after the build with
# packaging/sign-package.sh and the release key, which never enters the repository.
set(velmora_packaging "${PROJECT_SOURCE_DIR}/packaging")
if(TARGET velmora)
    install(TARGETS velmora RUNTIME DESTINATION bin)
endif()
install(FILES "${velmora_packaging}/org.velmora.Client.desktop" DESTINATION share/applications)
install(FILES "${velmora_packaging}/org.velmora.Client.svg"
        DESTINATION share/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "velmora")
set(CPACK_PACKAGE_VENDOR "Velmora")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Velmora desktop client")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "velmora")
set(CPACK_PACKAGING_INSTALL_PREFIX "${VELMORA_PACKAGE_PREFIX}")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velmora maintainers <maintainers@velmora.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION "education")
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libgtk-3-0, libwebkit2gtk-4.1-0, libsecret-1-0, xdg-utils, fonts-dejavu-core, fonts-noto-mono")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
include(CPack)
