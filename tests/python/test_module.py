import importlib
import sys

import pytest

import zelmar

SUB_MODULES = [
    "time", "quotes", "termstructures", "processes", "indexes", "cashflows",
    "instruments", "models", "pricingengines", "optimization", "randomnumbers", "results",
]


def test_root_names_in_registration_order():
    assert zelmar.__version__ == "0.27.0"
    assert zelmar.__all__ == ["__version__", "ZelmarError", "Settings", *SUB_MODULES]


@pytest.mark.parametrize("name", SUB_MODULES)
def test_sub_modules_are_importable_by_dotted_name(name):
    module = importlib.import_module(f"zelmar.{name}")
    assert module is getattr(zelmar, name)
    assert sys.modules[f"zelmar.{name}"] is module
    # Sub-modules carry their short name; their classes carry the dotted path.
    assert module.__name__ == name


def test_every_public_name_is_listed():
    for name in SUB_MODULES:
        module = getattr(zelmar, name)
        public = {key for key in vars(module) if not key.startswith("_")}
        # Every sub-module carries its list, even while none of its classes is built.
        assert isinstance(module.__all__, list), name
        assert public == set(module.__all__), name


def test_error_classes():
    assert issubclass(zelmar.ZelmarError, Exception)
    assert zelmar.ZelmarError.__module__ == "zelmar"
    assert zelmar.ZelmarError.__name__ == "ZelmarError"
    assert zelmar.ZelmarError.__doc__.startswith("Error raised by the zelmar API, carrying the located message.")
    assert issubclass(zelmar.ZelmarStop, BaseException)
    assert not issubclass(zelmar.ZelmarStop, Exception)
    assert "ZelmarStop" not in zelmar.__all__


def test_settings_is_a_final_class_without_instance_dict():
    assert zelmar.Settings.__module__ == "zelmar"
    settings = zelmar.Settings()
    with pytest.raises(AttributeError):
        settings.anything = 1
    with pytest.raises(TypeError):
        type("Derived", (zelmar.Settings,), {})
