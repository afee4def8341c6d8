#pragma once
// The files of the web page, built into the program (see page_files.cmake).
#include <string_view>
#include <vector>

namespace hopwise::web {

struct PageFile {
  std::string_view path;      // "/index.html", "/app.js", ...
  std::string_view contents;  // the file's bytes
};

// Every file of the page, by path.
[[nodiscard]] const std::vector<PageFile>& PageFiles();

// The file served at `path` ("/" is the page itself), nullptr when there is none; and its media type.
[[nodiscard]] const PageFile* FindPageFile(std::string_view path);
[[nodiscard]] std::string_view MediaTypeOf(std::string_view path);

}  // namespace hopwise::web
