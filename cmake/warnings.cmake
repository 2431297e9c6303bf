# zpx_warnings(<target>...): the project's warnings on its own targets, as errors when
# ZPX_WARNINGS_AS_ERRORS is on. Third-party code built here (GoogleTest in the Windows build)
# keeps its own flags. C and C++ only: the Windows resource compiler takes none of these.
function(zpx_warnings)
  set(flags -Wall -Wextra -Wpedantic)
  if(ZPX_WARNINGS_AS_ERRORS)
    list(APPEND flags -Werror)
  endif()
  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:C,CXX>:${flags}>")
    set_property(TARGET ${target} PROPERTY ZPX_WARNINGS ON)
  endforeach()
endfunction()

# zpx_check_warnings(<folder>): fails the configure when a target that compiles, in that folder
# or one below it inside the source tree, has not called zpx_warnings(), so that none slips
# past warnings as errors unseen.
function(zpx_check_warnings folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(warned ${target} ZPX_WARNINGS)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       AND NOT warned)
      message(FATAL_ERROR "${target} (${folder}) takes no zpx_warnings()")
    endif()
  endforeach()
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(below ${folders})
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${below} inside)
    if(inside)
      zpx_check_warnings(${below})
    endif()
  endforeach()
endfunction()
