# Debian's emscripten comes with its system libraries built, in a read-only
# cache under /usr. Emscripten still writes to its cache (a lock file, at
# least), so EM_CACHE names a folder in the build tree that links to the
# prebuilt parts.
if(NOT DEFINED ENV{EM_CACHE})
  message(FATAL_ERROR "EM_CACHE is not set: configure the browser build with the 'web' preset")
endif()
set(_prebuilt /usr/share/emscripten/cache)
set(_cache "$ENV{EM_CACHE}")
file(MAKE_DIRECTORY "${_cache}")
foreach(_part sysroot sysroot_install.stamp)
  if(NOT EXISTS "${_cache}/${_part}")
    file(CREATE_LINK "${_prebuilt}/${_part}" "${_cache}/${_part}" SYMBOLIC)
  endif()
endforeach()
