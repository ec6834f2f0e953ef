# zepcc-toolchain.cmake - build a CMake project's C code with zepcc.
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=<zepcrt>/cmake/zepcc-toolchain.cmake ...
#
# zepcc is taken from ZEPCC (cache or environment), else from an installed
# tree (<prefix>/lib/cmake/zepcrt/ -> <prefix>/bin/zepcc), else from the
# build tree of a source checkout (<checkout>/build/bin/zepcc).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i386)

if(NOT ZEPCC AND DEFINED ENV{ZEPCC})
  set(ZEPCC $ENV{ZEPCC})
endif()
if(NOT ZEPCC)
  foreach(candidate ${CMAKE_CURRENT_LIST_DIR}/../../../bin/zepcc ${CMAKE_CURRENT_LIST_DIR}/../build/bin/zepcc)
    if(EXISTS ${candidate})
      get_filename_component(ZEPCC ${candidate} ABSOLUTE)
      break()
    endif()
  endforeach()
endif()
if(NOT ZEPCC)
  message(FATAL_ERROR "zepcc not found: set ZEPCC to its path")
endif()
set(ZEPCC ${ZEPCC} CACHE FILEPATH "the zepcc driver")

set(CMAKE_C_COMPILER ${ZEPCC})
# Only C is built against the library; look for libraries and headers in
# the zepcc tree, programs on the build machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
