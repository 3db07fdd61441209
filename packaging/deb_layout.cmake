# Run by CPack on the staged files, before it packs them into the .deb.
# Debian keeps games and their tools in /usr/games, so both programs move
# there from bin/; a plain `cmake --install` keeps them in bin/, which is
# what is on a user's PATH. The strip that installing does leaves the
# compiler's notes, which Debian's own tools take out as well. And lintian's
# overrides, which only the package has a use for.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(MAKE_DIRECTORY "${usr}/games")
foreach(program quendar quendar-replay)
  set(path "${usr}/games/${program}")
  file(RENAME "${usr}/${CPACK_QUENDAR_BINDIR}/${program}" "${path}")
  execute_process(COMMAND "${CPACK_QUENDAR_STRIP}" --remove-section=.comment --remove-section=.note
                          "${path}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(GLOB left "${usr}/${CPACK_QUENDAR_BINDIR}/*")
if(NOT left)
  file(REMOVE_RECURSE "${usr}/${CPACK_QUENDAR_BINDIR}")
endif()
file(MAKE_DIRECTORY "${usr}/share/lintian/overrides")
file(COPY_FILE "${CPACK_QUENDAR_LINTIAN_OVERRIDES}" "${usr}/share/lintian/overrides/quendar")
