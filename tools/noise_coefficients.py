#!/usr/bin/env python3
"""Converts the atmospheric radio noise coefficients of Recommendation ITU-R P.372, as ITU-R Study Group 3 keeps
them in its HF prediction repository on GitHub (P372/Data/COEFF01W.txt .. COEFF12W.txt, one file a month), into
src/data/atmospheric_noise_data.cpp.

Each monthly text file holds named arrays, a line "name(d1,d2,...)" followed by the values in Fortran order (first
index fastest), five to a line. Only the four noise arrays are taken:
    fakp(29,16,6)   the 1 MHz median noise maps: 29 latitude terms x 16 longitude terms for each 4-hour block
    fakabp(2,6)     per block, the part of the map linear in the latitude angle: offset and slope
    dud(5,12,5)     five coefficients of a polynomial in log10(f) for Du, Dl, sigma Du, sigma Dl, sigma Fam,
                    for 12 sets (the six blocks in the northern hemisphere, then the six in the southern)
    fam(14,12)      the frequency dependence: two polynomials of seven coefficients each, for the same 12 sets
The data repeat within each season (December to February, March to May, June to August, September to November);
the converter checks that and writes one set a season.

    git clone https://github.com/ITU-R-Study-Group-3/ITU-R-HF /tmp/itu-r-hf     # outside the repository
    python3 tools/noise_coefficients.py /tmp/itu-r-hf/P372/Data > src/data/atmospheric_noise_data.cpp

Standard library only.
"""
import os
import re
import sys

ARRAYS = {"fakp": (29, 16, 6), "fakabp": (2, 6), "dud": (5, 12, 5), "fam": (14, 12)}
# The first month of each season, and the months that must carry the same data.
SEASONS = [(12, (1, 2)), (3, (4, 5)), (6, (7, 8)), (9, (10, 11))]


def read_month(folder, month):
    path = os.path.join(folder, "COEFF%02dW.txt" % month)
    with open(path, encoding="latin-1") as f:
        lines = f.read().replace("\x1a", " ").splitlines()
    arrays = {}
    name = None
    for line in lines[1:]:
        heading = re.match(r"^([a-z0-9]+)\(([0-9,]+)\)\s*$", line)
        if heading:
            name = heading.group(1)
            arrays[name] = ([int(d) for d in heading.group(2).split(",")], [])
            continue
        if name is not None:
            arrays[name][1].extend(float(v) for v in line.split())
    out = {}
    for key, dims in ARRAYS.items():
        found_dims, values = arrays[key]
        if tuple(found_dims) != dims:
            sys.exit("%s: %s has dimensions %s, expected %s" % (path, key, found_dims, dims))
        count = 1
        for d in dims:
            count *= d
        if len(values) < count:
            sys.exit("%s: %s has %d values, expected %d" % (path, key, len(values), count))
        out[key] = values[:count]
    return out


def fortran_index(dims, index):
    """Position of a 0-based index tuple in a Fortran-ordered array."""
    position = 0
    stride = 1
    for d, i in zip(dims, index):
        position += i * stride
        stride *= d
    return position


def number(value):
    text = "%.8e" % value
    mantissa, exponent = text.split("e")
    return "%se%d" % (mantissa.rstrip("0").rstrip(".") if "." in mantissa else mantissa, int(exponent)) + "f"


def emit_block(rows, indent="    "):
    out = []
    for i in range(0, len(rows), 6):
        out.append(indent + ", ".join(rows[i:i + 6]) + ",")
    return "\n".join(out)


def season_text(data):
    parts = []
    # Map coefficients as [block][longitude term][latitude term].
    fakp = data["fakp"]
    blocks = []
    for b in range(6):
        terms = []
        for k in range(16):
            row = [number(fakp[fortran_index((29, 16, 6), (j, k, b))]) for j in range(29)]
            terms.append("   {\n" + emit_block(row, "     ") + "\n   }")
        blocks.append("  {\n" + ",\n".join(terms) + "\n  }")
    parts.append(" {\n" + ",\n".join(blocks) + "\n },")
    fakabp = data["fakabp"]
    rows = ["{%s, %s}" % (number(fakabp[fortran_index((2, 6), (0, b))]), number(fakabp[fortran_index((2, 6), (1, b))]))
            for b in range(6)]
    parts.append(" {" + ", ".join(rows) + "},")
    dud = data["dud"]
    quantities = []
    for q in range(5):
        sets = []
        for s in range(12):
            sets.append("{" + ", ".join(number(dud[fortran_index((5, 12, 5), (c, s, q))]) for c in range(5)) + "}")
        quantities.append("  {\n" + emit_block(sets, "   ") + "\n  }")
    parts.append(" {\n" + ",\n".join(quantities) + "\n },")
    fam = data["fam"]
    sets = []
    for s in range(12):
        row = [number(fam[fortran_index((14, 12), (c, s))]) for c in range(14)]
        sets.append("  {\n" + emit_block(row, "   ") + "\n  }")
    parts.append(" {\n" + ",\n".join(sets) + "\n }")
    return "{\n" + "\n".join(parts) + "\n}"


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: noise_coefficients.py FOLDER_WITH_COEFFxxW.txt")
    folder = sys.argv[1]
    seasons = []
    for first, others in SEASONS:
        data = read_month(folder, first)
        for month in others:
            if read_month(folder, month) != data:
                sys.exit("month %d differs from month %d of its season" % (month, first))
        seasons.append(season_text(data))
    print("// Generated by tools/noise_coefficients.py from the atmospheric radio noise coefficients of")
    print("// Recommendation ITU-R P.372 (ITU-R Study Group 3, P372/Data/COEFFxxW.txt). Do not edit; regenerate with")
    print("// the tool.")
    print("// clang-format off")
    print('#include "data/atmospheric_noise_data.h"')
    print()
    print("namespace hopwise {")
    print()
    print("namespace {")
    print()
    print("constexpr AtmosphericNoiseSeason kSeasons[4] = {")
    print(",\n".join(seasons))
    print("};")
    print()
    print("}  // namespace")
    print()
    print("const AtmosphericNoiseSeason& AtmosphericNoiseSeasonData(int season) {")
    print("  return kSeasons[season < 0 || season > 3 ? 0 : season];")
    print("}")
    print()
    print("}  // namespace hopwise")


if __name__ == "__main__":
    main()
