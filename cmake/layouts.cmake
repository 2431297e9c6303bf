# Stages the two runnable layouts.
#
# Packaged (build/ZPX-env/): the executable beside config/, 40_Skills/, scripts/ and assets/,
# exactly what the update package holds. The data is copied afresh on every build.
#
# Development (build/dev/): the executable in app/, whose parent is the resource base; config/,
# 40_Skills/ and app/assets/ are links to the source folders, so edits to the data take effect
# at the next compile; scripts/ holds the built module.

add_custom_target(stage_package_data ALL
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ZPX_PACKAGE_DIR}/config ${ZPX_PACKAGE_DIR}/40_Skills ${ZPX_PACKAGE_DIR}/assets
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/config ${ZPX_PACKAGE_DIR}/config
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/40_Skills ${ZPX_PACKAGE_DIR}/40_Skills
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/app/assets ${ZPX_PACKAGE_DIR}/assets
  COMMENT "Staging the data files of the packaged layout"
  VERBATIM)

file(MAKE_DIRECTORY ${ZPX_DEV_DIR}/app ${ZPX_DEV_DIR}/scripts)
foreach(link config 40_Skills app/assets)
  if(NOT EXISTS ${ZPX_DEV_DIR}/${link})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${link} ${ZPX_DEV_DIR}/${link} SYMBOLIC COPY_ON_ERROR)
  endif()
endforeach()

set(package_parts zpx-env _tolbrin stage_package_data)
if(ZPX_QT_MODULE)
  list(APPEND package_parts zpx-env-qt)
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
