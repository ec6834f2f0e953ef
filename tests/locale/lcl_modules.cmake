# Locale modules for the setlocale tests, built with zepcc -shared into the
# tests' working directory (build/tests/locale), under the names the tests
# look for; CORRUPT.LCL is a good module cut short.
set(ZEP_LCL_TEST_DIR ${CMAKE_BINARY_DIR}/tests/locale)
set(ZEP_LCL_TEST_SRC ${CMAKE_SOURCE_DIR}/tests/locale/lcl/testloc.c)
set(ZEP_LCL_TEST_MODULES)
function(zep_test_module out variant)
  set(path ${ZEP_LCL_TEST_DIR}/${out})
  get_filename_component(dir ${path} DIRECTORY)
  add_custom_command(OUTPUT ${path}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${ZEPCC} -shared -O1 -Wall -DVARIANT=${variant} -I${CMAKE_SOURCE_DIR} -o ${path} ${ZEP_LCL_TEST_SRC}
    DEPENDS ${ZEP_LCL_TEST_SRC} ${CMAKE_SOURCE_DIR}/locale/module/lcl_module.h zepcrt zephost ${ZEPCC}
    COMMENT "zepcc -shared ${out}")
  set(ZEP_LCL_TEST_MODULES ${ZEP_LCL_TEST_MODULES} ${path} PARENT_SCOPE)
endfunction()
zep_test_module(TESTLOC.LCL 1)
zep_test_module(ALTONLY/ZEP-850.LCL 2)
zep_test_module(lp/LPONLY.LCL 2)
zep_test_module(BADMAGIC.LCL 3)
zep_test_module(NOINST.LCL 4)
add_custom_command(OUTPUT ${ZEP_LCL_TEST_DIR}/CORRUPT.LCL
  COMMAND head -c 700 ${ZEP_LCL_TEST_DIR}/TESTLOC.LCL > ${ZEP_LCL_TEST_DIR}/CORRUPT.LCL
  DEPENDS ${ZEP_LCL_TEST_DIR}/TESTLOC.LCL
  COMMENT "CORRUPT.LCL")
add_custom_target(zep_test_locale_modules ALL DEPENDS ${ZEP_LCL_TEST_MODULES} ${ZEP_LCL_TEST_DIR}/CORRUPT.LCL)

# Catalogs for the catalog tests: demo.cat from its source, and files that
# are not whole catalogs (written by the test itself).
add_custom_command(OUTPUT ${ZEP_LCL_TEST_DIR}/demo.cat
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZEP_LCL_TEST_DIR}
  COMMAND $<TARGET_FILE:catc> -o ${ZEP_LCL_TEST_DIR}/demo.cat ${CMAKE_SOURCE_DIR}/tests/locale/catalogs/demo.msg
  DEPENDS catc ${CMAKE_SOURCE_DIR}/tests/locale/catalogs/demo.msg
  COMMENT "catc demo.msg")
add_custom_target(zep_test_catalogs ALL DEPENDS ${ZEP_LCL_TEST_DIR}/demo.cat)

# The data compilers' messages for malformed sources.
add_test(NAME locale.tools_errors COMMAND sh ${CMAKE_SOURCE_DIR}/tests/locale/tools_errors.sh
  ${CMAKE_BINARY_DIR}/bin ${CMAKE_BINARY_DIR}/tests/locale)
