# Windows x64 from Linux: clang targeting x86_64-w64-mingw32 with mingw-w64's headers and
# libstdc++ (Debian's g++-mingw-w64-x86-64-posix), linked by lld.
#
# The interpreter's side comes from build/windows/sdk, which .ci/windows-toolchain fills:
# CPython's headers with our pyconfig.h, and the import library of the official python313.dll.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(triple x86_64-w64-mingw32)

set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${triple})
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# clang 14 does not find mingw-w64's gcc folder by itself: its C++ headers and libraries are
# named here, ahead of clang's own headers and mingw-w64's C headers.
execute_process(COMMAND ${triple}-g++-posix -print-libgcc-file-name
                OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
cmake_path(GET libgcc PARENT_PATH gcc_folder)
execute_process(COMMAND clang++ -print-resource-dir
                OUTPUT_VARIABLE clang_resources OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
# Thread-local variables are clang's native ones.  libstdc++, built by GCC, emulates its own:
# code that reaches them inline (std::call_once) links only with -femulated-tls, which clang 14
# cannot give an internal thread_local; none of our modules' code does.
string(JOIN " " CMAKE_CXX_FLAGS_INIT
  -nostdinc
  -isystem ${gcc_folder}/include/c++
  -isystem ${gcc_folder}/include/c++/${triple}
  -isystem ${gcc_folder}/include/c++/backward
  -isystem ${clang_resources}/include
  -isystem /usr/${triple}/include)
# Each module carries its own C++ runtime, so it imports only system libraries and the
# interpreter's DLL.  No time stamp: two builds of one source give the same bytes.
string(JOIN " " link_flags -fuse-ld=lld -Wl,--no-insert-timestamp -L${gcc_folder} -static -lwinpthread
  -Wno-unused-command-line-argument)
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "${link_flags}")
endforeach()

# The installed modules are stripped of the DWARF that their line tables are made from, by
# LLVM's strip, which keeps the link's zero time stamp (binutils' writes the time of stripping).
find_program(CMAKE_STRIP NAMES llvm-strip llvm-strip-14 REQUIRED)

# The interpreter is the target's, not this machine's: pybind11 is told what it would ask it.
set(PYBIND11_USE_CROSSCOMPILING ON)
set(PYTHON_IS_DEBUG OFF)
set(PYTHON_MODULE_EXTENSION .cp313-win_amd64.pyd)
set(PYTHON_MODULE_DEBUG_POSTFIX "")
cmake_path(SET sdk NORMALIZE ${CMAKE_CURRENT_LIST_DIR}/../../build/windows/sdk)
set(Python_INCLUDE_DIR ${sdk}/include)
set(Python_LIBRARY ${sdk}/lib/libpython313.a)
