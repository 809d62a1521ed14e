/*
 * Turns the program's arguments into a GameOptions record. parseCommandLine walks the arguments
 * once and looks each up in two tables, one of options that take the next argument as their value
 * and one of plain flags; the handler it finds writes into the record. Small converters check the
 * values and throw UsageError naming the option, so a caller gets either a complete record or an
 * exception. The usage and version texts are built here too, but printing them is the caller's
 * job.
 */
#include "app/command_line.h"

#include "content/catalogue.h"

#include <cstdlib>
#include <functional>
#include <map>

namespace app {
namespace {

// strtod leaves `end` at the first character it could not use, so "12x" is refused because `end`
// stops at the x.
double number(const std::string& option, const std::string& value) {
  char* end = nullptr;
  double n = std::strtod(value.c_str(), &end);
  // The empty text needs its own test: strtod reads nothing from it and leaves `end` on the
  // terminator, which would pass as 0.
  if (value.empty() || *end != '\0') throw UsageError(option + ": expected a number, got \"" + value + "\"");
  return n;
}

// Both bounds are inclusive. The text goes through number(), so "1e1" counts as 10, while 5.5 is
// refused because the cast cuts it to 5.
int wholeNumber(const std::string& option, const std::string& value, int lo, int hi) {
  double n = number(option, value);
  if (n != static_cast<int>(n) || n < lo || n > hi)
    throw UsageError(option + ": expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                     ", got \"" + value + "\"");
  return static_cast<int>(n);
}

// The caller must name T, since it cannot be deduced from a braced list of choices.
template <class T>
T choice(const std::string& option, const std::string& value, const std::map<std::string, T>& choices) {
  auto it = choices.find(value);
  if (it != choices.end()) return it->second;
  std::string names;
  // The map is sorted by name, so the message lists choices alphabetically, as "auto|off|on",
  // whatever order the caller wrote them in.
  for (auto& [name, unused] : choices) names += (names.empty() ? "" : "|") + name;
  throw UsageError(option + ": expected " + names + ", got \"" + value + "\"");
}

// Whole numbers separated by commas, each within [lo, hi].
std::vector<int> numberList(const std::string& option, const std::string& value, int lo, int hi) {
  std::vector<int> numbers;
  std::size_t begin = 0;
  while (true) {
    std::size_t comma = value.find(',', begin);
    // For "1,0,2" this cuts "1", "0" and "2". After the last comma, `comma` is npos and substr
    // clamps the length to the rest of the text. An empty piece, as in "3," or an empty value, is
    // refused by number(), so a returned list has at least one entry.
    numbers.push_back(wholeNumber(option, value.substr(begin, comma - begin), lo, hi));
    if (comma == std::string::npos) return numbers;
    begin = comma + 1;
  }
}

}  // namespace

// The ranges and defaults in this text are written by hand; keep them in step with the handlers
// below and the initial values in GameOptions.
const char* usage() {
  return "usage: bubblequiz [options]\n"
         "  --headless              no window and no audio; simulated clock, as fast as possible\n"
         "  --fullscreen            starts the window fullscreen (F11 switches)\n"
         "  --data-dir DIR          the persistent data folder (stored settings, catalogue, media)\n"
         "  --config FILE           deployment settings (JSON) over the shipped defaults\n"
         "  --network on|off|auto   network reachability\n"
         "  --platform desktop|android|ios|web   the platform the game reports\n"
         "  --clock-second N        fixes the local clock's seconds (0-59), and so the question order without --seed\n"
         "  --seconds S             length of a headless run that no script ends (default 12)\n"
         "  --trace                 one JSON event a line on standard output\n"
         "  --script FILE           a scripted run (see README)\n"
         "  --seed N                seeds the random generator; also fixes the question order, which the\n"
         "                          clock's second decides otherwise\n"
         "  --scene N               starts at scene N (0 splash .. 4 game) with the shipped catalogue\n"
         "  --language I            the current language's index (default 0)\n"
         "  --level L               the current level, 1-8 (default 1)\n"
         "  --category C            the current category's position in the level, 0-2 (default 0)\n"
         "  --autoplay PATTERN      answers by itself: R right, W wrong, one letter a question, repeating\n"
         "  --grant-packets T1,T2,T3  adds packets of the three types to the stored counts before the start\n"
         "  --earn-slots LIST       stores these wheel slots (0-11, comma-separated) as earned before the start\n"
         "  --version               prints the game's version and ends\n";
}

std::string versionText() {
  // BUBBLEQUIZ_VERSION has to be a string literal, as it is joined to its neighbours at compile
  // time; the internal version is a number.
  return "bubblequiz " BUBBLEQUIZ_VERSION " (internal version " + std::to_string(BUBBLEQUIZ_VERSION_INTERNAL) + ")\n";
}

GameOptions parseCommandLine(const std::vector<std::string>& args) {
  GameOptions o;
  using Handler = std::function<void(const std::string&)>;
  // The handlers hold `o` by reference, so the tables must not outlive this call. An option given
  // twice keeps its last value. --seed starts at 1 because 0 in the record stands for a new seed
  // each run.
  const std::map<std::string, Handler> withValue = {
      {"--data-dir", [&](const std::string& v) { o.dataDir = v; }},
      {"--config", [&](const std::string& v) { o.config = v; }},
      {"--network",
       [&](const std::string& v) {
         o.app.network = choice<engine::NetworkMode>(
             "--network", v,
             {{"on", engine::NetworkMode::On}, {"off", engine::NetworkMode::Off}, {"auto", engine::NetworkMode::Auto}});
       }},
      {"--platform",
       [&](const std::string& v) {
         o.app.platform = choice<engine::Platform>("--platform", v,
                                                   {{"desktop", engine::Platform::Desktop},
                                                    {"android", engine::Platform::Android},
                                                    {"ios", engine::Platform::Ios},
                                                    {"web", engine::Platform::Web}});
       }},
      {"--clock-second", [&](const std::string& v) { o.app.clockSecond = wholeNumber("--clock-second", v, 0, 59); }},
      {"--seconds",
       [&](const std::string& v) {
         o.seconds = number("--seconds", v);
         // Zero is accepted.
         if (o.seconds < 0) throw UsageError("--seconds: must not be negative");
       }},
      {"--script", [&](const std::string& v) { o.script = v; }},
      {"--seed",
       [&](const std::string& v) { o.seed = static_cast<std::uint32_t>(wholeNumber("--seed", v, 1, 2147483647)); }},
      {"--scene", [&](const std::string& v) { o.scene = wholeNumber("--scene", v, 0, 4); }},
      {"--language", [&](const std::string& v) { o.language = wholeNumber("--language", v, 0, 1000); }},
      {"--level", [&](const std::string& v) { o.level = wholeNumber("--level", v, 1, content::kLevelsShown); }},
      {"--category", [&](const std::string& v) { o.category = wholeNumber("--category", v, 0, 2); }},
      {"--grant-packets",
       [&](const std::string& v) {
         std::vector<int> counts = numberList("--grant-packets", v, 0, 1000);
         // Must come before the copy, which would write past the three-element array if the list
         // were longer. Position 0 holds the count for packet type 1.
         if (counts.size() != 3) throw UsageError("--grant-packets: expected three counts, as 1,0,2");
         std::copy(counts.begin(), counts.end(), o.grantPackets.begin());
       }},
      {"--earn-slots", [&](const std::string& v) { o.earnSlots = numberList("--earn-slots", v, 0, 11); }},
      {"--autoplay",
       [&](const std::string& v) {
         // An empty pattern is refused because an empty `autoplay` in the record means that nobody
         // plays.
         if (v.empty() || v.find_first_not_of("RW") != std::string::npos)
           throw UsageError("--autoplay: expected a pattern of R and W, got \"" + v + "\"");
         o.autoplay = v;
       }},
  };
  const std::map<std::string, std::function<void()>> flags = {
      {"--headless", [&] { o.headless = true; }}, {"--fullscreen", [&] { o.fullscreen = true; }},
      {"--trace", [&] { o.trace = true; }},       {"--help", [&] { o.help = true; }},
      {"--version", [&] { o.version = true; }},
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (auto flag = flags.find(arg); flag != flags.end()) {
      flag->second();
    } else if (auto option = withValue.find(arg); option != withValue.end()) {
      if (i + 1 >= args.size()) throw UsageError(arg + ": needs a value");
      // Steps past the value so that the loop does not read it as an option. The value is taken
      // whatever it looks like: "--config --trace" names a file "--trace" and leaves tracing off.
      option->second(args[++i]);
    } else {
      throw UsageError("unknown option \"" + arg + "\"");
    }
  }
  return o;
}

}  // namespace app
