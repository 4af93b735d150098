# The browser build: emscripten (emcmake cmake, see ./web), the libraries tools/web/build-libs made
# (CMAKE_PREFIX_PATH names their folder), one program as .js + .wasm + .data (the content) that the
# page in webpage/ loads. No tests or benchmarks here: they run on the desktop, and the browser test
# (tests/web/) drives this build in Chromium.
set(PP_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(PP_BUILD_BENCH OFF CACHE BOOL "" FORCE)

set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(box2d REQUIRED CONFIG)
# nlohmann-json: headers only, copied into the libraries' folder.
find_path(PP_JSON_INCLUDE nlohmann/json.hpp REQUIRED)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${PP_JSON_INCLUDE})
# The static libraries under the names the desktop's shared ones have.
foreach(lib SDL2_image SDL2_mixer SDL2_ttf)
  if(NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    set_target_properties(${lib}::${lib} PROPERTIES INTERFACE_LINK_LIBRARIES ${lib}::${lib}-static)
  endif()
endforeach()

# nlohmann-json reports errors by throwing: exceptions on, in every object and at the link.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# clang 14 finds the coroutine types in std::experimental (engine/time/CoroutineCompat.h) and warns.
add_compile_options(-Wno-deprecated-experimental-coroutine)

set(PP_WEB_DIR ${CMAKE_SOURCE_DIR}/engine/platform/web)

# The program: the game's code, its JavaScript half, and content/ packed beside it (preloaded into
# the in-memory file system before main()), with the one font file the text uses.
function(pp_web_program target)
  set(font_dir /usr/share/fonts/truetype/dejavu)
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=64MB
    -sMAXIMUM_MEMORY=2GB
    -sMAX_WEBGL_VERSION=2
    -sFORCE_FILESYSTEM=1
    -lidbfs.js
    # SDL2's own JavaScript calls these (audio resumed on the first gesture, callbacks from JS);
    # a self-built SDL2 has to ask for them. From a file: CMake would eat the dollar signs.
    "SHELL:-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PP_WEB_DIR}/library-funcs.json"
    "SHELL:-sEXPORTED_FUNCTIONS=['_main','_malloc','_free','_pp_web_hidden','_pp_web_dump','_pp_web_ui_rect','_pp_web_world_to_page']"
    "SHELL:-sEXPORTED_RUNTIME_METHODS=['UTF8ToString','FS']"
    "SHELL:--pre-js ${PP_WEB_DIR}/platform.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
    "SHELL:--preload-file ${font_dir}/DejaVuSans.ttf@${font_dir}/DejaVuSans.ttf"
    "SHELL:--preload-file ${font_dir}/DejaVuSans-Bold.ttf@${font_dir}/DejaVuSans-Bold.ttf")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PP_WEB_DIR}/platform.js ${PP_WEB_DIR}/library-funcs.json)
endfunction()
