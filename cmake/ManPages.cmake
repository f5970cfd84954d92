# Manual pages, installed compressed. Any folder's CMakeLists can call
#   vok_install_man_pages(${PROJECT_SOURCE_DIR}/docs/NAME.1 ...)
# for the pages of the programs it builds.

# vok_install_man_pages(PAGE...): installs each page compressed, in the folder
# of the section its name ends in. gzip -n leaves out the name and the date,
# so that the package is the same from one build to the next.
find_program(VOK_GZIP gzip REQUIRED)
function(vok_install_man_pages)
  set(pages)
  foreach(page IN LISTS ARGN)
    get_filename_component(name ${page} NAME)
    if(NOT name MATCHES "\\.([1-9])[a-z]*$")
      message(FATAL_ERROR "${page}: not a manual page name (NAME.SECTION)")
    endif()
    set(section ${CMAKE_MATCH_1})
    set(gz ${PROJECT_BINARY_DIR}/man/${name}.gz)
    add_custom_command(OUTPUT ${gz}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
                       COMMAND ${VOK_GZIP} -9nc ${page} > ${gz}
                       DEPENDS ${page} COMMENT "Compressing ${name}")
    install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
    list(APPEND pages ${gz})
  endforeach()
  get_filename_component(first ${ARGV0} NAME)
  string(MAKE_C_IDENTIFIER "${first}" id)
  add_custom_target(man_${id} ALL DEPENDS ${pages})
endfunction()

