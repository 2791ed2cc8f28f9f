# kelpo_add_plugin(TARGET SOURCES...)
#
# Makes TARGET.dll, a KELPO filter plug-in, from SOURCES, with everything a
# host needs of it:
#   - 32-bit code (the interface's records are laid out for it; any other
#     target stops the configuration here),
#   - exactly the three entry points, undecorated, at ordinals 1 to 3, from
#     the export file beside this one (kelpo_exports.def),
#   - the compiler's runtime linked in, so the DLL imports system DLLs only
#     and loads on a machine without that runtime,
#   - the system libraries the plug-in's services use (user32, gdi32),
#   - SSE2, which the fast pixel loops use: every processor that runs a
#     supported Windows has it (MSVC's x86 compiler targets it by default).
#
# This file is part of the SDK, the folder kelpo/ with the interface header
# and the plug-in helpers. The target finds them by path from the folder
# above it, as "kelpo/filter_entry.h". Link further libraries of your own
# with target_link_libraries as usual.
set(KELPO_PLUGIN_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
get_filename_component(KELPO_SDK_INCLUDE_DIR ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)

function(kelpo_add_plugin target)
  if(NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
    message(FATAL_ERROR "${target}: KELPO plug-ins are 32-bit DLLs; configure for Win32 (i686).")
  endif()
  add_library(${target} SHARED ${ARGN} ${KELPO_PLUGIN_CMAKE_DIR}/kelpo_exports.def)
  set_target_properties(${target} PROPERTIES PREFIX "" CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON)
  target_link_libraries(${target} PRIVATE user32 gdi32)
  target_include_directories(${target} PRIVATE ${KELPO_SDK_INCLUDE_DIR})
  if(MINGW)
    target_compile_options(${target} PRIVATE -msse2)
    # The export file names the entry points undecorated; let the linker
    # match them to their __stdcall symbols without a warning each.
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--enable-stdcall-fixup)
  elseif(MSVC)
    set_target_properties(${target} PROPERTIES MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
  endif()
endfunction()
