# Compiles SRC with the include directories LIB (a ;-list) and prints what the compiler said;
# EXPECT=refused fails the run when the file compiles, EXPECT=compiles when it does not.
set(flags)
foreach(dir IN LISTS LIB)
  list(APPEND flags -I${dir})
endforeach()
execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${flags} ${SRC}
  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)
message("${out}${err}")
if(EXPECT STREQUAL "refused" AND rc EQUAL 0)
  message(FATAL_ERROR "compiled, but the include should have been refused")
elseif(EXPECT STREQUAL "compiles" AND NOT rc EQUAL 0)
  message(FATAL_ERROR "a header of an allowed floor was not found")
endif()
