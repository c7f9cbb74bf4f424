"""inspect.signature for every class, method and function of the module, and
its agreement with the signature line that opens each docstring."""

import ast
import inspect

import pytest

import zelmar
from zelmar.termstructures import FlatForward
from zelmar.time import Calendar, Date, DayCounter

MODULES = [zelmar] + [getattr(zelmar, name) for name in zelmar.__all__ if inspect.ismodule(getattr(zelmar, name))]
CLASSES = [
    obj
    for module in MODULES
    for obj in (getattr(module, name) for name in module.__all__)
    if isinstance(obj, type) and not issubclass(obj, BaseException)
]
FUNCTIONS = [
    (f"{cls.__name__}.{name}", member)
    for cls in CLASSES
    for name, member in vars(cls).items()
    if type(member).__name__ in ("nb_func", "nb_method")
] + [
    (name, getattr(module, name))
    for module in MODULES
    for name in module.__all__
    if type(getattr(module, name)).__name__ == "nb_func"
]


def split_parameters(text):
    """The parameters between the outer parentheses of a signature line, split
    at the commas outside brackets."""
    inner = text[text.index("(") + 1 : text.rindex(")")]
    parts, depth, current = [], 0, ""
    for ch in inner:
        if ch in "[(":
            depth += 1
        elif ch in "])":
            depth -= 1
        if ch == "," and depth == 0:
            parts.append(current.strip())
            current = ""
        else:
            current += ch
    if current.strip():
        parts.append(current.strip())
    return parts


def written_parameters(line):
    """(name, default text or None) of each parameter of a signature line,
    annotations dropped."""
    result = []
    for part in split_parameters(line):
        if part == "*":  # the keyword-only marker; its names are checked by kind
            continue
        head, _, default = part.partition("=")
        result.append((head.split(":")[0].strip(), default.strip() or None))
    return result


def assert_agrees(line, signature):
    written = written_parameters(line)
    declared = list(signature.parameters.values())
    assert [name for name, _ in written] == [p.name for p in declared], line
    parts = split_parameters(line)
    behind_marker = parts[parts.index("*") + 1 :] if "*" in parts else []
    assert [p.name for p in declared if p.kind is inspect.Parameter.KEYWORD_ONLY] == [
        part.partition("=")[0].split(":")[0].strip() for part in behind_marker
    ], line
    for (name, default), parameter in zip(written, declared):
        assert (default is None) == (parameter.default is inspect.Parameter.empty), name
        if default is None or default == "...":  # an enumeration member is written "..."
            continue
        try:
            value = ast.literal_eval(default)
        except ValueError:  # a member written by name
            assert default.endswith(repr(parameter.default).split(".")[-1]), (line, name)
        else:
            assert value == parameter.default and type(value) is type(parameter.default), (line, name)


@pytest.mark.parametrize("cls", CLASSES, ids=lambda cls: f"{cls.__module__}.{cls.__name__}")
def test_every_class_answers_the_signature_of_its_docstring(cls):
    signature = inspect.signature(cls)
    if cls.__text_signature__ is None:
        # No constructor: no parameters, and calling the class is refused.
        assert str(signature) == "()"
        with pytest.raises(TypeError, match="cannot create"):
            cls()
    else:
        assert_agrees(cls.__text_signature__, signature)
        assert_agrees(cls.__init__.__doc__.splitlines()[0], inspect.signature(cls.__init__))


@pytest.mark.parametrize("name, function", FUNCTIONS, ids=[name for name, _ in FUNCTIONS])
def test_every_function_answers_the_signature_of_its_docstring(name, function):
    signature = inspect.signature(function)
    first_line = function.__doc__.splitlines()[0]
    assert first_line.startswith(function.__name__ + "(")
    assert_agrees(first_line, signature)


def test_methods_bound_to_an_instance_drop_self():
    assert str(inspect.signature(Calendar.target().advance)) == "(date, n, unit, convention, end_of_month)"
    assert str(inspect.signature(Calendar.advance)) == "(self, date, n, unit, convention, end_of_month)"
    assert str(inspect.signature(DayCounter.actual360().year_fraction)) == "(d1, d2)"
    curve = FlatForward(Date(1, 1, 2024), 0.01, DayCounter.actual360())
    assert str(inspect.signature(curve.discount)) == "(t, extrapolate=False)"


def test_defaults_are_the_values_the_call_takes():
    assert str(inspect.signature(Calendar.germany)) == "(market='Settlement')"
    assert str(inspect.signature(Calendar.joint)) == "(calendars, rule='JoinHolidays')"
    assert Calendar.germany().name == Calendar.germany("Settlement").name


def test_a_python_subclass_keeps_its_own_signature():
    from zelmar.termstructures import YieldTermStructure

    class Declared(YieldTermStructure):
        __signature__ = inspect.Signature([inspect.Parameter("x", inspect.Parameter.POSITIONAL_OR_KEYWORD)])

    assert str(inspect.signature(Declared)) == "(x)"
    assert str(inspect.signature(type("Plain", (YieldTermStructure,), {}))) == "()"


def test_a_python_subclass_takes_a_signature_assigned_later():
    # Assigning `__signature__` to a class is the interpreter's way of
    # declaring what `inspect.signature` reports; answering the signatures of
    # this module's classes must not take that away from classes defined in
    # Python on top of them. The module's own classes stay closed to patching.
    from zelmar.termstructures import FlatForward, YieldTermStructure

    class Later(YieldTermStructure):
        pass

    declared = inspect.Signature([inspect.Parameter("x", inspect.Parameter.POSITIONAL_OR_KEYWORD)])
    Later.__signature__ = declared
    assert Later.__signature__ is declared
    assert str(inspect.signature(Later)) == "(x)"
    assert vars(Later)["__signature__"] is declared
    del Later.__signature__
    assert str(inspect.signature(Later)) == "()"
    with pytest.raises(AttributeError):
        del Later.__signature__
    for cls in (YieldTermStructure, FlatForward):
        with pytest.raises(TypeError, match="immutable type"):
            cls.__signature__ = declared
        with pytest.raises(TypeError, match="immutable type"):
            del cls.__signature__
    assert str(inspect.signature(FlatForward)) == "(reference_date, rate, day_counter)"


def test_a_signature_declared_through_a_descriptor_is_read_through_it():
    from zelmar.termstructures import YieldTermStructure

    declared = inspect.Signature([inspect.Parameter("y", inspect.Parameter.POSITIONAL_OR_KEYWORD)])

    class Computed:
        def __get__(self, instance, owner):
            return declared

    class Described(YieldTermStructure):
        __signature__ = Computed()

    assert Described.__signature__ is declared
    assert str(inspect.signature(Described)) == "(y)"
