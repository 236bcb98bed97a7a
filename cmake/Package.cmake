# The Debian package of the uploader (scripts/package runs cpack -G DEB on a Release build).
# It holds the component "uploader" only: the two programs, their desktop entry, icons,
# metainfo, manual pages and Debian's documents. The stand-in service, the tour, the tests and
# the benchmarks install nothing into it.

if(WIN32)
  return()  # a Debian package only
endif()

include(GNUInstallDirs)

set(VELKARI_PACKAGE_MAINTAINER "The velkariuploader authors <velkariuploader@velkari.example>"
    CACHE STRING "Maintainer field of the Debian package")
set(VELKARI_PACKAGE_RELEASE 1 CACHE STRING "Debian revision of the package")

set(velk_docdir ${CMAKE_INSTALL_DATADIR}/doc/velkariuploader)
set(velk_pkgdir ${PROJECT_BINARY_DIR}/package)

# Manual pages and the Debian changelog are installed compressed, as Debian's policy asks; -n
# keeps the name and time out of the archive so that the same sources give the same package.
function(velk_gzip source output)
  add_custom_command(OUTPUT ${output} COMMAND gzip -9n -c ${source} > ${output}
                     DEPENDS ${source} VERBATIM)
endfunction()

set(velk_man_pages ${PROJECT_SOURCE_DIR}/doc/man/velkari-upload.1)
if(VELKARI_BUILD_GUI)
  list(APPEND velk_man_pages ${PROJECT_SOURCE_DIR}/doc/man/velkariuploader.1)
endif()
set(velk_package_docs)
foreach(page ${velk_man_pages})
  get_filename_component(name ${page} NAME)
  velk_gzip(${page} ${velk_pkgdir}/${name}.gz)
  list(APPEND velk_package_docs ${velk_pkgdir}/${name}.gz)
  install(FILES ${velk_pkgdir}/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT uploader)
endforeach()

# The changelog entry is dated by the last commit (SOURCE_DATE_EPOCH, set by scripts/package).
string(TIMESTAMP VELKARI_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(VELKARI_PACKAGE_VERSION ${PROJECT_VERSION}-${VELKARI_PACKAGE_RELEASE})
configure_file(${PROJECT_SOURCE_DIR}/doc/debian/changelog.Debian.in
               ${velk_pkgdir}/changelog.Debian @ONLY)
velk_gzip(${velk_pkgdir}/changelog.Debian ${velk_pkgdir}/changelog.Debian.gz)
list(APPEND velk_package_docs ${velk_pkgdir}/changelog.Debian.gz)
install(FILES ${velk_pkgdir}/changelog.Debian.gz ${PROJECT_SOURCE_DIR}/doc/debian/copyright
        DESTINATION ${velk_docdir} COMPONENT uploader)

add_custom_target(velkari-package-docs ALL DEPENDS ${velk_package_docs})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velkariuploader)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The velkariuploader authors")
set(CPACK_PACKAGE_CONTACT ${VELKARI_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop uploader for the Velkari file-transfer service")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Only the uploader's component goes in, whatever else the build could install.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};uploader;/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VELKARI_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VELKARI_PACKAGE_MAINTAINER})
# CPack puts the summary first and indents these lines itself; an empty line parts paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A small always-on-top window that is almost entirely one large FILE button:
drop up to ten files on it, compose a transfer (up to four recipients, a
subject, a message, an optional download password) and the files are sent
over HTTPS to Velkari, an encrypted file-transfer web service, as a transfer,
into the user's my folder on the service, or both. The windows are in
Japanese.

The package also holds velkari-upload, which sends files from the command
line with the same account, checks and limits. A Velkari account is needed.")
# Libraries come from the binaries (dpkg-shlibdeps). The dialogs name the IPA P Gothic face,
# Qt's own windows are shown in Japanese, and the service is checked against the system's
# certificates: none of these is a library the binaries link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(velk_runtime_depends ca-certificates)
if(VELKARI_BUILD_GUI)
  list(APPEND velk_runtime_depends fonts-ipafont-gothic qt6-translations-l10n)
endif()
list(JOIN velk_runtime_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)

include(CPack)
