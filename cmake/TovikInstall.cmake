# Install rules. The installed tree holds the codec as a shared library
# (libtovik.so.0) and a static one (libtovik.a) with their public headers, a
# CMake package (find_package(Tovik): Tovik::codec, the static library, and
# Tovik::shared), a pkg-config file (tovik.pc, the shared library), and the
# tovik command with the module binary it hosts and its manual page.
#
# Each file belongs to one install component, and each component becomes one
# Debian package in scripts/package:
#   library      libtovik.so.0*                    libtovik0
#   development  headers, libtovik.a, libtovik.so, libtovik-dev
#                the CMake package, tovik.pc
#   command      tovik, the module, tovik.1        tovik
include(CMakePackageConfigHelpers)

set(TOVIK_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tovik)

set(_tovik_libraries tovik_codec)
if(TARGET tovik_shared)
  list(APPEND _tovik_libraries tovik_shared)
endif()
install(TARGETS ${_tovik_libraries} EXPORT TovikTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
                NAMELINK_COMPONENT development)
# The whole folder, so that every public header is installed as it stands;
# the internal ones live under codec/ and stay out.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/tovik
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)

install(EXPORT TovikTargets NAMESPACE Tovik::
        DESTINATION ${TOVIK_INSTALL_CMAKEDIR} COMPONENT development)
configure_package_config_file(
  ${PROJECT_SOURCE_DIR}/cmake/TovikConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TovikConfig.cmake
  INSTALL_DESTINATION ${TOVIK_INSTALL_CMAKEDIR})
# 0.x releases may change the interface from one minor version to the next.
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/TovikConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TovikConfig.cmake
              ${PROJECT_BINARY_DIR}/TovikConfigVersion.cmake
        DESTINATION ${TOVIK_INSTALL_CMAKEDIR} COMPONENT development)

# tovik.pc finds its prefix from its own place, so an installed tree may be
# moved (or unpacked under another root) and still be used.
file(RELATIVE_PATH TOVIK_PC_TO_PREFIX
     ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" TOVIK_PC_TO_PREFIX "${TOVIK_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/tovik.pc.in
               ${PROJECT_BINARY_DIR}/tovik.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tovik.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

if(TARGET tovik)
  install(TARGETS tovik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
          COMPONENT command)
  install(FILES ${PROJECT_SOURCE_DIR}/tools/tovik.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT command)
endif()
if(TARGET tovik_module)
  install(TARGETS tovik_module
          LIBRARY DESTINATION ${TOVIK_MODULE_INSTALL_DIR} COMPONENT command)
endif()
