// The texts the local server answers with, in the forms the game reads.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace server {

// The paths the game asks for; a media file is asked for by its name after the media path.
inline constexpr const char* kContentVersionPath = "/VESKO001_Zubrik_JSON/GetVersion";
inline constexpr const char* kLanguageListPath = "/VESKO001_Zubrik_JSON/ListLanguages";
inline constexpr const char* kMarketVersionPath = "/VESKO001_MarketServer_JSON/GetVersion";
inline constexpr const char* kMediaPath = "/mobileimages/";

// The content version: the game reads the object's "currentVersion" (with --version-blanks too, as blanks
// around a JSON number are allowed).
std::string versionAnswer(int version, bool blanks);

// The language list: the game reads the object's "content"; the members around it show that the others
// are ignored.
// Throws std::invalid_argument when the document has no "languages" array.
std::string languageListAnswer(const nlohmann::ordered_json& catalogue);

// The market server's newest published version, with the request's package echoed back.
std::string marketAnswer(const std::string& version, const std::string& packageName, const std::string& minSdk);

// A media file is named by one plain name inside the media folder, never by a path.
bool isPlainFileName(const std::string& name);

std::string contentTypeOf(const std::string& fileName);

}  // namespace server
