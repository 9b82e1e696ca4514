// slowshot-collector: the local analytics service. Runs until SIGINT or SIGTERM.
//
//   slowshot-collector --port P --out FILE [--api-key K] [--fail-every N] [--fail-code 500|413]

#include <pthread.h>
#include <csignal>
#include <cstdio>

#include <CLI/CLI.hpp>

#include "engine/core/Log.h"
#include "tools/collector/CollectorServer.h"

int main(int argc, char** argv) {
    tools::collector::CollectorServer::Options options;
    CLI::App app{"Local analytics collector: accepts event batches on 127.0.0.1 and appends them to a file"};
    app.add_option("--port", options.port, "port on 127.0.0.1 (0 picks a free one)")
        ->required()
        ->check(CLI::Range(0, 65535));
    app.add_option("--out", options.outPath, "JSON lines file the accepted events are appended to")
        ->required();
    app.add_option("--api-key", options.apiKey, "accept only this API key (default: any non-empty key)");
    app.add_option("--fail-every", options.failEvery, "answer the fail code on every Nth request (0: never)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--fail-code", options.failCode, "status of the failures asked for")
        ->check(CLI::IsMember({500, 413}));
    app.add_option("--max-body", options.maxBodyBytes, "largest request body in bytes; larger ones get 413");
    CLI11_PARSE(app, argc, argv);

    // Signals are taken by sigwait below; the server threads, started after this, inherit the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    tools::collector::CollectorServer server(options);
    if (!server.Start()) return 1;
    // Scripts read the chosen port from the first line of standard output.
    std::printf("listening on 127.0.0.1:%d\n", server.Port());
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    engine::Log::Info("collector: stopping on signal {}", received);
    server.Stop();
    auto stats = server.GetStats();
    engine::Log::Info("collector: {} requests, {} events stored, {} repeated, {} refused", stats.requests,
                      stats.eventsStored, stats.duplicates, stats.refusedEvents);
    return 0;
}
