# The installed program: one folder holds tabulon, tabulon-import, Samples/
# and the pointer files side by side (the program looks for them beside
# itself); bin/ gets links to the two programs, and the desktop finds the
# menu entry and the icon in the usual places.
#
#   cmake --install build [--prefix DIR]
#   cmake --build build --target uninstall     (removes what the install wrote)
# The documents go in share/doc/tabulon, as the distributions expect.
set(CMAKE_INSTALL_DOCDIR "share/doc/tabulon")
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
# The pages are compressed as man-db and Debian expect, without a time stamp.
find_program(TABULON_GZIP gzip REQUIRED)
foreach(page tabulon tabulon-import)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/docs/man/${page}.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/docs/man
    COMMAND ${TABULON_GZIP} -9nc ${CMAKE_SOURCE_DIR}/docs/man/${page}.1 > ${CMAKE_BINARY_DIR}/docs/man/${page}.1.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/${page}.1
    VERBATIM)
  list(APPEND tabulon_man_pages ${CMAKE_BINARY_DIR}/docs/man/${page}.1.gz)
endforeach()
add_custom_target(tabulon_man_pages ALL DEPENDS ${tabulon_man_pages})
install(FILES ${tabulon_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/cli/completion/tabulon-import.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tabulon-import)

# What software centres list, named after its id (validated by the package
# test), and the licence.
install(FILES ${CMAKE_SOURCE_DIR}/assets/example.tabulon.Tabulon.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Uninstall: every file the install wrote, then the folders that are the
# program's alone once they are empty.
configure_file(${CMAKE_SOURCE_DIR}/cmake/Uninstall.cmake.in ${CMAKE_BINARY_DIR}/cmake/Uninstall.cmake @ONLY)
add_custom_target(uninstall COMMAND ${CMAKE_COMMAND} -P ${CMAKE_BINARY_DIR}/cmake/Uninstall.cmake VERBATIM)
