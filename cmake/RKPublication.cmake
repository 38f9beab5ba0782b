# Publications written at build time by tools/plxwrite.
#
#   rk_publication(NAME DESCRIPTION [OUTPUT file] [COMPRESSED level] [EMBED host]
#                  [DEPENDS files...] [ARGS extra writer arguments...])
#
# Writes OUTPUT (default: NAME.plx in the current build folder) from the
# description, again whenever the description, a DEPENDS file or the writer
# changes; a target NAME builds it (part of ALL). The file's path is left in
# the variable NAME_PATH in the caller's scope.
find_program(RK_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT RK_PYTHON3)
  find_program(RK_PYTHON3 NAMES python3 REQUIRED)
endif()
set(RK_PLXWRITE_DIR ${CMAKE_CURRENT_LIST_DIR}/../tools CACHE INTERNAL "")

function(rk_publication name description)
  cmake_parse_arguments(P "" "OUTPUT;COMPRESSED;EMBED" "DEPENDS;ARGS" ${ARGN})
  get_filename_component(description ${description} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT P_OUTPUT)
    set(P_OUTPUT ${name}.plx)
  endif()
  get_filename_component(output ${P_OUTPUT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  set(args ${P_ARGS})
  if(DEFINED P_COMPRESSED)
    list(APPEND args --compressed ${P_COMPRESSED})
  endif()
  set(deps ${description} ${P_DEPENDS})
  if(P_EMBED)
    get_filename_component(host ${P_EMBED} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND args --embed ${host})
    list(APPEND deps ${host})
  endif()
  file(GLOB writer_sources CONFIGURE_DEPENDS ${RK_PLXWRITE_DIR}/plxwrite/*.py)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E env PYTHONPATH=${RK_PLXWRITE_DIR} PYTHONDONTWRITEBYTECODE=1
            ${RK_PYTHON3} -m plxwrite ${description} -o ${output} ${args}
    DEPENDS ${deps} ${writer_sources}
    COMMENT "Writing publication ${name}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${output})
  set(${name}_PATH ${output} PARENT_SCOPE)
endfunction()

# rk_publication_corpus(NAME DIR DESCRIPTIONS... [COMPRESSED level])
#   Writes each description as DIR/<its name>.plx at build time (and, with
#   COMPRESSED, also DIR/<its name>.c<level>.plx): seed corpora for fuzz
#   targets and fixtures for reader tests. A target NAME builds them all.
function(rk_publication_corpus name dir)
  cmake_parse_arguments(P "" "COMPRESSED" "" ${ARGN})
  get_filename_component(dir ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  file(GLOB writer_sources CONFIGURE_DEPENDS ${RK_PLXWRITE_DIR}/plxwrite/*.py)
  set(outputs)
  foreach(description IN LISTS P_UNPARSED_ARGUMENTS)
    get_filename_component(description ${description} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(stem ${description} NAME_WE)
    set(levels plain)
    if(DEFINED P_COMPRESSED)
      list(APPEND levels ${P_COMPRESSED})
    endif()
    foreach(level IN LISTS levels)
      if(level STREQUAL "plain")
        set(output ${dir}/${stem}.plx)
        set(args)
      else()
        set(output ${dir}/${stem}.c${level}.plx)
        set(args --compressed ${level})
      endif()
      add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${CMAKE_COMMAND} -E env PYTHONPATH=${RK_PLXWRITE_DIR} PYTHONDONTWRITEBYTECODE=1
                ${RK_PYTHON3} -m plxwrite ${description} -o ${output} ${args}
        DEPENDS ${description} ${writer_sources}
        COMMENT "Writing ${output}"
        VERBATIM)
      list(APPEND outputs ${output})
    endforeach()
  endforeach()
  add_custom_target(${name} ALL DEPENDS ${outputs})
endfunction()
