# Windows x64, cross-built by clang for x86_64-w64-mingw32 (cmake/windows/toolchain.cmake): the
# lines of other modules from their PDBs through the debug-help library, the capture in the
# personality routine of the system's structured exceptions, the entry points shared in the
# process found through the loader's list of modules.  Our modules' line tables are made from
# the DWARF that lld keeps in each module (-g); the installed modules are stripped of it.
add_link_options(-g)

set(vantrel_errors_platform_sources
  src/errors/windows/capture_with_seh_personality.cpp
  src/errors/windows/large_stack_with_win32_thread.cpp
  src/errors/windows/line_tables_with_dbghelp.cpp
  src/errors/windows/loaded_modules.cpp
  src/errors/windows/process_wide_with_psapi.cpp
  src/errors/windows/stack_walk_with_rtlvirtualunwind.cpp
)
set(vantrel_errors_platform_libraries dbghelp psapi)
set(vantrel_pc_platform_sources src/pc/windows/drive_paths.cpp)

# The definition file exports PyInit_<name>, the tagged entry points and, for a module with a
# line table, its table; Python never unloads an extension module.  Both links of a module
# with a line table take the module's own name here, so that they lay out alike.
function(vantrel_link_module target name)
  set(definitions "${CMAKE_CURRENT_BINARY_DIR}/${name}.def")
  set(shared ${vantrel_shared_functions})
  if(ARGN STREQUAL "LINE_TABLE")
    list(TRANSFORM vantrel_shared_data APPEND " DATA" OUTPUT_VARIABLE data)
    list(APPEND shared ${data})
  endif()
  list(JOIN shared "\n  " shared)
  file(CONFIGURE OUTPUT "${definitions}" CONTENT "EXPORTS\n  PyInit_${name}\n  ${shared}\n")
  target_sources(${target} PRIVATE "${definitions}")
  # The module's own frames, and only those, reach the native error capture through their
  # personality routine.
  target_link_options(${target} PRIVATE "LINKER:--wrap=__gxx_personality_seh0")
endfunction()

function(vantrel_install_module name destination)
  install(TARGETS ${name} LIBRARY DESTINATION ${destination} RUNTIME DESTINATION ${destination})
endfunction()
