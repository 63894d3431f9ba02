# Initial cache of the test command's three builds (cmake -C). Sanitized builds with full
# debug information come to about 13 GB each, more than a small build machine's free disk
# holds for three. Line tables, compressed, keep every sanitizer report's functions, files and
# lines at about a third of the size, and compile faster. FORCE, so that a build folder made
# before this file picks it up too.
foreach(lang C CXX)
  set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO "-O2 -g1 -gz -DNDEBUG" CACHE STRING "" FORCE)
endforeach()
set(CMAKE_EXE_LINKER_FLAGS_RELWITHDEBINFO "-gz" CACHE STRING "" FORCE)
