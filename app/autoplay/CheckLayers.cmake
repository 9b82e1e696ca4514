# cmake -DROOT=<repository> -P CheckLayers.cmake: fails, naming each offending line, when a file
# of app/autoplay includes what its layer may not see. Data flows one way, run -> act -> plan ->
# view -> game: only view/ reads the game (and the ad services); plan/ sees the engine's core and
# the views; act/ adds the engine's input and interface; run/ may use any layer and the engine.
set(forbidden_view "app/autoplay/(plan|act|run)/")
set(forbidden_act "app/autoplay/run/|game/|services/")
set(forbidden_run "game/|services/")

set(failures 0)
# Every source belongs to a layer.
file(GLOB loose ${ROOT}/app/autoplay/*.h ${ROOT}/app/autoplay/*.cpp)
foreach(file ${loose})
  file(RELATIVE_PATH where ${ROOT} ${file})
  message(SEND_ERROR "${where}: outside the layers; move it into view/, plan/, act/ or run/")
  math(EXPR failures "${failures} + 1")
endforeach()
foreach(layer view plan act run)
  file(GLOB_RECURSE files ${ROOT}/app/autoplay/${layer}/*.h ${ROOT}/app/autoplay/${layer}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^#include \"")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" header "${line}")
      # plan/ sees only the engine's core: CMake's regular expressions have no look-ahead, so its
      # rule is spelled out.
      set(bad FALSE)
      if(layer STREQUAL "plan")
        if(header MATCHES "^(app/autoplay/(act|run)/|game/|services/)" OR
           (header MATCHES "^engine/" AND NOT header MATCHES "^engine/core/"))
          set(bad TRUE)
        endif()
      elseif(header MATCHES "^(${forbidden_${layer}})")
        set(bad TRUE)
      endif()
      if(bad)
        file(RELATIVE_PATH where ${ROOT} ${file})
        message(SEND_ERROR "${where}: includes ${header}, which the ${layer}/ layer may not see")
        math(EXPR failures "${failures} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "app/autoplay: ${failures} include(s) cross the layers (see app/autoplay/CMakeLists.txt)")
endif()
message(STATUS "app/autoplay: every include keeps to its layer")
