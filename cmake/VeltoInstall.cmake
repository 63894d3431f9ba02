# cmake --install: headers, both libraries, a CMake package (find_package(VeltoClient CONFIG)
# gives Velto::Contract and Velto::Client) and a pkg-config file.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The installed libraries, each before the ones it uses, as a linker wants them.
set(VELTO_INSTALLED_LIBRARIES VeltoClient VeltoContract)

install(TARGETS ${VELTO_INSTALLED_LIBRARIES} EXPORT VeltoClientTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The public headers. A folder named internal/ holds headers only the libraries' own sources
# (and the programs and tests built with them) include, some naming third-party types
# (spdlog, ICU, sd-bus); none is installed, and no installed header includes one
# (tests/lint/installed_headers.py checks both, over the component "headers").
install(DIRECTORY contract client DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT headers
  FILES_MATCHING PATTERN "*.h"
  PATTERN "internal" EXCLUDE)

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

# The pkg-config file. Our libraries are static, so everything they link is part of what a
# program links: the packages the targets were linked with (velto_link_packages) are named
# in Requires, and the flags of those without a .pc file follow our libraries in Libs, so
# that plain `pkg-config --cflags --libs velto-client` builds a program.
function(velto_write_pkg_config_file)
  set(own_libs "")
  set(requires "")
  set(libs "")
  foreach(library IN LISTS VELTO_INSTALLED_LIBRARIES)
    string(APPEND own_libs " -l${library}")
    get_target_property(modules ${library} VELTO_PC_REQUIRES)
    get_target_property(flags ${library} VELTO_PC_LIBS)
    if(modules)
      list(APPEND requires ${modules})
    endif()
    if(flags)
      list(APPEND libs ${flags})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES requires)
  list(REMOVE_DUPLICATES libs)
  set(VELTO_PC_OWN_LIBS "${own_libs}")
  string(JOIN ", " VELTO_PC_REQUIRES ${requires})
  string(JOIN " " VELTO_PC_LIBS ${libs} ${VELTO_SANITIZER_FLAGS})

  # The prefix is found from the file's own folder, so that the file is right wherever
  # `cmake --install --prefix` puts the tree; folders given as absolute paths stay as given.
  set(pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  if(IS_ABSOLUTE "${pc_dir}")
    set(VELTO_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  else()
    file(RELATIVE_PATH up "/prefix/${pc_dir}" "/prefix")
    string(REGEX REPLACE "/$" "" up "${up}")
    set(VELTO_PC_PREFIX "\${pcfiledir}/${up}")
  endif()
  foreach(kind LIBDIR INCLUDEDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
      set(VELTO_PC_${kind} "${CMAKE_INSTALL_${kind}}")
    else()
      set(VELTO_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
    endif()
  endforeach()

  configure_file(cmake/velto-client.pc.in ${CMAKE_CURRENT_BINARY_DIR}/velto-client.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/velto-client.pc DESTINATION ${pc_dir})
endfunction()
velto_write_pkg_config_file()
