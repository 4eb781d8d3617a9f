# For every layer, the build's own compile command of one of its files must find a header of each
# folder at or below the layer and of none above it; and the first layer's command must fail to build
# a file that includes a header of the layer above, naming the header it cannot find.
# Arguments: LAYERS (bottom first), SOURCE_DIR, COMPILE_COMMANDS, WORK_DIR.
cmake_policy(SET CMP0057 NEW)
file(READ ${COMPILE_COMMANDS} commands)
file(MAKE_DIRECTORY ${WORK_DIR})

# A header of each folder, one that exists in every build.
foreach(folder ${LAYERS})
  file(GLOB headers RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h)
  list(SORT headers)
  list(GET headers 0 header_${folder})
endforeach()

# The command that compiles one of the layer's files, with its source and object left out.
function(compile_command layer out)
  string(REGEX MATCH "\"command\": \"([^\n]*) -o [^ \n]+ -c ${SOURCE_DIR}/${layer}/[^ \n]+\\.cpp\"" found "${commands}")
  if(NOT found)
    message(FATAL_ERROR "No compile command for a file of ${layer} in ${COMPILE_COMMANDS}")
  endif()
  separate_arguments(compile UNIX_COMMAND "${CMAKE_MATCH_1}")
  set(${out} ${compile} PARENT_SCOPE)
endfunction()

set(failures "")
set(seen "")
foreach(layer ${LAYERS})
  list(APPEND seen ${layer})
  set(text "")
  foreach(folder ${LAYERS})
    if(folder IN_LIST seen)
      string(APPEND text "#if !__has_include(\"${header_${folder}}\")\n#error ${layer} misses ${header_${folder}}\n#endif\n")
    else()
      string(APPEND text "#if __has_include(\"${header_${folder}}\")\n#error ${layer} sees ${header_${folder}} of a layer above\n#endif\n")
    endif()
  endforeach()
  set(probe ${WORK_DIR}/${layer}_sees.cpp)
  file(WRITE ${probe} "${text}")
  compile_command(${layer} compile)
  execute_process(COMMAND ${compile} -E -o /dev/null ${probe} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    list(APPEND failures "${err}")
  endif()
endforeach()

# The include itself, as a file of the bottom layer would write it.
list(GET LAYERS 0 bottom)
list(GET LAYERS 1 above)
set(probe ${WORK_DIR}/${bottom}_includes_${above}.cpp)
file(WRITE ${probe} "#include \"${header_${above}}\"\n")
compile_command(${bottom} compile)
execute_process(COMMAND ${compile} -fsyntax-only ${probe} RESULT_VARIABLE rc ERROR_VARIABLE err)
string(FIND "${err}" "fatal error: ${header_${above}}: No such file or directory" missing)
if(rc EQUAL 0 OR missing EQUAL -1)
  list(APPEND failures "${bottom} builds with ${header_${above}} of the layer above it:\n${err}")
endif()

if(failures)
  string(JOIN "\n" text ${failures})
  message(FATAL_ERROR "${text}")
endif()
list(LENGTH LAYERS count)
message(STATUS "${count} layers, each sees its own and lower layers only")
