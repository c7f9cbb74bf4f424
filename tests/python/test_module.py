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


def test_a_second_import_registers_the_same_classes(run_python):
    # Warnings are errors in the child: registering a class twice would warn.
    output = run_python(
        """
        import gc
        import sys
        import zelmar
        from zelmar.time import Date, is_imm_date

        first_all = zelmar.__all__
        first_listings = {name: [getattr(getattr(zelmar, name), n) for n in getattr(zelmar, name).__all__]
                          for name in first_all[3:]}
        first_classes = (zelmar.Settings, zelmar.ZelmarError, zelmar.ZelmarStop)
        date = Date(20, 3, 2024)
        for _ in range(2):
            previous = zelmar
            del sys.modules["zelmar"], zelmar
            import zelmar
            from zelmar.time import Date as Again

            assert zelmar is not previous and zelmar.time is not previous.time
            del previous
            gc.collect()  # the earlier module objects go
            assert Again is Date
            assert (zelmar.Settings, zelmar.ZelmarError, zelmar.ZelmarStop) == first_classes
            assert zelmar.__all__ == first_all
            for name, objects in first_listings.items():
                module = getattr(zelmar, name)
                assert sys.modules["zelmar." + name] is module
                listed = [getattr(module, n) for n in module.__all__]
                assert len(listed) == len(objects) and all(a is b for a, b in zip(listed, objects)), name
            assert zelmar.time.is_imm_date is is_imm_date and is_imm_date.__qualname__ == "is_imm_date"
            assert is_imm_date(date) and Again(21, 3, 2024) - date == 1
        print("ok")
        """
    )
    assert output == "ok\n"
