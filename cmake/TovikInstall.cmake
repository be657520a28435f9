# Install rules and the Debian package. The installed tree holds the tovik
# command, the module binary (where the installed command finds it), the codec
# library with its public headers, a CMake package (find_package(Tovik),
# target Tovik::codec) and a pkg-config file (tovik.pc).
include(CMakePackageConfigHelpers)

set(TOVIK_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tovik)

install(TARGETS tovik_codec EXPORT TovikTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The whole folder, so that every public header is installed as it stands;
# the internal ones live under codec/ and stay out.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/tovik
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT TovikTargets NAMESPACE Tovik::
        DESTINATION ${TOVIK_INSTALL_CMAKEDIR})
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
        DESTINATION ${TOVIK_INSTALL_CMAKEDIR})

# tovik.pc finds its prefix from its own place, so an installed tree may be
# moved (or unpacked under another root) and still be used.
file(RELATIVE_PATH TOVIK_PC_TO_PREFIX
     ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" TOVIK_PC_TO_PREFIX "${TOVIK_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/tovik.pc.in
               ${PROJECT_BINARY_DIR}/tovik.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tovik.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

if(TARGET tovik)
  install(TARGETS tovik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET tovik_module)
  install(TARGETS tovik_module
          LIBRARY DESTINATION ${TOVIK_MODULE_INSTALL_DIR})
endif()

# The Debian package: scripts/package runs cpack on a build configured for
# the /usr prefix.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tovik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tovik developers <tovik@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Tovik codec library, module and command")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The tovik command, the loadable module it hosts, and the codec as a\n\
static C++ library with its headers, CMake package and pkg-config file.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# The command's shared libraries are found by dpkg-shlibdeps; a program built
# on the library links zlib and needs its headers for find_package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "zlib1g-dev")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
include(CPack)
