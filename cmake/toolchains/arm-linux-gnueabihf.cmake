# arm-linux-gnueabihf.cmake -- builds the 32-bit ARM deliverable with Debian's
# cross compiler. Target libraries (zlib, OpenSSL) come from Debian multiarch
# (the :armhf packages); programs and tests run under qemu, so plain ctest
# works on an x86-64 host.
#
#   cmake -S . -B build-arm -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(TOVIK_TARGET_TRIPLET arm-linux-gnueabihf)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

# The sysroot holds the ARM loader and C++ runtime of the cross toolchain;
# multiarch libraries under /usr/lib/arm-linux-gnueabihf are found as well.
# Cached, so that scripts can run the build's programs the same way.
set(CMAKE_CROSSCOMPILING_EMULATOR
    "/usr/bin/qemu-arm-static;-L;/usr/${TOVIK_TARGET_TRIPLET}"
    CACHE STRING "Runs the target's programs on the build machine")

include(${CMAKE_CURRENT_LIST_DIR}/TovikCrossCommon.cmake)
