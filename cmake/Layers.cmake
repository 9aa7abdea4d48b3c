# Layers: one folder, one library target, using only the layers below it.
#
# Each layer sees headers through an include view of its own: a folder in the build tree that holds links to its own
# headers only (under the include prefix the tree uses, e.g. zelto_system/values/full_type.h). A layer's view is
# PUBLIC, so a layer that links lower layers sees their views as well, and nothing else: an include that points to
# a layer above (or to platform/) names no file and does not build. Every header also compiles on its own, in its
# layer's view, as one generated source file per header.

# zelto_layer(<target> <kind> <folder> PREFIX <include prefix> [SOURCES <files>] [HEADERS <files>] [EXCLUDE <files>]
#             [LINKS <targets>])
#   kind:    STATIC or OBJECT
#   folder:  relative to the project root; its *.cpp and *.h (less EXCLUDE; SOURCES and HEADERS, when given, instead)
#            make the layer
#   LINKS:   the lower layers it uses
function(zelto_layer target kind folder)
  cmake_parse_arguments(L "" "PREFIX" "SOURCES;HEADERS;EXCLUDE;LINKS" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/${folder})
  foreach(kind_of sources headers)
    string(TOUPPER ${kind_of} upper)
    if(kind_of STREQUAL "sources")
      set(pattern *.cpp)
    else()
      set(pattern *.h)
    endif()
    if(L_${upper})
      list(TRANSFORM L_${upper} PREPEND ${dir}/ OUTPUT_VARIABLE ${kind_of})
    else()
      file(GLOB ${kind_of} CONFIGURE_DEPENDS ${dir}/${pattern})
      foreach(x ${L_EXCLUDE})
        list(REMOVE_ITEM ${kind_of} ${dir}/${x})
      endforeach()
    endif()
  endforeach()

  set(view ${CMAKE_BINARY_DIR}/layer_views/${target})
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view}/${L_PREFIX})
  set(checks)
  foreach(header ${headers})
    get_filename_component(name ${header} NAME)
    get_filename_component(stem ${header} NAME_WE)
    file(CREATE_LINK ${header} ${view}/${L_PREFIX}/${name} SYMBOLIC)
    set(check ${CMAKE_BINARY_DIR}/header_checks/${target}/${stem}.cpp)
    file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${L_PREFIX}/${name}\"\n" @ONLY)
    list(APPEND checks ${check})
  endforeach()

  add_library(${target} ${kind} ${sources})
  target_include_directories(${target} PUBLIC ${view})
  target_link_libraries(${target} PUBLIC ${L_LINKS} zelto_options)

  if(checks)
    add_library(${target}_header_check OBJECT ${checks})
    target_link_libraries(${target}_header_check PRIVATE ${target})
  endif()
endfunction()
