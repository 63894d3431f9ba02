# Shared settings of the project's own targets: warnings, sanitizers and the module name
# that contract checks report.

set(VELTO_SANITIZER_FLAGS "")
if(VELTO_SANITIZE STREQUAL "address")
  set(VELTO_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
                            -fno-omit-frame-pointer)
elseif(VELTO_SANITIZE STREQUAL "thread")
  set(VELTO_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
  # GCC 12 reports std::variant moves as "may be used uninitialized" once ThreadSanitizer's
  # instrumentation is inlined; the same code is clean in every other build.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
elseif(NOT VELTO_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VELTO_SANITIZE must be empty, address or thread")
endif()
if(VELTO_SANITIZER_FLAGS)
  add_compile_options(${VELTO_SANITIZER_FLAGS})
  add_link_options(${VELTO_SANITIZER_FLAGS})
endif()

# velto_target_defaults(<target> <module name>)
#   Warnings for our own code, includes from the repository root, and the module name that
#   contract checks in this target report ("VeltoClient/json_value.cpp").
function(velto_target_defaults target module)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(VELTO_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE VELTO_MODULE_NAME="${module}")
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "SHARED_LIBRARY")
    target_include_directories(${target} PUBLIC
      $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
      $<INSTALL_INTERFACE:include>)
    # A sanitized library needs the sanitizer runtime linked into whatever program uses it,
    # shared or static: AddressSanitizer refuses to start unless its runtime comes first
    # among the program's libraries, and a ThreadSanitizer library loaded by a program built
    # without the flag crashes at its first thread.
    if(VELTO_SANITIZER_FLAGS)
      target_link_options(${target} INTERFACE ${VELTO_SANITIZER_FLAGS})
    endif()
  else()
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  endif()
endfunction()

# Coverage for the fuzzers: every target of a fuzz build is instrumented; only the fuzz
# programs themselves link libFuzzer's main.
if(VELTO_BUILD_FUZZERS)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# velto_installed_library(<target> <export name>)
#   One of the installed libraries, static or shared as BUILD_SHARED_LIBS says, exported as
#   Velto::<export name>. A shared one is libVeltoClient.so.0.1.0 with the SONAME
#   libVeltoClient.so.0.1: programs built against one minor version need that one, as the
#   package's version file (SameMinorVersion) says for CMake consumers. Our headers mark no
#   exports, so the library is compiled with the same flags either way (no <target>_EXPORTS),
#   and installed it finds the other library beside itself.
function(velto_installed_library target export_name)
  set_target_properties(${target} PROPERTIES
    EXPORT_NAME ${export_name}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}
    DEFINE_SYMBOL "")
  if(BUILD_SHARED_LIBS)
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  endif()
endfunction()
