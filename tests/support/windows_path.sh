# shellcheck shell=bash
# Sourced by the Windows test runs: a Unix path's name for a Windows program
# under Wine, on the drive Wine gives to / (Z:). Named here rather than by
# winepath, itself a Wine program: with many tests starting at once it can
# fail to start, and its failure's text was taken for the name.
windows_path() { echo "Z:${1//\//\\}"; }
