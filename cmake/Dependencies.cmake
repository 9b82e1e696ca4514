# Every dependency comes from Debian's packages (scripts/install-deps); nothing is fetched.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(spdlog REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(CURL REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
# Debian's Bullet config file points at a library it does not ship: use module mode.
find_package(Bullet MODULE REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(TOMLPP REQUIRED IMPORTED_TARGET tomlplusplus)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_path(STB_INCLUDE_DIR stb_truetype.h PATH_SUFFIXES stb REQUIRED)
find_library(STB_LIBRARY stb)

add_library(slowshot_bullet INTERFACE)
target_include_directories(slowshot_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(slowshot_bullet INTERFACE ${BULLET_LIBRARIES})

# libcurl's headers only: the uploader opens the library when it first posts
# (services/analytics/CurlLibrary.cpp), so the game does not load it at every start.
add_library(slowshot_curl_headers INTERFACE)
target_include_directories(slowshot_curl_headers SYSTEM INTERFACE ${CURL_INCLUDE_DIRS})
target_link_libraries(slowshot_curl_headers INTERFACE ${CMAKE_DL_LIBS})

add_library(slowshot_stb INTERFACE)
target_include_directories(slowshot_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})
if(STB_LIBRARY)
  target_link_libraries(slowshot_stb INTERFACE ${STB_LIBRARY})
else()
  target_compile_definitions(slowshot_stb INTERFACE SLOWSHOT_STB_IMPLEMENTATION=1)
endif()

if(SLOWSHOT_TESTS)
  find_package(GTest REQUIRED)
  find_package(benchmark REQUIRED)
endif()
