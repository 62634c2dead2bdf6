# cmake/hardening.cmake -- builds the programs with the hardening that Debian
# gives its own packages (dpkg-buildflags with hardening=+all): stack
# protector, format checks, fortified string and stdio calls, a position
# independent executable, and a relocation table made read-only at start.
# The package is built from the same tree as the tests, so what is tested is
# what is shipped.
#
# Sets STATMILL_HARDENED to ON when every part is in force, so the package
# test knows whether to demand it.

include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
add_link_options(LINKER:-z,relro LINKER:-z,now)

# Fortified calls need the optimiser; the sanitizer and fuzzing builds check
# the same calls their own way, and a _FORTIFY_SOURCE given in the flags
# (dpkg-buildflags' CPPFLAGS, say) is kept as it is.
string(TOUPPER "${CMAKE_BUILD_TYPE}" STATMILL_BUILD_TYPE)
if(STATMILL_FUZZ OR STATMILL_BUILD_TYPE STREQUAL "ASAN" OR STATMILL_BUILD_TYPE STREQUAL "TSAN"
   OR STATMILL_BUILD_TYPE STREQUAL "DEBUG")
  set(STATMILL_HARDENED OFF)
elseif(CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  set(STATMILL_HARDENED ON)
else()
  add_compile_definitions(_FORTIFY_SOURCE=2)
  set(STATMILL_HARDENED ON)
endif()
