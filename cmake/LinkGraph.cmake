# Writes the direct links of every library and program under <source_dir> to <output>, one
# line each: "<target> <TYPE> <linked items separated by blanks>". The layer test reads it, so
# the check sees exactly what the build links.
function(tarnwick_write_link_graph source_dir output)
  set(pending "${source_dir}")
  set(lines "")
  while(pending)
    list(POP_FRONT pending dir)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${subdirs})
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
        string(APPEND lines
          "${target} ${type} $<JOIN:$<TARGET_PROPERTY:${target},LINK_LIBRARIES>, >\n")
      endif()
    endforeach()
  endwhile()
  file(GENERATE OUTPUT "${output}" CONTENT "${lines}")
endfunction()
