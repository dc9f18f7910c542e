# The Python that tests and checks run: Debian's, found once here. The first python3 on a
# developer's PATH may be a version manager's shim (slow to start, without the Debian modules
# the independent readers import), so the PATH is only asked when /usr/bin has none.
# Tests get it as STELVANE_PYTHON (tests/support/Python.h), and so do the checks ctest runs.
find_program(STELVANE_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(STELVANE_PYTHON NAMES python3)
if(NOT STELVANE_PYTHON)
  message(FATAL_ERROR "No python3 found (looked in /usr/bin, then on the PATH): install Debian's "
    "python3 (bash scripts/deps.sh), or configure with -DSTELVANE_PYTHON=/path/to/python3")
endif()
