# Extracts the README's one C block and the text block after it, builds the program against the
# tree and checks that it prints that text, with exit status 0, on each CPU type.
# Arguments: README, CC, INCLUDE, LIBDIR, SANITIZE (compiler flags, may be empty), WORKDIR.
file(READ ${README} readme)

# The one block that opens with ```c, up to the next fence.
string(FIND "${readme}" "\n```c\n" open)
string(FIND "${readme}" "\n```c\n" last REVERSE)
if(open EQUAL -1)
  message(FATAL_ERROR "README.md has no C block")
endif()
if(NOT open EQUAL last)
  message(FATAL_ERROR "README.md has more than one C block: the test would not know which to build")
endif()
math(EXPR open "${open} + 6")
string(SUBSTRING "${readme}" ${open} -1 rest)
string(FIND "${rest}" "```" close)
string(SUBSTRING "${rest}" 0 ${close} program)
string(SUBSTRING "${rest}" ${close} -1 rest)

# What it prints: the first text block after it.
string(FIND "${rest}" "\n```text\n" open)
if(open EQUAL -1)
  message(FATAL_ERROR "README.md shows no output (a text block) after its C block")
endif()
math(EXPR open "${open} + 9")
string(SUBSTRING "${rest}" ${open} -1 rest)
string(FIND "${rest}" "```" close)
string(SUBSTRING "${rest}" 0 ${close} expected)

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
