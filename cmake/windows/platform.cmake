# Windows x64, cross-built by clang for x86_64-w64-mingw32 (cmake/windows/toolchain.cmake):
# lines from the PDB beside each module through the debug-help library, the capture in the
# personality routine of the system's structured exceptions, the entry points shared in the
# process found through the loader's list of modules.  Line information is CodeView, which
# the debug-help library reads; DWARF it does not.
add_compile_options(-gcodeview)
add_link_options(-g)

set(vantrel_native_platform_sources
  src/native/windows/capture_with_seh_personality.cpp
  src/native/windows/large_stack_with_win32_thread.cpp
  src/native/windows/line_tables_with_dbghelp.cpp
  src/native/windows/process_wide_with_psapi.cpp
  src/native/windows/stack_walk_with_rtlvirtualunwind.cpp
)
set(vantrel_native_platform_libraries dbghelp psapi)
set(vantrel_pc_platform_sources src/pc/windows/drive_paths.cpp)

# The tagged entry points of native/process_wide.h, which the definition file exports by name.
set(vantrel_process_wide_entry_points line_lookup)

# The definition file exports PyInit_<name> and the tagged entry points; Python never unloads
# an extension module.  The PDB lies beside the module, where the line lookup finds it.
function(vantrel_link_module name)
  set(definitions "${CMAKE_CURRENT_BINARY_DIR}/${name}.def")
  list(TRANSFORM vantrel_process_wide_entry_points REPLACE "(.+)" "vantrel_\\1_${build_tag}" OUTPUT_VARIABLE shared)
  list(JOIN shared "\n  " shared)
  file(CONFIGURE OUTPUT "${definitions}" CONTENT "EXPORTS\n  PyInit_${name}\n  ${shared}\n")
  target_sources(${name} PRIVATE "${definitions}")
  # The module's own frames, and only those, reach the native error capture through their
  # personality routine.
  target_link_options(${name} PRIVATE "LINKER:--pdb=$<TARGET_FILE_DIR:${name}>/${name}.pdb"
                      "LINKER:--wrap=__gxx_personality_seh0")
endfunction()

function(vantrel_install_module name destination)
  install(TARGETS ${name} LIBRARY DESTINATION ${destination} RUNTIME DESTINATION ${destination})
  install(FILES "$<TARGET_FILE_DIR:${name}>/${name}.pdb" DESTINATION ${destination})
endfunction()
