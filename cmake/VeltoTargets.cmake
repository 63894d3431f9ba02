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
  if(type STREQUAL "STATIC_LIBRARY")
    target_include_directories(${target} PUBLIC
      $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
      $<INSTALL_INTERFACE:include>)
    # A sanitized static library needs the sanitizer runtime in whatever links it.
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
