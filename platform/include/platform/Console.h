// The program's standard output and error streams, for its command line's messages. The
// target's C library keeps no table of streams to name them by: it hands them out by number,
// so the portable code reaches them through here.
#pragma once

#include <cstdio>

namespace plat {

std::FILE* StandardOutput();
std::FILE* StandardError();

}  // namespace plat
