# The whole Windows program under Wine: the window, the AI tools, the update. Included by
# tests/windows/CMakeLists.txt, whose Wine set-up (locales, prefix, zpx_wine_test) it uses.

# The fake AI tool and the copy tool that stands in for Wine's robocopy stub.
add_executable(windows_fake_tool fake_tool.cpp)
target_link_options(windows_fake_tool PRIVATE -municode)
add_executable(windows_copy_tool copy_tool.cpp)
target_link_options(windows_copy_tool PRIVATE -municode)
zpx_warnings(windows_fake_tool windows_copy_tool)

# The window's English rows need an English locale beside the Korean one: Wine takes a
# program's user locale from LANG only when glibc has that locale.
add_custom_command(OUTPUT ${test_locales}/en_US.UTF-8/LC_CTYPE
  COMMAND ${ZPX_LOCALEDEF} -i en_US -f UTF-8 ${test_locales}/en_US.UTF-8
  COMMENT "Making the English locale of the tests"
  VERBATIM)
add_custom_target(wine_english_locale DEPENDS ${test_locales}/en_US.UTF-8/LC_CTYPE)

add_library(zpx_windows_desktop STATIC desktop.cpp fake_tools_win.cpp)
target_link_libraries(zpx_windows_desktop PUBLIC zpx_test_support_win gdi32 user32)
target_compile_definitions(zpx_windows_desktop PRIVATE
  ZPX_FAKE_TOOL="$<TARGET_FILE:windows_fake_tool>")
add_dependencies(zpx_windows_desktop windows_fake_tool)
zpx_warnings(zpx_windows_desktop)

# Everything below needs the Qt module; a build without it has the headless tests alone.
if(NOT TARGET zpx-env-qt)
  return()
endif()

# `--describe` needs no display: its cases run beside the other Wine tests.
zpx_wine_test(windows_describe_test describe_test.cpp LIBS zpx_windows_desktop)
add_dependencies(windows_describe_test zpx-env-qt)

# The tests that show windows run each in a Wine session and on an Xvfb display of its own
# (wine-session), one at a time per prefix, in prefixes of their own: the DPI setting is the
# prefix's, and a session's desktop stays on the display it began on.
set(wine_session ${CMAKE_CURRENT_SOURCE_DIR}/wine-session)
set(shots_dir ${CMAKE_BINARY_DIR}/shots)
function(zpx_wine_prefix name)
  set(prefix ${CMAKE_BINARY_DIR}/${name})
  zpx_wine_fonts(fonts WINEPREFIX=${prefix} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
  add_custom_command(OUTPUT ${prefix}/system.reg
    COMMAND ${ZPX_ENV} WINEPREFIX=${prefix} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
      ${ZPX_WINE} wineboot --init
    ${fonts}
    COMMAND ${ZPX_ENV} WINEPREFIX=${prefix} ${ZPX_WINESERVER} --wait
    COMMENT "Making the Wine prefix ${name}"
    VERBATIM)
  add_custom_target(${name} DEPENDS ${prefix}/system.reg)
endfunction()
zpx_wine_prefix(wine-prefix-window)
zpx_wine_prefix(wine-prefix-update)

find_program(ZPX_XVFB NAMES Xvfb REQUIRED)
find_program(ZPX_UNSHARE NAMES unshare REQUIRED)
find_program(ZPX_OPENSSL NAMES openssl REQUIRED)

# zpx_wine_session_test(<name> <prefix> <sources...> [LIBS ...] [ENV ...] [NO_DISCOVERY]): a
# Windows test program whose cases each run through wine-session in that prefix.
function(zpx_wine_session_test name prefix)
  cmake_parse_arguments(ARG "NO_DISCOVERY" "" "LIBS;ENV" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  zpx_warnings(${name})
  target_link_libraries(${name} PRIVATE gtest_main gmock zpx_test_support_win ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE
    ZPX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ZPX_PACKAGE_DIR="${ZPX_PACKAGE_DIR}"
    ZPX_SHOTS_DIR="${shots_dir}")
  add_dependencies(${name} ${prefix} wine_prefix wine_english_locale zpx-env zpx-env-qt zpx-env-update _tolbrin
    stage_package_data)
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "${ZPX_ENV};LOCPATH=${test_locales};LANG=ko_KR.UTF-8;${ARG_ENV};${wine_session};${CMAKE_BINARY_DIR}/${prefix}")
  if(NOT ARG_NO_DISCOVERY)
    gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 120
      PROPERTIES RESOURCE_LOCK ${prefix} TIMEOUT 300)
  endif()
endfunction()

zpx_wine_session_test(windows_window_test wine-prefix-window window_test.cpp
  LIBS zpx_windows_desktop)
# The name field's emoji in an English session too, whose system font (Tahoma) has no Hangul.
add_test(NAME windows_window_test.english_session.NameFieldEmoji
  COMMAND windows_window_test --gtest_filter=*NameFieldEmojiTest*)
set_tests_properties(windows_window_test.english_session.NameFieldEmoji PROPERTIES
  ENVIRONMENT ZPX_SESSION_LANG=en_US.UTF-8 RESOURCE_LOCK wine-prefix-window TIMEOUT 300)

# The window at each DPI setting, in a session of each UI language: one test per row.
zpx_wine_session_test(windows_window_scale_test wine-prefix-window window_scale_test.cpp
  LIBS zpx_windows_desktop NO_DISCOVERY)
foreach(dpi 96 120 144)
  foreach(lang ko_KR en_US)
    string(SUBSTRING ${lang} 0 2 row)
    set(row ${row}_${dpi})
    add_test(NAME windows_window_scale_test.${row}
      COMMAND windows_window_scale_test --gtest_filter=*WindowScaleTest*/${row})
    set_tests_properties(windows_window_scale_test.${row} PROPERTIES
      ENVIRONMENT ZPX_SESSION_LANG=${lang}.UTF-8 RESOURCE_LOCK wine-prefix-window TIMEOUT 300)
  endforeach()
endforeach()

# The window on laptop screens smaller than its design size.
foreach(row "ko_KR|1366x768x24|ko_1366x768_96" "en_US|1920x1080x24|en_1920x1080_144")
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 lang)
  list(GET fields 1 screen)
  list(GET fields 2 name)
  add_test(NAME windows_window_scale_test.laptop_${name}
    COMMAND windows_window_scale_test --gtest_filter=*LaptopScreenTest*/${name})
  set_tests_properties(windows_window_scale_test.laptop_${name} PROPERTIES
    ENVIRONMENT "ZPX_SESSION_LANG=${lang}.UTF-8;ZPX_SESSION_SCREEN=${screen}"
    RESOURCE_LOCK wine-prefix-window TIMEOUT 300)
endforeach()

# The Linux build that lends its programs: CI's, which tools/test-all builds first, else the
# default one.
set(linux_build ${PROJECT_SOURCE_DIR}/build-ci)
if(NOT EXISTS ${linux_build}/CMakeCache.txt)
  set(linux_build ${PROJECT_SOURCE_DIR}/build)
endif()

# The update tests: a certificate authority that only the update prefix trusts, the Linux
# build's update test server and a newer package to install.
set(ZPX_LINUX_UPDATE_SERVER ${linux_build}/tests/update/update_test_server
  CACHE FILEPATH "The update test server of the Linux build, for the Windows update tests")
set(test_tls ${CMAKE_CURRENT_BINARY_DIR}/tls)
add_custom_command(OUTPUT ${test_tls}/ca.der ${test_tls}/chain.pem ${test_tls}/key.pem
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/make-test-tls ${test_tls}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/make-test-tls
  COMMENT "Making the certificates of the Windows update tests"
  VERBATIM)
# The packaged folder with one file and one folder more, zipped as the update installs it.
set(new_package ${CMAKE_CURRENT_BINARY_DIR}/new-package)
add_custom_target(windows_new_package
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${new_package}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${ZPX_PACKAGE_DIR} ${new_package}/ZPX-env
  COMMAND ${CMAKE_COMMAND} -E touch ${new_package}/ZPX-env/NEW-PACKAGE.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${new_package}/ZPX-env/NEW-FOLDER
  COMMAND ${CMAKE_COMMAND} -E touch ${new_package}/ZPX-env/NEW-FOLDER/inside.txt
  COMMAND ${CMAKE_COMMAND} -E chdir ${new_package}
    ${CMAKE_COMMAND} -E tar cf ZPX-env.zip --format=zip ZPX-env
  DEPENDS ${test_tls}/ca.der
  COMMENT "Packing the newer package of the Windows update test"
  VERBATIM)
add_dependencies(windows_new_package zpx-env zpx-env-qt zpx-env-update _tolbrin stage_package_data)

zpx_wine_session_test(windows_update_test wine-prefix-update update_test.cpp
  LIBS zpx_windows_desktop crypt32 ole32 uuid shell32 advapi32 NO_DISCOVERY
  ENV "ZPX_UPDATE_SERVER=${ZPX_LINUX_UPDATE_SERVER};ZPX_TEST_TLS=${test_tls}")
target_compile_definitions(windows_update_test PRIVATE
  ZPX_TEST_TLS_DIR="${test_tls}"
  ZPX_NEW_PACKAGE_ZIP="${new_package}/ZPX-env.zip"
  ZPX_COPY_TOOL="$<TARGET_FILE:windows_copy_tool>"
  ZPX_INSTALLER="${CMAKE_BINARY_DIR}/ZPX-env-setup.exe"
  ZPX_VERSION="${PROJECT_VERSION}")
add_dependencies(windows_update_test windows_new_package windows_copy_tool package_installer)
foreach(case "check_update.trusted|*CheckUpdateTest*/trusted|1"
             "check_update.not_trusted|*CheckUpdateTest*/not_trusted|0"
             "self_update.wine_robocopy_then_xcopy|*SelfUpdateSwapTest*/wine_robocopy_then_xcopy|1"
             "self_update.robocopy_stand_in|*SelfUpdateSwapTest*/robocopy_stand_in|1"
             "self_update.failed_swap|*SelfUpdateTest.AFailedSwap*|1"
             "self_update.second_running_copy|*SelfUpdateTest.ASecondRunningCopy*|1"
             "installer|*InstallerTest.*|1")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 filter)
  list(GET fields 2 trusts)
  add_test(NAME windows_update_test.${name} COMMAND windows_update_test --gtest_filter=${filter})
  set_tests_properties(windows_update_test.${name} PROPERTIES
    ENVIRONMENT ZPX_SESSION_TRUSTS_TEST_CA=${trusts} RESOURCE_LOCK wine-prefix-update TIMEOUT 300)
endforeach()

# The first-frame benchmark under Wine (bench/wine_first_frame, from the Linux build): the
# packaged window next to a bare Qt window that lies in a copy of the package, so that both load
# the same Qt. Run by hand: cmake --build build-mingw --target bench_wine_first_frame.
if(TARGET Qt6::Widgets)
  add_executable(bare_qt_window WIN32 ${PROJECT_SOURCE_DIR}/bench/bare_qt_window.cpp)
  target_link_libraries(bare_qt_window PRIVATE Qt6::Widgets)
  zpx_warnings(bare_qt_window)
  set(bench_package ${CMAKE_BINARY_DIR}/bench-wine/ZPX-env)
  add_custom_target(bench_wine_first_frame
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${bench_package}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${ZPX_PACKAGE_DIR} ${bench_package}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:bare_qt_window> ${bench_package}
    COMMAND ${ZPX_ENV} ZPX_SESSION_NATIVE=1 ZPX_SESSION_LANG=ko_KR.UTF-8 LOCPATH=${test_locales}
      ${wine_session} ${CMAKE_BINARY_DIR}/wine-prefix-window
      ${linux_build}/bench/wine_first_frame ${bench_package}/zpx-env.exe
      ${bench_package}/bare_qt_window.exe 10
    DEPENDS bare_qt_window
    USES_TERMINAL
    VERBATIM)
  add_dependencies(bench_wine_first_frame wine-prefix-window wine_prefix zpx-env zpx-env-qt
    stage_package_data)
endif()
