// Test support: the skin files the build generated (into <build>/device/Trip), copied into a
// test's own device root so the trip window finds its skin there.
#pragma once

#include <string>

namespace testsupport {

// The folder the build generated the skin files into.
std::string BuiltSkinsFolder();

// Copies every generated skin file into the host folder `tripFolder` (made if missing).
// False when the build has no skins or a copy fails.
bool InstallBuiltSkins(const std::string& tripFolder);

}  // namespace testsupport
