# Extracts the README's one C block and the text block after it, builds the program against the
# tree and checks that it prints that text, with exit status 0, on each CPU type.
# Arguments: README, CC, INCLUDE, LIBDIR, SANITIZE (compiler flags, may be empty), WORKDIR.
file(READ ${README} readme)

# fenced_block(TEXT LANG BODY REST): BODY receives the first block of TEXT that opens with
# ```LANG, up to its closing fence, and REST what follows that fence; BODY is empty when TEXT has
# no such block.
function(fenced_block text lang body rest)
  string(FIND "${text}" "\n```${lang}\n" open)
  if(open EQUAL -1)
    set(${body} "" PARENT_SCOPE)
    return()
  endif()
  string(LENGTH "\n```${lang}\n" fence)
  math(EXPR open "${open} + ${fence}")
  string(SUBSTRING "${text}" ${open} -1 after)
  string(FIND "${after}" "```" close)
  string(SUBSTRING "${after}" 0 ${close} found)
  string(SUBSTRING "${after}" ${close} -1 after)
  set(${body} "${found}" PARENT_SCOPE)
  set(${rest} "${after}" PARENT_SCOPE)
endfunction()

# The one C block, and what it prints: the first text block after it.
fenced_block("${readme}" c program rest)
if(program STREQUAL "")
  message(FATAL_ERROR "README.md has no C block")
endif()
fenced_block("${rest}" c second unused)
if(NOT second STREQUAL "")
  message(FATAL_ERROR "README.md has more than one C block: the test would not know which to build")
endif()
fenced_block("${rest}" text expected unused)
if(expected STREQUAL "")
  message(FATAL_ERROR "README.md shows no output (a text block) after its C block")
endif()

file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
file(WRITE ${WORKDIR}/example.c "${program}")
separate_arguments(sanitize UNIX_COMMAND "${SANITIZE}")
execute_process(
  COMMAND ${CC} -Wall -Wextra -Werror ${sanitize} example.c -I ${INCLUDE} -L ${LIBDIR} -lTN100000_BLASLAPACK
          -Wl,-rpath,${LIBDIR} -o example
  WORKING_DIRECTORY ${WORKDIR} RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The README's example does not build:\n${log}")
endif()

foreach(type 0 1 2 3)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QEL_DEBUG_CPU_TYPE=${type} ./example
    WORKING_DIRECTORY ${WORKDIR} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "On CPU type ${type} the README's example ended with ${status}:\n${output}${errors}")
  endif()
  if(NOT output STREQUAL expected)
    message(FATAL_ERROR "On CPU type ${type} the README's example printed\n${output}\ninstead of\n${expected}")
  endif()
endforeach()
message(STATUS "The README's example built and printed what the README shows on CPU types 0 to 3")
