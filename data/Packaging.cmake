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
# icon are drawn by Qt's SVG icon engine, a plugin loaded at run time that no
# link names: it ships in libqt6svg6.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6 (>= 6.4)")
include(CPack)
