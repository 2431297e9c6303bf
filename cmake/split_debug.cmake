# Shipped binaries carry no debug information: after each link it moves into a split file
# beneath build/ZPX-env-debug/ (cmake/split-debug), in the layout of the packaged folder. The
# development layout takes its copy before, so it keeps everything. Sanitizer and Debug builds
# are left whole, as their reports read the debug information in place.
set(ZPX_DEBUG_DIR ${CMAKE_BINARY_DIR}/ZPX-env-debug)
set(zpx_split_debug_default OFF)
if(NOT WIN32 AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$"
   AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  set(zpx_split_debug_default ON)
endif()
option(ZPX_SPLIT_DEBUG "Move the debug information of the packaged binaries into split files"
       ${zpx_split_debug_default})
if(ZPX_SPLIT_DEBUG)
  find_program(ZPX_XZ xz REQUIRED)
endif()

# zpx_split_debug(<target> <path in the packaged folder>): strips the target after its link.
function(zpx_split_debug target relative)
  if(NOT ZPX_SPLIT_DEBUG)
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/split-debug ${CMAKE_OBJCOPY} ${CMAKE_NM}
            $<TARGET_FILE:${target}> ${ZPX_DEBUG_DIR}/${relative}.debug
    VERBATIM)
endfunction()
