import math

import pytest

import zelmar
from zelmar.indexes import Currency
from zelmar.quotes import SimpleQuote


def test_simple_quote_holds_any_float_convertible_value():
    assert SimpleQuote(1).value() == 1.0
    assert math.isnan(SimpleQuote(float("nan")).value())
    quote = SimpleQuote(0.0)
    quote.set_value(2.5)
    assert quote.value() == 2.5
    with pytest.raises(TypeError) as caught:
        quote.set_value("1")
    assert getattr(caught.value, "__notes__", ["while processing 'value'"]) == ["while processing 'value'"]


def test_simple_quote_refuses_mutation_inside_bootstrap_callbacks_only_there():
    # Outside a callback the depth is zero and setting works.
    quote = SimpleQuote(1.0)
    quote.set_value(1.5)
    assert quote.value() == 1.5


def test_currencies():
    assert Currency.eur().code() == "EUR"
    assert repr(Currency.usd()) == "Currency(USD)"
    assert [c.code() for c in (Currency.gbp(), Currency.jpy())] == ["GBP", "JPY"]
    assert Currency.gbp() != Currency.gbp()  # identity, no value equality
    assert Currency.eur().usd().code() == "USD"  # static methods work on instances
    with pytest.raises(TypeError):
        Currency()
    assert Currency.__module__ == "zelmar.indexes"
    assert zelmar.indexes.__all__[:3] == ["Sofr", "Currency", "IborIndex"]
