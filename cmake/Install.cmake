# The installed program: one folder holds tabulon, tabulon-import, Samples/
# and the pointer files side by side (the program looks for them beside
# itself); bin/ gets links to the two programs, and the desktop finds the
# menu entry and the icon in the usual places.
#
#   cmake --install build [--prefix DIR]
#   xargs -d '\n' rm -f < build/install_manifest.txt     (uninstall)
include(GNUInstallDirs)

set(TABULON_INSTALL_APPDIR "lib/tabulon" CACHE STRING
    "Folder, relative to the prefix, that holds the programs, Samples/ and the pointer files")

install(TARGETS tabulon tabulon-import RUNTIME DESTINATION ${TABULON_INSTALL_APPDIR})
install(FILES ${CMAKE_BINARY_DIR}/bin/HAND-M.CUR ${CMAKE_BINARY_DIR}/bin/drag.ico
        DESTINATION ${TABULON_INSTALL_APPDIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/Samples DESTINATION ${TABULON_INSTALL_APPDIR}
        OPTIONAL)

foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${CMAKE_BINARY_DIR}/assets/icons/${size}x${size}/tabulon.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The menu entry names the installed program by its full path, known only
# when the install runs (the prefix may be given then).
install(CODE "
  set(app \"\${CMAKE_INSTALL_PREFIX}/${TABULON_INSTALL_APPDIR}\")
  set(TABULON_EXEC \"\${app}/tabulon\")
  configure_file(\"${CMAKE_SOURCE_DIR}/assets/tabulon.desktop.in\"
                 \"${CMAKE_BINARY_DIR}/assets/tabulon.desktop\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
       TYPE FILE FILES \"${CMAKE_BINARY_DIR}/assets/tabulon.desktop\")
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  foreach(program tabulon tabulon-import)
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\")
    file(RELATIVE_PATH target \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\" \"\${app}/\${program}\")
    message(STATUS \"Installing: \${link} -> \${target}\")
    file(CREATE_LINK \"\${target}\" \"\${link}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\")
  endforeach()
")

# The manuals, and the completion that bash-completion loads on demand.
install(FILES ${CMAKE_SOURCE_DIR}/docs/man/tabulon.1 ${CMAKE_SOURCE_DIR}/docs/man/tabulon-import.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/cli/completion/tabulon-import.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tabulon-import)
