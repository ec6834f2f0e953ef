# The default locale set, generated at build time from Debian's locale and
# character-map sources (package "locales": /usr/share/i18n) by localec and
# built with zepcc -shared into ${ZEP_SHARE_DIR}/locale:
#
#   <LANG_TERRITORY>/<CODESET>.LCL   the locale in that code set
#   <LANG_TERRITORY>.LCL             the same module, for the plain name
#
# Each entry: locale source, character map, the code set's name.
set(ZEP_I18N_DIR /usr/share/i18n CACHE PATH "Debian locale sources (locales package)")
set(ZEP_LOCALES
  "en_US IBM850 ZEP-850"
  "de_DE IBM850 ZEP-850"
  "fr_FR IBM850 ZEP-850"
  "es_ES IBM850 ZEP-850"
  "it_IT IBM850 ZEP-850"
  "pt_BR IBM850 ZEP-850"
  "sv_SE IBM850 ZEP-850"
  "ru_RU IBM866 ZEP-866"
  "ja_JP SHIFT_JIS ZEP-932"
  "zh_CN GBK ZEP-936"
  "ko_KR CP949 ZEP-949")
set(ZEP_LOCALE_DIR ${ZEP_SHARE_DIR}/locale)
set(ZEP_LOCALE_WORK ${CMAKE_BINARY_DIR}/locale-src)
set(ZEP_LOCALE_OUTPUTS)
set(ZEP_CHARMAPS_DONE)
if(NOT EXISTS ${ZEP_I18N_DIR}/locales/de_DE)
  message(WARNING "no locale sources in ${ZEP_I18N_DIR} (install the locales package): no locales are generated")
  set(ZEP_LOCALES)
endif()
foreach(entry ${ZEP_LOCALES})
  separate_arguments(f UNIX_COMMAND "${entry}")
  list(GET f 0 loc)
  list(GET f 1 charmap)
  list(GET f 2 codeset)
  string(TOUPPER ${loc} LOC)
  set(cm ${ZEP_LOCALE_WORK}/charmaps/${charmap})
  if(NOT charmap IN_LIST ZEP_CHARMAPS_DONE)
    add_custom_command(OUTPUT ${cm}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${ZEP_LOCALE_WORK}/charmaps
      COMMAND sh -c "gzip -dc \"$0\" > \"$1\"" ${ZEP_I18N_DIR}/charmaps/${charmap}.gz ${cm}
      DEPENDS ${ZEP_I18N_DIR}/charmaps/${charmap}.gz
      COMMENT "charmap ${charmap}" VERBATIM)
    list(APPEND ZEP_CHARMAPS_DONE ${charmap})
  endif()
  set(src ${ZEP_LOCALE_WORK}/${loc}.${codeset}.c)
  set(mod ${ZEP_LOCALE_DIR}/${LOC}/${codeset}.LCL)
  add_custom_command(OUTPUT ${src}
    COMMAND sh -c "\"$0\" -i \"$1\" -f \"$2\" -n \"$3\" -o \"$4\" 2> \"$4.log\" || { cat \"$4.log\" >&2; exit 1; }"
            $<TARGET_FILE:localec> ${ZEP_I18N_DIR}/locales/${loc} ${cm} ${codeset} ${src}
    DEPENDS localec ${cm} ${ZEP_I18N_DIR}/locales/${loc}
    COMMENT "localec ${loc} ${charmap}" VERBATIM)
  add_custom_command(OUTPUT ${mod} ${ZEP_LOCALE_DIR}/${LOC}.LCL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZEP_LOCALE_DIR}/${LOC}
    COMMAND ${CMAKE_BINARY_DIR}/bin/zepcc -shared -O1 -I${CMAKE_SOURCE_DIR} -o ${mod} ${src}
    COMMAND ${CMAKE_COMMAND} -E copy ${mod} ${ZEP_LOCALE_DIR}/${LOC}.LCL
    DEPENDS ${src} ${CMAKE_SOURCE_DIR}/locale/module/lcl_module.h ${CMAKE_SOURCE_DIR}/locale/module/lcl_collate.c
            zepcrt zephost ${CMAKE_BINARY_DIR}/bin/zepcc
    COMMENT "zepcc -shared ${LOC}/${codeset}.LCL")
  list(APPEND ZEP_LOCALE_OUTPUTS ${mod} ${ZEP_LOCALE_DIR}/${LOC}.LCL)
endforeach()
add_custom_target(zep_locales ALL DEPENDS ${ZEP_LOCALE_OUTPUTS})
