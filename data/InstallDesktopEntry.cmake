# Writes the desktop entry for the prefix given at install time (which
# `cmake --install --prefix` may change after configuring) and installs it.
# Expects FRAMELARK_DESKTOP_TEMPLATE, FRAMELARK_DESKTOP_OUTPUT,
# FRAMELARK_BINDIR and FRAMELARK_DATADIR.

# The entry names the program by its full path: a launcher starts it whether
# or not the prefix's bin folder is on the session's PATH (~/.local/bin
# often is not).
if(IS_ABSOLUTE "${FRAMELARK_BINDIR}")
  set(program "${FRAMELARK_BINDIR}/framelark")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${FRAMELARK_BINDIR}/framelark")
endif()

# TryExec is a plain string value: only its backslashes need escaping.
string(REPLACE "\\" "\\\\" FRAMELARK_TRY_EXEC "${program}")

# Exec is a command line: the path goes in double quotes, where ", `, $ and \
# are escaped with a backslash; % stands doubled; and the entry's own string
# escaping then doubles every backslash once more.
set(quoted "${program}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "\"" "\\\"" quoted "${quoted}")
string(REPLACE "`" "\\`" quoted "${quoted}")
string(REPLACE "$" "\\$" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
set(FRAMELARK_EXEC "\"${quoted}\"")

configure_file("${FRAMELARK_DESKTOP_TEMPLATE}" "${FRAMELARK_DESKTOP_OUTPUT}" @ONLY)
if(IS_ABSOLUTE "${FRAMELARK_DATADIR}")
  set(applications "${FRAMELARK_DATADIR}/applications")
else()
  set(applications "${CMAKE_INSTALL_PREFIX}/${FRAMELARK_DATADIR}/applications")
endif()
file(INSTALL DESTINATION "${applications}" TYPE FILE FILES "${FRAMELARK_DESKTOP_OUTPUT}")
