import zelmar


def test_version():
    assert zelmar.__version__ == "0.27.0"
