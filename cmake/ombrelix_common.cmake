# What the main build and the fuzz build share: the language level, the warnings (each one an
# error), the default build type, where the programs go, and the sources of the core library: every src/*.cpp except the
# programs' own *_main.cpp. OMBRELIX_ROOT is the top folder of the source tree.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
add_compile_options(-Wall -Wextra -Wpedantic -Werror)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

file(GLOB_RECURSE OMBRELIX_SOURCES CONFIGURE_DEPENDS ${OMBRELIX_ROOT}/src/*.cpp)
list(FILTER OMBRELIX_SOURCES EXCLUDE REGEX "_main\\.cpp$")
