# Runs at install time, when the final prefix is known (cmake --install --prefix, or the
# package build, which installs for /usr): writes the systemd units with the programs' and
# the configuration's real paths, and installs them with the default configuration.
# Under the prefix /usr the configuration goes to /etc, as Debian has it; under any other
# prefix it stays inside the prefix.
#
# Set by the install rule that includes this file: CORVANE_PACKAGING_SOURCE,
# CORVANE_PACKAGING_BINARY, CORVANE_INSTALL_BINDIR (relative to the prefix).

if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(CORVANE_CONFDIR "/etc/corvane")
else()
  set(CORVANE_CONFDIR "${CMAKE_INSTALL_PREFIX}/etc/corvane")
endif()
set(CORVANE_BINDIR "${CMAKE_INSTALL_PREFIX}/${CORVANE_INSTALL_BINDIR}")

# A folder of this install's own: a package build may run beside a cmake --install.
string(RANDOM LENGTH 12 corvane_tag)
set(corvane_units "${CORVANE_PACKAGING_BINARY}/systemd-${corvane_tag}")
foreach(unit corvane-server.service corvane-headless@.service)
  configure_file("${CORVANE_PACKAGING_SOURCE}/systemd/${unit}.in" "${corvane_units}/${unit}" @ONLY)
  file(INSTALL "${corvane_units}/${unit}" DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system")
endforeach()
file(REMOVE_RECURSE "${corvane_units}")

file(INSTALL "${CORVANE_PACKAGING_SOURCE}/corvane-server.conf"
  DESTINATION "${CORVANE_CONFDIR}")
file(INSTALL "${CORVANE_PACKAGING_SOURCE}/headless/echo.env"
  DESTINATION "${CORVANE_CONFDIR}/headless")
