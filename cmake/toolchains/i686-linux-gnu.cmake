# i686-linux-gnu.cmake -- builds the 32-bit x86 deliverable with Debian's
# cross compiler. Target libraries (zlib, OpenSSL) come from Debian multiarch
# (the :i386 packages); the programs run natively on an x86-64 host.
#
#   cmake -S . -B build-x86_32 -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/i686-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TOVIK_TARGET_TRIPLET i686-linux-gnu)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

include(${CMAKE_CURRENT_LIST_DIR}/TovikCrossCommon.cmake)
