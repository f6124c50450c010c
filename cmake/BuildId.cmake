# Run at every build (cmake -P): writes BuildId.h with the build's behaviour id, a hash of every
# source file that goes into the game and of how it is compiled, and the commit it was built from.
# The header is rewritten only when either changes, so an unchanged tree rebuilds nothing.
# Inputs: SOURCE_DIR, OUTPUT, FLAVOUR (build type and options), COMPILER.
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/engine/*.cpp ${SOURCE_DIR}/engine/*.h ${SOURCE_DIR}/engine/CMakeLists.txt
  ${SOURCE_DIR}/game/*.cpp ${SOURCE_DIR}/game/*.h ${SOURCE_DIR}/game/CMakeLists.txt
  ${SOURCE_DIR}/app/*.cpp ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/app/CMakeLists.txt
  ${SOURCE_DIR}/cmake/*.cmake)
list(APPEND sources CMakeLists.txt)
list(SORT sources)
set(digest "${FLAVOUR}\n${COMPILER}\n")
foreach(f IN LISTS sources)
  file(SHA256 ${SOURCE_DIR}/${f} h)
  string(APPEND digest "${f} ${h}\n")
endforeach()
string(SHA256 id "${digest}")
string(SUBSTRING "${id}" 0 16 id)

set(from "no commit")
find_program(GIT git)
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(NOT failed AND commit)
    set(from "commit ${commit}")
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} status --porcelain -- engine game app cmake CMakeLists.txt
                    OUTPUT_VARIABLE changes ERROR_QUIET)
    if(changes)
      string(APPEND from " with changes")
    endif()
  endif()
endif()

file(WRITE ${OUTPUT}.new "// Written by cmake/BuildId.cmake at build time.\n"
  "#define SKYRAIL_BEHAVIOUR \"${FLAVOUR}-${id}\"\n"
  "#define SKYRAIL_BUILT_FROM \"${from}\"\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
