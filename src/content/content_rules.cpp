/*
 * Walks a loaded catalogue from language through level and category down to concept, and hands
 * back plain lists. One walk collects a line of text per broken rule; the other lists the picture
 * and sound files named on the way. Both build their entry labels in the same form as they
 * descend, so a result of one can be matched with a result of the other. The catalogue is only
 * read, and nothing is kept between calls.
 */
#include "content/content_rules.h"

#include "content/media_cache.h"
#include "engine/scene/resources.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>

namespace content {
namespace {

// The index is printed as given, so the caller picks the base: levels pass i + 1, languages and
// categories their 0-based index. An empty name drops the brackets, as in "level 2".
std::string named(const std::string& kind, std::size_t index, const std::string& name) {
  return kind + " " + std::to_string(index) + (name.empty() ? "" : " (" + name + ")");
}

// The plain decimal text of a non-negative or negative integer, as an id is written.
bool isPlainDecimal(const std::string& text) {
  // Index of the first digit, past one minus sign if there is one. Empty text and a lone "-" both
  // fail the next test, which keeps the read of text[digits] in range.
  std::size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
  if (digits == text.size()) return false;
  // "0" passes, but "07" is refused, although from_chars would read it as 7.
  if (text[digits] == '0' && text.size() > digits + 1) return false;
  return std::all_of(text.begin() + static_cast<long>(digits), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The id an entry names when it is written as ids are written (no blanks, sign or leading zeros).
std::optional<int> idFrom(const std::string& text) {
  int id = 0;
  // A number too large for int comes back as an error, and text left over after the digits shows
  // in `end`; either way the entry counts as no id.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (!isPlainDecimal(text) || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return id;
}

// Gathers problems instead of stopping at the first, so one run reports on the whole catalogue.
// Each step down lengthens `where`, which then prefixes every line reported below it.
class RuleCheck {
 public:
  std::vector<std::string> problems;

  void language(const CategoryModel::LanguageModel& l, const std::string& where) {
    const std::pair<const char*, const std::string*> texts[] = {{"yesText", &l.yesText},
                                                                {"noText", &l.noText},
                                                                {"language", &l.language},
                                                                {"languageImageName", &l.languageImageName},
                                                                {"closeDialogTitle", &l.closeDialogTitle},
                                                                {"priceDialogTitle", &l.priceDialogTitle},
                                                                {"finishDialogTitle", &l.finishDialogTitle},
                                                                {"buyDialogTitle", &l.buyDialogTitle},
                                                                {"levelTitle", &l.levelTitle},
                                                                {"categoryTitle", &l.categoryTitle},
                                                                {"marketCartTitle", &l.marketCartTitle},
                                                                {"marketShowcaseTitle", &l.marketShowcaseTitle}};
    for (auto& [member, text] : texts)
      if (text->empty()) report(where, std::string(member) + " is empty");
    // `corner.text` is a pointer to a member, so the table alone decides which of the language's
    // fields are tested here.
    for (const LanguageText& corner : kParentsTexts)
      if ((l.*corner.text).empty())
        report(where, std::string(corner.member) + " is empty (the parents' corner shows English's)");
    // A wrong count doesn't end the check: the levels that are present are still walked below.
    if (l.levels.size() != static_cast<std::size_t>(kLevelsShown))
      report(where, "has " + std::to_string(l.levels.size()) + " levels; the level screen shows " +
                        std::to_string(kLevelsShown));
    for (std::size_t i = 0; i < l.levels.size(); ++i)
      level(l.levels[i], where + " " + named("level", i + 1, l.levels[i].name));
  }

 private:
  void report(const std::string& where, const std::string& what) { problems.push_back(where + ": " + what); }

  void level(const CategoryModel::Level& level, const std::string& where) {
    if (level.mainCategories.size() != 3)
      report(where, "has " + std::to_string(level.mainCategories.size()) +
                        " categories; the result dialog's next quiz walks 3 per level");
    for (std::size_t i = 0; i < level.mainCategories.size(); ++i)
      category(level.mainCategories[i], where + " " + named("category", i, level.mainCategories[i].name));
  }

  void category(const CategoryModel::MainCategory& c, const std::string& where) {
    const auto& concepts = c.subCategories;
    if (concepts.empty()) report(where, "has no concepts");
    if (c.bubbleCount < 1 || c.bubbleCount > 9)
      report(where, "bubbleCount " + std::to_string(c.bubbleCount) + " is outside 1 to 9");
    // Must be complete before any concept is checked, since a concept's lists may name one that
    // stands later in the category.
    std::set<int> ids;
    for (const auto& s : concepts)
      if (!ids.insert(s.id).second) report(where, "concept id " + std::to_string(s.id) + " is used twice");
    // One bubble is left for the right answer: a bubbleCount of 4 needs 3 wrong ones. The clamp
    // keeps a count of 0 from asking for -1.
    int wrongNeeded = std::max(c.bubbleCount - 1, 0);
    for (const auto& s : concepts)
      subCategory(s, ids, wrongNeeded, concepts.size(),
                  where + " concept id " + std::to_string(s.id) + " (" + s.name + ")");
  }

  void subCategory(const CategoryModel::SubCategory& s, const std::set<int>& ids, int wrongNeeded, std::size_t count,
                   const std::string& where) {
    auto isId = [&](const std::string& text) {
      auto id = idFrom(text);
      return id && ids.count(*id) > 0;
    };
    // A non-empty crossWith decides alone: the wrong answers are counted from its entries, and the
    // return below leaves notCrossWith unread.
    if (!s.crossWith.empty()) {
      auto entries = splitIds(s.crossWith);
      for (const auto& e : entries)
        if (!isId(e)) report(where, "crossWith entry \"" + e + "\" is no id of the category");
      if (static_cast<int>(entries.size()) < wrongNeeded)
        report(where, "crossWith offers " + std::to_string(entries.size()) + " wrong answers; " +
                          std::to_string(wrongNeeded) + " are needed");
      return;
    }
    auto struck = splitIds(s.notCrossWith);
    std::set<std::string> seen;
    for (const auto& e : struck) {
      // A concept striking itself is reported too, as it is never among its own wrong answers.
      // Entries that fail here don't reach `seen`, so a repeated bad entry gets this message each
      // time and not the one about duplicates.
      if (!isId(e) || idFrom(e) == s.id)
        report(where, "notCrossWith entry \"" + e + "\" strikes no other concept of the category");
      else if (!seen.insert(e).second)
        report(where, "notCrossWith names \"" + e + "\" twice");
    }
    // All concepts but this one, less the struck entries: 6 concepts with 2 struck leave 3, too
    // few for a bubbleCount of 5, which needs 4. Signed arithmetic lets a long strike list go
    // below zero instead of wrapping round; the message then shows 0.
    long candidates = static_cast<long>(count) - 1 - static_cast<long>(struck.size());
    if (candidates < wrongNeeded)
      report(where, "leaves " + std::to_string(std::max(candidates, 0L)) + " wrong answers; " +
                        std::to_string(wrongNeeded) + " are needed");
  }
};

}  // namespace

std::vector<std::string> splitIds(const std::string& text) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  std::size_t begin = 0;
  for (;;) {
    std::size_t comma = text.find(',', begin);
    // Without a further comma the length is huge and substr cuts it at the end of the text. Empty
    // parts are kept, so "3,,5" gives "3", "" and "5", and the empty one is then reported as no
    // id.
    parts.push_back(text.substr(begin, comma - begin));
    if (comma == std::string::npos) return parts;
    begin = comma + 1;
  }
}

std::vector<std::string> checkCatalogueRules(const Languages& languages) {
  RuleCheck check;
  // The loop below has nothing to visit in this case, so without this line an empty catalogue
  // would pass with no problems.
  if (languages.empty()) check.problems.push_back("the catalogue has no languages");
  for (std::size_t i = 0; i < languages.size(); ++i)
    check.language(languages[i], named("language", i, languages[i].language));
  return check.problems;
}

// Adds one record per naming, in catalogue order, without merging: a file named by two concepts
// appears twice, each time with its own `where`. An empty file name is listed as well.
std::vector<NamedMedia> namedMedia(const Languages& languages) {
  std::vector<NamedMedia> media;
  for (std::size_t li = 0; li < languages.size(); ++li) {
    const auto& l = languages[li];
    std::string lw = named("language", li, l.language);
    media.push_back({li, lw, l.languageImageName, "Sprites/" + engine::baseName(l.languageImageName), true});
    for (std::size_t vi = 0; vi < l.levels.size(); ++vi)
      for (std::size_t ci = 0; ci < l.levels[vi].mainCategories.size(); ++ci) {
        const auto& c = l.levels[vi].mainCategories[ci];
        std::string cw = lw + " " + named("level", vi + 1, l.levels[vi].name) + " " + named("category", ci, c.name);
        media.push_back({li, cw, c.soundFileName, "Sounds/AnaKavramlar/" + engine::baseName(c.soundFileName), false});
        for (const auto& s : c.subCategories) {
          std::string sw = cw + " concept id " + std::to_string(s.id) + " (" + s.name + ")";
          media.push_back(
              {li, sw, s.imageFileName, "Sprites/categoryImages/" + engine::baseName(s.imageFileName), true});
          media.push_back({li, sw, s.soundFileName, "Sounds/" + engine::baseName(s.soundFileName), false});
        }
      }
  }
  return media;
}

}  // namespace content
