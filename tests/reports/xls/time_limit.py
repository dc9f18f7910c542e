"""How long a reader may take to convert a file: two minutes on a quiet machine, grown by the
tests' time-out scale (STELVANE_TEST_TIMEOUT_SCALE, as tests/support/TimeLimits.h reads it), for
the `timeout` command."""
import math
import os


def conversion_seconds():
    try:
        scale = float(os.environ.get("STELVANE_TEST_TIMEOUT_SCALE", "1"))
    except ValueError:
        scale = 1
    return str(math.ceil(120 * (scale if scale > 0 else 1)))
