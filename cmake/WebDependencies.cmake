# The web build's dependencies, under Debian's emscripten (scripts/build-web). SDL2, Bullet and
# SQLite were compiled to wasm by scripts/build-web-deps into SLOWSHOT_WEB_DEPS; header-only
# libraries come from the installed Debian -dev packages. The targets carry the desktop build's
# names, so the folders' CMakeLists are the same for both builds.
#
# Only the needed header folders of /usr/include are linked into the build tree: /usr/include
# itself on the include path would put the host's C library in front of emscripten's.

if(NOT SLOWSHOT_WEB_DEPS OR NOT IS_DIRECTORY "${SLOWSHOT_WEB_DEPS}")
  message(FATAL_ERROR "SLOWSHOT_WEB_DEPS must name the folder scripts/build-web-deps fills")
endif()

function(slowshot_web_dep_prefix out name)
  file(GLOB found LIST_DIRECTORIES true "${SLOWSHOT_WEB_DEPS}/${name}-*")
  set(complete "")
  foreach(dir ${found})
    if(EXISTS "${dir}/.complete")
      set(complete "${dir}")
    endif()
  endforeach()
  if(NOT complete)
    message(FATAL_ERROR "no complete ${name} build in ${SLOWSHOT_WEB_DEPS}; run scripts/build-web-deps")
  endif()
  set(${out} "${complete}" PARENT_SCOPE)
endfunction()

slowshot_web_dep_prefix(SDL2_PREFIX sdl2)
slowshot_web_dep_prefix(BULLET_PREFIX bullet)
slowshot_web_dep_prefix(SQLITE_PREFIX sqlite3)

set(SLOWSHOT_WEB_HEADERS "${CMAKE_BINARY_DIR}/system-headers")
file(MAKE_DIRECTORY "${SLOWSHOT_WEB_HEADERS}")
foreach(dir nlohmann glm spdlog fmt toml++ CLI stb)
  if(NOT IS_DIRECTORY "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: scripts/install-deps installs it")
  endif()
  if(NOT EXISTS "${SLOWSHOT_WEB_HEADERS}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${SLOWSHOT_WEB_HEADERS}/${dir}" SYMBOLIC)
  endif()
endforeach()

# Header-only libraries.
add_library(slowshot_web_headers INTERFACE)
target_include_directories(slowshot_web_headers SYSTEM INTERFACE "${SLOWSHOT_WEB_HEADERS}")

add_library(spdlog::spdlog INTERFACE IMPORTED)
target_link_libraries(spdlog::spdlog INTERFACE slowshot_web_headers)
target_compile_definitions(spdlog::spdlog INTERFACE SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)
add_library(nlohmann_json::nlohmann_json ALIAS slowshot_web_headers)
add_library(glm::glm ALIAS slowshot_web_headers)
set(GLM_INCLUDE_DIRS "")
add_library(CLI11::CLI11 ALIAS slowshot_web_headers)
add_library(PkgConfig::TOMLPP ALIAS slowshot_web_headers)

add_library(slowshot_stb INTERFACE)
target_include_directories(slowshot_stb SYSTEM INTERFACE "${SLOWSHOT_WEB_HEADERS}/stb")
target_compile_definitions(slowshot_stb INTERFACE SLOWSHOT_STB_IMPLEMENTATION=1)

# No threads in the page: the engine's two threads have main-loop forms there.
add_library(Threads::Threads INTERFACE IMPORTED)

# WebGL 2 stands behind the renderer's <epoxy/gl.h> (engine/render/webgl).
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
target_include_directories(PkgConfig::EPOXY SYSTEM INTERFACE "${PROJECT_SOURCE_DIR}/engine/render/webgl")
target_link_options(PkgConfig::EPOXY INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)

add_library(SDL2::SDL2 STATIC IMPORTED)
set_target_properties(SDL2::SDL2 PROPERTIES IMPORTED_LOCATION "${SDL2_PREFIX}/lib/libSDL2.a")
target_include_directories(SDL2::SDL2 SYSTEM INTERFACE "${SDL2_PREFIX}/include/SDL2")

add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES IMPORTED_LOCATION "${SQLITE_PREFIX}/lib/libsqlite3.a")
target_include_directories(SQLite::SQLite3 SYSTEM INTERFACE "${SQLITE_PREFIX}/include")

add_library(slowshot_bullet INTERFACE)
target_include_directories(slowshot_bullet SYSTEM INTERFACE "${BULLET_PREFIX}/include/bullet")
target_link_libraries(slowshot_bullet INTERFACE
  "${BULLET_PREFIX}/lib/libBulletDynamics.a" "${BULLET_PREFIX}/lib/libBulletCollision.a"
  "${BULLET_PREFIX}/lib/libLinearMath.a")

# The page posts analytics through fetch (services/analytics/web), not libcurl.
add_library(slowshot_curl_headers INTERFACE)

# Every file: C++ exceptions caught as on the desktop (the engine loop and the loaders catch
# them); the coroutine header switch (engine/core/Coroutine.h) uses clang 14's experimental
# header, which warns for that by design.
add_compile_options(-fexceptions "$<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>")
add_link_options(-fexceptions -sDISABLE_EXCEPTION_CATCHING=0)

# Desktop forms of platform edges, replaced in the page by their web/ forms.
set(SLOWSHOT_DESKTOP_ONLY_SOURCES
  services/analytics/CurlLibrary.cpp
  services/analytics/HttpPoster.cpp
  services/analytics/Uploader.cpp)
