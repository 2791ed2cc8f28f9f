# The two header-only libraries of the host: CLI11 (its command line) and
# nlohmann-json (its JSON listing), at the versions Debian packages.
#
# Where Debian's packages are installed their headers are used. They sit in
# /usr/include beside the build machine's own C library, which a cross
# compiler must never see, so only the libraries' own folders are copied
# into the build tree and put on the include path. Elsewhere (a native
# Windows build) the same releases are fetched, pinned by their SHA256.
set(KELPO_CLI11_VERSION 2.1.2)
set(KELPO_JSON_VERSION 3.11.2)
set(KELPO_SYSTEM_INCLUDE_DIR "/usr/include" CACHE PATH "Where Debian's CLI11 and nlohmann-json headers are")
set(KELPO_CLI11_SHA256 "" CACHE STRING "SHA256 of the CLI11 ${KELPO_CLI11_VERSION} source archive")
set(KELPO_JSON_SHA256 "" CACHE STRING "SHA256 of the nlohmann-json ${KELPO_JSON_VERSION} json.tar.xz archive")

set(kelpo_header_copy "${CMAKE_BINARY_DIR}/header_libraries")

# Adds the interface target `target` for the folder `folder` (below the
# include directory), checking that `version_header` matches `version_pattern`.
function(kelpo_use_installed_headers target folder version_header version_pattern)
  file(READ "${KELPO_SYSTEM_INCLUDE_DIR}/${version_header}" header_text)
  if(NOT header_text MATCHES "${version_pattern}")
    message(FATAL_ERROR "${KELPO_SYSTEM_INCLUDE_DIR}/${folder} is not the expected version")
  endif()
  file(COPY "${KELPO_SYSTEM_INCLUDE_DIR}/${folder}" DESTINATION "${kelpo_header_copy}")
  add_library(${target} INTERFACE)
  target_include_directories(${target} SYSTEM INTERFACE "${kelpo_header_copy}")
endfunction()

# Adds the interface target `target` for the headers under `include` in
# the archive at `url`, which must have the SHA256 in `hash_variable`.
function(kelpo_fetch_headers target name url hash_variable)
  if(NOT ${hash_variable})
    message(FATAL_ERROR "${name} is not installed; set ${hash_variable} to the SHA256 of ${url} to fetch it")
  endif()
  FetchContent_Declare(${target} URL ${url} URL_HASH SHA256=${${hash_variable}})
  FetchContent_GetProperties(${target})
  if(NOT ${target}_POPULATED)
    FetchContent_Populate(${target})
  endif()
  add_library(${target} INTERFACE)
  target_include_directories(${target} SYSTEM INTERFACE "${${target}_SOURCE_DIR}/include")
endfunction()

include(FetchContent)

if(EXISTS "${KELPO_SYSTEM_INCLUDE_DIR}/CLI/CLI.hpp")
  kelpo_use_installed_headers(kelpo_cli11 CLI CLI/Version.hpp "#define CLI11_VERSION \"${KELPO_CLI11_VERSION}\"")
else()
  kelpo_fetch_headers(kelpo_cli11 "CLI11 ${KELPO_CLI11_VERSION}"
    https://github.com/CLIUtils/CLI11/archive/refs/tags/v${KELPO_CLI11_VERSION}.tar.gz KELPO_CLI11_SHA256)
endif()

if(EXISTS "${KELPO_SYSTEM_INCLUDE_DIR}/nlohmann/json.hpp")
  string(REPLACE "." ";" json_parts ${KELPO_JSON_VERSION})
  list(GET json_parts 0 json_major)
  list(GET json_parts 1 json_minor)
  list(GET json_parts 2 json_patch)
  kelpo_use_installed_headers(kelpo_json nlohmann nlohmann/detail/abi_macros.hpp
    "MAJOR ${json_major} .*MINOR ${json_minor} .*PATCH ${json_patch} ")
else()
  kelpo_fetch_headers(kelpo_json "nlohmann-json ${KELPO_JSON_VERSION}"
    https://github.com/nlohmann/json/releases/download/v${KELPO_JSON_VERSION}/json.tar.xz KELPO_JSON_SHA256)
endif()
