# Puts the emscripten output into the page's shell, giving one file.
# cmake -DSHELL=shell.html -DSCRIPT=quendar.js -DOUT=quendar.html -P assemble_page.cmake
cmake_minimum_required(VERSION 3.25)
file(READ "${SHELL}" shell)
file(READ "${SCRIPT}" script)
# Nothing in the script may end the script element early.
string(REPLACE "</script" "<\\/script" script "${script}")
string(REPLACE "/*QUENDAR_JS*/" "${script}" page "${shell}")
file(WRITE "${OUT}" "${page}")
