# Puts the emscripten output into the page's shell, giving one file.
# cmake -DSHELL=shell.html -DSCRIPT=quendar.js -DICON=quendar.xpm -DOUT=quendar.html
#       -P assemble_page.cmake
cmake_minimum_required(VERSION 3.25)
file(READ "${SHELL}" shell)
file(READ "${SCRIPT}" script)
# Nothing in the script may end the script element early.
string(REPLACE "</script" "<\\/script" script "${script}")
include("${CMAKE_CURRENT_LIST_DIR}/favicon.cmake")
quendar_icon_uri("${ICON}" icon)
string(REPLACE "QUENDAR_ICON_URI" "${icon}" shell "${shell}")
string(REPLACE "/*QUENDAR_JS*/" "${script}" page "${shell}")
file(WRITE "${OUT}" "${page}")
