# cmake --install: headers, both libraries, a CMake package (find_package(VeltoClient CONFIG)
# gives Velto::Contract and Velto::Client) and a pkg-config file.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS VeltoContract VeltoClient EXPORT VeltoClientTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY contract client DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h")

set(VELTO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/VeltoClient)
install(EXPORT VeltoClientTargets NAMESPACE Velto:: DESTINATION ${VELTO_CMAKE_DIR})
configure_package_config_file(cmake/VeltoClientConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/VeltoClientConfig.cmake
  INSTALL_DESTINATION ${VELTO_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/VeltoClientConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VeltoClientConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/VeltoClientConfigVersion.cmake
        DESTINATION ${VELTO_CMAKE_DIR})

string(JOIN " " VELTO_PC_SANITIZE ${VELTO_SANITIZER_FLAGS})
configure_file(cmake/velto-client.pc.in ${CMAKE_CURRENT_BINARY_DIR}/velto-client.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/velto-client.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
