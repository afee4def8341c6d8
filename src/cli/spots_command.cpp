/*
 * Scores a spot log read from a descriptor and returns the written answer. The path is opened
 * without blocking, checked, set back to blocking reads and wrapped in a DescriptorBuffer, from
 * which the scorer reads as from any stream. Pictures, when asked for, are drawn from the finished
 * score and written before the answer is returned. Failures to open, read, parse or write are all
 * raised as UsageError.
 */
#include "cli/spots_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <istream>
#include <streambuf>

#include "answers/options.h"
#include "answers/spots_answer.h"

namespace hopwise::cli {
namespace {

using answers::UsageError;

// A file read through its descriptor, so that a FIFO is opened without waiting for a writer.
class DescriptorBuffer : public std::streambuf {
 public:
  // Takes over the descriptor and closes it on destruction, hence no copying: two copies would
  // close it twice.
  explicit DescriptorBuffer(int descriptor) : descriptor_(descriptor) {}
  ~DescriptorBuffer() override { ::close(descriptor_); }
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;
  // The errno of a failed read, or 0. The stream shows a failure as a plain end of file, so ask
  // here after reading.
  [[nodiscard]] int Error() const { return error_; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    ssize_t count = 0;
    // A read broken off by a signal is tried again and does not count as an error.
    do {
      count = ::read(descriptor_, block_.data(), block_.size());
    } while (count < 0 && errno == EINTR);
    if (count <= 0) {
      if (count < 0) error_ = errno;
      return traits_type::eof();
    }
    setg(block_.data(), block_.data(), block_.data() + count);
    return traits_type::to_int_type(*gptr());
  }

 private:
  int descriptor_;
  int error_ = 0;
  std::array<char, 64 * 1024> block_{};
};

[[noreturn]] void RefuseFile(const std::string& file, const std::string& why) {
  throw UsageError("spot log '" + file + "': " + why);
}

}  // namespace

std::string SpotsCommand(const std::string& file, const spots::ScoringSettings& settings,
                         const std::optional<std::string>& svgFile, answers::Format format) {
  const int descriptor = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) RefuseFile(file, std::strerror(errno));
  // Built right after the open succeeds, so each later throw closes the descriptor.
  DescriptorBuffer buffer(descriptor);
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) RefuseFile(file, std::strerror(errno));
  if (S_ISDIR(status.st_mode)) RefuseFile(file, "is a folder");
  // Reading waits for data again, as from any file; a FIFO without a writer reads as empty.
  ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  std::istream in(&buffer);
  answers::SpotsAnswer answer{file, settings.solar, {}};
  try {
    answer.score = spots::ScoreSpotLog(in, file, settings);
  } catch (const spots::SpotLogError& error) {
    throw UsageError(error.what());
  }
  // A failed read looks like the end of the log to the scorer, so a score of the part read so far
  // must not be returned.
  if (buffer.Error() != 0) RefuseFile(file, std::string("cannot be read: ") + std::strerror(buffer.Error()));
  if (svgFile) {
    const answers::SpotsPictures pictures = answers::DrawSpots(answer, settings);
    // Tested before any output file is opened, so an existing picture is not truncated for
    // nothing.
    if (pictures.mapSvg.empty()) throw UsageError("option --svg: the log has no heard path-hour to draw");
    for (const auto& [name, text] : {std::pair{*svgFile, &pictures.mapSvg},
                                     std::pair{answers::BandChartFileName(*svgFile), &pictures.bandChartSvg}}) {
      std::ofstream out(name, std::ios::binary | std::ios::trunc);
      out << *text;
      // Small texts may sit in the stream's buffer until now; flushing first lets the test below
      // see a full disk.
      out.flush();
      if (!out) throw UsageError("option --svg: cannot write '" + name + "'");
    }
  }
  return answers::Write(answer, format);
}

}  // namespace hopwise::cli
