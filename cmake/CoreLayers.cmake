# Helpers for the layered core (see src/CMakeLists.txt).

# What every core layer links: the same libraries and definitions everywhere, so that all
# layers can share one precompiled header.
add_library(tavrine_core_deps INTERFACE)
target_include_directories(tavrine_core_deps INTERFACE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tavrine_core_deps INTERFACE
  tavrine_options Qt6::Core Qt6::Gui Qt6::Network Qt6::WebSockets Qt6::Concurrent
  QCoro6::Core QCoro6::Network QCoro6::WebSockets nlohmann_json::nlohmann_json)

# AUTOMOC's mocs_compilation.cpp is empty when every moc output is included by its source:
# loading a precompiled header for it costs more than the file itself.
function(tavrine_skip_moc_pch target)
  get_target_property(_binary ${target} BINARY_DIR)
  set_source_files_properties(${_binary}/${target}_autogen/mocs_compilation.cpp
    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# tavrine_add_core_layer(NAME FOLDERS folder... [LAYERS lower...] [PRIVATE_LIBS lib...])
# Builds src/core/<folder>/ into the static library tavrine_<NAME>, linked to the lower
# layers, and refuses (at configure time) any include of a core folder outside them.
function(tavrine_add_core_layer name)
  cmake_parse_arguments(LAYER "" "" "FOLDERS;LAYERS;PRIVATE_LIBS" ${ARGN})
  set(_sources "")
  set(_allowed ${LAYER_FOLDERS})
  foreach(lower ${LAYER_LAYERS})
    get_property(_lower_folders GLOBAL PROPERTY tavrine_layer_folders_${lower})
    if(NOT _lower_folders)
      message(FATAL_ERROR "core layer ${name}: layer ${lower} is not defined below it")
    endif()
    list(APPEND _allowed ${_lower_folders})
  endforeach()
  foreach(folder ${LAYER_FOLDERS})
    file(GLOB _folder_sources CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/src/core/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/src/core/${folder}/*.h)
    list(APPEND _sources ${_folder_sources})
  endforeach()
  foreach(source ${_sources})
    file(STRINGS ${source} _includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"core/")
    foreach(line ${_includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"core/([a-z_]+)/.*" "\\1" _folder "${line}")
      if(NOT _folder IN_LIST _allowed)
        file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${source})
        message(FATAL_ERROR "${_rel} includes core/${_folder}/, which is not below the ${name} layer "
                            "(allowed: ${_allowed})")
      endif()
    endforeach()
  endforeach()
  set_property(GLOBAL PROPERTY tavrine_layer_folders_${name} ${_allowed})

  add_library(tavrine_${name} STATIC ${_sources})
  set(_lower_targets "")
  foreach(lower ${LAYER_LAYERS})
    list(APPEND _lower_targets tavrine_${lower})
  endforeach()
  target_link_libraries(tavrine_${name} PUBLIC tavrine_core_deps ${_lower_targets}
                        PRIVATE tavrine_strict_strings ${LAYER_PRIVATE_LIBS})
  target_precompile_headers(tavrine_${name} REUSE_FROM tavrine_pch)
  tavrine_skip_moc_pch(tavrine_${name})
  # Six files to a unit: a layer's files share most of their headers. GCC takes a coroutine
  # frame or a class holding a file-local type, in a file included into the unit, for a header's
  # type shared between units; each is defined in one file only.
  set_target_properties(tavrine_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 6)
  target_compile_options(tavrine_${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()
