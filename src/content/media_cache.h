// Pictures and sounds the catalogue names. The game ships most of them; the others are fetched once from
// the media server and kept in the persistent data folder under their file name, and later uses read the
// cached file. Every operation is a sequence that the caller awaits for its result.
#pragma once

#include "content/catalogue.h"
#include "engine/core/sequence.h"
#include "engine/io/files.h"
#include "engine/media/picture.h"
#include "engine/media/sound.h"
#include "engine/scene/object.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace content {

// How long a media request may hold up the screen that waits for it, in seconds.
inline constexpr double kMediaPatienceSeconds = 3;

// The media folder is a cache that keeps progress first (engine::Files::keepAsCache): it holds at most
// kMediaBudgetBytes, oldest files going first; no media file is kept while the disk has less than
// kRoomKeptForProgress free beyond it, the room of the stored settings and catalogue; and when their write
// finds the disk full all the same, the media give way.
inline constexpr std::uintmax_t kMediaBudgetBytes = std::uintmax_t{256} << 20;
inline constexpr std::uintmax_t kRoomKeptForProgress = std::uintmax_t{2} << 20;
void keepMediaAsCache(engine::Files& files);

// A name is used as one file name inside the data folder's media folder: one with "/" or "\", "." or "..",
// an empty one or one longer than a file system holds, is refused (nothing is requested or written).
bool isCacheableName(const std::string& fileName);
std::filesystem::path cachePath(const std::string& fileName);
// The media server's base URL followed by the percent-escaped file name.
std::string mediaUrl(const std::string& fileName);

// The cached copy while it decodes (one that does not is removed), else the media server's when the
// network is reachable, kept once it decodes. Null when neither gives one.
engine::SequenceOf<engine::PictureRef> mediaPicture(const std::string& fileName);
engine::SequenceOf<engine::SoundClipRef> mediaSound(const std::string& fileName);

// How every screen finds what the catalogue names: the shipped resource, else the media cache. A shipped
// resource that the platform holds back (a browser's page fetches the larger media on demand,
// engine/io/files_on_demand.h) is asked for and waited for: it is ours, and it comes.
engine::SequenceOf<engine::PictureRef> cataloguePicture(std::string resourcePath, std::string fileName);
engine::SequenceOf<engine::SoundClipRef> catalogueSound(std::string resourcePath, std::string fileName);

// The resources the catalogue's entries are shipped as.
engine::SequenceOf<engine::PictureRef> conceptPicture(const Concept& shown);
engine::SequenceOf<engine::SoundClipRef> conceptSpeech(const Concept& asked);
engine::SequenceOf<engine::SoundClipRef> quizNameSpeech(const Quiz& quiz);
engine::SequenceOf<engine::PictureRef> languageFlag(const Language& language);

// The files of what a quiz, or every quiz of a level, names (its concepts' pictures and spoken words, its
// spoken name) that the platform holds back: what a screen asks for before it needs them.
std::vector<std::filesystem::path> heldBackMediaOf(const Quiz& quiz);
std::vector<std::filesystem::path> heldBackMediaOf(const Level& level);

// Puts the picture onto the object's image once it has come, opaque white, so that the placeholder's
// tint (a bubble's empty picture is see-through) neither hides nor colours it. Nothing changes when no
// picture comes or the object has gone.
engine::Sequence showPicture(engine::ObjectRef target, engine::SequenceOf<engine::PictureRef> picture);

}  // namespace content
