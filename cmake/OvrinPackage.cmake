# Install rules and the Debian package.
#
#   cmake --install build --prefix /usr     the program and its files
#   make package                            build/ovrin_<version>_amd64.deb
#
# The program goes to bin/ and its resources to share/ovrin/, where it finds
# them from its own place (ResourceFolder), so the installed program names no
# folder of the machine it was built on. The desktop entry, the icon and the
# ".ve" project type are the files of Resources/desktop that
# scripts/install-desktop-entry also installs for a build tree.

# The AppStream identity (the maker's domain reversed) and the release the
# metainfo describes.
string(REPLACE "." ";" OVRIN_DOMAIN_PARTS "${OVRIN_WEB_DOMAIN}")
list(REVERSE OVRIN_DOMAIN_PARTS)
list(JOIN OVRIN_DOMAIN_PARTS "." OVRIN_REVERSED_DOMAIN)
set(OVRIN_APP_ID "${OVRIN_REVERSED_DOMAIN}.Ovrin" CACHE STRING "AppStream component id (reverse DNS)")
set(OVRIN_RELEASE_DATE "2026-12-18" CACHE STRING "Release date of this version (YYYY-MM-DD)")
set(OVRIN_MAINTAINER "Corvane <support@${OVRIN_WEB_DOMAIN}>" CACHE STRING "Package maintainer")

# The addresses the build has (an empty one is left out).
set(OVRIN_METAINFO_URLS "")
foreach(kind_address IN ITEMS "homepage|${OVRIN_WEB_HOME}" "help|${OVRIN_WEB_HELP_PAGE}"
                               "faq|${OVRIN_WEB_FAQ}" "contact|${OVRIN_WEB_SUPPORT}")
  string(REPLACE "|" ";" kind_address "${kind_address}")
  list(GET kind_address 0 kind)
  list(LENGTH kind_address parts)
  if(parts GREATER 1)
    list(GET kind_address 1 address)
    if(NOT address STREQUAL "")
      string(REPLACE "&" "&amp;" address "${address}")
      string(APPEND OVRIN_METAINFO_URLS "  <url type=\"${kind}\">${address}</url>\n")
    endif()
  endif()
endforeach()
string(STRIP "${OVRIN_METAINFO_URLS}" OVRIN_METAINFO_URLS)
set(OVRIN_METAINFO_URLS "  ${OVRIN_METAINFO_URLS}")

set(OVRIN_DESKTOP_FILES ${CMAKE_SOURCE_DIR}/Resources/desktop)
set(OVRIN_METAINFO ${CMAKE_BINARY_DIR}/generated/${OVRIN_APP_ID}.metainfo.xml)
configure_file(${OVRIN_DESKTOP_FILES}/ovrin.metainfo.xml.in ${OVRIN_METAINFO} @ONLY)

# The layout the program relies on: bin/ovrin beside share/ovrin. Fixed
# folders, not GNUInstallDirs', so that no setting can pull them apart.
install(TARGETS ovrin RUNTIME DESTINATION bin)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Resources/ DESTINATION share/ovrin
  PATTERN desktop EXCLUDE)
install(FILES ${OVRIN_DESKTOP_FILES}/ovrin.desktop DESTINATION share/applications)
install(FILES ${OVRIN_DESKTOP_FILES}/ovrin.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${OVRIN_DESKTOP_FILES}/ovrin-mime.xml DESTINATION share/mime/packages)
install(FILES ${OVRIN_METAINFO} DESTINATION share/metainfo)

# Debian's documentation of the package (cmake/debian): the machine-readable
# copyright file, the changelog of this version and the manual page, the
# last two compressed as Debian wants them (gzip -9n: no name, no time).
set(OVRIN_DEBIAN_FILES ${CMAKE_SOURCE_DIR}/cmake/debian)
set(OVRIN_DEBIAN_OUT ${CMAKE_BINARY_DIR}/generated/debian)
execute_process(COMMAND date -u -R -d "${OVRIN_RELEASE_DATE} 00:00:00"
  OUTPUT_VARIABLE OVRIN_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(SUBSTRING "${OVRIN_RELEASE_DATE}" 0 4 OVRIN_RELEASE_YEAR)
configure_file(${OVRIN_DEBIAN_FILES}/copyright.in ${OVRIN_DEBIAN_OUT}/copyright @ONLY)
configure_file(${OVRIN_DEBIAN_FILES}/changelog.in ${OVRIN_DEBIAN_OUT}/changelog @ONLY)
configure_file(${OVRIN_DEBIAN_FILES}/ovrin.1.in ${OVRIN_DEBIAN_OUT}/ovrin.1 @ONLY)
foreach(file IN ITEMS changelog ovrin.1)
  execute_process(COMMAND gzip -9nf -k ${OVRIN_DEBIAN_OUT}/${file} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
install(FILES ${OVRIN_DEBIAN_OUT}/copyright ${OVRIN_DEBIAN_OUT}/changelog.gz DESTINATION share/doc/ovrin)
install(FILES ${OVRIN_DEBIAN_OUT}/ovrin.1.gz DESTINATION share/man/man1)

# CPack: one Debian package of Debian 12's own libraries (no copy of Qt or
# FFmpeg travels with it), its dependencies computed by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ovrin)
set(CPACK_PACKAGE_VENDOR Corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Video editor with a multi-track timeline")
set(CPACK_PACKAGE_DESCRIPTION
  "Ovrin imports video, audio and pictures into a media library, arranges them\n"
  "on a multi-track timeline with titles, filters, overlays and transitions,\n"
  "edits each clip (speed, volume, fades, colour, rotation, crop, blur, masks,\n"
  "motion), previews the result and exports MP4, MOV or M4A files. Projects\n"
  "are .ve files, saved automatically, with recovery after a crash.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "${OVRIN_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${OVRIN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${OVRIN_WEB_HOME}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded, not linked: Qt's SVG image reader, which the program's SVG pictures need.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6 (>= 6.4)")
# What the program uses but does not link: the Wayland platform (without it
# Qt falls back to X11), Qt's own texts in the interface languages, the fonts
# the interface names, and the Chinese and Japanese fonts of those tables.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fonts-noto-cjk")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The package is made from the built tree as it stands; "make package"
# builds first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
