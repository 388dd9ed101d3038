# Windows x64, cross-built by clang for x86_64-w64-mingw32 (cmake/windows/toolchain.cmake).
# Line information is CodeView, in a PDB beside each module, which the debug-help library
# reads; DWARF it does not.
add_compile_options(-gcodeview)
add_link_options(-g)

set(vantrel_native_platform_sources src/native/windows/capture_without_trace.cpp)
set(vantrel_native_platform_libraries)
set(vantrel_pc_platform_sources src/pc/windows/drive_paths.cpp)

# Only symbols marked for export leave a DLL, and PyInit_<name> alone is; Python never unloads
# an extension module.
function(vantrel_link_module name)
  target_link_options(${name} PRIVATE "LINKER:--pdb=$<TARGET_FILE_DIR:${name}>/${name}.pdb")
endfunction()

function(vantrel_install_module name destination)
  install(TARGETS ${name} LIBRARY DESTINATION ${destination} RUNTIME DESTINATION ${destination})
  install(FILES "$<TARGET_FILE_DIR:${name}>/${name}.pdb" DESTINATION ${destination})
endfunction()
