# Reads an XPM picture of the subset assets/make_xpm.py writes (one character
# a pixel, colours as #RRGGBB or None) for the build steps that turn the
# game's icon into another format. The game's own pictures are read by the
# core (core/pictures.cpp).
#   quendar_read_xpm(<file> <prefix>)
# sets <prefix>_width, <prefix>_height, <prefix>_rows (one string a row), and
# for each colour, by the hexadecimal code of its character, <prefix>_<code>:
# "RRGGBB", or "None" for a transparent pixel.
function(quendar_read_xpm file prefix)
  file(STRINGS "${file}" quoted REGEX "^\"")
  list(TRANSFORM quoted REPLACE "^\"([^\"]*)\".*$" "\\1")
  list(POP_FRONT quoted header)
  string(REPLACE " " ";" header "${header}")
  list(GET header 0 width)
  list(GET header 1 height)
  list(GET header 2 colours)
  list(GET header 3 per_pixel)
  if(NOT per_pixel EQUAL 1)
    message(FATAL_ERROR "${file}: only one character a pixel is read")
  endif()
  math(EXPR last "${colours} - 1")
  foreach(i RANGE ${last})
    list(GET quoted ${i} entry)
    string(SUBSTRING "${entry}" 0 1 key)
    string(HEX "${key}" key)
    if(entry MATCHES "[ \t]c[ \t]+None$")
      set(${prefix}_${key} None PARENT_SCOPE)
    elseif(entry MATCHES "[ \t]c[ \t]+#([0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f])$")
      string(TOUPPER "${CMAKE_MATCH_1}" colour)
      set(${prefix}_${key} ${colour} PARENT_SCOPE)
    else()
      message(FATAL_ERROR "${file}: unreadable colour '${entry}'")
    endif()
  endforeach()
  list(SUBLIST quoted ${colours} ${height} rows)
  set(${prefix}_width ${width} PARENT_SCOPE)
  set(${prefix}_height ${height} PARENT_SCOPE)
  set(${prefix}_rows "${rows}" PARENT_SCOPE)
endfunction()
