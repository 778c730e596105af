# The interface's translation catalogs. resources/translations/ holds the
# program's catalogs (zun_ru.ts and zun_es.ts with every user text; zun_en.ts
# with the English plural forms only). The build compiles them with lrelease
# and embeds them with Qt's own Russian and Spanish catalogs under ":/i18n".
# `cmake --build <dir> --target update_translations` refreshes the .ts files
# from the sources with lupdate; the catalog test fails on any text they miss
# or leave unfinished.
set(ZUN_TS_DIR ${PROJECT_SOURCE_DIR}/resources/translations)
set(zun_translated_ts ${ZUN_TS_DIR}/zun_ru.ts ${ZUN_TS_DIR}/zun_es.ts)
set(zun_plural_ts ${ZUN_TS_DIR}/zun_en.ts)

# The sources with user texts: the application layer without its tests.
file(GLOB_RECURSE zun_tr_sources CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/app/*.cpp ${PROJECT_SOURCE_DIR}/app/*.h)
list(FILTER zun_tr_sources EXCLUDE REGEX "_test\\.cpp$")
list(SORT zun_tr_sources)
string(JOIN "\n" zun_tr_list "-I${PROJECT_SOURCE_DIR}" ${zun_tr_sources})
set(ZUN_TR_SOURCES_LST ${CMAKE_CURRENT_BINARY_DIR}/translation_sources.lst)
file(GENERATE OUTPUT ${ZUN_TR_SOURCES_LST} CONTENT "${zun_tr_list}\n")

set(zun_lupdate_options -locations none -no-obsolete -source-language en)
add_custom_target(update_translations
  COMMAND Qt6::lupdate ${zun_lupdate_options} @${ZUN_TR_SOURCES_LST} -ts ${zun_translated_ts}
  COMMAND Qt6::lupdate ${zun_lupdate_options} -pluralonly @${ZUN_TR_SOURCES_LST} -ts ${zun_plural_ts}
  COMMENT "Refreshing the translation catalogs from the sources"
  VERBATIM)

qt_add_lrelease(zun_app_shell TS_FILES ${zun_plural_ts} ${zun_translated_ts}
  QM_FILES_OUTPUT_VARIABLE zun_qm_files NO_GLOBAL_TARGET)
qt_add_resources(zun_app_shell zun_program_catalogs PREFIX "/i18n"
  BASE ${CMAKE_CURRENT_BINARY_DIR} FILES ${zun_qm_files})

# Qt's own strings (standard buttons and dialogs) from Debian's
# qt6-translations-l10n.
find_path(ZUN_QT_TRANSLATIONS_DIR qtbase_ru.qm
  HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS} /usr/share/qt6/translations REQUIRED)
qt_add_resources(zun_app_shell zun_qt_catalogs PREFIX "/i18n"
  BASE ${ZUN_QT_TRANSLATIONS_DIR}
  FILES ${ZUN_QT_TRANSLATIONS_DIR}/qtbase_ru.qm ${ZUN_QT_TRANSLATIONS_DIR}/qtbase_es.qm)

# What the catalog test needs to run lupdate the same way.
set(ZUN_TR_TEST_DEFINITIONS
  ZUN_LUPDATE="$<TARGET_FILE:Qt6::lupdate>"
  ZUN_TR_SOURCES_LST="${ZUN_TR_SOURCES_LST}"
  ZUN_TS_DIR="${ZUN_TS_DIR}")
