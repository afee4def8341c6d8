#pragma once
// Pictures rendered by rsvg-convert read back to pixels, by Python's standard library alone.

namespace hopwise::testing {

// Python source defining png_rows(path, upto=None) -> (width, height, bytes per pixel, rows): the rows (bytearrays
// of RGB or RGBA) of an 8-bit, non-interlaced PNG as rsvg-convert writes it, only the first `upto` of them when
// that is given. A test appends the lines that read the rows; the script starts with `import sys`.
inline constexpr const char* kPythonPngRows =
    "import sys, zlib, struct\n"
    "def png_rows(path, upto=None):\n"
    "    data = open(path, 'rb').read()\n"
    "    pos, idat = 8, b''\n"
    "    while pos < len(data):\n"
    "        n, kind = struct.unpack('>I4s', data[pos:pos + 8])\n"
    "        body = data[pos + 8:pos + 8 + n]\n"
    "        if kind == b'IHDR': w, h, depth, colour = struct.unpack('>IIBB', body[:10])\n"
    "        if kind == b'IDAT': idat += body\n"
    "        pos += 12 + n\n"
    "    bpp = 4 if colour == 6 else 3\n"
    "    raw, stride = zlib.decompress(idat), w * bpp\n"
    "    rows, prev = [], bytearray(stride)\n"
    "    for y in range(h if upto is None else min(h, upto)):\n"
    "        f = raw[y * (stride + 1)]\n"
    "        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])\n"
    "        for i in range(stride):\n"
    "            a = line[i - bpp] if i >= bpp else 0\n"
    "            b = prev[i]\n"
    "            c = prev[i - bpp] if i >= bpp else 0\n"
    "            if f == 1: line[i] = (line[i] + a) & 255\n"
    "            elif f == 2: line[i] = (line[i] + b) & 255\n"
    "            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255\n"
    "            elif f == 4:\n"
    "                p = a + b - c\n"
    "                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)\n"
    "                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255\n"
    "        rows.append(line)\n"
    "        prev = line\n"
    "    return w, h, bpp, rows\n";

}  // namespace hopwise::testing
