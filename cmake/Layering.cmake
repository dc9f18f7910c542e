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
# include is found where the compiler finds it, the including target's include folders too
# (those its compile options give included), and any file an include reaches is read, whatever
# its name; an include in quotes found nowhere is reported. A file the build writes into the build
# folder is read as part of the file that includes it, or of the target that compiles it. A file
# forced in by a compile option, an include folder set on one source file, and a library declared
# at the top of the tree or in cmake/ (but for the precompiled header's) are reported: the check
# could not follow them. A link to an alias is a link to its target; sources given by generator
# expressions are read. Files of two libraries that include each other round a cycle are
# reported. A link written as a generator expression is read for the library it names, whatever
# its condition; one naming it in a way the check cannot read (a property, a name pieced
# together) is reported. A fault of a link is named at the listfile that writes it.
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
#   binary <folder>             the build folder: what the build writes there belongs to what uses it
#   target <name> <type> <folder>
#   source <name> <file>
#   precompiled <name> <file>   a header the target precompiles into its own files
#   link   <name> <library>     linked directly, publicly or not
#   usage  <name> <library>     exported to whoever links <name>
#   include <name> <folder>     an include folder <name> compiles with
#   include_usage <name> <folder>  an include folder exported to whoever links <name>
#   option <name> <option>      a compile option of <name> (its COMPILE_FLAGS too, cut at blanks)
#   option_usage <name> <option>   a compile option exported to whoever links <name>
#   source_include <name> <file> <folder>   an include folder set on one source file
#   source_option <name> <file> <option>    a compile option set on one source file
#   alias  <alias> <name>       another name of a target, as links may write it
#   flags  <flags>              the compile flags every target takes (CMAKE_<LANG>_FLAGS...)
#   system_include <folder>     where headers from outside the tree are found: the compiler's
#                               own folders and those of the packages the targets link
# A link written in another folder's listfile comes between CMake's marks "::@(<id>)" and "::@".
function(stelvane_write_layering_map)
  stelvane_all_targets(${PROJECT_SOURCE_DIR} targets)
  string(JOIN "\t" lines "layers" ${STELVANE_LAYERS})
  string(APPEND lines "\nbinary\t${PROJECT_BINARY_DIR}\n")
  set(named "")
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|INTERFACE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(folder ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${folder})
    string(APPEND lines "target\t${target}\t${type}\t${folder}\n")
    foreach(property SOURCES PRECOMPILE_HEADERS LINK_LIBRARIES INTERFACE_LINK_LIBRARIES INCLUDE_DIRECTORIES
                     INTERFACE_INCLUDE_DIRECTORIES COMPILE_OPTIONS COMPILE_FLAGS INTERFACE_COMPILE_OPTIONS)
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
      elseif(property STREQUAL "COMPILE_OPTIONS")
        set(kind option)
      elseif(property STREQUAL "COMPILE_FLAGS")
        set(kind option)
        separate_arguments(values UNIX_COMMAND "${values}")
      elseif(property STREQUAL "INTERFACE_COMPILE_OPTIONS")
        set(kind option_usage)
      endif()
      if(kind MATCHES "^(link|usage)$")
        stelvane_layering_aliases("${values}" aliases)
        list(APPEND named ${aliases})
      endif()
      foreach(value ${values})
        if(kind MATCHES "^(source|precompiled)$" AND NOT IS_ABSOLUTE "${value}" AND NOT value MATCHES "^[$<]")
          set(value "${PROJECT_SOURCE_DIR}/${folder}/${value}")
        endif()
        string(APPEND lines "${kind}\t${target}\t${value}\n")
      endforeach()
      if(kind STREQUAL "source")
        stelvane_layering_source_settings(${target} "${PROJECT_SOURCE_DIR}/${folder}" "${values}" settings)
        string(APPEND lines "${settings}")
      endif()
    endforeach()
  endforeach()
  # What the links name: aliases of the project's targets, and the packages' include folders.
  set(outside ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES} ${CMAKE_C_IMPLICIT_INCLUDE_DIRECTORIES})
  set(seen "")
  while(named)
    list(POP_FRONT named name)
    if(name IN_LIST seen OR NOT TARGET "${name}")
      continue()
    endif()
    list(APPEND seen "${name}")
    get_target_property(aliased "${name}" ALIASED_TARGET)
    if(aliased)
      string(APPEND lines "alias\t${name}\t${aliased}\n")
      continue()
    endif()
    get_target_property(imported "${name}" IMPORTED)
    if(NOT imported)
      continue()
    endif()
    foreach(property INTERFACE_INCLUDE_DIRECTORIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES)
      get_target_property(folders "${name}" ${property})
      if(folders)
        list(APPEND outside ${folders})
      endif()
    endforeach()
    get_target_property(options "${name}" INTERFACE_COMPILE_OPTIONS)
    foreach(option IN LISTS options)
      if(option MATCHES "^-(I|isystem|idirafter|iquote) *(/.+)$")
        list(APPEND outside "${CMAKE_MATCH_2}")
      endif()
    endforeach()
    get_target_property(more "${name}" INTERFACE_LINK_LIBRARIES)
    if(more)
      stelvane_layering_aliases("${more}" more)
      list(APPEND named ${more})
    endif()
  endwhile()
  list(REMOVE_DUPLICATES outside)
  foreach(folder ${outside})
    string(APPEND lines "system_include\t${folder}\n")
  endforeach()
  string(TOUPPER "${CMAKE_BUILD_TYPE}" configuration)
  foreach(variable CMAKE_CXX_FLAGS CMAKE_C_FLAGS CMAKE_CXX_FLAGS_${configuration} CMAKE_C_FLAGS_${configuration})
    if(${variable})
      string(APPEND lines "flags\t${${variable}}\n")
    endif()
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/layering/targets.txt "${lines}")
endfunction()

# The names a list of links may give, each a target's name: whatever looks like one, generator
# expressions and all (the check reads what each really names).
function(stelvane_layering_aliases values out)
  string(REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)*" names "${values}")
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# The include folders and compile options set on single source files of the target.
function(stelvane_layering_source_settings target folder sources out)
  set(lines "")
  foreach(source ${sources})
    if(source MATCHES "[$<]")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${folder}/${source}")
    endif()
    foreach(property INCLUDE_DIRECTORIES COMPILE_OPTIONS COMPILE_FLAGS)
      get_source_file_property(values "${source}" TARGET_DIRECTORY ${target} ${property})
      if(NOT values)
        continue()
      endif()
      set(kind source_option)
      if(property STREQUAL "INCLUDE_DIRECTORIES")
        set(kind source_include)
      elseif(property STREQUAL "COMPILE_FLAGS")
        separate_arguments(values UNIX_COMMAND "${values}")
      endif()
      foreach(value ${values})
        string(APPEND lines "${kind}\t${target}\t${source}\t${value}\n")
      endforeach()
    endforeach()
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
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
