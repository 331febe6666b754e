# Layering: game and application code includes only platform/ headers and the standard library.
#
# tolvane_forbid_library_headers(targets...) puts a folder of stand-in headers ahead of the system
# folders of those targets: one for every header of Bullet, GL/GLES/EGL/KHR, epoxy, GLFW, SQLite
# and nlohmann-json installed on this machine, under the same name, each an #error that names the
# file (OpenAL's AL/ folder too). A game file that includes one of them (directly, or through a header of its own) fails to
# compile with that message. The engine (src/platform) is the only user of the libraries.

set(TOLVANE_POISON_DIR ${CMAKE_BINARY_DIR}/forbidden-headers)

function(_tolvane_poison_header rel)
  set(file ${TOLVANE_POISON_DIR}/${rel})
  if(NOT EXISTS ${file})
    file(WRITE ${file}
         "#error \"<${rel}> is a library header: game and application code includes only platform/ headers and the standard library (the engine in src/platform wraps the libraries)\"\n")
  endif()
endfunction()

function(_tolvane_write_poison_headers)
  set(stamp ${TOLVANE_POISON_DIR}/.complete-2)
  if(EXISTS ${stamp})
    return()
  endif()
  # <folder under /usr/include>: every header below it, by its path from /usr/include.
  foreach(dir GL GLES GLES2 GLES3 EGL KHR epoxy GLFW AL nlohmann bullet)
    file(GLOB_RECURSE headers RELATIVE /usr/include /usr/include/${dir}/*)
    foreach(h ${headers})
      _tolvane_poison_header(${h})
    endforeach()
  endforeach()
  # Bullet is also included relative to its own folder (btBulletDynamicsCommon.h, LinearMath/...).
  file(GLOB_RECURSE headers RELATIVE /usr/include/bullet /usr/include/bullet/*)
  foreach(h ${headers})
    _tolvane_poison_header(${h})
  endforeach()
  foreach(h sqlite3.h sqlite3ext.h)
    _tolvane_poison_header(${h})
  endforeach()
  file(WRITE ${stamp} "")
endfunction()

_tolvane_write_poison_headers()

# The check itself: a file that includes a forbidden header must not compile with these folders.
if(NOT DEFINED TOLVANE_POISON_WORKS)
  file(WRITE ${CMAKE_BINARY_DIR}/layering-check/check.cpp "#include <sqlite3.h>\nint main() { return 0; }\n")
  try_compile(forbidden_compiles ${CMAKE_BINARY_DIR}/layering-check
              SOURCES ${CMAKE_BINARY_DIR}/layering-check/check.cpp
              CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${TOLVANE_POISON_DIR}")
  if(forbidden_compiles)
    message(FATAL_ERROR "the forbidden-header folder does not take precedence over the system headers")
  endif()
  set(TOLVANE_POISON_WORKS ON CACHE INTERNAL "")
endif()

function(tolvane_forbid_library_headers)
  foreach(target ${ARGN})
    target_include_directories(${target} BEFORE PRIVATE ${TOLVANE_POISON_DIR})
  endforeach()
endfunction()
