# Widgets of the settings and About windows, the dialogs and the error box.
add_library(tovinex_widgets STATIC
  CursorBlinkTimeout.cpp
  ExitConfirmation.cpp
  ProgramModal.cpp
  SpinEdit.cpp
  TApplication.cpp
  Unit2.cpp
  WindowSystemChoice.cpp)
target_include_directories(tovinex_widgets PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tovinex_widgets PUBLIC Qt6::Widgets PRIVATE tovinex_settings tovinex_options)
