# Shared build settings and helpers for every folder.
include(${CMAKE_CURRENT_LIST_DIR}/EmbedFile.cmake)

# Texts in memory are GBK: narrow literals are compiled to GBK, sources are UTF-8. The compiler is
# told GB18030, whose one- and two-byte forms are GBK byte for byte: with plain GBK, C++20's
# <chrono> does not compile (its "µs" has no GBK form). Literals use GBK characters only.
# clang (used only for the libFuzzer build) knows no execution charset but UTF-8: there the
# literals stay UTF-8, which changes no bounds a reader checks.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-finput-charset=UTF-8>
                      $<$<COMPILE_LANGUAGE:CXX>:-fexec-charset=GB18030>)
endif()
add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

if(WIN32 AND CMAKE_CROSSCOMPILING AND EXISTS /usr/src/googletest)
  set(KELVRA_CROSS_GTEST ON)
endif()

if(WIN32)
  add_compile_definitions(UNICODE _UNICODE NOMINMAX _WIN32_WINNT=0x0601)
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()

if(KELVRA_CROSS_GTEST)
  set(KELVRA_GTEST_DIR /usr/src/googletest CACHE PATH "googletest sources")
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${KELVRA_GTEST_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(KELVRA_GTEST_LIBS gtest gmock)
  set(KELVRA_GTEST_MAIN gtest_main)
else()
  # Natively, and when building on Windows itself, GoogleTest comes from the installed package.
  find_package(GTest REQUIRED)
  set(KELVRA_GTEST_LIBS GTest::gtest GTest::gmock)
  set(KELVRA_GTEST_MAIN GTest::gtest_main)
endif()

if(NOT WIN32)
  if(KELVRA_SANITIZE AND NOT KELVRA_FUZZ)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  endif()
  include(GoogleTest)
endif()

# kelvra_test(<name> SOURCES ... LIBS ...)
# One executable per folder of tests: natively each test case is its own ctest entry; under Wine
# the whole executable is one entry, because every Wine start costs about a second.
function(kelvra_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ${KELVRA_GTEST_LIBS} ${KELVRA_GTEST_MAIN})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE KELVRA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             KELVRA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(WIN32)
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
    set_tests_properties(${name} PROPERTIES TIMEOUT 900)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
endfunction()

# Sources of a folder: every .cpp directly in it (helpers add files without touching CMake).
function(kelvra_glob out dir)
  file(GLOB _s CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(${out} ${_s} PARENT_SCOPE)
endfunction()

# kelvra_library(<name> DIRS ... LIBS ...): a static library of every .cpp in the folders.
function(kelvra_library name)
  cmake_parse_arguments(L "" "" "DIRS;LIBS" ${ARGN})
  set(_all)
  foreach(d ${L_DIRS})
    kelvra_glob(_s ${d})
    list(APPEND _all ${_s})
  endforeach()
  if(NOT _all)
    set(_stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${_stub} "// no sources yet\n")
    set(_all ${_stub})
  endif()
  add_library(${name} STATIC ${_all})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_LIBS})
endfunction()

# kelvra_folder_tests(<name> <dir> LIBS ...): one test executable from <dir>/*.cpp, if any.
function(kelvra_folder_tests name dir)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  kelvra_glob(_t ${dir})
  if(_t)
    kelvra_test(${name} SOURCES ${_t} LIBS ${F_LIBS})
  endif()
endfunction()

# kelvra_fuzz_targets(<dir> LIBS ...): one libFuzzer executable per <dir>/fuzz_*.cpp, written to
# the matching folder of the build (where scripts/fuzz.sh looks for it).
function(kelvra_fuzz_targets dir)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  file(GLOB _fuzz CONFIGURE_DEPENDS ${dir}/fuzz_*.cpp)
  file(RELATIVE_PATH _rel ${CMAKE_CURRENT_SOURCE_DIR} ${dir})
  foreach(src ${_fuzz})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                             ${CMAKE_CURRENT_BINARY_DIR}/${_rel})
  endforeach()
endfunction()

set(KELVRA_WIN_LIBS user32 gdi32 gdiplus comctl32 comdlg32 ole32 oleaut32 uuid shell32 shlwapi
    winhttp msimg32 uxtheme winspool imm32 advapi32)
