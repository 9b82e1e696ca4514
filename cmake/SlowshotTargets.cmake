# Shared target helpers: one library per folder, sources picked up by glob so adding a file
# needs no CMake edit.

set(SLOWSHOT_SANITIZE_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)

function(slowshot_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor)
  # g++ 12 at -O2 and above warns falsely that "text" + std::to_string(n) overlaps its own buffer
  # (GCC bug 105329, fixed in 13); the sanitizer build still catches a real overlapping copy.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>)
  endif()
  if(SLOWSHOT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(SLOWSHOT_SANITIZE)
    target_compile_options(${target} PRIVATE ${SLOWSHOT_SANITIZE_FLAGS})
    target_link_options(${target} PUBLIC ${SLOWSHOT_SANITIZE_FLAGS})
  endif()
endfunction()

# Sources in a folder named web/ are the browser's forms of a platform edge: only the web build
# compiles them. SLOWSHOT_DESKTOP_ONLY_SOURCES (set by cmake/WebDependencies.cmake) lists the
# desktop forms the web build leaves out.
function(slowshot_platform_sources out)
  set(sources ${ARGN})
  if(EMSCRIPTEN)
    foreach(file ${SLOWSHOT_DESKTOP_ONLY_SOURCES})
      list(REMOVE_ITEM sources ${PROJECT_SOURCE_DIR}/${file})
    endforeach()
  else()
    list(FILTER sources EXCLUDE REGEX "/web/[^/]*\\.cpp$")
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# slowshot_library(<name> [DEPS libs...]): a static library of every .cpp in the current folder
# (recursively), includable from the repository root ("engine/core/Scene.h").
function(slowshot_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  slowshot_platform_sources(sources ${sources})
  if(NOT sources)
    # A folder whose sources have not been written yet still configures (headers only).
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  slowshot_warnings(${name})
endfunction()

# slowshot_test(<name> [DEPS libs...]): one GoogleTest executable of every .cpp in the current
# folder, registered with CTest test by test.
function(slowshot_test name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # A subfolder with a CMakeLists.txt of its own is another test executable: leave its files out.
  file(GLOB_RECURSE nested RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list ${nested})
    get_filename_component(subdir ${list} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${subdir}/")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  slowshot_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
