# Included by tests/CMakeLists.txt in the Windows build.
set(tests ${CMAKE_CURRENT_SOURCE_DIR})
set(windows ${tests}/windows)

# Wine runs the test programs, in a prefix of this build tree's own, made
# here once so that no test discovery waits for it.
string(JOIN : dll_path ${TOVINEX_WINDOWS_DLL_DIRS})
set(CMAKE_CROSSCOMPILING_EMULATOR ${windows}/wine.sh ${CMAKE_BINARY_DIR}/wine-prefix ${dll_path})
execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} cmd /c exit COMMAND_ERROR_IS_FATAL ANY)

# The quote core. Cp1251Test's oracle is glibc's iconv.
add_executable(quote_core_tests
  ${tests}/quote/ByteStringTest.cpp
  ${tests}/quote/MarkupDecodingTest.cpp
  ${tests}/quote/QuoteCheckTest.cpp
  ${tests}/quote/QuoteExtractionTest.cpp)
target_link_libraries(quote_core_tests PRIVATE tovinex_quote_core tovinex_options GTest::gtest_main)
gtest_discover_tests(quote_core_tests DISCOVERY_TIMEOUT 60)

# The HTTP client against the scripted server on loopback; the tests that
# measure the process's memory or start nginx and Python are Linux's.
add_library(scripted_server STATIC ${tests}/net/ScriptedServer.cpp ${tests}/net/ResetOnCloseWinsock.cpp)
target_include_directories(scripted_server PUBLIC ${tests}/net)
target_link_libraries(scripted_server PUBLIC Qt6::Network PRIVATE ws2_32 tovinex_options)
add_executable(net_tests
  ${tests}/net/BoundedCookieJarTest.cpp
  ${tests}/net/EventLoop.cpp
  ${tests}/net/HostLookupTest.cpp
  ${tests}/net/HttpClientLifetimeTest.cpp
  ${tests}/net/HttpClientTest.cpp
  ${tests}/net/HttpResponseParserTest.cpp
  ${tests}/net/NetTestMain.cpp)
target_link_libraries(net_tests PRIVATE tovinex_http scripted_server tovinex_options GTest::gtest)
gtest_discover_tests(net_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 60)

# The settings: the parsers and the timer as on Linux; the file on Windows
# paths and with Windows refusals (the Linux file tests refuse by POSIX means).
add_executable(settings_tests
  ${tests}/settings/IntegerTextTest.cpp
  ${tests}/settings/ProfileTextTest.cpp
  ${tests}/settings/WindowTimerTest.cpp
  ${windows}/SettingsFileTest.cpp)
target_link_libraries(settings_tests PRIVATE
  tovinex_settings tovinex_quote_core tovinex_options GTest::gtest_main Qt6::Core tovinex_qt_test)
gtest_discover_tests(settings_tests DISCOVERY_TIMEOUT 60)

# The desktop widgets and the main window on the offscreen platform. Qt's
# test log goes to the debugger where a program has no console, as under
# Wine writing to a pipe; Wine's debug channel for it puts the log on stderr.
set(qt_test_environment "QT_QPA_PLATFORM=offscreen;WINEDEBUG=-all,err+all,+debugstr")
foreach(name SpinEditTest AboutWindowTest ExitConfirmationTest ApplicationTest CursorBlinkTimeoutTest)
  add_executable(${name} ${tests}/forms/${name}.cpp)
  target_link_libraries(${name} PRIVATE tovinex_forms tovinex_options tovinex_qt_test)
  add_test(NAME ${name} COMMAND ${name})
  # The field's tests paste; Wine's clipboard is one for the whole prefix.
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${qt_test_environment}" TIMEOUT 120
                                          RESOURCE_LOCK windows_clipboard)
endforeach()
add_executable(main_window_tests ${tests}/main_window/MainWindowTest.cpp ${tests}/main_window/TrayForTestsShell.cpp
                                 ${tests}/clipboard/PastedTextWin32.cpp)
target_include_directories(main_window_tests PRIVATE ${tests}/forms ${tests}/clipboard)
target_link_libraries(main_window_tests PRIVATE tovinex_shell scripted_server tovinex_options tovinex_qt_test)
add_test(NAME main_window_tests COMMAND main_window_tests)
# Wine's clipboard is one for the whole prefix.
set_tests_properties(main_window_tests PROPERTIES ENVIRONMENT "${qt_test_environment}" TIMEOUT 120
                                                  RESOURCE_LOCK windows_clipboard)

# The tray menu opened from the shell's right click; it takes the foreground,
# which the windows of the other widget tests must not take meanwhile.
add_executable(TrayMenuAfterDeactivationTest ${tests}/tray/TrayMenuAfterDeactivationTest.cpp)
target_include_directories(TrayMenuAfterDeactivationTest PRIVATE ${tests}/forms)
target_link_libraries(TrayMenuAfterDeactivationTest PRIVATE
  tovinex_tray tovinex_options tovinex_qt_test Qt6::GuiPrivate)
add_test(NAME TrayMenuAfterDeactivationTest COMMAND TrayMenuAfterDeactivationTest)
set_tests_properties(TrayMenuAfterDeactivationTest PROPERTIES ENVIRONMENT "${qt_test_environment}" TIMEOUT 120
                                                              RESOURCE_LOCK windows_clipboard)

# The balloon texts.
add_executable(tray_tests ${tests}/tray/BalloonTextTest.cpp)
target_link_libraries(tray_tests PRIVATE tovinex_tray tovinex_options GTest::gtest_main)
gtest_discover_tests(tray_tests DISCOVERY_TIMEOUT 60)

# The clipboard as Windows programs read it.
add_executable(clipboard_tests ${tests}/clipboard/ClipboardWithLocaleTest.cpp)
target_link_libraries(clipboard_tests PRIVATE tovinex_clipboard tovinex_options GTest::gtest_main)
gtest_discover_tests(clipboard_tests DISCOVERY_TIMEOUT 60 PROPERTIES RESOURCE_LOCK windows_clipboard)

# The floors of the resource benchmark under Wine (tests/bench/resources-wine.sh),
# run from a copy of the portable folder.
add_executable(tray_floor WIN32 ${tests}/bench/TrayFloor.cpp)
target_link_libraries(tray_floor PRIVATE Qt6::Widgets tovinex_options)
add_executable(fair_floor WIN32 ${tests}/bench/FairFloor.cpp)
target_link_libraries(fair_floor PRIVATE Qt6::Widgets Qt6::Network tovinex_options)
# It fetches with Qt Network, which the program's folder does not hold: its
# DLL beside it, stripped as the folder's DLLs are.
add_custom_command(TARGET fair_floor POST_BUILD
                   COMMAND ${CMAKE_STRIP} -o $<TARGET_FILE_DIR:fair_floor>/$<TARGET_FILE_NAME:Qt6::Network>
                           $<TARGET_FILE:Qt6::Network>
                   VERBATIM)

# The packaged program under Wine, each run on a virtual desktop and in a
# Wine prefix of its own: the folder, the zip and the installer that
# scripts/build-windows.sh makes. The program's run needs a build aimed at
# the sample site on loopback, and the site built for Linux.
# Static, so that it runs in any prefix without the MinGW DLLs.
add_executable(windows_side ${windows}/WindowsSide.cpp)
target_link_libraries(windows_side PRIVATE tovinex_options version shell32 ole32 oleaut32 uiautomationcore uuid)
target_link_options(windows_side PRIVATE -static)
set(TOVINEX_SAMPLE_SITE "" CACHE FILEPATH "The sample site built for Linux, for the Windows build's end-to-end test")
set(on_desktop ${PROJECT_SOURCE_DIR}/scripts/with-desktop.sh python3 -B ${windows}/tovinex_windows_e2e.py)
set(artifacts ${CMAKE_BINARY_DIR}/e2e-artifacts)
if(TOVINEX_SAMPLE_SITE AND TOVINEX_SITE_HOST STREQUAL "127.0.0.1")
  add_test(NAME e2e_windows_program
           COMMAND ${on_desktop} program --portable ${CMAKE_BINARY_DIR}/portable/Tovinex
                   --side $<TARGET_FILE:windows_side> --site ${TOVINEX_SAMPLE_SITE} --port ${TOVINEX_SITE_PORT}
                   --artifacts ${artifacts}/program)
  set_tests_properties(e2e_windows_program PROPERTIES LABELS desktop TIMEOUT 300 RESOURCE_LOCK windows_site_port)
endif()
# The settings window at 100 %, 150 % and 200 %. Every run of the program
# checks the port it was built for, where the program's run has its site and
# counts the requests it gets, so each run of this build, and of another,
# takes its turn there.
add_test(NAME e2e_windows_dpi COMMAND ${on_desktop} dpi --portable ${CMAKE_BINARY_DIR}/portable/Tovinex
                                      --port ${TOVINEX_SITE_PORT} --artifacts ${artifacts}/dpi)
set_tests_properties(e2e_windows_dpi PROPERTIES LABELS desktop TIMEOUT 300 RESOURCE_LOCK windows_site_port)
add_test(NAME windows_resources COMMAND ${windows}/check-resources.sh ${CMAKE_BINARY_DIR}/portable/Tovinex/Tovinex.exe
                                        ${PROJECT_VERSION})
# The licence and the notices in the folder, and the sources of Tovinex and
# of the Qt it ships.
set(qt_source_archive Tovinex-${PROJECT_VERSION}-qt-source.tar.xz)
set(source_archive Tovinex-${PROJECT_VERSION}-source.tar.xz)
add_test(NAME windows_notices COMMAND python3 -B ${windows}/notices_check.py ${CMAKE_BINARY_DIR}/portable/Tovinex
                                      ${PROJECT_SOURCE_DIR}/LICENSE ${TOVINEX_HOMEPAGE} ${source_archive}
                                      ${qt_source_archive})
add_test(NAME windows_source COMMAND ${windows}/check-source-archive.sh ${CMAKE_BINARY_DIR}/${source_archive}
                                     ${PROJECT_SOURCE_DIR} Tovinex-${PROJECT_VERSION}/)
add_test(NAME windows_qt_source COMMAND ${windows}/check-qt-source.sh ${CMAKE_BINARY_DIR}/${qt_source_archive}
                                        ${PROJECT_SOURCE_DIR}/scripts/windows-toolchain.sh)
set_tests_properties(windows_qt_source PROPERTIES TIMEOUT 120)
set(package ${CMAKE_BINARY_DIR}/Tovinex-${PROJECT_VERSION}-win64)
add_test(NAME e2e_windows_packages
         COMMAND ${on_desktop} packages --zip ${package}.zip --installer ${package}.exe --side $<TARGET_FILE:windows_side>
                 --version ${PROJECT_VERSION} --license ${PROJECT_SOURCE_DIR}/LICENSE --homepage ${TOVINEX_HOMEPAGE}
                 --source-archive ${source_archive} --qt-source-archive ${qt_source_archive}
                 --port ${TOVINEX_SITE_PORT} --artifacts ${artifacts}/packages)
add_test(NAME e2e_windows_installer
         COMMAND ${on_desktop} installer --installer ${package}.exe --side $<TARGET_FILE:windows_side>
                 --port ${TOVINEX_SITE_PORT} --artifacts ${artifacts}/installer)
set_tests_properties(e2e_windows_packages e2e_windows_installer PROPERTIES LABELS desktop TIMEOUT 300
                                                                           RESOURCE_LOCK windows_site_port)
