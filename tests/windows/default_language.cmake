# Starts the packaged Windows program under Wine as a user in one locale would, and checks the
# language of the rules document it writes. Wine gives a program the locale LANG names when
# glibc has it (LOCPATH leads to the one the build made) and en-US otherwise.
#   -DWINE= -DWINE_PREFIX= -DPROGRAM= -DWORK=   where and what
#   -DLANG_VALUE= -DLOCALES=<folder or empty> -DMARKER=   the case
file(REMOVE_RECURSE ${WORK})
set(env_args WINEPREFIX=${WINE_PREFIX} WINEDEBUG=-all LANG=${LANG_VALUE})
if(LOCALES)
  list(APPEND env_args LOCPATH=${LOCALES})
endif()
execute_process(
  COMMAND env -u LC_ALL -u LOCPATH ${env_args} ${WINE} ${PROGRAM} --headless --target ${WORK}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}:\n${out}${err}")
endif()
file(READ ${WORK}/CLAUDE.md text)
string(FIND "${text}" "${MARKER}" at)
if(at EQUAL -1)
  string(SUBSTRING "${text}" 0 200 start)
  message(FATAL_ERROR "LANG=${LANG_VALUE}: CLAUDE.md lacks '${MARKER}':\n${start}")
endif()
