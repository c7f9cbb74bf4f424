"""Writes the Sobol-Levitan, Sobol-Levitan-Lemieux, Joe-Kuo D5 and Joe-Kuo D7
tables of initial direction numbers into library/math/randomnumbers/sobol/ as
include files.

Usage (Python 3 only, run by hand):

    python3 scripts/sobol_published_tables.py DIRECTORY

DIRECTORY holds the four tables in their published column format, one
dimension a line after a header line: d (counting the first dimension as 1, so
the tables start at 2), s (the degree of the primitive polynomial), a (its
middle coefficients, bit s-1-j holding a_j) and m_1 ... m_s.

- sobol-levitan.39: dimensions 2-40, from Sobol' and Levitan (1976) as printed
  in Bratley and Fox, "Algorithm 659", ACM TOMS 14(1), 1988 (POLY and VINIT).
- sobol-levitan-lemieux.359: dimensions 2-360, the default Sobol initial
  direction numbers of Lemieux, Cieslak and Luttmer's RandQMC (2004), as
  distributed with SSJ (array minit of SobolSequence.java); its first 39 rows
  are the Sobol-Levitan table's.
- joe-kuo-d5.1999 and joe-kuo-d7.1899: the first 1999 and 1899 rows of Joe
  and Kuo's tables new-joe-kuo-5.21201 and new-joe-kuo-7.21201 (SIAM J. Sci.
  Comput. 30(5), 2008).

The script refuses to write anything unless every row passes: d runs on from
2 without a gap; s and a are the degree and polynomial that the generator's
walk gives that dimension (the primitive polynomials modulo two in increasing
order of encoding within each degree, found here by a primitivity test, except
that Sobol and Levitan's table takes its first 51 in their own order); there
are s values m_l, each odd and below 2^l; and the row, value, m and a totals
are those below (with the sum of d * l * m_l, which catches values moved
between rows or places), which the library's tests check again. A table that extends
another (`extends`) must also repeat its rows unchanged.
"""

import pathlib
import sys

SOBOL_DIR = pathlib.Path(__file__).resolve().parent.parent / "library" / "math" / "randomnumbers" / "sobol"

# Sobol and Levitan's order of the 51 polynomials of degrees 1 to 8 that their
# tables use first (degree 8 lists one more, which the walk never reaches
# before switching to increasing order).
ALTERNATIVE = {
    1: [0],
    2: [1],
    3: [1, 2],
    4: [1, 4],
    5: [2, 13, 7, 14, 11, 4],
    6: [1, 16, 13, 22, 19, 25],
    7: [1, 32, 4, 8, 7, 56, 14, 28, 19, 50, 21, 42, 31, 62, 37, 41, 55, 59],
    8: [14, 56, 21, 22, 38, 47, 49, 50, 52, 67, 70, 84, 97, 103, 115, 122],
}
ALTERNATIVE_END = 52  # dimensions 1 ... 51 walk the alternative order

TABLES = [
    {"source": "sobol-levitan.39", "output": "sobol-levitan.39.inc", "alternative": True,
     "title": "Sobol' and Levitan (1976), as printed by Bratley and Fox (1988), Algorithm 659",
     "totals": {"rows": 39, "values": 233, "m_sum": 3029, "a_sum": 814, "weighted_m_sum": 494987}},
    {"source": "sobol-levitan-lemieux.359", "output": "sobol-levitan-lemieux.359.inc", "alternative": True,
     "title": "Lemieux, Cieslak and Luttmer (2004), RandQMC's default Sobol numbers, as distributed with SSJ",
     "extends": "sobol-levitan.39",
     "totals": {"rows": 359, "values": 3581, "m_sum": 536525, "a_sum": 117535, "weighted_m_sum": 1314141411}},
    {"source": "joe-kuo-d5.1999", "output": "new-joe-kuo-5.1999.inc", "alternative": False,
     "title": "Joe and Kuo (2008), table new-joe-kuo-5.21201, its first 1999 rows",
     "totals": {"rows": 1999, "values": 25802, "m_sum": 23290398, "a_sum": 4767608, "weighted_m_sum": 416481259156}},
    {"source": "joe-kuo-d7.1899", "output": "new-joe-kuo-7.1899.inc", "alternative": False,
     "title": "Joe and Kuo (2008), table new-joe-kuo-7.21201, its first 1899 rows",
     "totals": {"rows": 1899, "values": 24302, "m_sum": 19839598, "a_sum": 4694818, "weighted_m_sum": 324043416772}},
]


def mulmod(a, b, p, g):
    """a * b modulo p over GF(2), p of degree g, as bit masks."""
    result = 0
    while b:
        if b & 1:
            result ^= a
        b >>= 1
        a <<= 1
        if (a >> g) & 1:
            a ^= p
    return result


def prime_factors(n):
    factors, q = [], 2
    while q * q <= n:
        if n % q == 0:
            factors.append(q)
            while n % q == 0:
                n //= q
        q += 1
    return factors + ([n] if n > 1 else [])


def is_primitive(p, g, factors):
    """x has order exactly 2^g - 1 modulo p."""
    x = 1 if g == 1 else 2  # x, which is 1 modulo x + 1

    def power(e):
        result, base = 1, x
        while e:
            if e & 1:
                result = mulmod(result, base, p, g)
            base = mulmod(base, base, p, g)
            e >>= 1
        return result

    order = (1 << g) - 1
    return power(order) == 1 and all(power(order // q) != 1 for q in factors)


def standard_list(g):
    """The primitive polynomials of degree g in increasing order of encoding."""
    factors = prime_factors((1 << g) - 1)
    count = 1 if g == 1 else 1 << (g - 1)
    return [a for a in range(count) if is_primitive((1 << g) | (a << 1) | 1, g, factors)]


def walk(dimensions, alternative):
    """(degree, encoding) of dimensions 1 ... dimensions - 1, taken in order
    from the lists of degree 1, 2, ...; with `alternative`, dimensions below
    52 take Sobol and Levitan's lists and the rest continue in the standard
    ones from the degree and index reached."""
    lists = {}
    degree, index, result = 1, 0, []
    for k in range(1, dimensions):
        use = ALTERNATIVE if alternative and k < ALTERNATIVE_END else lists
        if degree not in lists:
            lists[degree] = standard_list(degree)
        if index >= len(use[degree]):
            degree, index = degree + 1, 0
            if degree not in lists:
                lists[degree] = standard_list(degree)
        result.append((degree, use[degree][index]))
        index += 1
    return result


def read(path):
    lines = path.read_text().splitlines()
    if lines[0].split() != ["d", "s", "a", "m_i"]:
        raise SystemExit(f"{path}: unexpected header {lines[0]!r}")
    return [[int(x) for x in line.split()] for line in lines[1:] if line.strip()]


def weighted_m_sum(rows):
    """The sum of d * l * m_l over every row: unlike the plain sums, it moves
    when a value changes row or place within a row."""
    return sum(row[0] * l * m for row in rows for l, m in enumerate(row[3:], start=1))


def check(table, rows):
    name = table["source"]
    expected_walk = walk(len(rows) + 1, table["alternative"])
    for k, row in enumerate(rows, start=1):
        d, s, a, m = row[0], row[1], row[2], row[3:]
        if d != k + 1:
            raise SystemExit(f"{name}: row {k} is dimension {d}, not {k + 1}")
        if (s, a) != expected_walk[k - 1]:
            raise SystemExit(f"{name}: dimension {d} has polynomial (degree {s}, {a}), "
                             f"the walk gives {expected_walk[k - 1]}")
        if len(m) != s:
            raise SystemExit(f"{name}: dimension {d} has {len(m)} values for degree {s}")
        for l, value in enumerate(m, start=1):
            if value % 2 == 0 or not 0 < value < 1 << l:
                raise SystemExit(f"{name}: dimension {d}: m_{l} = {value} is not odd and below 2^{l}")
    found = {"rows": len(rows), "values": sum(r[1] for r in rows),
             "m_sum": sum(sum(r[3:]) for r in rows), "a_sum": sum(r[2] for r in rows),
             "weighted_m_sum": weighted_m_sum(rows)}
    if found != table["totals"]:
        raise SystemExit(f"{name}: totals {found} differ from {table['totals']}")
    return found


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    directory = pathlib.Path(sys.argv[1])
    checked = []
    read_rows = {}
    for table in TABLES:  # check all before writing any
        rows = read(directory / table["source"])
        read_rows[table["source"]] = rows
        found = check(table, rows)
        if "extends" in table:
            base = read_rows[table["extends"]]
            if rows[:len(base)] != base:
                raise SystemExit(f"{table['source']}: its first {len(base)} rows differ from {table['extends']}")
        checked.append((table, rows, found))
    for table, rows, found in checked:
        output = SOBOL_DIR / table["output"]
        lines = [
            "// Generated by scripts/sobol_published_tables.py; do not edit. See SOURCE.md.",
            f"// {table['title']}: one row per dimension",
            f"// d = 2 ... {len(rows) + 1}, columns d, s (degree), a (polynomial encoding), m_1 ... m_s.",
        ]
        lines += [f"KS_SOBOL_ROW({','.join(map(str, row))})" for row in rows]
        output.write_text("\n".join(lines) + "\n")
        print(f"wrote {output}: {found}")


if __name__ == "__main__":
    main()
