"""The inflation example runs end to end, and what it prints holds together:
the zero-coupon swap at its quote is worth nothing and, under every model,
cap - floor is the year-on-year swap paying the strike."""

import os
import re


def test_the_inflation_example_runs(run_python):
    path = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "inflation.py")
    output = run_python(f"import runpy; runpy.run_path({os.path.abspath(path)!r}, run_name='__main__')")
    assert "Zero inflation curve" in output and "Year-on-year inflation curve" in output
    assert re.search(r"zero-coupon swap at [\d.]+%: NPV -?0\.000000,", output), output
    parities = re.findall(r"cap - floor ([\d,.-]+) \(swap NPV ([\d,.-]+)\)", output)
    assert len(parities) == 2, output
    for difference, swap in parities:
        assert difference == swap
