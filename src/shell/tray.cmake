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
