/*
 * Checks what a report looks like on a printer, in a file, on the screen and in memory, and which
 * failures opening or writing raises. A test feeds typed answers to a ScriptedSession, opens a
 * Device on its console, writes through the channel, and compares the stored bytes or the screen
 * rows with literal text. The fixture supplies a fresh folder named after the process id and
 * settings that point into it. Where bytes are read back from a file, the channel is closed first.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "dialogue/report_devices.h"
#include "platform/failure.h"
#include "report/output_channel.h"
#include "support/scripted_session.h"

namespace hopwise {
namespace {

using testing::ScriptedSession;

// Binary mode keeps CR LF and form feed as stored, so line ends can be compared byte for byte. A
// file that cannot be opened gives an empty string, not an exception.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A device opened as the dialogue opens it, and the channel a report writes through.
struct Device {
  // Members are initialised in the order of their declaration, so the sink exists when the channel
  // takes it, and the channel is destroyed first. Swapping the two declarations would break both.
  Device(Console& console, ChannelKind kind, const ChannelSettings& settings)
      : sink(OpenReportDevice(console, kind, settings)), channel(*sink) {}
  // The cast is to a reference, so a sink of another type ends in std::bad_cast.
  [[nodiscard]] const std::filesystem::path& FilePath() const { return dynamic_cast<DeviceSink&>(*sink).Path(); }
  std::unique_ptr<ReportSink> sink;
  OutputChannel channel;
};

class OutputChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Short enough that the path question and the typed path fit on one screen line.
    dir_ = std::filesystem::temp_directory_path() / ("hwc" + std::to_string(::getpid()));
    // A killed run leaves its folder behind and a process id can come round again, so old files go
    // first.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    settings_.printerPath = dir_ / "printer.prn";
    settings_.defaultFilePath = dir_ / "PATH.TXT";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
  ChannelSettings settings_;
};

TEST_F(OutputChannelTest, PrinterAppendsToThePaperWithCrLfAndTakesTheFormFeed) {
  WriteBytes(settings_.printerPath, "EARLIER REPORT\r\n");
  ScriptedSession session("");
  Device channelDevice(session.console(), ChannelKind::kPrinter, settings_);
  OutputChannel& channel = channelDevice.channel;
  EXPECT_EQ(session.Line(15), std::string(19, ' ') + "PRINTING - PLEASE WAIT.");
  EXPECT_EQ(session.backend().KeyWaits(), 1);
  channel.WriteText("AB");
  // After AB the next column is 3, so ToColumn(5) adds two spaces. WriteFree puts a space before
  // and after 2.5, and the four-character picture turns 3.25 into " 3.3", which together make "AB
  // 2.5  3.3".
  channel.ToColumn(5);
  channel.WriteFree(2.5f);
  channel.WritePicture("##.#", 3.25f);
  channel.EndLine();
  channel.WriteText("LAST ROW");
  // The row is still open, so the form feed follows LAST ROW directly. The expected bytes have a
  // CR LF after it although EndLine is not called.
  channel.WriteFormFeed();
  channel.Close();

  // A second report goes on after the first, as on paper.
  Device second(session.console(), ChannelKind::kPrinter, settings_);
  second.channel.WriteText("SECOND");
  second.channel.EndLine();
  second.channel.Close();
  EXPECT_EQ(ReadBytes(settings_.printerPath), "EARLIER REPORT\r\nAB   2.5  3.3\r\nLAST ROW\f\r\nSECOND\r\n");
  const std::string transcript = session.Transcript();
  EXPECT_NE(transcript.find("\nMAKE SURE PRINTER IS READY, THEN PRESS ANY KEY.\n"), std::string::npos) << transcript;
}

TEST_F(OutputChannelTest, FileIsEmptiedWhenItExistsAndTakesNoFormFeed) {
  const std::filesystem::path path = dir_ / "report.txt";
  // Longer than the new text, so a file that was not emptied would show old bytes after NEW.
  WriteBytes(path, "AN OLDER AND MUCH LONGER REPORT\r\nWITH TWO LINES\r\n");
  ScriptedSession session(path.string() + "\n");
  // Uses up row 1, which puts the blank line on row 2 and the question on row 3.
  session.console().Write("EARLIER QUESTION");
  session.console().EndLine();
  Device channelDevice(session.console(), ChannelKind::kFile, settings_);
  OutputChannel& channel = channelDevice.channel;
  EXPECT_EQ(channelDevice.FilePath(), path);
  // A blank line, the question with the typed path, and the cursor on the next line.
  EXPECT_EQ(session.Line(2), "");
  EXPECT_EQ(session.Line(3), "ENTER THE COMPLETE PATHNAME (E.G. C:\\TEMP\\PATH.TXT). " + path.string());
  EXPECT_EQ(session.console().Row(), 4);
  channel.WriteText("NEW");
  // The line is still open here, so a form feed let through would show between NEW and its CR LF.
  channel.WriteFormFeed();
  channel.EndLine();
  channel.Close();
  EXPECT_EQ(ReadBytes(path), "NEW\r\n");
}

TEST_F(OutputChannelTest, EmptyPathAnswerUsesTheDefaultFileAndShowsIt) {
  ScriptedSession session("\n");
  Device channelDevice(session.console(), ChannelKind::kFile, settings_);
  OutputChannel& channel = channelDevice.channel;
  EXPECT_EQ(channelDevice.FilePath(), settings_.defaultFilePath);
  EXPECT_EQ(session.Line(2),
            "ENTER THE COMPLETE PATHNAME (E.G. C:\\TEMP\\PATH.TXT). " + settings_.defaultFilePath.string());
  channel.WriteText("X");
  channel.EndLine();
  channel.Close();
  EXPECT_EQ(ReadBytes(settings_.defaultFilePath), "X\r\n");
}

// The same layout through the screen and a file: ToColumn past the column goes on on the next line, at the column
// itself it adds nothing; NextZone goes to the next of the columns 15, 29, 43, 57, 71 and past 71 to a new line.
TEST_F(OutputChannelTest, ColumnsAreCountedOnEveryChannel) {
  const auto writeLayout = [](OutputChannel& channel) {
    // 29 characters leave the cursor at column 30, past 25, so B goes to column 25 of a new line.
    // The cursor is then at 26, and C follows B at once.
    channel.WriteText(std::string(29, 'A'));
    channel.ToColumn(25);
    channel.WriteText("B");
    channel.ToColumn(26);
    channel.WriteText("C");
    channel.EndLine();
    // From column 1 the zones put D at 15 and the first E at 29. The thirteen E end in column 41,
    // so one space brings F to 43.
    channel.NextZone();
    channel.WriteText("D");
    channel.NextZone();
    channel.WriteText(std::string(13, 'E'));
    channel.NextZone();
    channel.WriteText("F");
    channel.EndLine();
    // The cursor is at column 72, past the last zone, so H starts a new line.
    channel.WriteText(std::string(71, 'G'));
    channel.NextZone();
    channel.WriteText("H");
    channel.EndLine();
  };
  const std::vector<std::string> expected = {
      std::string(29, 'A'),
      std::string(24, ' ') + "BC",
      std::string(14, ' ') + "D" + std::string(13, ' ') + std::string(13, 'E') + " " + "F",
      std::string(71, 'G'),
      "H",
  };

  ScriptedSession screenSession("");
  Device screenDevice(screenSession.console(), ChannelKind::kScreen, settings_);
  OutputChannel& screen = screenDevice.channel;
  writeLayout(screen);
  screen.Close();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(screenSession.Line(static_cast<int>(i) + 1), expected[i]);
  }

  const std::filesystem::path path = dir_ / "layout.txt";
  ScriptedSession fileSession(path.string() + "\n");
  Device fileDevice(fileSession.console(), ChannelKind::kFile, settings_);
  OutputChannel& file = fileDevice.channel;
  writeLayout(file);
  file.Close();
  std::string joined;
  for (const std::string& line : expected) joined += line + "\r\n";
  EXPECT_EQ(ReadBytes(path), joined);

  // In memory the report is the file's, with the line end asked for.
  MemorySink memory("\n");
  OutputChannel inMemory(memory);
  writeLayout(inMemory);
  inMemory.WriteFormFeed();  // a file takes none
  inMemory.Close();
  std::string lines;
  for (const std::string& line : expected) lines += line + "\n";
  EXPECT_EQ(memory.Text(), lines);
}

TEST_F(OutputChannelTest, ScreenColumnIsTheConsoleCursorColumn) {
  ScriptedSession session("");
  Device channelDevice(session.console(), ChannelKind::kScreen, settings_);
  OutputChannel& channel = channelDevice.channel;
  session.console().Write("WRITTEN BY THE CONSOLE");
  // The channel wrote none of these 22 characters, yet it reports column 23; ToColumn(30) then
  // adds seven spaces.
  EXPECT_EQ(channel.Column(), 23);
  channel.ToColumn(30);
  channel.WriteText("X");
  channel.WriteFormFeed();  // not for the screen
  EXPECT_EQ(session.Line(1), "WRITTEN BY THE CONSOLE       X");
  EXPECT_EQ(session.console().Row(), 1);
  channel.Close();
  // Text written after Close is dropped without an error.
  channel.WriteText("AFTER CLOSING");
  EXPECT_EQ(session.Line(1), "WRITTEN BY THE CONSOLE       X");
}

TEST_F(OutputChannelTest, ChannelsThatCannotBeOpenedAreProgramFailures) {
  std::filesystem::create_directories(dir_ / "folder");
  struct Case {
    const char* label;
    ChannelKind kind;
    std::filesystem::path path;  // the typed file path, or the printer
    FailureCode code;
    StepNumber step;
  };
  // The folder "new" does not exist either, yet a trailing separator must be reported as a bad
  // name, not as a missing path. The name with the NUL passes its length, 11, because a plain
  // literal would end after "rep".
  const Case cases[] = {
      {"file in a missing folder", ChannelKind::kFile, dir_ / "missing" / "PATH.TXT", FailureCode::kPathNotFound,
       StepNumber::kOpenFile},
      {"file name ending in a separator", ChannelKind::kFile, dir_ / "new" / "", FailureCode::kBadFileName,
       StepNumber::kOpenFile},
      {"file name that is a folder", ChannelKind::kFile, dir_ / "folder", FailureCode::kPathFileAccess,
       StepNumber::kOpenFile},
      {"file name holding a NUL", ChannelKind::kFile, dir_ / std::string("rep\0ort.txt", 11), FailureCode::kBadFileName,
       StepNumber::kOpenFile},
      {"printer in a missing folder", ChannelKind::kPrinter, dir_ / "missing" / "lp", FailureCode::kDeviceFault,
       StepNumber::kOpenPrinter},
      {"printer that is a folder", ChannelKind::kPrinter, dir_ / "folder", FailureCode::kDeviceFault,
       StepNumber::kOpenPrinter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The path is both typed and set as the printer, so one loop serves both kinds of channel.
    ScriptedSession session(c.path.string() + "\n");
    ChannelSettings settings = settings_;
    settings.printerPath = c.path;
    std::optional<ProgramFailure> failure;
    try {
      Device device(session.console(), c.kind, settings);
    } catch (const ProgramFailure& f) {
      failure = f;
    }
    // Must stop the test here, since reading an empty optional below is undefined.
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->Kind(), c.code);
    EXPECT_EQ(failure->Step(), static_cast<int>(c.step));
  }
  // Nothing was created under the part of a name before its NUL.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "rep"));
}

TEST_F(OutputChannelTest, PrinterThatRefusesTheLineIsADeviceFault) {
  // On Linux this device opens normally and refuses every write for lack of space.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no device that is always full";
  settings_.printerPath = "/dev/full";
  ScriptedSession session("");
  Device channelDevice(session.console(), ChannelKind::kPrinter, settings_);
  OutputChannel& channel = channelDevice.channel;
  // Stands outside the try because the failure is expected when the line is ended, not before. It
  // carries the step for opening the printer, although the opening succeeded.
  channel.WriteText("A LINE");
  try {
    channel.EndLine();
    FAIL() << "the full device took the line";
  } catch (const ProgramFailure& failure) {
    EXPECT_EQ(failure.Kind(), FailureCode::kDeviceFault);
    EXPECT_EQ(failure.Step(), static_cast<int>(StepNumber::kOpenPrinter));
  }
}

TEST(PlatformChannelSettingsTest, PrinterFromTheEnvironmentElseHopwisePrn) {
  const char* saved = std::getenv("HOPWISE_PRINTER");
  // Copied at once, because the pointer from getenv may no longer be valid after setenv or
  // unsetenv.
  const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;

  ::setenv("HOPWISE_PRINTER", "/dev/usb/lp0", 1);
  EXPECT_EQ(PlatformChannelSettings().printerPath, "/dev/usb/lp0");
  ::unsetenv("HOPWISE_PRINTER");
  const ChannelSettings settings = PlatformChannelSettings();
  EXPECT_EQ(settings.printerPath, "HOPWISE.PRN");
  EXPECT_EQ(settings.defaultFilePath, std::filesystem::temp_directory_path() / "PATH.TXT");
  EXPECT_EQ(settings.defaultFileShown, "C:\\TEMP\\PATH.TXT");

  // A variable that was unset before is already unset again. The checks above are EXPECT, which go
  // on after a mismatch, so this line is still reached.
  if (previous) ::setenv("HOPWISE_PRINTER", previous->c_str(), 1);
}

}  // namespace
}  // namespace hopwise
