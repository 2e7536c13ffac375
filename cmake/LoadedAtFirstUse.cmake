# Libraries a target opens itself at first use (QLibrary) instead of linking them: most runs
# never need them, and each linked one costs every start of the program.
#
# tarnwick_loaded_at_first_use(<target> <pkg-config prefix> <definition>)
#   compiles <target> with the library's headers and <definition>="<its SONAME>" (read from the
#   library pkg-config found, so the version is this system's), and records the Debian package
#   that holds it: dpkg-shlibdeps cannot see a library that is not linked, so packaging/ adds
#   these to the package's dependencies.
function(tarnwick_loaded_at_first_use target prefix definition)
  list(GET ${prefix}_LIBRARIES 0 name)
  set(library "")
  foreach(candidate IN LISTS ${prefix}_LINK_LIBRARIES)
    get_filename_component(file "${candidate}" NAME)
    if(file MATCHES "^lib${name}\\.so")
      set(library "${candidate}")
      break()
    endif()
  endforeach()
  if(NOT library)
    message(FATAL_ERROR "No shared library lib${name} among ${${prefix}_LINK_LIBRARIES}")
  endif()

  set(objdump "${CMAKE_OBJDUMP}")
  if(NOT objdump)
    find_program(objdump NAMES objdump REQUIRED)
  endif()
  execute_process(COMMAND "${objdump}" -p "${library}" OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
  if(failed OR NOT headers MATCHES "SONAME[ \t]+([^ \t\r\n]+)")
    message(FATAL_ERROR "Cannot read the SONAME of ${library}")
  endif()
  set(soname "${CMAKE_MATCH_1}")

  target_compile_definitions(${target} PRIVATE ${definition}="${soname}")
  # Tests name it too (TARNWICK_SONAME_<prefix>).
  set_property(GLOBAL PROPERTY TARNWICK_SONAME_${prefix} "${soname}")
  target_include_directories(${target} SYSTEM PRIVATE
    $<TARGET_PROPERTY:PkgConfig::${prefix},INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:PkgConfig::${prefix},INTERFACE_COMPILE_OPTIONS>)

  find_program(TARNWICK_DPKG_QUERY dpkg-query)
  if(TARNWICK_DPKG_QUERY)
    file(REAL_PATH "${library}" real)
    execute_process(COMMAND "${TARNWICK_DPKG_QUERY}" -S "${real}" OUTPUT_VARIABLE owner
                    ERROR_QUIET RESULT_VARIABLE failed)
    if(NOT failed AND owner MATCHES "^([^:, ]+)")
      set_property(GLOBAL APPEND PROPERTY TARNWICK_LOADED_PACKAGES "${CMAKE_MATCH_1}")
    else()
      message(WARNING "No Debian package holds ${real}: the package will not depend on it")
    endif()
  endif()
  message(STATUS "${target} opens ${soname} at first use")
endfunction()
