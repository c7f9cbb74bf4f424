"""Hashes of the value classes are SipHash-1-3 with zero keys over their bytes,
which is what Python's own hash of bytes computes when PYTHONHASHSEED is 0."""

import os
import subprocess
import sys

from zelmar.time import Date, DayCounter, Period


def reference_hashes(payloads):
    code = "import sys\nfor line in sys.stdin.read().split():\n    print(hash(bytes.fromhex(line)))\n"
    result = subprocess.run(
        [sys.executable, "-c", code],
        input="\n".join(p.hex() for p in payloads),
        capture_output=True,
        text=True,
        env={**os.environ, "PYTHONHASHSEED": "0"},
        check=True,
    )
    return [int(line) for line in result.stdout.split()]


def test_hashes_match_siphash13_of_the_value_bytes():
    serial_2000 = 36526
    cases = [
        (Date(1, 1, 2000), serial_2000.to_bytes(4, "little", signed=True)),
        (Date(31, 12, 2199), (109574).to_bytes(4, "little", signed=True)),
        # Periods hash their normalised form: 14 days as 2 weeks, 12 months as 1 year.
        (Period(14, "Days"), (2).to_bytes(4, "little", signed=True) + (1).to_bytes(8, "little")),
        (Period(12, "Months"), (1).to_bytes(4, "little", signed=True) + (3).to_bytes(8, "little")),
        (Period(-3, "Months"), (-3).to_bytes(4, "little", signed=True) + (2).to_bytes(8, "little")),
        (Period(0, "Years"), (0).to_bytes(4, "little", signed=True) + (0).to_bytes(8, "little")),
        (DayCounter.actual360(), "Actual/360".encode() + b"\xff"),
    ]
    expected = reference_hashes([payload for _, payload in cases])
    assert [hash(value) for value, _ in cases] == expected
    assert hash(Period(1, "Years")) == hash(Period(12, "Months"))
