# Files the program carries inside itself (pictures of assets/, stored texts such as a report
# definition): a file becomes a C++ source in the build folder that holds its bytes as an array
# and returns them from one accessor. The source is written
# at build time by this same file run as a script, so the cross build needs no native tool.
#
# Included from Project.cmake, it defines
#   kelvra_embed_file(<target> INPUT <file> OUTPUT <name.cpp> HEADER <include> ARRAY <name>
#                     FUNCTION <name> TYPE VECTOR|STRING)
# which adds the generated source to <target>. The accessor is declared in HEADER as
#   VECTOR: const std::vector<uint8_t>& FUNCTION();
#   STRING: const std::string& FUNCTION();
#
# Run as `cmake -DINPUT=... -DOUTPUT=... -DHEADER=... -DARRAY=... -DFUNCTION=... -DTYPE=...
# -P EmbedFile.cmake`, it writes the source (through a temporary file, so that a stopped build
# leaves no half-written source behind).

if(NOT CMAKE_SCRIPT_MODE_FILE)
  set(KELVRA_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_FILE} CACHE INTERNAL "embedding script")

  function(kelvra_embed_file target)
    cmake_parse_arguments(E "" "INPUT;OUTPUT;HEADER;ARRAY;FUNCTION;TYPE" "" ${ARGN})
    foreach(arg INPUT OUTPUT HEADER ARRAY FUNCTION TYPE)
      if(NOT E_${arg})
        message(FATAL_ERROR "kelvra_embed_file(${target}): ${arg} is missing")
      endif()
    endforeach()
    set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded/${E_OUTPUT})
    file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${E_INPUT})
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${E_INPUT} -DOUTPUT=${out} -DHEADER=${E_HEADER}
              -DARRAY=${E_ARRAY} -DFUNCTION=${E_FUNCTION} -DTYPE=${E_TYPE} -DSHOWN=${shown}
              -P ${KELVRA_EMBED_SCRIPT}
      DEPENDS ${E_INPUT} ${KELVRA_EMBED_SCRIPT}
      COMMENT "Embedding ${shown}"
      VERBATIM)
    target_sources(${target} PRIVATE ${out})
  endfunction()
  return()
endif()

# Script mode.
foreach(arg INPUT OUTPUT HEADER ARRAY FUNCTION TYPE)
  if(NOT DEFINED ${arg})
    message(FATAL_ERROR "EmbedFile.cmake: -D${arg}=... is missing")
  endif()
endforeach()
if(NOT DEFINED SHOWN)
  set(SHOWN ${INPUT})
endif()
if(NOT EXISTS ${INPUT})
  message(FATAL_ERROR "EmbedFile.cmake: ${INPUT} does not exist")
endif()
file(SIZE ${INPUT} size)
if(size EQUAL 0)
  # A C++ array cannot be empty, and an empty picture or text is a broken asset anyway.
  message(FATAL_ERROR "EmbedFile.cmake: ${INPUT} is empty")
endif()

# The bytes as lowercase hex digits, then 16 bytes a line, each line indented four spaces.
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])"
       "\\1\n" rows "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" " 0x\\1," rows "${rows}")
string(REGEX REPLACE "\n$" "" rows "${rows}")
string(REPLACE "\n" "\n   " rows "${rows}")
set(rows "   ${rows}\n")

if(TYPE STREQUAL "VECTOR")
  set(element "uint8_t")
  string(CONCAT accessor
      "const std::vector<uint8_t>& ${FUNCTION}() {\n"
      "  static const std::vector<uint8_t> bytes(std::begin(${ARRAY}), std::end(${ARRAY}));\n"
      "  return bytes;\n"
      "}\n")
  set(includes "#include <cstdint>\n#include <iterator>\n#include <vector>\n")
elseif(TYPE STREQUAL "STRING")
  set(element "unsigned char")
  string(CONCAT accessor
      "const std::string& ${FUNCTION}() {\n"
      "  static const std::string bytes(reinterpret_cast<const char*>(${ARRAY}), sizeof(${ARRAY}));\n"
      "  return bytes;\n"
      "}\n")
  set(includes "#include <string>\n")
else()
  message(FATAL_ERROR "EmbedFile.cmake: TYPE must be VECTOR or STRING, not '${TYPE}'")
endif()

string(CONCAT text
    "// Made at build time by cmake/EmbedFile.cmake from ${SHOWN} (${size} bytes); do not edit.\n"
    "#include \"${HEADER}\"\n"
    "\n"
    "${includes}"
    "\n"
    "namespace kelvra {\n"
    "\n"
    "namespace {\n"
    "const ${element} ${ARRAY}[] = {\n"
    "${rows}"
    "};\n"
    "}  // namespace\n"
    "\n"
    "${accessor}"
    "\n"
    "}  // namespace kelvra\n")

set(temp ${OUTPUT}.tmp)
file(WRITE ${temp} "${text}")
file(RENAME ${temp} ${OUTPUT})
