// Pictures the running copy hands to another program of the desktop that asked for one (trip
// --screenshot-request, trip --mirror-png). The running copy never writes where the asker
// says: it writes the answer into the desktop's runtime folder, under a name it makes from the
// kind of answer and the asking process's id; the asker then copies that file to where its own
// user wants it and removes it. A request can so produce no file outside the runtime folder.
//
// Threads: any. Calls block on the file system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

enum class AnswerKind { kScreenshot, kMirror };

// The id an asker gives in its request: this process's.
uint32_t AskerId();

// The runtime folder's file for the answer of `kind` to process `asker`
// ("<runtime>/screenshot-<id>.png", "<runtime>/mirror-<id>.png"); empty without a runtime
// folder.
std::string AnswerPath(AnswerKind kind, uint32_t asker);

// The running copy's side: writes `bytes` as the answer (whole: beside it, then renamed onto
// it). False, and nothing written, for an id of no running process or without a runtime folder.
// Answers left for askers that have ended are removed first, so the folder holds at most one
// answer of each kind per running process.
bool WriteAnswer(AnswerKind kind, uint32_t asker, std::string_view bytes);

// The asker's side, after the running copy said it answered: copies this process's answer to
// `path` (written whole) and removes it. False when there is none or `path` cannot be written.
bool TakeAnswer(AnswerKind kind, const std::string& path);

}  // namespace plat
