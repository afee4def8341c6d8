#pragma once
// The pieces every SVG picture of the program is written with: numbers as attribute values and the elements
// drawn most, so that the charts and the maps write them alike.
#include <string>
#include <string_view>

namespace hopwise::charts::svg {

// A coordinate or length with at most one decimal, "12" rather than "12.0", "0" for -0 and for values that are
// not finite, so that no NaN or infinity reaches a picture.
[[nodiscard]] std::string Num(double value);

// <rect> with its position, size and fill; `extra` holds further attributes ("stroke=\"#999999\"").
[[nodiscard]] std::string Rect(double x, double y, double width, double height, std::string_view fill,
                               std::string_view extra = "");

// <line> from (x1, y1) to (x2, y2) in `stroke`; `extra` holds further attributes.
[[nodiscard]] std::string Line(double x1, double y1, double x2, double y2, std::string_view stroke,
                               std::string_view extra = "");

// <text> at (x, y) with `attributes` after the position (each with a space before it) and `text` escaped.
[[nodiscard]] std::string TextElement(double x, double y, std::string_view attributes, std::string_view text);

}  // namespace hopwise::charts::svg
