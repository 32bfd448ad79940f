// Internal to the host backend: the processes of one desktop as seen in its runtime folder.
// Each listening process has a socket there named "<pid>.sock". A socket whose process has
// died, or on which nobody listens any more, is removed when it is met, so it never blocks a
// start, a find or a post.
//
// Threads: any thread. Calls block at most until their deadline.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/IpcSocket.h"
#include "host/IpcWire.h"

namespace plat::detail {

std::string SocketPath(const std::string& dir, uint32_t pid);
// The temporary name a listener binds to before it renames the socket into place, so the
// final name always refers to a socket that already listens.
std::string BindingPath(const std::string& dir, uint32_t pid);

// Pids of the other processes with a socket in `dir`, lowest first. Entries of processes that
// no longer run are removed on the way.
std::vector<uint32_t> ListPeers(const std::string& dir, uint32_t self);

// One request to the process `pid`; when `reply` is given, waits for its answer. False when
// the process is gone, does not take the request or does not answer in time.
bool Exchange(const std::string& dir, uint32_t pid, const IpcRequest& request, Deadline deadline,
              IpcReply* reply);

}  // namespace plat::detail
