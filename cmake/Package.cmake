# The Debian package, made by CPack from the install rules (scripts/package.sh):
# the same files `cmake --install` writes, under /usr, with the dependencies
# that dpkg-shlibdeps finds in the programs plus the desktop's opener.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tabulon)
set(CPACK_PACKAGE_VENDOR "The Tabulon developers")
set(CPACK_PACKAGE_CONTACT "The Tabulon developers <support@tabulon.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "copy the text of presentations into a spreadsheet workbook")
# The synopsis is the summary above; CPack indents these lines and writes the
# empty one as " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tabulon takes the text of presentation files (.pptx, .ppt, .odp and their
relatives) slide by slide and shape by shape, splits each line into columns
at a separator of your choice, and puts it into a new spreadsheet workbook
that opens in your spreadsheet program, unsaved.

tabulon-import runs the same import from the command line.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tabulon.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libreoffice-calc | gnumeric")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
