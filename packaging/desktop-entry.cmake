# Writes the desktop entry with the launcher's full path (a prefix such as
# /opt/quillmere is not on PATH). Runs at install time, when the prefix is known.
file(READ "${QM_DESKTOP_TEMPLATE}" entry)
set(launcher "${CMAKE_INSTALL_PREFIX}/bin/quillmere")
if(launcher MATCHES "[^A-Za-z0-9/._+-]")
  # Quoted, with the characters the desktop entry format escapes inside quotes.
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" launcher "${launcher}")
  set(launcher "\"${launcher}\"")
endif()
string(REPLACE "Exec=quillmere" "Exec=${launcher}" entry "${entry}")
file(WRITE "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/com.quillmere.app.desktop" "${entry}")
message(STATUS "Installing: $ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/com.quillmere.app.desktop")
