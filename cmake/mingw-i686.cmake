# The SDK's cross toolchain, and in the project's tree one thing more: test
# programs and the reference host run under Wine, through a wrapper that
# uses the project's own prefix and puts a time limit on every run. A
# plug-in made from the template builds no programs and takes the SDK's
# toolchain alone.
include(${CMAKE_CURRENT_LIST_DIR}/../sdk/kelpo/mingw-i686.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run")
