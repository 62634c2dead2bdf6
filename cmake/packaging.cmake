# cmake/packaging.cmake -- installs the manual page and the sample
# configuration, describes the Debian package that "cpack -G DEB" builds from
# the build directory, and registers the checks of both.

install(FILES ${PROJECT_SOURCE_DIR}/doc/statmill.1 ${PROJECT_SOURCE_DIR}/doc/statmill_de.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/doc/statmill.conf.sample DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The edit level (11) is the version's third part, so packages of later edit
# levels sort after earlier ones; keep it in step with editlvl in the driver.
set(STATMILL_EDIT_LEVEL 11)
set(CPACK_PACKAGE_NAME statmill)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}.${STATMILL_EDIT_LEVEL}")
set(CPACK_PACKAGE_VENDOR "statmill project")
set(CPACK_PACKAGE_CONTACT "statmill maintainers <maintainers@statmill.example.org>")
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
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# A fixed list: the same on every build machine, with or without dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libgd3, zlib1g, libbz2-1.0, libyaml-0-2, libpcre2-8-0, libc6, libstdc++6")
# The agent rules: without them the browser, system and robot tables are
# left out with a message, and everything else works.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "uap-core")
include(CPack)

if(STATMILL_TESTS AND NOT STATMILL_FUZZ)
  enable_testing()
  add_test(NAME packaging.deb
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/packaging/check_package.sh
                   ${CMAKE_CPACK_COMMAND} ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
  add_test(NAME packaging.docs
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/packaging/check_docs.sh content ${PROJECT_SOURCE_DIR})
  add_test(NAME packaging.man_render
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/packaging/check_docs.sh render ${PROJECT_SOURCE_DIR})
  set_tests_properties(packaging.deb packaging.docs packaging.man_render
                       PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
endif()
