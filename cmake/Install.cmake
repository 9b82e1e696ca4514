# Installing the game as a desktop program (`cmake --install`) and packaging it (`cpack -G DEB`).
# The executable finds its data from its own path (app/InstalledData.cpp), so an installed copy
# needs nothing of the source or build tree and any prefix works.

include(GNUInstallDirs)

# The desktop id: the name of the desktop entry, the AppStream component and the icons.
set(SLOWSHOT_APP_ID "io.github.slowshot.slowshot" CACHE STRING "Reverse-DNS id of the desktop entry and AppStream component")
# No licence has been granted for the game itself yet; dist/copyright says so.
set(SLOWSHOT_PROJECT_LICENSE "LicenseRef-proprietary")
set(SLOWSHOT_PACKAGE_CONTACT "The Slowshot developers" CACHE STRING "Maintainer field of the .deb")

set(slowshot_datadir ${CMAKE_INSTALL_DATADIR}/slowshot)
set(slowshot_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/slowshot)
set(dist ${PROJECT_SOURCE_DIR}/dist/linux)
set(generated ${PROJECT_BINARY_DIR}/dist)

install(TARGETS slowshot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/content/levels.json DESTINATION ${slowshot_datadir})

configure_file(${dist}/slowshot.desktop.in ${generated}/${SLOWSHOT_APP_ID}.desktop @ONLY)
configure_file(${dist}/slowshot.metainfo.xml.in ${generated}/${SLOWSHOT_APP_ID}.metainfo.xml @ONLY)
install(FILES ${generated}/${SLOWSHOT_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${generated}/${SLOWSHOT_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icons, at the hicolor theme's sizes, drawn by the same program as the web manifest's.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(SLOWSHOT_ICON_SIZES 16 24 32 48 64 128 256 512)
set(icon_drawer ${PROJECT_SOURCE_DIR}/tools/icon/draw-icon.py)
set(icons)
foreach(size ${SLOWSHOT_ICON_SIZES})
  set(icon ${generated}/icons/hicolor/${size}x${size}/apps/${SLOWSHOT_APP_ID}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/icons/hicolor/${size}x${size}/apps
    COMMAND Python3::Interpreter ${icon_drawer} --size ${size} ${icon}
    DEPENDS ${icon_drawer}
    COMMENT "Drawing the ${size}x${size} icon" VERBATIM)
  list(APPEND icons ${icon})
endforeach()
add_custom_target(slowshot_icons ALL DEPENDS ${icons})
install(DIRECTORY ${generated}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/dist/copyright
  ${PROJECT_SOURCE_DIR}/docs/slowshot.example.toml DESTINATION ${slowshot_docdir})

# ---- the Debian package ----
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME slowshot)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Slowshot developers")
set(CPACK_PACKAGE_CONTACT ${SLOWSHOT_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-finger action game: steer one bullet in slow motion")
# One line of the control file's description a line here.
set(CPACK_PACKAGE_DESCRIPTION "Your runner stops at each group of enemies; a tap fires one bullet, time
slows, and you steer the bullet with your finger through heads, bodies and
red barrels. Clear every enemy of a stop with one bullet or they shoot back.
Levels 1 to 20 are hand-made; later ones are generated.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the executable links come from dpkg-shlibdeps; these it opens at run time: the GL
# and EGL dispatchers (through libepoxy and SDL) and the font. libcurl is only for the analytics
# upload, which works without it (events stay queued), hence only recommended.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcurl4")
# Only the package: no source archive target.
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
