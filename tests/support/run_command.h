// Running one of the built programs the way a person or a tool would, for tests of the real binaries.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace testsupport {

struct CommandRun {
  int code;            // the exit code, or -1 when the program did not exit normally
  std::string output;  // standard output and standard error together
};

// Runs a shell command line, collecting what it writes.
inline CommandRun runCommand(const std::string& commandLine) {
  std::string command = commandLine + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  CommandRun run{-1, {}};
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) run.output.append(buffer.data(), n);
  int status = pclose(pipe);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Runs `program` from the build's bin folder with the arguments (a shell command line).
inline CommandRun runProgram(const std::string& program, const std::string& arguments) {
  return runCommand(std::string(BUBBLEQUIZ_BIN_DIR) + "/" + program + " " + arguments);
}

// `text` with every `what` replaced by `with` (for scripts that name the screenshot folder).
inline std::string replaced(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

}  // namespace testsupport
