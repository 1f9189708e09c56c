# The installed application: one self-contained application folder (the
# folder the updater replaces), a launcher link, the desktop entry, icons and
# AppStream metainfo. `cmake --install` and the .deb both use these rules.
set(QM_PACKAGING_DIR "${CMAKE_CURRENT_LIST_DIR}")
set(QM_APP_ID "com.quillmere.app")
set(QM_APP_FOLDER "lib/quillmere")

install(TARGETS quillmere RUNTIME DESTINATION "${QM_APP_FOLDER}")
install(FILES "${QM_PACKAGING_DIR}/app-folder" DESTINATION "${QM_APP_FOLDER}" RENAME .app-folder)
install(CODE "
  set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(MAKE_DIRECTORY \"\${_bin}\")
  file(REMOVE \"\${_bin}/quillmere\")
  file(CREATE_LINK \"../${QM_APP_FOLDER}/quillmere\" \"\${_bin}/quillmere\" SYMBOLIC)
  message(STATUS \"Installing: \${_bin}/quillmere -> ../${QM_APP_FOLDER}/quillmere\")
")
install(CODE "set(QM_DESKTOP_TEMPLATE \"${QM_PACKAGING_DIR}/${QM_APP_ID}.desktop\")")
install(SCRIPT "${QM_PACKAGING_DIR}/desktop-entry.cmake")
install(FILES "${QM_PACKAGING_DIR}/${QM_APP_ID}.metainfo.xml" DESTINATION share/metainfo)
install(FILES "${QM_PACKAGING_DIR}/icons/quillmere.svg"
        DESTINATION share/icons/hicolor/scalable/apps RENAME "${QM_APP_ID}.svg")
foreach(size 48 64 128 256)
  install(FILES "${QM_PACKAGING_DIR}/icons/quillmere-${size}.png"
          DESTINATION "share/icons/hicolor/${size}x${size}/apps" RENAME "${QM_APP_ID}.png")
endforeach()

# The Debian package: the same files below /usr; the system's package manager
# then owns them and the updater leaves such an installation alone.
# Packing installs what is built; it never starts a build of everything first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "quillmere")
set(CPACK_PACKAGE_VERSION "${QM_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_SET_DESTDIR ON)  # install scripts see the final prefix, /usr
set(CPACK_INSTALL_PREFIX "/usr")
set(CPACK_PACKAGE_CONTACT "Quillmere <releases@quillmere.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Local-first desktop app for novelists")
set(CPACK_DEBIAN_PACKAGE_SECTION "editors")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # dependencies from the linked libraries
set(CPACK_STRIP_FILES ON)
include(CPack)

# What the release steps need to know about this build.
file(WRITE "${CMAKE_BINARY_DIR}/release.env" "VERSION=${QM_VERSION}\nTARGET=${QM_UPDATER_TARGET}\n")
