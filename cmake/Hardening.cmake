# The hardening Debian's own packages are built with: the flags
# dpkg-buildflags gives with every hardening feature on (fortify, stack
# protector, RELRO, -z now, PIE), less its optimisation and debug flags,
# which stay the build type's. On by default where they can apply: fortify
# needs optimisation, and the sanitizer and fuzzer builds ship nothing.
if(VOK_SANITIZE OR VOK_FUZZ OR CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(vok_harden_default OFF)
else()
  set(vok_harden_default ON)
endif()
option(VOK_HARDEN "Compile and link with Debian's hardening flags (dpkg-buildflags)" ${vok_harden_default})

if(VOK_HARDEN)
  find_program(VOK_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT VOK_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "VOK_HARDEN needs dpkg-buildflags (apt-get install dpkg-dev), or configure with -DVOK_HARDEN=OFF")
  endif()
  # vok_buildflags(VAR KIND): dpkg-buildflags --get KIND as a list.
  function(vok_buildflags var kind)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${VOK_DPKG_BUILDFLAGS} --get ${kind}
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(O|g)")
    set(${var} ${flags} PARENT_SCOPE)
  endfunction()
  vok_buildflags(vok_cppflags CPPFLAGS)
  vok_buildflags(vok_cxxflags CXXFLAGS)
  vok_buildflags(vok_ldflags LDFLAGS)
  add_compile_options(${vok_cppflags} ${vok_cxxflags})
  add_link_options(${vok_ldflags})
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
