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

add_custom_target(package_zip
  COMMAND ${CMAKE_COMMAND} -E tar cf ${CMAKE_BINARY_DIR}/ZPX-env.zip --format=zip ZPX-env
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS zpx-env _tolbrin stage_package_data
  COMMENT "Packing build/ZPX-env.zip"
  VERBATIM)

# The Debian package, build/zpx-env_<version>_amd64.deb (packaging/make-deb), made again only
# when what it holds has changed.
set(ZPX_DEB ${CMAKE_BINARY_DIR}/zpx-env_${PROJECT_VERSION}_amd64.deb)
file(GLOB_RECURSE zpx_deb_inputs CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/packaging/* ${PROJECT_SOURCE_DIR}/config/*
     ${PROJECT_SOURCE_DIR}/40_Skills/* ${PROJECT_SOURCE_DIR}/app/assets/*)
set(zpx_deb_modules zpx-env _tolbrin)
if(TARGET zpx-env-qt)
  list(APPEND zpx_deb_modules zpx-env-qt)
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
          ${PROJECT_VERSION}
  DEPENDS ${zpx_deb_module_files} ${zpx_deb_modules} stage_package_data ${zpx_deb_inputs}
  COMMENT "Packing build/zpx-env_${PROJECT_VERSION}_amd64.deb"
  VERBATIM)
add_custom_target(package_deb DEPENDS ${ZPX_DEB})
