# Cross build of the programs for 64-bit Windows.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.compilers.cmake)
# Static runtime: the programs run under wine (or on a bare Windows) without the DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Runs the tests during discovery and in ctest.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
# -O2 for Release: at -O3 GCC 12 warns falsely (-Wrestrict) inside std::string's own copies.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of the Release build")
