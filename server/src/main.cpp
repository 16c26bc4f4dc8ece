#include <csignal>
#include <cstdio>
#include <iostream>
#include <string_view>
#include <thread>

#include "app.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << zdv::server::usageText();
            return 0;
        }
    }
    auto parsed = zdv::server::configFromCommandLine(argc, argv);
    if (!parsed.config) {
        std::cerr << parsed.error << (parsed.error.ends_with('\n') ? "" : "\n");
        return 2;
    }
    std::string error;
    auto app = zdv::server::App::create(std::move(*parsed.config), error);
    if (!app) {
        zdv::server::AccessLog().note(zdv::server::LogLevel::error, error);
        return 1;
    }
    // Signals are taken by one waiting thread, so the server can stop cleanly from there.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // A closed log or output is told by write's error, not by ending the server.
    signal(SIGPIPE, SIG_IGN);
    const int port = app->bind();
    if (port < 0) {
        app->log().note(zdv::server::LogLevel::error, "cannot listen on 127.0.0.1 (port in use?)");
        return 1;
    }
    std::thread waiter([&] {
        int received = 0;
        sigwait(&signals, &received);
        app->stop();
    });
    // Standard output carries this line alone, for whoever started the server; the log is on
    // standard error.
    std::cout << "zandvoeter-server listening on http://127.0.0.1:" << port << "/" << std::endl;
    app->log().note(zdv::server::LogLevel::info, "listening on 127.0.0.1:" + std::to_string(port));
    const bool served = app->run();
    if (!served) {
        // Serving ended without a signal: wake the waiter so it can be joined.
        pthread_kill(waiter.native_handle(), SIGTERM);
    }
    waiter.join();
    app->log().note(zdv::server::LogLevel::info, "stopped");
    return served ? 0 : 1;
}
