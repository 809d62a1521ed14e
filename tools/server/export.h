// The server's answers as plain files: every answer the game asks for, written at the path it asks for,
// so that any static web server or object store can play the content, media and market servers.
#pragma once

#include "options.h"

#include <filesystem>
#include <string>

namespace server {

// Writes the content version, the language list (`languageList`, the answer text), the market version
// and every media file under `folder`; the faults of the options play no part. Throws std::runtime_error
// naming the file that could not be written.
void exportAnswers(const Options& options, const std::string& languageList, const std::filesystem::path& folder);

}  // namespace server
