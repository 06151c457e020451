# The tray icon, its faces and balloons, and the clipboard.
add_library(tovinex_tray STATIC
  BalloonBackend.h
  BalloonText.cpp BalloonText.h
  CoolTrayIcon.cpp CoolTrayIcon.h
  CoolTrayIconImages.cpp CoolTrayIconImages.h
  FaceIcon.h
  QtBalloon.cpp QtBalloon.h
  RusClipboard.cpp RusClipboard.h
  StatusNotifierHost.h)
target_include_directories(tovinex_tray PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tovinex_tray PUBLIC Qt6::Widgets tovinex_quote_core PRIVATE tovinex_options)

set(faces idle newquote failure busy tovinex)
if(WIN32)
  # The shell's balloons and clipboard; no session bus.
  target_sources(tovinex_tray PRIVATE
    BalloonBackendShell.cpp
    FaceIconRendered.cpp
    RusClipboardWithLocale.cpp
    StatusNotifierHostNone.cpp)
  # There is no SVG engine for Windows here: the faces are rendered at build
  # time at the sizes of small icons at 100 to 250 % and of larger ones.
  set(face_pngs)
  foreach(face IN LISTS faces)
    foreach(size 16 20 24 32 40 48 64 128)
      set(png ${CMAKE_CURRENT_BINARY_DIR}/faces/${face}/${size}.png)
      tovinex_draw_png(${CMAKE_CURRENT_SOURCE_DIR}/faces/${face}.svg ${size} ${png})
      list(APPEND face_pngs ${png})
    endforeach()
  endforeach()
  qt_add_resources(tovinex_tray tovinex_faces PREFIX /faces BASE ${CMAKE_CURRENT_BINARY_DIR}/faces FILES ${face_pngs})
else()
  # Notifications and the StatusNotifier tray speak D-Bus.
  target_sources(tovinex_tray PRIVATE
    BalloonBackendNotifications.cpp
    DBusNotificationBalloon.cpp DBusNotificationBalloon.h
    FaceIconScalable.cpp
    RusClipboardAsUnicode.cpp
    StatusNotifierHostOnBus.cpp)
  target_link_libraries(tovinex_tray PUBLIC Qt6::DBus Qt6::Svg)
  # The SVG icon engine draws them at any size; it comes with Qt's SVG module.
  list(TRANSFORM faces REPLACE "(.+)" "faces/\\1.svg" OUTPUT_VARIABLE face_svgs)
  qt_add_resources(tovinex_tray tovinex_faces PREFIX /faces BASE faces FILES ${face_svgs})

  # A Wayland session's clipboard, through the compositor's clipboard tool
  # protocol.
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
  target_sources(tovinex_tray PRIVATE DataControlClipboard.cpp DataControlClipboard.h PipeWriting.cpp PipeWriting.h
                                      ${generated}/wlr-data-control-unstable-v1-client-protocol.h
                                      ${generated}/wlr-data-control-unstable-v1.c)
  target_include_directories(tovinex_tray SYSTEM PRIVATE ${generated})
  target_link_libraries(tovinex_tray PRIVATE PkgConfig::WaylandClient)
endif()
