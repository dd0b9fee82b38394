# The Debian package: `cmake --build build --target package` (or tools/make-deb) writes
# build/tavlenor_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavlenor)
set(CPACK_PACKAGE_VENDOR "The Tavlenor developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "turn a recording of a singing voice into a sequence for a singing synthesizer")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tavlenor opens a PCM WAVE recording of a singing voice, tracks its fundamental\n\
frequency every 10 ms, derives a volume curve, lets you mark syllables with kana\n\
lyrics and correct the curves, and exports a VSQ sequence file or a Standard MIDI\n\
File. tavlenor-cli runs the same pipeline without a window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Tavlenor developers <tavlenor@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries (Qt, SDL, the C++ runtime and whatever else gets linked) are found by
# dpkg-shlibdeps; what is only loaded at run time is named here: the label fonts and the
# translations of the standard dialog buttons.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TAVLENOR_DESKTOP)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "fonts-arphic-uming, fonts-ipaexfont-mincho, qt6-translations-l10n")
  # The file type and the menu entry take effect through these packages' triggers.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, hicolor-icon-theme")
endif()
include(CPack)
