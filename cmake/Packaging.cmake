# The Debian package, built by "cpack -G DEB" in a build folder from what "cmake --install" puts
# in place. It installs under /usr whatever the build's own install prefix.
set(IMAGESAVER_PACKAGE_MAINTAINER "imagesaver maintainers <maintainers@users.noreply.c-seed-b7f54886.example>"
  CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME imagesaver)
set(CPACK_PACKAGE_VENDOR "The imagesaver developers")
set(CPACK_PACKAGE_CONTACT "${IMAGESAVER_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture screensaver with transitions and captions")
# dpkg shows the long description as written, so its lines are kept short.
set(CPACK_PACKAGE_DESCRIPTION [[
Shows an author's pictures full screen one after another, each brought in
by one of 127 transition effects, with captions and a background colour or
picture, and as a live preview inside another window. It runs from
XScreenSaver and other screensaver daemons, which give it a window to draw in.

imagesaver-tool prints a show's settings as the saver reads them, and draws
transition frames and composed pictures without a screen.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${IMAGESAVER_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
# The libraries the programs link are read from the binaries by dpkg-shlibdeps (dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its X11 platform plugin at run time, so no binary names it; without it no window opens.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
# libout123 loads its sound drivers as modules, which Debian ships in mpg123; without them the
# MPEG decoder library finds no sound device and the saver runs silent.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "mpg123, qt6-wayland") # Qt's Wayland plugin: windows on Wayland desktops
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)

include(CPack)
