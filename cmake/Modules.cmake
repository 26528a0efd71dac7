# One OBJECT library per source folder; the application library Tesmar2dll is
# made of every module marked LIB. Tests, benchmarks and tools link that one
# shared library, so the system's objects are linked once per build.
#
# The modules are OBJECT libraries, not static ones, because units register
# what they provide (menu commands, browser families, services: see
# core/services/Comandos.h) from static initialisers in their own files, and nothing
# else names those files: the liquidation printouts, say, are reached only
# through the "PresupuestodeGastos1Click" their unit registers. A linker
# takes from a static library only the members that resolve a symbol some
# other object needs, so such a unit would be dropped, and its registrations
# with it (its menu items would stay disabled with no error at all). Every
# object of an OBJECT library goes into the shared library whole, so every
# unit's initialisers run when the library loads.
#
#   tm_module(NAME <name> [LIB] [DEPS <targets...>])   in a source folder
#   tm_test(NAME <name> DEPS <targets...> [SOURCES ...] [LABELS ...])   in a tests/ folder
#
# Sources are every *.cpp/*.h of the folder.

set_property(GLOBAL PROPERTY TM_LIB_MODULES "")

function(tm_module)
  cmake_parse_arguments(M "LIB" "NAME" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${M_NAME} OBJECT ${srcs} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(${M_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${M_NAME} PUBLIC ${M_DEPS})
  if(M_LIB)
    set_property(GLOBAL APPEND PROPERTY TM_LIB_MODULES ${M_NAME})
  endif()
endfunction()

# The OBJECT modules among `ARGN` and, transitively, the modules they link:
# linking an OBJECT library adds its objects only to the direct consumer, so a
# test naming `tesmar` (or `platform_ini`) also needs the modules underneath.
function(tm_object_closure out)
  set(result "")
  set(queue ${ARGN})
  while(queue)
    list(POP_FRONT queue t)
    if(TARGET ${t} AND NOT t IN_LIST result)
      get_target_property(kind ${t} TYPE)
      if(kind STREQUAL "OBJECT_LIBRARY")
        list(APPEND result ${t})
        get_target_property(deps ${t} LINK_LIBRARIES)
        if(deps)
          list(APPEND queue ${deps})
        endif()
      endif()
    endif()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# What a user of the shared library links beyond it: the dependencies named
# that are not OBJECT modules (those are already inside the library).
function(tm_beyond_library out)
  set(result "")
  foreach(d ${ARGN})
    if(TARGET ${d})
      get_target_property(kind ${d} TYPE)
      if(kind STREQUAL "OBJECT_LIBRARY")
        continue()
      endif()
    endif()
    list(APPEND result ${d})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Test main and test utilities, compiled once for every test executable.
# tm_fixture is the year fixture and the scripted services (no gtest), which
# the benchmarks link too; tm_testsupport adds what needs gtest: the test
# main, the golden files and the printers of failed comparisons, forced into
# every test source so gtest always finds them.
function(tm_test_support)
  if(TARGET tm_testsupport)
    return()
  endif()
  set(common ${CMAKE_SOURCE_DIR}/tests/common)
  set(fixture ${common}/TestUtil.cpp ${common}/TestUtil.h ${common}/AnioPrueba.cpp ${common}/AnioPrueba.h
    ${common}/UiGuionada.h)
  add_library(tm_fixture STATIC ${fixture})
  target_include_directories(tm_fixture PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(tm_fixture PUBLIC Tesmar2dll Qt6::Widgets)
  target_compile_definitions(tm_fixture PUBLIC
    TM_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TM_BINARY_DIR="${CMAKE_BINARY_DIR}"
    TM_PROGRAM_DIR="${TM_PROGRAM_DIR}")
  # The same fixture also serves the engine's own tests, which have no preview.
  target_compile_definitions(tm_fixture PRIVATE TM_FIXTURE_CON_VISTA)
  if(TARGET tm_bases)
    add_dependencies(tm_fixture tm_bases)
  endif()
  file(GLOB support CONFIGURE_DEPENDS ${common}/*.cpp ${common}/*.h)
  list(REMOVE_ITEM support ${fixture})
  add_library(tm_testsupport STATIC ${support})
  target_link_libraries(tm_testsupport PUBLIC tm_fixture GTest::gtest Qt6::Test)
  target_compile_options(tm_testsupport PUBLIC
    "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${common}/Impresion.h>")
endfunction()

# A test executable compiles only its own folder's sources and links the one
# shared library of the system (Tesmar2dll), so a change in a unit relinks the
# library once instead of every test. DEPS are kept for what a test needs on
# top of the library (an extra Qt module, dl).
function(tm_test)
  cmake_parse_arguments(T "" "NAME" "DEPS;SOURCES;LABELS" ${ARGN})
  tm_test_support()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(test_${T_NAME} ${srcs} ${T_SOURCES})
  tm_beyond_library(extra ${T_DEPS})
  target_link_libraries(test_${T_NAME} PRIVATE tm_testsupport ${extra})
  set(labels "")
  if(T_LABELS)
    set(labels LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(test_${T_NAME}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${labels}
    DISCOVERY_TIMEOUT 60)
  # Tests read the program folder the build lays out.
  if(TARGET tm_bases)
    add_dependencies(test_${T_NAME} tm_bases)
  endif()
endfunction()

# An executable (tool, benchmark, test child) linking the system's shared
# library; with STANDALONE it links the OBJECT modules named instead (the
# host program, which loads the library itself at run time).
#   tm_executable(NAME <name> [STANDALONE] SOURCES <files...> DEPS <targets...>)
function(tm_executable)
  cmake_parse_arguments(E "STANDALONE" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${E_NAME} ${E_SOURCES})
  target_include_directories(${E_NAME} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  if(E_STANDALONE)
    tm_object_closure(objs ${E_DEPS})
    target_link_libraries(${E_NAME} PRIVATE ${E_DEPS} ${objs})
  else()
    tm_beyond_library(extra ${E_DEPS})
    target_link_libraries(${E_NAME} PRIVATE Tesmar2dll ${extra})
  endif()
endfunction()

function(tm_application_library)
  get_property(mods GLOBAL PROPERTY TM_LIB_MODULES)
  set(objs "")
  foreach(m ${mods})
    list(APPEND objs $<TARGET_OBJECTS:${m}>)
  endforeach()
  add_library(Tesmar2dll SHARED ${objs})
  set_target_properties(Tesmar2dll PROPERTIES PREFIX "" OUTPUT_NAME Tesmar2dll
    LIBRARY_OUTPUT_DIRECTORY ${TM_PROGRAM_DIR})
  target_link_libraries(Tesmar2dll PRIVATE ${mods})
  # What the modules stand on reaches whoever links the library (tests,
  # benchmarks, tools): headers of the units and of the libraries they use.
  target_include_directories(Tesmar2dll PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(Tesmar2dll PUBLIC Qt6::Widgets Qt6::PrintSupport Qt6::Network
    SQLite::SQLite3 PkgConfig::LIBZIP PkgConfig::PXLIB CURL::libcurl OpenSSL::Crypto)
  if(TARGET tm_bases)
    add_dependencies(Tesmar2dll tm_bases)
  endif()
endfunction()
