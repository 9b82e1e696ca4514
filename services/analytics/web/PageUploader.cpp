// The uploader in a page, where no thread can wait on the network. Posting the queue through the
// browser's fetch is not built yet: events stay queued in the page's store (and survive reloads)
// until it is, and the log says so once.

#include "engine/core/Log.h"
#include "services/analytics/Uploader.h"

namespace services::analytics {

Uploader::Uploader(Config config, const std::atomic<bool>& logging) : m_config(std::move(config)), m_logging(logging) {}

Uploader::~Uploader() { Stop(); }

void Uploader::Start() {
    engine::Log::Warning("analytics: upload from the page is not available in this build; events stay queued");
    m_finished = true;
}

void Uploader::Notify() {}

bool Uploader::Flush(std::chrono::steady_clock::time_point) { return false; }

void Uploader::Stop() { m_stop = true; }

}  // namespace services::analytics
