# Every library the project links, found from Debian's packages (scripts/bootstrap.sh).
find_package(Threads REQUIRED)
find_package(CURL 7.88 REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(simdjson 3 CONFIG REQUIRED)
find_package(fmt 9 CONFIG REQUIRED)
find_package(spdlog 1.10 CONFIG REQUIRED)
find_package(date CONFIG REQUIRED)
find_package(ICU 72 REQUIRED COMPONENTS uc i18n data)
find_package(PkgConfig REQUIRED)
# The voice assistant's keychain: the desktop's Secret Service.
pkg_check_modules(VELTO_LIBSECRET REQUIRED libsecret-1)

if(VELTO_BUILD_TESTS)
  find_package(GTest CONFIG REQUIRED)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
if(VELTO_BUILD_BENCHMARKS)
  find_package(benchmark CONFIG REQUIRED)
endif()

# velto_package(<name> LINK <item>... [INCLUDES <dir>...] [NO_MODULE] [LIBS <flag>...])
#   Declares one dependency of the installed libraries for velto_link_packages: what CMake
#   links for it (LINK), the include folders our sources need for it (INCLUDES), and what
#   velto-client.pc needs so that a program linking our libraries links it too.
#   <name> is its pkg-config module: the .pc file requires it when a public header needs
#   it, else names its linker flags (`pkg-config --libs <name>`, read here). A package
#   without a .pc file says NO_MODULE and gives those flags itself (LIBS; none for headers
#   in the system's include folder).
function(velto_package name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_MODULE" "" "LINK;INCLUDES;LIBS")
  if(NOT arg_LINK)
    message(FATAL_ERROR "velto_package(${name}): LINK names what the targets link")
  endif()
  if(arg_LIBS AND NOT arg_NO_MODULE)
    message(FATAL_ERROR "velto_package(${name}): LIBS is for a package without a .pc file")
  endif()
  set_property(GLOBAL PROPERTY VELTO_PACKAGE_${name}_LINK ${arg_LINK})
  set_property(GLOBAL PROPERTY VELTO_PACKAGE_${name}_INCLUDES ${arg_INCLUDES})
  if(arg_NO_MODULE)
    set_property(GLOBAL PROPERTY VELTO_PACKAGE_${name}_MODULE "")
  else()
    set_property(GLOBAL PROPERTY VELTO_PACKAGE_${name}_MODULE ${name})
    # As a program would get them: pkg_check_modules would add the system's library folder.
    execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --libs ${name}
      OUTPUT_VARIABLE libs OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "velto_package(${name}): pkg-config finds no module ${name}")
    endif()
    separate_arguments(arg_LIBS UNIX_COMMAND "${libs}")
  endif()
  set_property(GLOBAL PROPERTY VELTO_PACKAGE_${name}_LIBS ${arg_LIBS})
endfunction()

# velto_link_packages(<target> <PUBLIC|PRIVATE> <name>...)
#   Links an installed library with packages declared by velto_package, and records on the
#   target what velto-client.pc must name for them: a PUBLIC package's module in
#   VELTO_PC_REQUIRES (its flags in VELTO_PC_LIBS when it has none), a PRIVATE package's
#   linker flags in VELTO_PC_LIBS_PRIVATE (cmake/VeltoInstall.cmake reads all three). A
#   private package is never named by its module: pkg-config hands the Cflags of every
#   module a .pc file requires, Requires.private too, to every program, and a program
#   needs none of theirs. Programs and libraries that are not installed link with
#   target_link_libraries.
function(velto_link_packages target scope)
  if(scope STREQUAL "PUBLIC")
    set(pc_suffix "")
  elseif(scope STREQUAL "PRIVATE")
    set(pc_suffix _PRIVATE)
  else()
    message(FATAL_ERROR "velto_link_packages(${target}): the scope is PUBLIC or PRIVATE")
  endif()
  foreach(name IN LISTS ARGN)
    get_property(declared GLOBAL PROPERTY VELTO_PACKAGE_${name}_LINK SET)
    if(NOT declared)
      message(FATAL_ERROR "velto_link_packages(${target}): no package ${name} is declared")
    endif()
    get_property(link GLOBAL PROPERTY VELTO_PACKAGE_${name}_LINK)
    get_property(includes GLOBAL PROPERTY VELTO_PACKAGE_${name}_INCLUDES)
    get_property(module GLOBAL PROPERTY VELTO_PACKAGE_${name}_MODULE)
    get_property(libs GLOBAL PROPERTY VELTO_PACKAGE_${name}_LIBS)
    target_link_libraries(${target} ${scope} ${link})
    if(includes)
      target_include_directories(${target} PRIVATE ${includes})
    endif()
    if(module AND scope STREQUAL "PUBLIC")
      set_property(TARGET ${target} APPEND PROPERTY VELTO_PC_REQUIRES ${module})
    elseif(libs)
      set_property(TARGET ${target} APPEND PROPERTY VELTO_PC_LIBS${pc_suffix} ${libs})
    endif()
  endforeach()
endfunction()

# The packages of the installed libraries, by their pkg-config names. libsecret and GLib,
# the image libraries are linked by name, so that the installed CMake package needs no
# imported target of ours for them.
velto_package(threads NO_MODULE LINK Threads::Threads LIBS -pthread)
velto_package(libcurl LINK CURL::libcurl)
velto_package(openssl LINK OpenSSL::SSL OpenSSL::Crypto)
velto_package(simdjson LINK simdjson::simdjson)
velto_package(fmt LINK fmt::fmt)
velto_package(spdlog LINK spdlog::spdlog)
# Howard Hinnant's date: headers only, in the system's include folder.
velto_package(date NO_MODULE LINK date::date)
velto_package(icu-uc LINK ICU::uc ICU::data)
velto_package(icu-i18n LINK ICU::i18n)
velto_package(libsecret-1 LINK ${VELTO_LIBSECRET_LIBRARIES}
              INCLUDES ${VELTO_LIBSECRET_INCLUDE_DIRS})
# Images: libspng (libspng-dev) decodes PNG; libjpeg-turbo decodes JPEG through its libjpeg
# API (libjpeg62-turbo-dev) and encodes it through its TurboJPEG API (libturbojpeg0-dev);
# libheif (libheif-dev, HEVC through libde265) decodes HEIC and HEIF; libwebp (libwebp-dev)
# decodes WebP, and its demuxer finds the first frame of an animated one.
velto_package(spng LINK spng)
velto_package(libjpeg LINK jpeg)
velto_package(libheif LINK heif)
velto_package(libwebp LINK webp)
velto_package(libwebpdemux LINK webpdemux)
velto_package(libturbojpeg LINK turbojpeg)
# The desktop's session bus (sd-bus of libsystemd-dev): the notification service's state.
velto_package(libsystemd LINK systemd)
