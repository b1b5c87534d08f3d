# The Debian package, made by CPack from the install rules: velmor_VERSION_ARCH.deb.
# Its Depends are p7zip-full (the 7z.so the program links to), the Qt platform plug-ins (a
# separate package in Debian, needed to show a window), Qt's catalogues (Qt's own texts, such
# as the buttons of questions and the file dialogs, in the interface language), and what dpkg-shlibdeps finds for the
# programs and decoders (Qt 6, ICU, zlib, bzip2, xz, nettle, the C++ runtime).
# The MIME, menu and icon caches are refreshed by the triggers of shared-mime-info,
# desktop-file-utils and the icon theme; the one maintainer script, postrm, keeps /opt in place.
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE deb_arch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT deb_arch)
  set(deb_arch amd64)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Kestrune)
set(CPACK_PACKAGE_CONTACT "Kestrune <velmor@kestrune.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "archive manager for ZIP, 7Z, RAR, TAR, EGG, ALZ, ACE, LZX and more")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Velmor opens every archive format that 7-Zip's format library reads, and
EGG/ALZ, ACE and Amiga LZX archives through decoders of its own. It shows an
archive as a folder tree and a sortable list, extracts all or part of it,
creates ZIP, 7Z, TAR, WIM, TBZ and TGZ archives, and adds to and deletes from
archives. The interface speaks Korean and English.

The package holds the window (velmor), the command-line companion
(velmor-cli), the desktop menu entry, icons and MIME types. Each user runs
velmor --setup to make Velmor their archive program.")
set(CPACK_PACKAGING_INSTALL_PREFIX /opt)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${deb_arch})
set(CPACK_DEBIAN_FILE_NAME velmor_${PROJECT_VERSION}_${deb_arch}.deb)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "p7zip-full, qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, desktop-file-utils, fonts-nanum | fonts-noto-cjk, pkexec")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
# The package is made from this build's rules alone, whatever the packager's environment holds.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_project_config.cmake)
include(CPack)
