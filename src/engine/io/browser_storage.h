// The browser's persistent data folder: the folder kBrowserStorageRoot (in memory, as all of a page's
// files are) is kept in IndexedDB. browser.js reads IndexedDB's copy back before the game's main runs;
// every write to the folder is copied to IndexedDB right after it (Files), one copy at a time, the last one
// taking every change made while an earlier one ran. Only the web build has this.
#pragma once

namespace engine {

// Where the persistent data folders of a browser build live (browser.js mounts the same path).
inline constexpr const char* kBrowserStorageRoot = "/persistent";

// Starts copying the folder to IndexedDB, or asks the copy under way to be followed by another.
void persistBrowserStorage();
// Whether IndexedDB holds every change asked for so far: no copy is under way or asked for. A copy that
// failed counts as done, once its failure is in the log (a browser without IndexedDB plays on in memory).
bool browserStoragePersisted();

}  // namespace engine
