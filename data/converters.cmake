# Converters, generated at build time by convgen from the same character
# maps, into ${ZEP_SHARE_DIR}/locale:
#   iconv/<SET>_UCS-2, iconv/UCS-2_<SET>   one converter module per code set, both ways
#   iconvTab/<FROM>_<TO>                   translation tables between one-byte sets
#   iconv/iconv.lst, iconvTab/iconv.lst    other names of the same pairs
#   uconvTab/ucs.als                       other names of UCS-2
# (included after locales.cmake, whose charmap rules it shares).
set(ZEP_CONVERTER_SETS
  "IBM850 ZEP-850" "IBM437 ZEP-437" "CP1252 ZEP-1252" "IBM866 ZEP-866"
  "SHIFT_JIS ZEP-932" "GBK ZEP-936" "CP949 ZEP-949")
set(ZEP_CONVERTER_TABLES "IBM850 IBM437" "IBM437 IBM850" "IBM850 CP1252" "CP1252 IBM850")
set(ZEP_CONVERTER_OUTPUTS)
if(NOT ZEP_LOCALES)
  set(ZEP_CONVERTER_SETS)
  set(ZEP_CONVERTER_TABLES)
endif()
set(conv_dir ${ZEP_LOCALE_DIR}/iconv)
set(tab_dir ${ZEP_LOCALE_DIR}/iconvTab)
function(zep_charmap charmap)
  set(cm ${ZEP_LOCALE_WORK}/charmaps/${charmap})
  if(NOT charmap IN_LIST ZEP_CHARMAPS_DONE)
    add_custom_command(OUTPUT ${cm}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${ZEP_LOCALE_WORK}/charmaps
      COMMAND sh -c "gzip -dc \"$0\" > \"$1\"" ${ZEP_I18N_DIR}/charmaps/${charmap}.gz ${cm}
      DEPENDS ${ZEP_I18N_DIR}/charmaps/${charmap}.gz
      COMMENT "charmap ${charmap}" VERBATIM)
    set(ZEP_CHARMAPS_DONE ${ZEP_CHARMAPS_DONE} ${charmap} PARENT_SCOPE)
  endif()
endfunction()
set(list_keys)
set(name_of_IBM850 ZEP-850)
foreach(entry ${ZEP_CONVERTER_SETS})
  separate_arguments(f UNIX_COMMAND "${entry}")
  list(GET f 0 charmap)
  list(GET f 1 set)
  set(name_of_${charmap} ${set})
  zep_charmap(${charmap})
  set(cm ${ZEP_LOCALE_WORK}/charmaps/${charmap})
  set(src ${ZEP_LOCALE_WORK}/conv.${set}.c)
  add_custom_command(OUTPUT ${src}
    COMMAND $<TARGET_FILE:convgen> -m ${cm} -o ${src}
    DEPENDS convgen ${cm}
    COMMENT "convgen ${charmap}")
  add_custom_command(OUTPUT ${conv_dir}/${set}_UCS-2.dll ${conv_dir}/UCS-2_${set}.dll
    COMMAND ${CMAKE_COMMAND} -E make_directory ${conv_dir}
    COMMAND ${CMAKE_BINARY_DIR}/bin/zepcc -shared -O2 -I${CMAKE_SOURCE_DIR} -o ${conv_dir}/${set}_UCS-2.dll ${src}
    COMMAND ${CMAKE_COMMAND} -E copy ${conv_dir}/${set}_UCS-2.dll ${conv_dir}/UCS-2_${set}.dll
    DEPENDS ${src} ${CMAKE_SOURCE_DIR}/locale/module/conv_module.h ${CMAKE_SOURCE_DIR}/locale/module/conv_runtime.c
            zepcrt zephost ${CMAKE_BINARY_DIR}/bin/zepcc
    COMMENT "zepcc -shared iconv/${set}_UCS-2")
  list(APPEND ZEP_CONVERTER_OUTPUTS ${conv_dir}/${set}_UCS-2.dll ${conv_dir}/UCS-2_${set}.dll)
  # The character map's own name for the same pairs.
  list(APPEND list_keys ${charmap}_UCS-2=${set}_UCS-2 UCS-2_${charmap}=UCS-2_${set})
endforeach()
set(tab_keys)
foreach(entry ${ZEP_CONVERTER_TABLES})
  separate_arguments(f UNIX_COMMAND "${entry}")
  list(GET f 0 from)
  list(GET f 1 to)
  zep_charmap(${from})
  zep_charmap(${to})
  set(out ${tab_dir}/${name_of_${from}}_${name_of_${to}})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${tab_dir}
    COMMAND $<TARGET_FILE:convgen> -t ${ZEP_LOCALE_WORK}/charmaps/${from} ${ZEP_LOCALE_WORK}/charmaps/${to} -o ${out}
    DEPENDS convgen ${ZEP_LOCALE_WORK}/charmaps/${from} ${ZEP_LOCALE_WORK}/charmaps/${to}
    COMMENT "convgen table ${from} -> ${to}")
  list(APPEND ZEP_CONVERTER_OUTPUTS ${out})
  list(APPEND tab_keys ${from}_${to}=${name_of_${from}}_${name_of_${to}})
endforeach()
if(ZEP_CONVERTER_SETS)
  add_custom_command(OUTPUT ${conv_dir}/iconv.lst ${tab_dir}/iconv.lst ${ZEP_LOCALE_DIR}/uconvTab/ucs.als
    COMMAND ${CMAKE_COMMAND} -E make_directory ${conv_dir} ${tab_dir} ${ZEP_LOCALE_DIR}/uconvTab
    COMMAND $<TARGET_FILE:convgen> -l ${list_keys} -o ${conv_dir}/iconv.lst
    COMMAND $<TARGET_FILE:convgen> -l ${tab_keys} -o ${tab_dir}/iconv.lst
    COMMAND $<TARGET_FILE:convgen> -a -o ${ZEP_LOCALE_DIR}/uconvTab/ucs.als
    DEPENDS convgen
    COMMENT "convgen list and alias files")
  list(APPEND ZEP_CONVERTER_OUTPUTS ${conv_dir}/iconv.lst ${tab_dir}/iconv.lst ${ZEP_LOCALE_DIR}/uconvTab/ucs.als)
endif()
add_custom_target(zep_converters ALL DEPENDS ${ZEP_CONVERTER_OUTPUTS})

# Message catalogs of the examples: <locale dir>/messages/<LANG>/zepdemo.cat.
set(ZEP_DEMO_CATALOGS)
foreach(lang en_US de_DE fr_FR)
  set(out ${ZEP_LOCALE_DIR}/messages/${lang}/zepdemo.cat)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZEP_LOCALE_DIR}/messages/${lang}
    COMMAND $<TARGET_FILE:catc> -o ${out} ${CMAKE_CURRENT_SOURCE_DIR}/catalogs/zepdemo.${lang}.msg
    DEPENDS catc ${CMAKE_CURRENT_SOURCE_DIR}/catalogs/zepdemo.${lang}.msg
    COMMENT "catc zepdemo.${lang}.msg")
  list(APPEND ZEP_DEMO_CATALOGS ${out})
endforeach()
add_custom_target(zep_demo_catalogs ALL DEPENDS ${ZEP_DEMO_CATALOGS})
