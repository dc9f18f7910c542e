# The layering check. A file may include only the files of the libraries its target links:
# what it links directly, and what those export in turn (their DEPENDS, not their PRIVATE
# links). Every target of the project is found after configuring, so a new folder with its own
# CMakeLists.txt is checked from its first build.
#
# A new library says what it uses in one place, its link line:
#   stelvane_library(screens DEPENDS toolkit foundation platform_ui PRIVATE support_colour)
# DEPENDS is what its headers use (users of screens may include those folders too), PRIVATE
# what only its .cpp files use: a header of screens that includes support/colour is reported.
# A test program may include what its LIBS link.
#
# Each C++ file of the tree belongs to a target: the library of its folder (or of the nearest
# folder above with one), the programs of a test, bench or fuzz folder, or the target that
# lists it. A file that belongs to none is reported, and so is an include of it; a folder holds
# one library at most (a program may sit beside it), and a library compiles only files of its
# own folder (and those below it); a file two targets list is held to the links of each. An
# include is found where the compiler finds it, the including target's include folders too.
# Files of two libraries that include each other round a cycle are reported. A link written as a
# generator expression is read for the library it names, whatever its condition; one naming it
# in a way the check cannot read (a property, a name pieced together) is reported. A fault of a
# link is named at the listfile that writes it.
#
# Links themselves must go down the layers (STELVANE_LAYERS, lowest first): a library in
# foundation/ that links a library in screens/ is reported too, so an upward include cannot be
# made legal by an upward link. A library's place is the longest entry of STELVANE_LAYERS that
# is its folder or a folder above it, so platform_ui sits above platform_foundation though both
# are in platform/; a library placed nowhere is reported, so a new library folder is given its
# place there. Links that go round in a cycle are reported, even within one place. tests/,
# bench/ and fuzz/ sit above every layer.

# Writes <build>/layering/targets.txt: one line per fact, fields separated by tabs.
#   layers <folder>...
#   target <name> <type> <folder>
#   source <name> <file>
#   precompiled <name> <file>   a header the target precompiles into its own files
#   link   <name> <library>     linked directly, publicly or not
#   usage  <name> <library>     exported to whoever links <name>
#   include <name> <folder>     an include folder <name> compiles with
#   include_usage <name> <folder>  an include folder exported to whoever links <name>
# A link written in another folder's listfile comes between CMake's marks "::@(<id>)" and "::@".
function(stelvane_write_layering_map)
  stelvane_all_targets(${PROJECT_SOURCE_DIR} targets)
  string(JOIN "\t" lines "layers" ${STELVANE_LAYERS})
  string(APPEND lines "\n")
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|INTERFACE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(folder ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${folder})
    string(APPEND lines "target\t${target}\t${type}\t${folder}\n")
    foreach(property SOURCES PRECOMPILE_HEADERS LINK_LIBRARIES INTERFACE_LINK_LIBRARIES INCLUDE_DIRECTORIES
                     INTERFACE_INCLUDE_DIRECTORIES)
      if(type STREQUAL "INTERFACE_LIBRARY" AND NOT property STREQUAL "INTERFACE_LINK_LIBRARIES")
        continue()
      endif()
      get_target_property(values ${target} ${property})
      if(NOT values)
        continue()
      endif()
      set(kind source)
      if(property STREQUAL "PRECOMPILE_HEADERS")
        set(kind precompiled)
      elseif(property STREQUAL "LINK_LIBRARIES")
        set(kind link)
      elseif(property STREQUAL "INTERFACE_LINK_LIBRARIES")
        set(kind usage)
      elseif(property STREQUAL "INCLUDE_DIRECTORIES")
        set(kind include)
      elseif(property STREQUAL "INTERFACE_INCLUDE_DIRECTORIES")
        set(kind include_usage)
      endif()
      foreach(value ${values})
        if(kind MATCHES "^(source|precompiled)$" AND NOT IS_ABSOLUTE "${value}" AND NOT value MATCHES "^[$<]")
          set(value "${PROJECT_SOURCE_DIR}/${folder}/${value}")
        endif()
        string(APPEND lines "${kind}\t${target}\t${value}\n")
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

# Called once, after every folder has been added.
function(stelvane_layering_check)
  stelvane_write_layering_map()
  add_test(NAME layering
    COMMAND ${STELVANE_PYTHON} ${PROJECT_SOURCE_DIR}/cmake/check_layering.py
            ${PROJECT_BINARY_DIR}/layering/targets.txt ${PROJECT_SOURCE_DIR})
  set_tests_properties(layering PROPERTIES LABELS unit)
endfunction()
