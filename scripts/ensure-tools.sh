#!/usr/bin/env bash
# Installs the build and test tools that this machine lacks: GoogleTest and
# ccache from the Debian packages, the Python build and test tools with pip
# (SciPy as an independent Sobol generator for the tests).
set -euo pipefail

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
[ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
command -v ccache >/dev/null 2>&1 || missing+=(ccache)
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -q >/dev/null || true
  as_root apt-get install -y -q "${missing[@]}" >/dev/null
fi

python3 - <<'PY' || python3 -m pip install -q nanobind scikit-build-core numpy scipy pytest ninja cmake
import importlib.util, shutil, sys
mods = ["nanobind", "scikit_build_core", "numpy", "scipy", "pytest"]
missing = [m for m in mods if importlib.util.find_spec(m) is None]
missing += [t for t in ("ninja", "cmake") if shutil.which(t) is None]
sys.exit(1 if missing else 0)
PY
