/*
 * Builds SVG rect, line and text elements as strings, each ending in a line feed so that they can
 * be appended one after another. Coordinates and sizes pass through Num. Only the element text is
 * escaped, by XmlText; fill, stroke and further attributes go in as given, so callers must pass
 * them fit for an attribute.
 */
#include "charts/svg_elements.h"

#include <charconv>
#include <cmath>

#include "charts/svg_chart.h"

namespace hopwise::charts::svg {

std::string Num(double value) {
  if (!std::isfinite(value)) return "0";
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
  std::string text(buffer, result.ptr);
  // A zero decimal is dropped: 12.04 is first written "12.0" and becomes "12".
  if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
  // -0.04 gives "-0.0", which the line above cuts to "-0", so this test must follow it.
  if (text == "-0") text = "0";
  return text;
}

std::string Rect(double x, double y, double width, double height, std::string_view fill, std::string_view extra) {
  std::string out = "<rect x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" + Num(width) + "\" height=\"" +
                    Num(height) + "\" fill=\"" + std::string(fill) + "\"";
  if (!extra.empty()) out += " " + std::string(extra);
  return out + "/>\n";
}

std::string Line(double x1, double y1, double x2, double y2, std::string_view stroke, std::string_view extra) {
  std::string out = "<line x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) + "\" x2=\"" + Num(x2) + "\" y2=\"" + Num(y2) +
                    "\" stroke=\"" + std::string(stroke) + "\"";
  if (!extra.empty()) out += " " + std::string(extra);
  return out + "/>\n";
}

std::string TextElement(double x, double y, std::string_view attributes, std::string_view text) {
  return "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\"" + std::string(attributes) + ">" + XmlText(text) +
         "</text>\n";
}

}  // namespace hopwise::charts::svg
