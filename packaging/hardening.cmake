# The hardening Debian's dpkg-buildflags (hardening=+all) gives its packages:
# PIE, stack protector, fortified glibc calls, read-only relocations bound at
# start. Not with the sanitizers, which bring their own checks.
option(ZK3_HARDENING "Build with Debian's hardening flags" ON)
if(ZK3_HARDENING AND NOT ZK3_SANITIZE AND NOT ZK3_FUZZERS AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security
                      # Fortify needs optimisation: glibc warns without it.
                      "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
