# The layering check (the test `layering`, cmake/check_layering.py). A file may include only the
# files of the libraries its target links: what it links directly, and what those export in turn
# (their DEPENDS, not their PRIVATE links). Links go down the layers (STELVANE_LAYERS, lowest
# first) and never round a cycle.
#
# A new library says what it uses in one place, its link line:
#   stelvane_library(screens DEPENDS toolkit foundation platform_ui PRIVATE support_colour)
# DEPENDS is what its headers use (users of screens may include those folders too), PRIVATE
# what only its .cpp files use: a header of screens that includes support/colour is reported,
# even where a library of its DEPENDS exports support_colour too.
# A test program may include what its LIBS link.
#
# The check judges the build CMake generated, not the listfiles: what each compile the Ninja files
# hold makes the compiler read (asked of the compiler itself, without building), and what each
# target links as CMake's file API answers it (.cmake/api/v1) and its link command shows. The query
# is made here; CMake answers it from the next configure on, so the check configures the tree once
# more when it finds no answer.

# Writes <build>/layering/targets.txt for the check, one fact a line, fields separated by tabs:
#   layers <folder>...
#   target <name> <type> <folder>   every target of the project, header-only libraries too
#   link   <name> <entry>           an entry of its LINK_LIBRARIES, as written
#   usage  <name> <entry>           an entry of its INTERFACE_LINK_LIBRARIES: $<LINK_ONLY:...> is private
#   options <name> <entry>          an entry of its link options or flags, its own or its users'
#   alias  <alias> <name>           another name of a target, as a link may give it
function(stelvane_layering_map)
  stelvane_all_targets(${PROJECT_SOURCE_DIR} targets)
  string(JOIN "\t" lines "layers" ${STELVANE_LAYERS})
  string(APPEND lines "\n")
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(folder ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${folder})
    string(APPEND lines "target\t${target}\t${type}\t${folder}\n")
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES
                     LINK_OPTIONS INTERFACE_LINK_OPTIONS LINK_FLAGS STATIC_LIBRARY_OPTIONS)
      get_target_property(entries ${target} ${property})
      if(NOT entries)
        continue()
      endif()
      set(kind options)
      if(property STREQUAL "LINK_LIBRARIES")
        set(kind link)
      elseif(property STREQUAL "INTERFACE_LINK_LIBRARIES")
        set(kind usage)
      endif()
      foreach(entry ${entries})
        string(APPEND lines "${kind}\t${target}\t${entry}\n")
        if(TARGET "${entry}")
          get_target_property(aliased "${entry}" ALIASED_TARGET)
          if(aliased)
            string(APPEND lines "alias\t${entry}\t${aliased}\n")
          endif()
        endif()
      endforeach()
    endforeach()
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/layering/targets.txt "${lines}")
endfunction()

function(stelvane_all_targets directory out)
  get_property(found DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(child ${children})
    stelvane_all_targets(${child} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Called once, at the end of the top listfile, after every folder has been added.
function(stelvane_layering_check)
  file(WRITE ${PROJECT_BINARY_DIR}/.cmake/api/v1/query/codemodel-v2 "")
  stelvane_layering_map()
  add_test(NAME layering
    COMMAND ${STELVANE_PYTHON} ${PROJECT_SOURCE_DIR}/cmake/check_layering.py
            ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR} ${CMAKE_COMMAND})
  set_tests_properties(layering PROPERTIES LABELS unit)
endfunction()
