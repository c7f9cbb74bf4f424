"""A first look at zelmar: the module, its sub-modules and its errors."""

import zelmar
import zelmar.time

print(f"zelmar {zelmar.__version__}")
print("sub-modules:", ", ".join(name for name in zelmar.__all__ if name not in ("__version__", "ZelmarError", "Settings")))

settings = zelmar.Settings()
print("an evaluation context:", type(settings).__name__)
