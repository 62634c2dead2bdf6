# cmake/packaging.cmake -- installs the documentation (manual pages, the sample
# configuration, the daily job's examples, the copyright file and the
# changelog), describes the Debian package that "cpack -G DEB" builds from the
# build directory, and registers the checks of both.

set(STATMILL_DOC_SOURCES ${PROJECT_SOURCE_DIR}/doc)
set(STATMILL_DEB_SOURCES ${PROJECT_SOURCE_DIR}/packaging/debian)
# The project's public address: example.org until the project has a home.
set(STATMILL_HOMEPAGE "https://statmill.example.org/")
set(STATMILL_CONTACT "statmill maintainers <maintainers@statmill.example.org>")

# Directories made by the install are 755 whatever the umask of the build, as
# Debian wants them; files are 644 and programs 755 already.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# ---------------------------------------------------------------- compressed documents

# Manual pages and the changelog go in compressed (gzip -9n, by
# cmake/gzip_file.cmake); each entry: source, install directory, installed name.
find_program(STATMILL_GZIP gzip REQUIRED)
set(STATMILL_GZ_DOCS
    "${STATMILL_DOC_SOURCES}/statmill.1|${CMAKE_INSTALL_MANDIR}/man1|statmill.1.gz"
    "${STATMILL_DOC_SOURCES}/statmill_de.1|${CMAKE_INSTALL_MANDIR}/man1|statmill_de.1.gz"
    "${STATMILL_DOC_SOURCES}/de/statmill_de.1|${CMAKE_INSTALL_MANDIR}/de/man1|statmill_de.1.gz"
    "${STATMILL_DEB_SOURCES}/changelog|${CMAKE_INSTALL_DOCDIR}|changelog.Debian.gz")
set(STATMILL_GZ_OUTPUTS)
foreach(entry ${STATMILL_GZ_DOCS})
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 source)
  list(GET entry 1 destination)
  list(GET entry 2 name)
  set(output ${PROJECT_BINARY_DIR}/doc/${destination}/${name})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DGZIP=${STATMILL_GZIP} -DIN=${source} -DOUT=${output}
            -P ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
    COMMENT "Compressing ${name}"
    VERBATIM)
  install(FILES ${output} DESTINATION ${destination})
  list(APPEND STATMILL_GZ_OUTPUTS ${output})
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${STATMILL_GZ_OUTPUTS})

# ---------------------------------------------------------------- copyright

# usr/share/doc/statmill/copyright in Debian's machine-readable format, made
# from LICENSE so the licence is written in one place: its copyright line
# gives the Copyright field, the text after it the licence's terms (an empty
# line becomes " .", every line is indented by one blank).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE STATMILL_LICENCE)
if(NOT STATMILL_LICENCE MATCHES "Copyright \\(c\\) ([^\n]+)\n")
  message(FATAL_ERROR "LICENSE: no line 'Copyright (c) YEARS HOLDER'")
endif()
set(STATMILL_COPYRIGHT "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]+\n+" "" STATMILL_LICENCE_TERMS "${STATMILL_LICENCE}")
string(REGEX REPLACE "\n+$" "" STATMILL_LICENCE_TERMS "${STATMILL_LICENCE_TERMS}")
string(REGEX REPLACE "\n\n+" "\n.\n" STATMILL_LICENCE_TERMS "${STATMILL_LICENCE_TERMS}")
string(REPLACE "\n" "\n " STATMILL_LICENCE_TERMS " ${STATMILL_LICENCE_TERMS}")
# The MIT licence as LICENSE words it is the one Debian's format calls Expat.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/doc/copyright @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: statmill
Upstream-Contact: @STATMILL_CONTACT@
Source: @STATMILL_HOMEPAGE@

Files: *
Copyright: @STATMILL_COPYRIGHT@
License: Expat
@STATMILL_LICENCE_TERMS@
")

# ---------------------------------------------------------------- plain files

install(FILES ${PROJECT_BINARY_DIR}/doc/copyright ${STATMILL_DOC_SOURCES}/statmill.conf.sample
              ${STATMILL_DOC_SOURCES}/report.schema.json
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The daily job: examples only, active once the operator copies or enables
# them (the head of statmill-daily says how).
install(PROGRAMS ${STATMILL_DOC_SOURCES}/examples/statmill-daily
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES ${STATMILL_DOC_SOURCES}/examples/daily.conf
              ${STATMILL_DOC_SOURCES}/examples/statmill.service
              ${STATMILL_DOC_SOURCES}/examples/statmill.timer
              ${STATMILL_DOC_SOURCES}/examples/logrotate
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES ${STATMILL_DEB_SOURCES}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME statmill)

# A stripping install (cpack's, or "cmake --install --strip") also drops the
# compiler's .comment and .note sections, as Debian's own strip does.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program statmill statmill_de)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                      RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR \"objcopy \${program}: \${rc}\")
      endif()
    endforeach()
  endif()")

# ---------------------------------------------------------------- the package

# The project's version (CMakeLists.txt) is the package's: its third part is
# the edit level, so packages of later edit levels sort after earlier ones.
set(CPACK_PACKAGE_NAME statmill)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
# The Debian revision comes from the latest entry of the package's changelog,
# so the two cannot differ; an entry for another version of the program is
# reported here, and the package test fails on it.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${STATMILL_DEB_SOURCES}/changelog)
file(STRINGS ${STATMILL_DEB_SOURCES}/changelog STATMILL_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT STATMILL_CHANGELOG_TOP MATCHES "^statmill \\(([^ ()]+)-([^- ()]+)\\) ")
  message(FATAL_ERROR "packaging/debian/changelog: the first line names no version UPSTREAM-REVISION")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL CPACK_PACKAGE_VERSION)
  message(WARNING "packaging/debian/changelog: the latest entry is for ${CMAKE_MATCH_1}, "
                  "the program is ${CPACK_PACKAGE_VERSION}: add an entry for it")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})
set(CPACK_PACKAGE_VENDOR "statmill project")
set(CPACK_PACKAGE_CONTACT "${STATMILL_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "web server access log analyzer with HTML reports")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "statmill reads the access log of a web server (Common Log Format, optionally\n"
    "with referrer and user agent) and publishes monthly usage reports as static\n"
    "HTML 3.2 pages with GIF graphs: daily and hourly figures, response codes,\n"
    "top sites, URLs, referrers, user agents and countries, and an index of the\n"
    "last twelve months. A history file, and optionally the state of the current\n"
    "month, carry over from run to run, so it suits a daily run over a growing log.\n"
    "statmill_de is the German build.")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${STATMILL_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${STATMILL_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: every shared library the programs link, found by dpkg-shlibdeps
# with the lowest version that has the symbols they use. A program cannot
# start without a library it links, so each one is a Depends: libgd, zlib,
# libbz2, libyaml and PCRE2 (the agent rules), libloc1 and libmaxminddb0
# (the location databases), the C and C++ runtimes, and libisal2 (ISA-L,
# which inflates gzip logs) when the build found it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Recommends: data the program reads when it is installed and runs without,
# saying so: libloc-database, the country database of libloc, for the
# countries of numeric addresses; uap-core, the user-agent rules, without
# which the browser, system and robot tables are left out with a message.
# Installed by default with the package, yet a site may leave them out.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libloc-database, uap-core")
include(CPack)

if(STATMILL_TESTS AND NOT STATMILL_FUZZ)
  enable_testing()
  add_test(NAME packaging.deb
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/packaging/check_package.sh
                   ${CMAKE_CPACK_COMMAND} ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${STATMILL_HARDENED})
  add_test(NAME packaging.docs
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/packaging/check_docs.sh content ${PROJECT_SOURCE_DIR})
  add_test(NAME packaging.man_render
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/packaging/check_docs.sh render ${PROJECT_SOURCE_DIR})
  add_test(NAME packaging.daily_job
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/packaging/check_daily_job.sh
                   ${PROJECT_SOURCE_DIR} $<TARGET_FILE:statmill>)
  set_tests_properties(packaging.docs packaging.man_render packaging.daily_job
                       PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
  # lintian alone takes half a minute or more on a loaded machine.
  set_tests_properties(packaging.deb PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
