"""Writes the type stubs of zelmar as the stub-only package zelmar-stubs.

Sub-modules carry their short name (zelmar.time.__name__ is "time") while
their classes say "zelmar.time", so the stub generator would take the classes
for imports. Each sub-module is given its dotted name while its stub is
written, and the root stub imports the sub-modules.
"""

import pathlib
import sys

from nanobind.stubgen import StubGen, load_pattern_file

import zelmar

out = pathlib.Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)
patterns = load_pattern_file(str(pathlib.Path(__file__).resolve().parent.parent / "bindings" / "stubs.patterns"))


def write(module, target):
    generator = StubGen(module, patterns=patterns)
    generator.put(module)
    target.write_text(generator.get())


subs = [name for name in zelmar.__all__ if type(getattr(zelmar, name)).__name__ == "module"]
write(zelmar, out / "__init__.pyi")
with open(out / "__init__.pyi", "a") as root:
    root.write("\n" + "".join(f"from . import {name} as {name}\n" for name in subs))
for name in subs:
    module = getattr(zelmar, name)
    short = module.__name__
    module.__name__ = f"zelmar.{name}"
    try:
        write(module, out / f"{name}.pyi")
    finally:
        module.__name__ = short
