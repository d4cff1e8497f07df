# Run by CPack before it makes the package (CPACK_PRE_BUILD_SCRIPTS): a package needs the
# release key, the Ed25519 public key (PEM) whose signatures the client accepts.
if(NOT CPACK_VELMORA_RELEASE_KEY OR NOT EXISTS "${CPACK_VELMORA_RELEASE_KEY}")
    message(FATAL_ERROR
        "The package needs the release key: configure with "
        "-DVELMORA_UPDATE_SIGNING_KEY=/path/release-key.pub.pem (the public half of the key "
        "packaging/sign-package.sh signs the package with). No package was made.")
endif()
file(READ "${CPACK_VELMORA_RELEASE_KEY}" velmora_release_key)
if(NOT velmora_release_key MATCHES "-----BEGIN PUBLIC KEY-----")
    message(FATAL_ERROR
        "The release key ${CPACK_VELMORA_RELEASE_KEY} is not a PEM public key. No package was made.")
endif()
