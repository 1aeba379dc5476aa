# Helpers shared by every module's CMakeLists.txt.

set(ZORBAL_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# zorbal_exige_resultados(<target>...)
# A dropped answer of a [[nodiscard]] operation is an error in these targets: the fiscal
# core and the screen cores that drive it, where a dropped answer turns a failed step
# into one shown as done.
function(zorbal_exige_resultados)
  foreach(_t ${ARGN})
    target_compile_options(${_t} PRIVATE -Werror=unused-result)
  endforeach()
endfunction()

# The include roots of a layer (camadas/LEIAME.md): its own and those of the layers below
# it, each a folder of camadas/ holding a link to the layer. A folder outside the layers
# (tools, tests, resources) sees the whole tree.
function(zorbal_raizes_da_camada camada saida)
  set(_abaixo_entidades entities store platform common)
  set(_telas frontend accounts fiscal backoffice ${_abaixo_entidades})
  if(camada STREQUAL "common")
    set(_v common)
  elseif(camada STREQUAL "platform")
    set(_v platform common)
  elseif(camada STREQUAL "store")
    set(_v store platform common)
  elseif(camada STREQUAL "entities")
    set(_v ${_abaixo_entidades})
  elseif(camada STREQUAL "fiscal" OR camada STREQUAL "backoffice")
    set(_v ${camada} ${_abaixo_entidades})
  elseif(camada STREQUAL "frontend" OR camada STREQUAL "accounts")
    set(_v ${_telas})
  elseif(camada STREQUAL "app")
    set(_v app ${_telas})
  else()
    set(${saida} ${CMAKE_SOURCE_DIR} PARENT_SCOPE)
    return()
  endif()
  list(TRANSFORM _v PREPEND "${CMAKE_SOURCE_DIR}/camadas/")
  set(${saida} ${_v} PARENT_SCOPE)
endfunction()

# zorbal_camadas(<target> [<layer>])
# Gives a target the include roots of its layer (by default the layer of the calling folder).
# They are PUBLIC: whoever links the target sees at least what it sees.
function(zorbal_camadas target)
  if(ARGC GREATER 1)
    set(_camada ${ARGV1})
  else()
    file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "/.*" "" _camada "${_rel}")
  endif()
  zorbal_raizes_da_camada(${_camada} _raizes)
  target_include_directories(${target} PUBLIC ${_raizes})
endfunction()

# zorbal_module(<target> [QT] DEPS <libs...>)
# A static library of every .cpp below the calling folder (recursively), except
# what lies in a subfolder that is a module of its own (has a CMakeLists.txt).
function(zorbal_module target)
  cmake_parse_arguments(ZM "QT" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  if(ZM_QT)
    file(GLOB_RECURSE _hdr CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    list(APPEND _src ${_hdr})
  endif()
  file(GLOB_RECURSE _sub CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  foreach(_l ${_sub})
    get_filename_component(_d "${_l}" DIRECTORY)
    list(FILTER _src EXCLUDE REGEX "^${_d}/")
  endforeach()
  foreach(_ex ${ZM_EXCLUDE})
    list(FILTER _src EXCLUDE REGEX "${_ex}")
  endforeach()
  add_library(${target} STATIC ${_src})
  zorbal_camadas(${target})
  target_compile_options(${target} PRIVATE ${ZORBAL_WARNINGS})
  target_compile_definitions(${target} PUBLIC ZORBAL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                              ZORBAL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(ZM_DEPS)
    target_link_libraries(${target} PUBLIC ${ZM_DEPS})
  endif()
endfunction()

# zorbal_gtest(<target> DEPS <libs...>)
# One GoogleTest executable of every .cpp in the calling folder; each test case
# is a CTest test of its own.
function(zorbal_gtest target)
  cmake_parse_arguments(ZT "" "TIMEOUT" "DEPS;SOURCES" ${ARGN})
  if(ZT_SOURCES)
    set(_src ${ZT_SOURCES})
  else()
    file(GLOB _src CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  if(NOT ZT_TIMEOUT)
    set(ZT_TIMEOUT 120)
  endif()
  add_executable(${target} ${_src})
  target_compile_options(${target} PRIVATE ${ZORBAL_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ZT_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
                       PROPERTIES TIMEOUT ${ZT_TIMEOUT}
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZORBAL_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# zorbal_qtest(<target> DEPS <libs...> SOURCES <files>)
# One Qt Test executable; runs offscreen.
function(zorbal_qtest target)
  cmake_parse_arguments(ZQ "" "TIMEOUT" "DEPS;SOURCES" ${ARGN})
  if(NOT ZQ_TIMEOUT)
    set(ZQ_TIMEOUT 300)
  endif()
  add_executable(${target} ${ZQ_SOURCES})
  target_compile_options(${target} PRIVATE ${ZORBAL_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ZQ_DEPS} Qt6::Test Qt6::Widgets)
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES TIMEOUT ${ZQ_TIMEOUT}
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZORBAL_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()
