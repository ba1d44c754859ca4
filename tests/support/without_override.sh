#!/bin/sh
# Runs a command where folder and file permissions hold: as root, without the
# capabilities that let root write and read past them.
if [ "$(id -u)" -eq 0 ]; then
    exec setpriv --bounding-set=-dac_override,-dac_read_search \
        --inh-caps=-dac_override,-dac_read_search -- "$@"
fi
exec "$@"
