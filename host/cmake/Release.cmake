# Release settings fixed at build time: the version, the updater's endpoint and
# public key, and the update target computed from the build's processor.
set(QM_VERSION "${PROJECT_VERSION}" CACHE STRING "The application's semantic version")
set(QM_UPDATER_ENDPOINT "" CACHE STRING "HTTPS address of the release manifest; empty: no updates")
set(QM_UPDATER_PUBKEY "" CACHE STRING "Base64 of the minisign public-key file that signs updates")
option(QM_UPDATER_TESTBED "Build the updater's test bed (reads its settings from a file; tests only)" OFF)

if(QM_UPDATER_ENDPOINT AND NOT QM_UPDATER_ENDPOINT MATCHES "^[Hh][Tt][Tt][Pp][Ss]://")
  message(FATAL_ERROR "QM_UPDATER_ENDPOINT must be an HTTPS address: ${QM_UPDATER_ENDPOINT}")
endif()
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(QM_UPDATER_TARGET "linux-x86_64")
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  set(QM_UPDATER_TARGET "linux-aarch64")
else()
  set(QM_UPDATER_TARGET "linux-${CMAKE_SYSTEM_PROCESSOR}")
endif()

set(_qm_release_definitions
  QM_RELEASE_VERSION="${QM_VERSION}"
  QM_UPDATER_TARGET="${QM_UPDATER_TARGET}")

add_library(qm_release_settings STATIC src/services/updater/release_settings.cpp)
target_link_libraries(qm_release_settings PUBLIC qm_core)
target_compile_definitions(qm_release_settings PRIVATE ${_qm_release_definitions}
  QM_UPDATER_ENDPOINT="${QM_UPDATER_ENDPOINT}"
  QM_UPDATER_PUBKEY="${QM_UPDATER_PUBKEY}")

# The test bed: the same app objects with settings read from a file beside it.
# Never installed or packaged.
function(qm_add_updater_testbed app_objects)
  if(NOT QM_UPDATER_TESTBED)
    return()
  endif()
  add_executable(quillmere-updater-testbed src/services/updater/testbed_settings.cpp)
  target_compile_definitions(quillmere-updater-testbed PRIVATE ${_qm_release_definitions})
  target_link_libraries(quillmere-updater-testbed PRIVATE ${app_objects})
  set_target_properties(quillmere-updater-testbed PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
endfunction()
