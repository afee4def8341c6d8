/*
 * Finds the page's built-in files by their path and tells a media type from the path's ending.
 */
#include "server/page_files.h"

namespace hopwise::web {

const PageFile* FindPageFile(std::string_view path) {
  if (path == "/") path = "/index.html";
  for (const PageFile& file : PageFiles()) {
    if (file.path == path) return &file;
  }
  return nullptr;
}

std::string_view MediaTypeOf(std::string_view path) {
  const auto endsWith = [&](std::string_view suffix) {
    // The size test comes first: for a path shorter than the suffix the subtraction would wrap,
    // and substr would throw.
    return path.size() >= suffix.size() && path.substr(path.size() - suffix.size()) == suffix;
  };
  if (path == "/" || endsWith(".html")) return "text/html; charset=utf-8";
  if (endsWith(".js")) return "text/javascript; charset=utf-8";
  if (endsWith(".css")) return "text/css; charset=utf-8";
  if (endsWith(".svg")) return "image/svg+xml";
  if (endsWith(".json")) return "application/json";
  return "application/octet-stream";
}

}  // namespace hopwise::web
