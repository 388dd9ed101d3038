# Linux x86-64: the lines of other objects from their DWARF through elfutils' libdw, the capture in the personality
# routine of the Itanium C++ ABI, the entry points shared in the process found through the
# dynamic loader.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBDW REQUIRED IMPORTED_TARGET libdw)

# The line tables need only the DWARF lines and the inlined calls: minimal debug information, in
# place of RelWithDebInfo's full information, ten times larger.
if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
  add_compile_options(-g1)
endif()

set(vantrel_errors_platform_sources
  src/errors/linux/capture_with_personality.cpp
  src/errors/linux/large_stack_with_pthread.cpp
  src/errors/linux/line_tables_with_libdw.cpp
  src/errors/linux/process_wide_with_dlsym.cpp
  src/errors/linux/stack_walk_with_libgcc.cpp
)
set(vantrel_errors_platform_libraries PkgConfig::LIBDW ${CMAKE_DL_LIBS})
set(vantrel_pc_platform_sources src/pc/linux/posix_paths.cpp)

# The version script exports PyInit_<name> and what the modules of the build share
# (CMakeLists.txt), nothing else.  -z nodelete: the module is never unloaded, because
# pybind11's registry, shared by every pybind11 module in the process, may hold functions of
# the module that created it (its default translator).  Both links of a module with a line
# table take the module's own name here, so that they lay out alike.
function(vantrel_link_module target name)
  set(map "${CMAKE_CURRENT_BINARY_DIR}/${name}.map")
  list(JOIN vantrel_shared_functions "; " functions)
  list(JOIN vantrel_shared_data "; " data)
  file(CONFIGURE OUTPUT "${map}" CONTENT "{ global: PyInit_${name}; ${functions}; ${data}; local: *; };\n")
  # The module's own frames, and only those, reach the native error capture through their
  # personality routine.
  target_link_options(${target} PRIVATE "LINKER:--version-script=${map}" "LINKER:-z,nodelete"
                      "LINKER:--wrap=__gxx_personality_v0")
  set_target_properties(${target} PROPERTIES LINK_DEPENDS "${map}")
endfunction()

function(vantrel_install_module name destination)
  install(TARGETS ${name} LIBRARY DESTINATION ${destination})
endfunction()
