#!/bin/sh
# Strips an installed program for the Debian package as Debian's own tools
# do: the debugging symbols, the symbols relocation does not need, and the
# compiler's .comment and .note sections. scripts/package.sh makes this
# CMAKE_STRIP, which CPack runs on each program.
exec strip --remove-section=.comment --remove-section=.note --strip-unneeded "$@"
