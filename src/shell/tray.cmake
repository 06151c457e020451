# The tray icon, its faces and balloons, and the clipboard.
add_library(tovinex_tray STATIC
  BalloonBackend.cpp BalloonBackend.h
  BalloonText.cpp BalloonText.h
  CoolTrayIcon.cpp CoolTrayIcon.h
  CoolTrayIconImages.cpp CoolTrayIconImages.h
  DBusNotificationBalloon.cpp DBusNotificationBalloon.h
  QtBalloon.cpp QtBalloon.h
  RusClipboard.cpp RusClipboard.h)
target_include_directories(tovinex_tray PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tovinex_tray
  PUBLIC Qt6::Widgets Qt6::DBus Qt6::Svg tovinex_quote_core
  PRIVATE tovinex_options)
# The SVG icon engine draws them at any size; it comes with Qt's SVG module.
qt_add_resources(tovinex_tray tovinex_faces
  PREFIX /faces
  BASE faces
  FILES faces/idle.svg faces/newquote.svg faces/failure.svg faces/busy.svg faces/tovinex.svg)
# A Wayland session's clipboard, through the compositor's clipboard tool
# protocol.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(WaylandClient REQUIRED IMPORTED_TARGET wayland-client)
  pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
  set(protocol ${CMAKE_CURRENT_SOURCE_DIR}/wayland/wlr-data-control-unstable-v1.xml)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/wayland)
  add_custom_command(
    OUTPUT ${generated}/wlr-data-control-unstable-v1-client-protocol.h ${generated}/wlr-data-control-unstable-v1.c
    COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}
    COMMAND ${WAYLAND_SCANNER} client-header ${protocol} ${generated}/wlr-data-control-unstable-v1-client-protocol.h
    COMMAND ${WAYLAND_SCANNER} private-code ${protocol} ${generated}/wlr-data-control-unstable-v1.c
    DEPENDS ${protocol})
  target_sources(tovinex_tray PRIVATE DataControlClipboard.cpp DataControlClipboard.h
                                      ${generated}/wlr-data-control-unstable-v1-client-protocol.h
                                      ${generated}/wlr-data-control-unstable-v1.c)
  target_include_directories(tovinex_tray SYSTEM PRIVATE ${generated})
  target_link_libraries(tovinex_tray PRIVATE PkgConfig::WaylandClient)
endif()
