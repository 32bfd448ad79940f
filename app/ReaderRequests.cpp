#include "app/ReaderRequests.h"

namespace trip {

bool CReaderRequestQueue::Push(const ReaderRequest& request) {
    std::lock_guard lock(m_mutex);
    const bool wasEmpty = m_requests.empty();
    m_requests.push_back(request);
    return wasEmpty;
}

std::deque<ReaderRequest> CReaderRequestQueue::TakeAll() {
    std::lock_guard lock(m_mutex);
    std::deque<ReaderRequest> taken;
    taken.swap(m_requests);
    return taken;
}

}  // namespace trip
