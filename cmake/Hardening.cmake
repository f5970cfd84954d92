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

# Where dpkg-buildflags is missing (a system that is not Debian's) the build
# goes on without them: off for this configure, said once, so the package
# test (which checks the hardening) is left out too.
if(VOK_HARDEN)
  find_program(VOK_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT VOK_DPKG_BUILDFLAGS)
    message(WARNING "VOK_HARDEN is off: dpkg-buildflags is missing (Debian's dpkg-dev has it). "
                    "The build goes on without the hardening flags.")
    set(VOK_HARDEN OFF)
  endif()
endif()

if(VOK_HARDEN)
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
