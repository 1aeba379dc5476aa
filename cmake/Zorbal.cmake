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
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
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
