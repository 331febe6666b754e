# The browser build: the same engine, game and application sources compiled with emscripten to
# WebAssembly and WebGL2. tools/web/build.sh configures it (emcmake) with the folders of the
# Bullet and SQLite it built for the web; the top CMakeLists.txt includes this file instead of its
# native part when the compiler is emscripten.
#
# What differs from the native build lives in files of their own:
#   src/platform/*_web.cpp   the canvas GL context and the page's pointer, touch and sizes
#                            (instead of gl_context.cpp, graphics.cpp, screenshot.cpp)
#   src/app/main_web.cpp     the page's entry: options from the query string, the store on the
#                            browser's persistent storage, frames driven by animation frames
#                            (instead of main.cpp and App.cpp, the native loops)
#   cmake/web/include/       stand-ins for three headers this emscripten lacks or names apart
#   tools/web/               the page, the build and the local server

set(TOLVANE_WEB_SQLITE "" CACHE PATH "SQLite built for the web (tools/web/build.sh)")
set(TOLVANE_WEB_BULLET "" CACHE PATH "Bullet built for the web (tools/web/build.sh)")
set(TOLVANE_WEB_OUT "${CMAKE_BINARY_DIR}" CACHE PATH "Where the page's script, wasm and data go")
if(NOT EXISTS "${TOLVANE_WEB_SQLITE}/libsqlite3.a" OR NOT EXISTS "${TOLVANE_WEB_BULLET}/lib/libbullet.a")
  message(FATAL_ERROR "the web build needs Bullet and SQLite compiled for the web: run tools/web/build.sh")
endif()

# Exceptions are caught where files from outside are parsed (content, settings, saved values).
# The routines' coroutines hand over to each other with tail calls, which WebAssembly has as a
# feature of its own (in Chromium since 112, Firefox 121, Safari 18.2).
set(web_flags -fexceptions -mtail-call -Wno-deprecated-experimental-coroutine)
add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers ${web_flags})

# Header-only libraries from the machine's packages, through a folder of links: the machine's
# /usr/include as a whole would shadow emscripten's own C library headers.
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})
foreach(dir nlohmann CLI)
  if(NOT EXISTS ${host_headers}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${host_headers}/${dir} SYMBOLIC)
  endif()
endforeach()

add_library(web_libs INTERFACE)
target_include_directories(web_libs SYSTEM INTERFACE ${CMAKE_SOURCE_DIR}/cmake/web/include ${host_headers}
                           /usr/include/stb ${TOLVANE_WEB_SQLITE}/include ${TOLVANE_WEB_BULLET}/include)
target_link_libraries(web_libs INTERFACE ${TOLVANE_WEB_BULLET}/lib/libbullet.a ${TOLVANE_WEB_SQLITE}/libsqlite3.a)

# The engine: the native files that talk to the window system are replaced by their _web files.
file(GLOB ENGINE_SOURCES CONFIGURE_DEPENDS src/platform/*.cpp)
list(FILTER ENGINE_SOURCES EXCLUDE REGEX ".*/(gl_context|graphics|screenshot)\\.cpp$")
add_library(engine OBJECT ${ENGINE_SOURCES})
target_include_directories(engine PUBLIC src)
target_link_libraries(engine PUBLIC web_libs)
# The content folder is packed into the page's data file at /assets.
set_source_files_properties(src/platform/resources.cpp PROPERTIES COMPILE_DEFINITIONS TOLVANE_ASSET_DIR="/assets")

file(GLOB GAME_SOURCES CONFIGURE_DEPENDS src/boot/*.cpp src/player/*.cpp src/enemy/*.cpp src/barrier/*.cpp
     src/final/*.cpp src/ui/*.cpp src/shop/*.cpp src/ads/*.cpp)
add_library(game OBJECT ${GAME_SOURCES})
target_link_libraries(game PUBLIC engine)

file(GLOB APP_SOURCES CONFIGURE_DEPENDS src/app/*.cpp)
list(FILTER APP_SOURCES EXCLUDE REGEX ".*/(main|main_web|App)\\.cpp$")
add_library(appshell OBJECT ${APP_SOURCES})
target_link_libraries(appshell PUBLIC game)

# The same precompiled headers as the native build (at the test build's -O1 they are most of
# what compiling the game costs).
include(cmake/pch.cmake)
tolvane_precompile_headers()

add_executable(tolvane src/app/main_web.cpp)
target_link_libraries(tolvane PRIVATE appshell game engine)
set_target_properties(tolvane PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${TOLVANE_WEB_OUT})
file(GLOB_RECURSE web_assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set_property(TARGET tolvane APPEND PROPERTY LINK_DEPENDS ${web_assets} ${CMAKE_SOURCE_DIR}/tools/web/page.js)
target_link_options(tolvane PRIVATE ${web_flags}
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sENVIRONMENT=web -sEXIT_RUNTIME=0 -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=['FS','ccall']"
  "-sEXPORTED_FUNCTIONS=['_main','_tolvane_web_saved','_tolvane_web_pause']"
  --pre-js ${CMAKE_SOURCE_DIR}/tools/web/page.js
  --preload-file ${CMAKE_SOURCE_DIR}/assets@/assets)
