# Stages the two runnable layouts.
#
# Packaged (build/ZPX-env/): the executable beside config/, 40_Skills/, scripts/ and assets/,
# exactly what the update package holds. The data is copied afresh on every build.
#
# Development (build/dev/): the executable in app/, whose parent is the resource base; config/,
# 40_Skills/ and app/assets/ are links to the source folders, so edits to the data take effect
# at the next compile; scripts/ holds the built module.

# The toolkit's Korean texts (message box buttons, the folder chooser) ship with the package, so
# that a Korean window shows them in Korean wherever it runs; the catalogue is the same file on
# every system.
find_file(ZPX_QT_KO_CATALOGUE qtbase_ko.qm
  PATHS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}" /usr/share/qt6/translations
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(ZPX_QT_KO_CATALOGUE)
  set(ZPX_STAGE_CATALOGUE COMMAND ${CMAKE_COMMAND} -E copy ${ZPX_QT_KO_CATALOGUE} ${ZPX_PACKAGE_DIR}/assets/)
else()
  message(WARNING "qtbase_ko.qm not found (Debian: qt6-translations-l10n); the package's dialogs keep Qt's English texts")
  set(ZPX_STAGE_CATALOGUE)
endif()

add_custom_target(stage_package_data ALL
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ZPX_PACKAGE_DIR}/config ${ZPX_PACKAGE_DIR}/40_Skills ${ZPX_PACKAGE_DIR}/assets
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/config ${ZPX_PACKAGE_DIR}/config
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/40_Skills ${ZPX_PACKAGE_DIR}/40_Skills
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/app/assets ${ZPX_PACKAGE_DIR}/assets
  ${ZPX_STAGE_CATALOGUE}
  COMMENT "Staging the data files of the packaged layout"
  VERBATIM)

file(MAKE_DIRECTORY ${ZPX_DEV_DIR}/app ${ZPX_DEV_DIR}/scripts)
foreach(link config 40_Skills app/assets)
  if(NOT EXISTS ${ZPX_DEV_DIR}/${link})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${link} ${ZPX_DEV_DIR}/${link} SYMBOLIC COPY_ON_ERROR)
  endif()
endforeach()

set(package_parts zpx-env _tolbrin stage_package_data)
if(TARGET json_twins)
  list(APPEND package_parts json_twins)
endif()
if(ZPX_QT_MODULE)
  list(APPEND package_parts zpx-env-qt zpx-env-update)
endif()

# Windows: Qt's DLLs and the plugins the module uses beside the program (the platform, the
# style, the TLS backends, the icon reader), stripped, in both layouts.
if(WIN32 AND ZPX_QT_MODULE)
  set(qt_runtime
    bin/Qt6Core.dll bin/Qt6Gui.dll bin/Qt6Widgets.dll bin/Qt6Network.dll
    plugins/platforms/qwindows.dll plugins/styles/qwindowsvistastyle.dll
    plugins/tls/qschannelbackend.dll plugins/tls/qcertonlybackend.dll
    plugins/imageformats/qico.dll)
  set(staged_qt_runtime "")
  foreach(file ${qt_runtime})
    string(REGEX REPLACE "^(bin|plugins)/" "" relative ${file})
    foreach(layout ${ZPX_PACKAGE_DIR} ${ZPX_DEV_DIR}/app)
      get_filename_component(folder ${layout}/${relative} DIRECTORY)
      add_custom_command(OUTPUT ${layout}/${relative}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${CMAKE_STRIP} --strip-unneeded -o ${layout}/${relative} ${ZPX_WINDOWS_qt_PREFIX}/${file}
        DEPENDS ${ZPX_WINDOWS_qt_PREFIX}/${file}
        VERBATIM)
      list(APPEND staged_qt_runtime ${layout}/${relative})
    endforeach()
  endforeach()
  add_custom_target(stage_qt_runtime ALL DEPENDS ${staged_qt_runtime})
  list(APPEND package_parts stage_qt_runtime)
endif()

add_custom_target(package_zip
  COMMAND ${CMAKE_COMMAND} -E tar cf ${CMAKE_BINARY_DIR}/ZPX-env.zip --format=zip ZPX-env
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS ${package_parts}
  COMMENT "Packing build/ZPX-env.zip"
  VERBATIM)

# Windows: the per-user installer build-mingw/ZPX-env-setup.exe (packaging/windows/zpx-env.nsi)
# from the staged folder, with Debian's makensis (tools/install-deps test installs nsis).
if(WIN32)
  find_program(ZPX_MAKENSIS makensis)
  if(ZPX_MAKENSIS)
    set(installer_command
      COMMAND ${CMAKE_COMMAND} -DPACKAGE=${ZPX_PACKAGE_DIR}
        -DOUT=${CMAKE_BINARY_DIR}/installer-remove.nsh
        -P ${PROJECT_SOURCE_DIR}/cmake/nsis-remove-list.cmake
      COMMAND ${ZPX_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DPACKAGE=${ZPX_PACKAGE_DIR}
        -DICON=${PROJECT_SOURCE_DIR}/app/assets/app.ico
        -DREMOVE_LIST=${CMAKE_BINARY_DIR}/installer-remove.nsh
        -DOUTFILE=${CMAKE_BINARY_DIR}/ZPX-env-setup.exe
        ${PROJECT_SOURCE_DIR}/packaging/windows/zpx-env.nsi)
  else()
    set(installer_command
      COMMAND ${CMAKE_COMMAND} -E echo "makensis not found: tools/install-deps test installs nsis"
      COMMAND ${CMAKE_COMMAND} -E false)
  endif()
  add_custom_target(package_installer
    ${installer_command}
    DEPENDS ${package_parts}
    COMMENT "Building build-mingw/ZPX-env-setup.exe"
    VERBATIM)
endif()

# The Debian package, build/zpx-env_<version>_amd64.deb (packaging/make-deb), made again only
# when what it holds has changed.
set(ZPX_DEB ${CMAKE_BINARY_DIR}/zpx-env_${PROJECT_VERSION}_amd64.deb)
file(GLOB_RECURSE zpx_deb_inputs CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/packaging/* ${PROJECT_SOURCE_DIR}/config/*
     ${PROJECT_SOURCE_DIR}/40_Skills/* ${PROJECT_SOURCE_DIR}/app/assets/*)
set(zpx_deb_modules zpx-env _tolbrin)
if(TARGET zpx-env-qt)
  list(APPEND zpx_deb_modules zpx-env-qt zpx-env-update)
endif()
if(TARGET _tolbrin_system_yaml)
  list(APPEND zpx_deb_modules _tolbrin_system_yaml)
endif()
set(zpx_deb_module_files)
foreach(module ${zpx_deb_modules})
  list(APPEND zpx_deb_module_files $<TARGET_FILE:${module}>)
endforeach()
add_custom_command(OUTPUT ${ZPX_DEB}
  COMMAND sh ${PROJECT_SOURCE_DIR}/packaging/make-deb ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}
          ${PROJECT_VERSION} ${ZPX_UPDATE_BASE_URL}
  DEPENDS ${zpx_deb_module_files} ${zpx_deb_modules} stage_package_data ${zpx_deb_inputs}
  COMMENT "Packing build/zpx-env_${PROJECT_VERSION}_amd64.deb"
  VERBATIM)
add_custom_target(package_deb DEPENDS ${ZPX_DEB})
