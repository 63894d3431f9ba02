# cmake --install: headers, both libraries, a CMake package (find_package(VeltoClient CONFIG)
# gives Velto::Contract and Velto::Client) and a pkg-config file.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The installed libraries, each before the ones it uses, as a linker wants them.
set(VELTO_INSTALLED_LIBRARIES VeltoClient VeltoContract)

install(TARGETS ${VELTO_INSTALLED_LIBRARIES} EXPORT VeltoClientTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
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

# The pkg-config file. `pkg-config --cflags velto-client` gives our include folder alone: no
# installed header needs a flag of the packages the libraries were linked with
# (velto_link_packages). Those are named by the linker flags pkg-config gave for them here,
# and never by their modules, whose Cflags pkg-config would hand every program,
# Requires.private or not. A static library leaves them to the program that links it, so
# its packages' flags are in Libs, and plain `pkg-config --cflags --libs velto-client` links
# (`--static` gives the same). A shared library has linked them already: its packages'
# flags are in Libs.private, which only `--static` adds. Only a package a public header
# needs would be required by its module (Requires), and the flags of one without a .pc file
# (threads) are in Libs.
#
# The sanitizer flags of a sanitized build stay in Libs, shared or static: the program must
# link the sanitizer runtime itself (see velto_target_defaults).
function(velto_write_pkg_config_file)
  set(own_libs "")
  foreach(kind REQUIRES LIBS LIBS_PRIVATE)
    set(${kind} "")
  endforeach()
  foreach(library IN LISTS VELTO_INSTALLED_LIBRARIES)
    string(APPEND own_libs " -l${library}")
    get_target_property(type ${library} TYPE)
    foreach(kind REQUIRES LIBS LIBS_PRIVATE)
      get_target_property(items ${library} VELTO_PC_${kind})
      if(NOT items)
        continue()
      endif()
      if(kind STREQUAL "LIBS_PRIVATE" AND type STREQUAL "STATIC_LIBRARY")
        list(APPEND LIBS ${items})
      else()
        list(APPEND ${kind} ${items})
      endif()
    endforeach()
  endforeach()
  foreach(kind REQUIRES LIBS LIBS_PRIVATE)
    list(REMOVE_DUPLICATES ${kind})
  endforeach()
  if(LIBS AND LIBS_PRIVATE)
    list(REMOVE_ITEM LIBS_PRIVATE ${LIBS})
  endif()
  set(VELTO_PC_OWN_LIBS "${own_libs}")
  string(JOIN ", " VELTO_PC_REQUIRES ${REQUIRES})
  string(JOIN " " VELTO_PC_LIBS ${LIBS} ${VELTO_SANITIZER_FLAGS})
  string(JOIN " " VELTO_PC_LIBS_PRIVATE ${LIBS_PRIVATE})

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
