# The Debian package: `cpack -G DEB` in the build folder makes tovinex_<version>_<arch>.deb.
set(CPACK_PACKAGE_NAME tovinex)
set(CPACK_PACKAGE_VENDOR "Tovinex developers")
set(CPACK_PACKAGE_CONTACT "Tovinex developers <tovinex@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tray notifier for the Kvotarium quote site")
set(CPACK_PACKAGE_DESCRIPTION
    "Tovinex lives in the notification area. Every few minutes it fetches the
front page or the random page of the Kvotarium quote site and shows a new
quote in a balloon; a click on the balloon puts the quote on the clipboard.

It keeps its settings in Tovinex.ini beside the executable, which only a copy
of the program in a folder the user owns can write.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
# The libraries the program links come from dpkg-shlibdeps. The SVG faces and
# icon are drawn by Qt's SVG icon engine and image plugins, loaded at run
# time, which no link names: the package depends on the one that holds them
# here (libqt6svg6 on Debian 12, qt6-svg-plugins from Debian 13 on).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
find_program(DPKG_QUERY dpkg-query REQUIRED)
set(svg_plugin_packages)
foreach(plugin iconengines/libqsvgicon.so imageformats/libqsvg.so)
  execute_process(COMMAND ${DPKG_QUERY} -S ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}/${plugin}
                  OUTPUT_VARIABLE owner COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE "[:,].*" "" owner "${owner}")
  list(APPEND svg_plugin_packages "${owner} (>= ${Qt6_VERSION_MAJOR}.${Qt6_VERSION_MINOR})")
endforeach()
list(REMOVE_DUPLICATES svg_plugin_packages)
list(JOIN svg_plugin_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)

# Debian's own files, which only the package holds: its changelog, whose
# latest entry gives the package's revision, and its lintian overrides.
file(STRINGS debian/changelog latest LIMIT_COUNT 1)
string(REPLACE "." "\\." version_pattern ${PROJECT_VERSION})
if(NOT latest MATCHES "^tovinex \\(${version_pattern}-([0-9]+)\\) ")
  message(FATAL_ERROR "The latest entry of data/debian/changelog is not one of version ${PROJECT_VERSION}: ${latest}")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_1})
find_program(GZIP gzip REQUIRED)
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian)
add_custom_command(
  OUTPUT ${changelog}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog ${changelog}
  COMMAND ${GZIP} -9nf ${changelog}
  DEPENDS debian/changelog
  COMMENT "Compressing the Debian changelog"
  VERBATIM)
add_custom_target(tovinex_debian_changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tovinex COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tovinex
        COMPONENT debian EXCLUDE_FROM_ALL)
# The package holds what an install does, and those.
set(CPACK_INSTALL_CMAKE_PROJECTS ${CMAKE_BINARY_DIR} ${PROJECT_NAME} ALL / ${CMAKE_BINARY_DIR} ${PROJECT_NAME} debian /)
include(CPack)
