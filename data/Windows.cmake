# Tovinex for Windows: the program with its icon, version resource and
# manifest; the folder it installs as, which runs from anywhere (the program,
# the DLLs it imports, Qt's platform and style plugins); the zip of that
# folder and a per-user installer: `cpack` in the build folder.
set_target_properties(Tovinex PROPERTIES WIN32_EXECUTABLE ON)

# The icon of Explorer, the taskbar and the title bar, at the sizes Windows
# asks for; the largest is kept as PNG, as Windows reads it.
find_program(ICOTOOL icotool REQUIRED)
set(ico ${CMAKE_CURRENT_BINARY_DIR}/Tovinex.ico)
set(ico_pngs)
foreach(size 16 24 32 48 64 256)
  set(png ${CMAKE_CURRENT_BINARY_DIR}/ico/${size}.png)
  tovinex_draw_png(${app_icon} ${size} ${png})
  list(APPEND ico_pngs ${png})
endforeach()
list(POP_BACK ico_pngs largest)
add_custom_command(
  OUTPUT ${ico}
  COMMAND ${ICOTOOL} --create --output=${ico} ${ico_pngs} --raw=${largest}
  DEPENDS ${ico_pngs} ${largest}
  COMMENT "Making the application icon"
  VERBATIM)
add_custom_target(tovinex_windows_icon DEPENDS ${ico})
add_dependencies(Tovinex tovinex_windows_icon)

set(vendor "Tovinex developers")
set(copyright "© 2026 Tovinex developers. Лицензия: GNU GPL версии 3 или более поздней")
set(manifest ${CMAKE_CURRENT_SOURCE_DIR}/windows/Tovinex.manifest)
configure_file(windows/Tovinex.rc.in Tovinex.rc @ONLY)
target_sources(Tovinex PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/Tovinex.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/Tovinex.rc TARGET_DIRECTORY Tovinex
                            PROPERTIES OBJECT_DEPENDS "${ico};${manifest}")

# Qt finds its plugins in these folders beside the program.
install(TARGETS Tovinex RUNTIME DESTINATION .)
foreach(plugin IN LISTS TOVINEX_QT_PLUGINS)
  get_target_property(folder Qt6::${plugin} QT_PLUGIN_TYPE)
  install(FILES $<TARGET_FILE:Qt6::${plugin}> DESTINATION ${folder})
endforeach()
install(CODE "set(dll_dirs \"${TOVINEX_WINDOWS_DLL_DIRS}\")
              set(lookup \"${CMAKE_CURRENT_BINARY_DIR}/dll-lookup\")
              set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
              set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
              set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND \"${CMAKE_OBJDUMP}\")
              set(strip \"${CMAKE_STRIP}\")")
install(SCRIPT windows/InstallDlls.cmake)

set(CPACK_PACKAGE_NAME Tovinex)
set(CPACK_PACKAGE_VENDOR ${vendor})
set(CPACK_TOVINEX_COPYRIGHT ${copyright})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tray notifier for the Kvotarium quote site")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Tovinex)
set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_STRIP_FILES ON)
# The zip holds the folder Tovinex; the installer is our own, per user.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/windows/CPackGenerators.cmake)
set(CPACK_MODULE_PATH ${CMAKE_CURRENT_SOURCE_DIR}/windows)
set(CPACK_NSIS_MUI_ICON ${ico})
set(CPACK_NSIS_MUI_UNIICON ${ico})
# The uninstaller's own description in its version resource.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(CPACK_TOVINEX_PYTHON ${Python3_EXECUTABLE})
set(CPACK_TOVINEX_UNINSTALLER_VERSION ${CMAKE_CURRENT_SOURCE_DIR}/windows/uninstaller_version.py)
set(CPACK_TOVINEX_UNINSTALLER_DESCRIPTION_FILE ${CMAKE_CURRENT_BINARY_DIR}/installer/uninstaller-description.txt)
file(WRITE ${CPACK_TOVINEX_UNINSTALLER_DESCRIPTION_FILE} "Удаление Tovinex\n")

# The welcome and finish pages' side picture: the program's icon on a panel,
# drawn from its SVG into the 24-bit BMP of NSIS's size, 164 x 314.
file(READ ${app_icon} icon_svg)
string(REGEX REPLACE "^.*<svg[^>]*>(.*)</svg>.*$" "\\1" icon_svg "${icon_svg}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${app_icon})
set(side_svg ${CMAKE_CURRENT_BINARY_DIR}/installer/side.svg)
configure_file(windows/installer-side.svg.in ${side_svg} @ONLY)
set(side_png ${CMAKE_CURRENT_BINARY_DIR}/installer/side.png)
tovinex_draw_picture(${side_svg} 164 314 ${side_png})
find_program(IMAGEMAGICK_CONVERT NAMES convert REQUIRED)
set(CPACK_TOVINEX_SIDE_PICTURE ${CMAKE_CURRENT_BINARY_DIR}/installer/side.bmp)
add_custom_command(
  OUTPUT ${CPACK_TOVINEX_SIDE_PICTURE}
  COMMAND ${IMAGEMAGICK_CONVERT} ${side_png} -background white -flatten -type TrueColor BMP3:${CPACK_TOVINEX_SIDE_PICTURE}
  DEPENDS ${side_png}
  COMMENT "Making the installer's side picture"
  VERBATIM)
add_custom_target(tovinex_installer_picture ALL DEPENDS ${CPACK_TOVINEX_SIDE_PICTURE})
# The licence page reads plain text with Windows line ends.
configure_file(${PROJECT_SOURCE_DIR}/LICENSE installer/License.txt @ONLY NEWLINE_STYLE CRLF)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_BINARY_DIR}/installer/License.txt)
include(CPack)
