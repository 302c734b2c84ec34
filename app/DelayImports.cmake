# Import libraries that load their DLL at the first call into it (mingw-w64 delay imports):
# the system DLLs the program needs only for work after the login (HTTP, printers, file
# dialogs, the shell, sockets) then cost nothing at its start. For each name a library
# lib<name>.a is made in <dir> from the toolchain's own import library; linking with -L<dir>
# makes -l<name> take it.
function(kelvra_delay_import_libs dir)
  file(MAKE_DIRECTORY ${dir})
  foreach(name IN LISTS ARGN)
    find_library(_lib_${name} NAMES lib${name}.a ${name} NO_CACHE)
    if(NOT _lib_${name})
      message(FATAL_ERROR "no import library for ${name}")
    endif()
    set(out ${dir}/lib${name}.a)
    if(EXISTS ${out} AND NOT ${_lib_${name}} IS_NEWER_THAN ${out})
      continue()
    endif()
    execute_process(COMMAND ${CMAKE_DLLTOOL} --identify ${_lib_${name}}
                    OUTPUT_VARIABLE dll OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
    string(REGEX REPLACE "[\r\n].*" "" dll "${dll}")
    if(NOT rc EQUAL 0 OR dll STREQUAL "")
      message(FATAL_ERROR "cannot tell the DLL of ${_lib_${name}}")
    endif()
    execute_process(COMMAND ${CMAKE_NM} ${_lib_${name}} OUTPUT_VARIABLE symbols
                    ERROR_QUIET RESULT_VARIABLE rc)
    # Every function the library imports is named once as "I __imp_<name>".
    string(REGEX MATCHALL "I __imp_[A-Za-z0-9_@?$]+" imports "${symbols}")
    list(TRANSFORM imports REPLACE "^I __imp_" "")
    list(REMOVE_DUPLICATES imports)
    list(SORT imports)
    list(JOIN imports "\n" exports)
    file(WRITE ${dir}/${name}.def "LIBRARY ${dll}\nEXPORTS\n${exports}\n")
    execute_process(COMMAND ${CMAKE_DLLTOOL} --input-def ${dir}/${name}.def --dllname ${dll}
                            --output-delaylib ${out} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "dlltool failed on ${name}")
    endif()
  endforeach()
endfunction()
