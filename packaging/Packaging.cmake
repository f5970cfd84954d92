# Installation beyond the program itself, and the Debian package:
#   cmake --install BUILD [--prefix DIR]
#   cpack --config BUILD/CPackConfig.cmake -G DEB -B BUILD/package

vok_install_man_pages(${PROJECT_SOURCE_DIR}/docs/voksetup.1 ${PROJECT_SOURCE_DIR}/docs/vokcall.1)
# What only a Debian package carries beside the programs: the copyright
# file, lintian's overrides if any and the changelog (debian/changelog, the one
# changelog). An install component of their own, left out of the default
# install, so that `cmake --install` lays none of them down under
# /usr/local; cpack puts it in the package (below), as debian/ does.
set(VOK_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/voksetup)
install(FILES ${PROJECT_SOURCE_DIR}/debian/voksetup.copyright DESTINATION ${VOK_DOC_DIR} RENAME copyright
        COMPONENT debian EXCLUDE_FROM_ALL)
# What lintian is told to pass over, each tag with its reason, where there
# is any (today none): the same file as dh installs.
if(EXISTS ${PROJECT_SOURCE_DIR}/debian/voksetup.lintian-overrides)
  install(FILES ${PROJECT_SOURCE_DIR}/debian/voksetup.lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME voksetup COMPONENT debian EXCLUDE_FROM_ALL)
endif()
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
                   COMMAND ${VOK_GZIP} -9nc ${PROJECT_SOURCE_DIR}/debian/changelog > ${PROJECT_BINARY_DIR}/changelog.gz
                   DEPENDS ${PROJECT_SOURCE_DIR}/debian/changelog)
add_custom_target(changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${VOK_DOC_DIR} COMPONENT debian EXCLUDE_FROM_ALL)
if(TARGET vokcall)
  install(TARGETS vokcall RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The compilers' version strings (.comment, from every object linked in, the C
# runtime's too) say nothing to a user; strip keeps them, Debian's packages
# drop them. These rules run after the programs' own, so after their strip.
foreach(program voksetup vokconf vokcall)
  if(TARGET ${program})
    install(CODE "execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
                                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
                                  COMMAND_ERROR_IS_FATAL ANY)")
  endif()
endforeach()

set(CPACK_PACKAGE_NAME voksetup)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "voksetup maintainers <maintainers@voksetup.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "setup utility for the VOK text-mode file editor")
set(CPACK_PACKAGE_DESCRIPTION
    "Changes the screen colours and operating options that the VOK editor\nkeeps in its program file: voksetup through boxed pick menus with a live\npreview, also on the record in the running editor's memory; vokconf from\nthe command line, as text that scripts can show, diff, set and copy onto\nmany files; vokcall plays the editor's side of memory mode.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library dependencies from the binaries, or the known list where the tool
# that reads them (dpkg-dev) is not installed.
find_program(VOK_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VOK_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libncursesw6, libstdc++6, libtinfo6")
endif()
# One package of the programs (the unnamed component) and the Debian files.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)
# The same package from every build of these sources: the folders' modes set,
# not the umask's, and (packaging/cpack-config.cmake) the files' dates those
# of the last entry of debian/changelog unless SOURCE_DATE_EPOCH says.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)
file(READ ${PROJECT_SOURCE_DIR}/debian/changelog vok_changelog)
if(NOT vok_changelog MATCHES "\n -- [^\n]*>  ([^\n]+)\n")
  message(FATAL_ERROR "debian/changelog: no date on the first entry's trailer line")
endif()
execute_process(COMMAND date -d "${CMAKE_MATCH_1}" +%s OUTPUT_VARIABLE VOK_CHANGELOG_EPOCH
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/cpack-config.cmake.in ${PROJECT_BINARY_DIR}/cpack-config.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack-config.cmake)
set(CPACK_GENERATOR DEB)
include(CPack)
