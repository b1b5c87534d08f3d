# Read by cpack before it installs into its staging folder: the package's program folder is
# always /opt/Kestrune/Velmor, even when the packager has VELMOR_PROGRAM_FILES set.
unset(ENV{VELMOR_PROGRAM_FILES})
